// Turning pages, the tap zones and the menu toggle of the reading screen.
#include <cmath>

#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/XRReadingAppLink.h"
#include "Reader/XRReadingViewController.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "base/Dispatch.h"
#include "base/Notifications.h"
#include "ui/NavigationController.h"

// ---- Turning.

void XRReadingViewController::turnNextTextPage(bool instant) {
  JWAnimationView::stopAnimation();
  if (!textReader_ || !curTextView_ || working_) return;
  bool noMoreChapter = false;
  if (textReader_->isRealTail(&noMoreChapter) || !nextTextView_) {
    const bool lastPage = !book_->isOnlineBook() || noMoreChapter;
    showToast(lastPage ? kLastPageToast : kNoCacheToast);
    return;
  }
  userMoved();
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  auto me = self();
  if (instant) {
    nextTextView_->setFrame(gfx::Rect(0, 0, w, h));
    v->insertSubviewBelow(nextTextView_, curTextView_.get());
    ui::View::animate(
        0.0003, [me] { me->curTextView_->setAlpha(0); },
        [me, w, h](bool) {
          auto view = me->view();
          if (me->prevTextView_) me->prevTextView_->removeFromSuperview();
          me->curTextView_->setAlpha(1);
          me->curTextView_->setFrame(gfx::Rect(-w, 0, w, h));
          me->prevTextView_ = me->curTextView_;
          me->curTextView_ = me->nextTextView_;
          me->nextTextView_ = nullptr;
          view->insertSubviewBelow(me->prevTextView_, me->curTextView_.get());
          me->updateNextNextTextView();
        });
  } else {
    ui::View::animate(
        0.3,
        [me, w, h] {
          me->nextTextView_->setFrame(gfx::Rect(0, 0, w, h));
          me->curTextView_->setFrame(gfx::Rect(-w, 0, w, h));
        },
        [me](bool) {
          if (me->prevTextView_) me->prevTextView_->removeFromSuperview();
          me->prevTextView_ = me->curTextView_;
          me->curTextView_ = me->nextTextView_;
          me->nextTextView_ = nullptr;
          me->updateNextNextTextView();
        });
  }
  showBookMarkLogoView(false);
}

void XRReadingViewController::turnPrevTextPage(bool instant) {
  if (!textReader_ || !curTextView_ || working_) return;
  if (textReader_->isHead() || !prevTextView_) {
    JWAnimationView::stopAnimation();
    if (textReader_->isHead()) showToast(kFirstPageToast);
    return;
  }
  userMoved();
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  auto me = self();
  if (instant) {
    prevTextView_->setFrame(gfx::Rect(0, 0, w, h));
    v->insertSubviewBelow(prevTextView_, curTextView_.get());
    ui::View::animate(
        0.0003, [me] { me->curTextView_->setAlpha(0); },
        [me, w, h](bool) {
          auto view = me->view();
          if (me->nextTextView_) me->nextTextView_->removeFromSuperview();
          me->curTextView_->setAlpha(1);
          me->curTextView_->setFrame(gfx::Rect(w, 0, w, h));
          me->nextTextView_ = me->curTextView_;
          me->curTextView_ = me->prevTextView_;
          me->prevTextView_ = nullptr;
          view->insertSubviewBelow(me->nextTextView_, me->curTextView_.get());
          me->updatePrevPrevTextView();
        });
  } else {
    ui::View::animate(
        0.3,
        [me, w, h] {
          me->prevTextView_->setFrame(gfx::Rect(0, 0, w, h));
          me->curTextView_->setFrame(gfx::Rect(w, 0, w, h));
        },
        [me](bool) {
          if (me->nextTextView_) me->nextTextView_->removeFromSuperview();
          me->nextTextView_ = me->curTextView_;
          me->curTextView_ = me->prevTextView_;
          me->prevTextView_ = nullptr;
          me->updatePrevPrevTextView();
        });
  }
  showBookMarkLogoView(false);
}

