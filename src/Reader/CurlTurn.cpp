// Curl mode of the reading screen: a page-curl controller turns the ring's pages, held by
// the page model; a completed curl prepares the new neighbour as a slide turn does.
#include <algorithm>
#include <cstdio>

#include "ReadCore/Layout/TextReader.h"
#include "Reader/PageTurn.h"
#include "Reader/ReaderPanelLook.h"
#include "Reader/XRReadingViewController.h"
#include "base/Log.h"
#include "ui/StatusBar.h"

namespace {

std::shared_ptr<XRReadingView> contentOf(const std::shared_ptr<XRReadingPageViewController>& page) {
  return page ? page->contentView() : nullptr;
}

}  // namespace

class CurlTurn::Delegate : public ui::PageViewControllerDelegate {
 public:
  explicit Delegate(std::weak_ptr<XRReadingViewController> screen) : screen_(std::move(screen)) {}
  void pageViewControllerDidFinishAnimatingPreviousViewControllersTransitionCompleted(
      ui::PageViewController&, bool, const std::vector<std::shared_ptr<ui::ViewController>>&, bool completed) override {
    if (auto screen = screen_.lock()) screen->curlDidFinish(completed);
  }
  ui::PageViewSpineLocation pageViewControllerSpineLocationForInterfaceOrientation(ui::PageViewController&,
                                                                                   int) override {
    return ui::PageViewSpineLocation::Min;
  }

 private:
  std::weak_ptr<XRReadingViewController> screen_;
};

CurlTurn::~CurlTurn() = default;

int64_t CurlTurn::mode() const { return XRTurnPageCurl; }

void CurlTurn::install() {
  // Built anew over the ring each time; the model is kept.
  if (pageControl_) {
    pageControl_->removeFromParentViewController();
    pageControl_->view()->removeFromSuperview();
    pageControl_.reset();
  }
  if (!pageModel_) pageModel_ = std::make_shared<XRPageModel>();
  pageControl_ = ui::PageViewController::create(ui::PageViewSpineLocation::Min);
  auto v = screen_.view();
  gfx::Rect frame = v->bounds();
  // Orientations 3 and 4 are the two landscape ones.
  const int orientation = ui::StatusBar::shared().orientation();
  if (readerpanel::isPad() && (orientation == 3 || orientation == 4)) {
    char line[96];
    std::snprintf(line, sizeof line, "width:%f , height:%f", frame.width(), frame.height());
    base::logInfo(line);
    frame = gfx::Rect(0, 0, std::max(frame.width(), frame.height()), std::min(frame.width(), frame.height()));
  }
  pageControl_->view()->setFrame(frame);
  if (!delegate_) delegate_ = std::make_shared<Delegate>(screen_.self());
  pageControl_->setDataSource(pageModel_);
  pageControl_->setDelegate(delegate_);
  pageControl_->setDoubleSided(true);
  screen_.addChildViewController(pageControl_);
  // Below the pull-down bookmark strip.
  v->insertSubviewBelow(pageControl_->view(), screen_.addMarkView_.get());
  followMenu(screen_.isManueMode_);
}

void CurlTurn::uninstall() {
  pageModel_.reset();
  if (!pageControl_) return;
  pageControl_->removeFromParentViewController();
  pageControl_->view()->removeFromSuperview();
  pageControl_.reset();
}

bool CurlTurn::placePage(const std::shared_ptr<XRReadingView>& page, int64_t slot) {
  if (!pageModel_) return false;
  const auto bounds = screen_.view()->bounds();
  page->setFrame(gfx::Rect(0, 0, bounds.width(), bounds.height()));
  if (slot >= 0 && slot <= 2) pageModel_->setPageVCWithView(page, slot);
  return true;
}

void CurlTurn::clearPages() {
  if (pageModel_) pageModel_->clearPageVC();
}

void CurlTurn::placeRing() {
  // The installed curl controller shows the model's current page.
  if (!pageControl_ || !pageModel_ || !pageControl_->view()->superview()) return;
  if (auto current = pageModel_->pageVCWithType(1)) {
    pageControl_->setViewControllers({current}, ui::PageViewNavigationDirection::Forward, false);
  }
}

bool CurlTurn::placeNeighbour(const std::shared_ptr<XRReadingView>& page, bool forward, bool) {
  if (!pageModel_) return false;
  // On the book's first page the reader still answers a page before it (the first page
  // again); the slide refuses that turn, and so does the curl: the slot stays empty.
  if (!forward && screen_.session_->reader()->isHead()) {
    endNeighbour(false);
    return true;
  }
  const auto bounds = screen_.view()->bounds();
  page->setFrame(gfx::Rect(0, 0, bounds.width(), bounds.height()));
  // A neighbour built after a curl shifts the model; the ring's fields follow its slots.
  pageModel_->addPageVCWithView(page, forward ? 2 : 0);
  screen_.curTextView_ = contentOf(pageModel_->pageVCWithType(1));
  if (!forward) screen_.nextTextView_ = contentOf(pageModel_->pageVCWithType(2));
  return true;
}

void CurlTurn::endNeighbour(bool forward) {
  if (!pageModel_) return;
  pageModel_->addPageVCWithView(nullptr, forward ? 2 : 0);
  screen_.curTextView_ = contentOf(pageModel_->pageVCWithType(1));
  if (!forward) screen_.nextTextView_ = contentOf(pageModel_->pageVCWithType(2));
}

void CurlTurn::followMenu(bool menuOpen) {
  // While the menu is open the curl takes no touches.
  if (pageControl_) pageControl_->view()->setUserInteractionEnabled(!menuOpen);
}

void CurlTurn::syncRing() {
  if (!pageModel_) return;
  screen_.prevTextView_ = contentOf(pageModel_->pageVCWithType(0));
  screen_.curTextView_ = contentOf(pageModel_->pageVCWithType(1));
  screen_.nextTextView_ = contentOf(pageModel_->pageVCWithType(2));
}

// The curl's back pages take the look too: the controller is built again.
void CurlTurn::redraw() { screen_.changePageAnimation(XRTurnPageCurl); }

void CurlTurn::setTime(const std::string& time) {
  if (pageModel_) pageModel_->updatePageViewTime(time);
}

void CurlTurn::curlFinished(bool completed) {
  if (!completed || !pageModel_) return;
  screen_.session_->userMoved();
  screen_.prepareNeighbour(pageModel_->bLastNext());
}
