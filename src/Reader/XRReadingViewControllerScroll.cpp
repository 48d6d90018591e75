// The vertical-scroll turn mode of the reading screen: the ring of three pages stacked in a
// scroll view that is three page heights tall. When the offset comes within a few points of
// either end, the ring moves on by one page and the offset jumps back by one page height,
// so the content never needs more than three pages.
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/TextReader.h"
#include "Reader/XRReadingViewController.h"

class XRReadingViewController::ScrollDelegate : public ui::ScrollViewDelegate {
 public:
  explicit ScrollDelegate(std::weak_ptr<XRReadingViewController> controller) : controller_(std::move(controller)) {}
  void scrollViewDidScroll(ui::ScrollView& scrollView) override {
    if (auto controller = controller_.lock()) controller->scrollViewDidScroll(scrollView);
  }

 private:
  std::weak_ptr<XRReadingViewController> controller_;
};

void XRReadingViewController::initScrollTextView() {
  if (turnMode() != XRTurnPageScroll || scrollTextView_) return;
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  scrollTextView_ = ScrollTextView::create(v->bounds());
  scrollTextView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  if (!scrollDelegate_) scrollDelegate_ = std::make_shared<ScrollDelegate>(self());
  scrollTextView_->setDelegate(scrollDelegate_);
  // The scroll view gets its frame first, so the offset is measured against it.
  scrollTextView_->layoutIfNeeded();
  scrollTextView_->setContentSize(gfx::Size(w, 3 * h));
  scrollTextView_->setContentOffset(gfx::Point(0, h));
  v->insertSubviewBelow(scrollTextView_, addMarkView_.get());
}

void XRReadingViewController::destoryScrollTextView() {
  if (turnMode() == XRTurnPageScroll || !scrollTextView_) return;
  scrollTextView_->removeFromSuperview();
  scrollTextView_.reset();
}

void XRReadingViewController::unloadScrollTextView() {
  if (!scrollTextView_) return;
  scrollTextView_->removeFromSuperview();
  scrollTextView_.reset();
}

void XRReadingViewController::scrollTextViewFollowMenu() {
  if (!scrollTextView_ || turnMode() != XRTurnPageScroll) return;
  scrollTextView_->setUserInteractionEnabled(!isManueMode_);
  if (isManueMode_) {
    scrollTextView_->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>());
  } else {
    if (!scrollDelegate_) scrollDelegate_ = std::make_shared<ScrollDelegate>(self());
    scrollTextView_->setDelegate(scrollDelegate_);
  }
}

void XRReadingViewController::placeRingInScrollTextView() {
  if (!scrollTextView_) return;
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  scrollTextView_->removeAllTextView();
  scrollTextView_->updateView();
  scrollTextView_->setCurTime(curTimeString());
  scrollTextView_->setContentSize(gfx::Size(w, 3 * h));
  scrollTextView_->setContentOffset(gfx::Point(0, h));
  const std::pair<std::shared_ptr<XRReadingView>*, double> slots[] = {
      {&prevTextView_, 0}, {&curTextView_, h}, {&nextTextView_, 2 * h}};
  for (const auto& [page, y] : slots) {
    if (!*page) continue;
    (*page)->setFrame(gfx::Rect(0, y, w, h));
    scrollTextView_->addTextView(*page);
  }
  if (curTextView_) scrollTextView_->setSectionStr(std::string(), curTextView_->percent());
  // An end without a page is closed, so the empty slot cannot be scrolled into view. Both
  // ends are set every time: a rebuild away from the first or last page opens them again.
  gfx::EdgeInsets insets;
  if (!prevTextView_) insets.top = -h;
  if (!nextTextView_) insets.bottom = -h;
  scrollTextView_->setContentInset(insets);
}

bool XRReadingViewController::placeNextPageInScrollTextView(const std::shared_ptr<XRReadingView>& page,
                                                            bool afterWorker) {
  if (!scrollTextView_) return false;
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  page->setFrame(gfx::Rect(0, 2 * h, w, h));
  scrollTextView_->addTextView(page);
  if (afterWorker) {
    gfx::EdgeInsets insets = scrollTextView_->contentInset();
    insets.bottom = 0;
    scrollTextView_->setContentInset(insets);
  }
  return true;
}