void XRReadingViewController::updateNextNextTextView() {
  if (!textReader_) return;
  bool worker = false;
  if (book_->isOnlineBook()) {
    const int64_t n = textReader_->getVisiableSectionNum() + 1;
    const bool exists = n >= 0 && n < onlineChapterCount();
    const bool cached = exists && isOnlineChapterCached(n);
    worker = textReader_->chackNeedToLoadString(true) && exists && !cached;
  }
  if (!worker) {
    if (textReader_->getNextPageFirstLineIndex())
      buildNextPage(false);
    else
      endNextPage();
    notePosition();
    return;
  }
  notePosition();
  startAnimation();
  working_ = true;
  auto me = self();
  base::async(base::Queue::Default, [me]() mutable {
    const bool moved = me->textReader_->getNextPageFirstLineIndex();
    base::async(base::Queue::Main, [me, moved] {
      me->working_ = false;
      me->stopAnimation();
      if (moved) {
        me->buildNextPage(true);
        base::NotificationCenter::defaultCenter().post(kReadNextSectionNotification);
      } else {
        me->endNextPage();
      }
      me->notePosition();
    });
    releaseOnMain(me);
  });
}

void XRReadingViewController::buildNextPage(bool afterWorker) {
  (void)afterWorker;
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  auto page = makePage(XRPageTypeNext, gfx::Rect(w, 0, w, h), curTimeString());
  if (!placeNextPageInScrollTextView(page, afterWorker)) v->insertSubviewBelow(page, addMarkView_.get());
  nextTextView_ = page;
  setCurPageMark(page->percent());
}

void XRReadingViewController::endNextPage() {
  if (curTextView_) setCurPageMark(curTextView_->percent());
  nextTextView_ = nullptr;
}

void XRReadingViewController::setCurPageMark(double to) {
  if (!curTextView_) return;
  int64_t index = 0;
  const double from = curTextView_->percent();
  const bool found =
      ReadBehaveManager::shareManager().existMarkOfFile(filePath_, from, to, &index, book_->isOnlineBook());
  if (found) {
    curTextView_->setIsHaveMark(true);
    curTextView_->setMarkIndex(index);
  } else if (from == to) {
    curTextView_->setIsHaveMark(false);
  }
  showBookMarkLogoView(curTextView_->isHaveMark());
}

void XRReadingViewController::updatePrevPrevTextView() {
  if (!textReader_) return;
  bool worker = false;
  if (book_->isOnlineBook()) {
    // The chapter that growing the window backward inserts: the one before the window's first.
    const int64_t first = textReader_->getVisiableSectionNum() - textReader_->textLayout().getSwapSectionNum() + 1;
    const int64_t inserted = first - 1;
    if (inserted >= 0) {
      const bool cached = inserted < onlineChapterCount() && isOnlineChapterCached(inserted);
      worker = textReader_->chackNeedToLoadString(false) && !cached;
    }
  }
  if (!worker) {
    if (textReader_->getPrePageFirstLineIndex())
      buildPrevPage(false);
    else
      endPrevPage();
    notePosition();
    return;
  }
  notePosition();
  startAnimation();
  working_ = true;
  auto me = self();
  base::async(base::Queue::Default, [me]() mutable {
    const bool moved = me->textReader_->getPrePageFirstLineIndex();
    base::async(base::Queue::Main, [me, moved] {
      me->working_ = false;
      me->stopAnimation();
      if (moved)
        me->buildPrevPage(true);
      else
        me->endPrevPage();
      me->notePosition();
    });
    releaseOnMain(me);
  });
}

void XRReadingViewController::buildPrevPage(bool afterWorker) {
  (void)afterWorker;
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  auto page = makePage(XRPageTypePrev, gfx::Rect(-w, 0, w, h), curTimeString());
  if (!placePrevPageInScrollTextView(page, afterWorker)) v->insertSubviewBelow(page, addMarkView_.get());
  prevTextView_ = page;
  setCurPageMark(nextTextView_ ? nextTextView_->percent() : (curTextView_ ? curTextView_->percent() : 0));
}

void XRReadingViewController::endPrevPage() {
  if (curTextView_) setCurPageMark(curTextView_->percent());
  prevTextView_ = nullptr;
}

void XRReadingViewController::stopBSAnimation() { JWAnimationView::stopAnimation(); }

void XRReadingViewController::enableInteraction() {
  interactionLock_ = false;
  readerapp::setBAnimation(false);
}

bool XRReadingViewController::isMoveDownWithFromPoint(gfx::Point from, gfx::Point to) {
  if (!(to.y > from.y)) return false;
  const double dx = std::abs(static_cast<double>(static_cast<int64_t>(to.x - from.x)));
  const double dy = to.y - from.y;
  return dx * 1.8 < dy;
}

double XRReadingViewController::distenceFromPoint(gfx::Point from, gfx::Point to) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  return static_cast<double>(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
}

// ---- Taps.

