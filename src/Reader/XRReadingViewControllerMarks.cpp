// Bookmarks of the reading screen.
#include <cmath>

#include "OlderPanels/Bookmarks/JWBookMarkManageViewController.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/BookMarkLogoView.h"
#include "Reader/DrawAddMarkView.h"
#include "Reader/XRReadingAppLink.h"
#include "Reader/XRReadingViewController.h"
#include "Reader/XRReadingView.h"
#include "Utilites/UIImageEx.h"
#include "base/RunLoop.h"
#include "ui/Touch.h"

// ---- Bookmarks.

void XRReadingViewController::addBookMark() {
  if (!session_->reader()) return;
  auto mark = session_->reader()->saveBookMark();
  auto& records = ReadBehaveManager::shareManager();
  records.saveBookMark(mark, session_->filePath(), session_->book()->isOnlineBook());
  // The new bookmark is the last of the list: a removal right after removes this one.
  const auto marks = records.getMarkArray(session_->filePath(), session_->book()->isOnlineBook());
  if (ring_.current() && marks) ring_.current()->setMarkIndex(static_cast<int64_t>(marks->size()) - 1);
}

void XRReadingViewController::removeBookMarkAtIndex(int64_t index) {
  const bool online = session_->reader() && session_->reader()->book() ? session_->reader()->book()->isOnlineBook()
                                                                       : session_->book()->isOnlineBook();
  ReadBehaveManager::shareManager().deleteMarkMarkIndexIsOnline(session_->filePath(), index, online);
}

void XRReadingViewController::makeBookMark() {
  if (!ring_.current()) return;
  ring_.current()->setIsHaveMark(!ring_.current()->isHaveMark());
  if (ring_.current()->isHaveMark()) {
    addBookMark();
    showBookMarkLogoView(true);
  } else {
    removeBookMarkAtIndex(ring_.current()->markIndex());
    showBookMarkLogoView(false);
  }
}

void XRReadingViewController::markBtnClickUp() {
  const bool marked = curPageHaveBookMark();
  markBtn_->setBackgroundImage(
      UIImageEx::imageNamed(ImgManager::getImageNameWithName(marked ? "bookmark_btn_n" : "bookmark_btn_s")),
      ui::ControlStateNormal);
  markBtn_->setBackgroundImage(UIImageEx::imageNamed("bookmark_btn_p"), ui::ControlStateHighlighted);
}

void XRReadingViewController::markBtnClicked() {
  if (!ring_.current()) return;
  const bool marked = ring_.current()->isHaveMark();
  auto me = self();
  auto page = ring_.current();
  auto ribbon = markLogoView_;
  ui::View::animate(
      0.3, [ribbon, marked] { ribbon->setAlpha(marked ? 0 : 1); },
      [me, page](bool) {
        page->setIsHaveMark(!page->isHaveMark());
        if (page->isHaveMark())
          me->addBookMark();
        else
          me->removeBookMarkAtIndex(page->markIndex());
      });
}

void XRReadingViewController::setMarkBtnImg() {
  if (!markBtn_) return;
  markBtn_->setBackgroundImage(UIImageEx::imageNamed(ImgManager::getImageNameWithName(
                                   curPageHaveBookMark() ? "bookmark_btn_s" : "bookmark_btn_n")),
                               ui::ControlStateNormal);
  markBtn_->setBackgroundImage(UIImageEx::imageNamed(ImgManager::getImageNameWithName("bookmark_btn_p")),
                               ui::ControlStateHighlighted);
}

void XRReadingViewController::rightArrowClicked() {
  if (markView_) markView_->doAnimationToFull(true);
  auto arrow = rightArrowButton_;
  ui::View::animate(0.3, [arrow] { arrow->setFrame(gfx::Rect()); });
}

void XRReadingViewController::manageBookMark() {
  if (!curBookHaveBookMark()) {
    showToast(kNoBookMarkToast);
    return;
  }
  dismissPopView();
  auto manager = JWBookMarkManageViewController::create();
  manager->setTextReader(session_->reader());
  manager->setFilePath(session_->filePath());
  std::weak_ptr<XRReadingViewController> weak = self();
  manager->setJumpRunner([weak](const std::shared_ptr<JWBookMark>& mark, std::function<void()> done) {
    if (auto me = weak.lock())
      me->jumpToBookMark(mark, std::move(done));
    else if (done)
      done();
  });
  presentViewController(manager, true);
}

bool XRReadingViewController::curBookHaveBookMark() {
  return ReadBehaveManager::shareManager()
      .getMarkArray(session_->filePath(), session_->book()->isOnlineBook())
      .has_value();
}