bool XRReadingViewController::placePrevPageInScrollTextView(const std::shared_ptr<XRReadingView>& page,
                                                            bool afterWorker) {
  if (!scrollTextView_) return false;
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  page->setFrame(gfx::Rect(0, 0, w, h));
  scrollTextView_->addTextView(page);
  if (afterWorker) {
    gfx::EdgeInsets insets = scrollTextView_->contentInset();
    insets.top = 0;
    scrollTextView_->setContentInset(insets);
  }
  return true;
}

void XRReadingViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // The side panel's contents table feeds the panel's slider; it never moves the ring.
  if (scrollView.tag() == kContentsTableTag) {
    const double height = scrollView.contentSize().height;
    if (markView_ && markView_->bShouldScroll() && height > 0)
      markView_->setSliderValue(scrollView.contentOffset().y / height);
    return;
  }
  if (turnMode() != XRTurnPageScroll || isManueMode_ || !scrollTextView_) return;
  // While a worker moves the reader the ring waits; the page it prepares reopens the end.
  if (working_) return;
  if (&scrollView != scrollTextView_->scrollView().get()) return;
  const gfx::Point offset = scrollView.contentOffset();
  const double oy = offset.y;
  const double h = view()->bounds().height();
  if (oy >= 2 * h - kScrollShiftMargin && nextTextView_ && curTextView_) {
    const gfx::Rect current = curTextView_->frame();
    nextTextView_->setFrame(current);
    curTextView_->setFrame(prevTextView_ ? prevTextView_->frame() : gfx::Rect(0, 0, current.width(), current.height()));
    if (prevTextView_) prevTextView_->removeFromSuperview();
    prevTextView_ = curTextView_;
    curTextView_ = nextTextView_;
    nextTextView_ = nullptr;
    updateNextNextTextView();
    if (!scrollTextView_) return;
    // Moving onto the book's last page the reader still answers a next page: the same page
    // again. Nothing lies below it.
    if (nextTextView_ && !working_ && textReader_->isRealTail(nullptr)) {
      nextTextView_->removeFromSuperview();
      nextTextView_ = nullptr;
    }
    if (!nextTextView_) {
      // The next page is still being prepared (or there is none): the bottom slot closes and
      // the content settles back onto the new current page.
      scrollTextView_->setContentInset(gfx::EdgeInsets(0, 0, -h, 0));
      return;
    }
    if (prevTextView_) scrollTextView_->setContentInset(gfx::EdgeInsets());
    scrollTextView_->setContentOffset(gfx::Point(offset.x, oy - h));
    scrollTextView_->setSectionStr(std::string(), curTextView_->percent());
  } else if (oy <= kScrollShiftMargin && prevTextView_ && curTextView_) {
    const gfx::Rect current = curTextView_->frame();
    prevTextView_->setFrame(current);
    curTextView_->setFrame(nextTextView_ ? nextTextView_->frame()
                                         : gfx::Rect(0, 2 * current.height(), current.width(), current.height()));
    if (nextTextView_) nextTextView_->removeFromSuperview();
    nextTextView_ = curTextView_;
    curTextView_ = prevTextView_;
    prevTextView_ = nullptr;
    updatePrevPrevTextView();
    if (!scrollTextView_) return;
    // Likewise moving back onto the book's first page.
    if (prevTextView_ && !working_ && textReader_->isHead()) {
      prevTextView_->removeFromSuperview();
      prevTextView_ = nullptr;
    }
    if (!prevTextView_) {
      scrollTextView_->setContentInset(gfx::EdgeInsets(-h, 0, 0, 0));
      return;
    }
    if (nextTextView_) scrollTextView_->setContentInset(gfx::EdgeInsets());
    scrollTextView_->setContentOffset(gfx::Point(offset.x, oy + h));
    scrollTextView_->setSectionStr(std::string(), curTextView_->percent());
  }
}