XRTapZone XRReadingViewController::getTapLocation(gfx::Point p) const {
  auto v = const_cast<XRReadingViewController*>(this)->view();
  const double w = v->bounds().width(), h = v->bounds().height();
  if (markView_ && markView_->bookMarkViewMode() == JWBookMarkViewShrunk && p.y + kToolBarHeight >= h) {
    return XRTapZoneToolBar;
  }
  if (p.x < w / 4) return XRTapZonePrev;
  if (p.x < 3 * w / 4 && p.y < h / 5) return XRTapZonePrev;
  if (p.x > 3 * w / 4) return XRTapZoneNext;
  if (p.y > 4 * h / 5 && p.x > w / 4) return XRTapZoneNext;
  return XRTapZoneMenu;
}

void XRReadingViewController::tap(ui::TapGestureRecognizer& recognizer) {
  tapAt(recognizer.locationInView(view().get()));
}

void XRReadingViewController::tapAt(gfx::Point p) {
  const int64_t panel = markView_ ? markView_->bookMarkViewMode() : JWBookMarkViewHidden;
  if (haveMove_ || panel == JWBookMarkViewFull) return;
  if (curTextView_ && curTextView_->bShowTailAd() && !isManueMode_ &&
      ToolUtility::pointInRect(p, curTextView_->getTailAdViewRect())) {
    curTextView_->tailAdClick();
    return;
  }
  const XRTapZone zone = getTapLocation(p);
  const bool slide = turnMode() == XRTurnPageSlide;
  switch (zone) {
    case XRTapZonePrev:
      if (!slide) {
        if (isManueMode_) menuTap();
        return;
      }
      if (isManueMode_ && rightArrowButton_ && ToolUtility::pointInRect(p, rightArrowButton_->frame())) return;
      if (panel == JWBookMarkViewShrunk) {
        if (p.x <= 30) return;
        turnPrevTextPage(true);
        menuTap();
      } else {
        turnPrevTextPage(true);
      }
      return;
    case XRTapZoneNext:
      if (!slide) {
        if (isManueMode_) menuTap();
        return;
      }
      if (isManueMode_ && markBtn_) {
        const gfx::Rect f = markBtn_->frame();
        if (p.x > f.origin.x && p.y > f.origin.y && p.y < f.origin.y + f.size.height) return;
      }
      turnNextTextPage(true);
      if (panel == JWBookMarkViewShrunk) menuTap();
      return;
    case XRTapZoneMenu:
      menuTap();
      return;
    case XRTapZoneToolBar:
      return;
  }
}

void XRReadingViewController::swipe(ui::SwipeGestureRecognizer& recognizer) {
  const unsigned direction = recognizer.direction();
  if (direction == 2)
    turnNextTextPage(false);
  else if (direction == 1)
    turnPrevTextPage(false);
}

void XRReadingViewController::removeOpenTitleSwipe() {
  if (!openTitleSwipe_) return;
  view()->removeGestureRecognizer(openTitleSwipe_.get());
  openTitleSwipe_.reset();
}

void XRReadingViewController::openTitleView() {
  if (markView_) markView_->doAnimationToFull(true);
  auto me = self();
  ui::View::animate(0.3, [me] {
    if (me->rightArrowButton_) me->rightArrowButton_->setFrame(gfx::Rect());
    readerapp::setBAnimation(false);
  });
}

void XRReadingViewController::updateArrwoView() {
  if (!rightArrowButton_) return;
  rightArrowButton_->setBackgroundImage(UIImageEx::imageNamed(ImgManager::getImageNameWithName("arrow_right_n")),
                                        ui::ControlStateNormal);
  rightArrowButton_->setBackgroundImage(UIImageEx::imageNamed("arrow_right_p"), ui::ControlStateHighlighted);
}

void XRReadingViewController::menuTap() {
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  isManueMode_ = !isManueMode_;
  if (markView_) markView_->setBookMarkViewMode(isManueMode_ ? JWBookMarkViewShrunk : JWBookMarkViewHidden);
  auto me = self();
  const bool shown = isManueMode_;
  ui::View::animate(0.3, [me, shown, w, h] {
    me->oldToolBar_->setFrame(shown ? gfx::Rect(0, h - kToolBarHeight, w, kToolBarHeight)
                                    : gfx::Rect(0, h, w, kToolBarHeight));
    me->oldOriginalReadView_->setFrame(shown ? gfx::Rect(0, 20, w, 30) : gfx::Rect(0, -30, w, 30));
    if (me->book_->bookType() == 0) me->percentSliderView_->setAlpha(shown ? 1 : 0);
  });
}
