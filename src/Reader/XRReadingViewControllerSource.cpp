// The online book's side of the reading screen: its buttons and the older panel's entries for
// switching the source site, caching chapters and the original web page go on to the
// screen's ReadingOnlineActions; the web-address bar shows the current chapter's address.
#include "Reader/ReadingOnlineActions.h"
#include "Reader/XRReadingViewController.h"
#include "Reader/XRReadingView.h"

void XRReadingViewController::setWebPageFactory(WebPageFactory factory) {
  ReadingOnlineActions::setWebPageFactory(std::move(factory));
}

// ---- Source change.

void XRReadingViewController::navRightItemClick() { changeSource(); }

void XRReadingViewController::changeSource() { onlineActions_->changeSource(); }

void XRReadingViewController::olBookSourceViewSourceDidSelected(OLBookSourceView& picker,
                                                                const std::shared_ptr<ZSBookSource>& source) {
  onlineActions_->olBookSourceViewSourceDidSelected(picker, source);
}

const std::shared_ptr<OLBookSourceView>& XRReadingViewController::bookSourceView() const {
  return onlineActions_->bookSourceView();
}

// ---- A chapter list lost or damaged on disk.

void XRReadingViewController::fetchChapterListAgain() { onlineActions_->fetchChapterListAgain(); }

// ---- Chapter caching.

void XRReadingViewController::oldReadingSwapClicked() { doSwapChapter(); }

void XRReadingViewController::doSwapChapter() { onlineActions_->doSwapChapter(); }

void XRReadingViewController::actionSheetClickedButtonAtIndex(int index) {
  onlineActions_->actionSheetClickedButtonAtIndex(index);
}

// ---- The original web page.

void XRReadingViewController::refreshOrignalUrl() {
  if (oldOriginalReadView())
    oldOriginalReadView()->configOriginalUrlLabel(onlineActions_->currentChapterAddress().value_or(""));
}

void XRReadingViewController::oldReadingOriginalUrlReadViewClicked() { onlineActions_->askForOriginalPage(false); }

void XRReadingViewController::showRight() { onlineActions_->askForOriginalPage(true); }
