// Curl mode of the reading screen: a page-curl controller turns the ring's pages, held by
// the page model; a completed curl prepares the new neighbour as a slide turn does.
#include <algorithm>
#include <cstdio>

#include "ReadCore/Layout/TextReader.h"
#include "Reader/PageRing.h"
#include "Reader/PageTurn.h"
#include "Reader/ReaderPanelLook.h"
#include "Reader/XRPageModel.h"
#include "Reader/XRReadingPageViewController.h"
#include "Reader/XRReadingView.h"
#include "base/Log.h"
#include "ui/PageViewController.h"
#include "ui/StatusBar.h"

namespace {

std::shared_ptr<XRReadingView> contentOf(const std::shared_ptr<XRReadingPageViewController>& page) {
  return page ? page->contentView() : nullptr;
}

}  // namespace

class CurlTurn::Delegate : public ui::PageViewControllerDelegate {
 public:
  explicit Delegate(CurlTurn* turn) : turn_(turn) {}
  void pageViewControllerDidFinishAnimatingPreviousViewControllersTransitionCompleted(
      ui::PageViewController&, bool, const std::vector<std::shared_ptr<ui::ViewController>>&, bool completed) override {
    if (turn_) turn_->curlFinished(completed);
  }
  ui::PageViewSpineLocation pageViewControllerSpineLocationForInterfaceOrientation(ui::PageViewController&,
                                                                                   int) override {
    return ui::PageViewSpineLocation::Min;
  }

  // The turn that owns the delegate; cleared when the turn goes.
  CurlTurn* turn_;
};

CurlTurn::~CurlTurn() {
  if (delegate_) delegate_->turn_ = nullptr;
}

void CurlTurn::install() {
  // Built anew over the ring each time; the model is kept.
  if (pageControl_) {
    pageControl_->removeFromParentViewController();
    pageControl_->view()->removeFromSuperview();
    pageControl_.reset();
  }
  if (!pageModel_) pageModel_ = std::make_shared<XRPageModel>();
  pageControl_ = ui::PageViewController::create(ui::PageViewSpineLocation::Min);
  auto v = host_.view();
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
  if (!delegate_) delegate_ = std::make_shared<Delegate>(this);
  pageControl_->setDataSource(pageModel_);
  pageControl_->setDelegate(delegate_);
  pageControl_->setDoubleSided(true);
  host_.adoptChild(pageControl_);
  // Below the pull-down bookmark strip.
  v->insertSubviewBelow(pageControl_->view(), host_.pagesBelow());
  followMenu(host_.menuOpen());
}

void CurlTurn::uninstall() {
  pageModel_.reset();
  if (!pageControl_) return;
  pageControl_->removeFromParentViewController();
  pageControl_->view()->removeFromSuperview();
  pageControl_.reset();
}

void CurlTurn::placePage(const std::shared_ptr<XRReadingView>& page, int64_t slot) {
  if (!pageModel_) return placeOnScreen(page);
  const auto bounds = host_.view()->bounds();
  page->setFrame(gfx::Rect(0, 0, bounds.width(), bounds.height()));
  if (slot >= 0 && slot <= 2) pageModel_->setPageVCWithView(page, slot);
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

void CurlTurn::placeNeighbour(const std::shared_ptr<XRReadingView>& page, bool forward, bool) {
  if (!pageModel_) return placeOnScreen(page);
  // On the book's first page the reader still answers a page before it (the first page
  // again); the slide refuses that turn, and so does the curl: the slot stays empty.
  if (!forward && host_.atBookStart()) {
    endNeighbour(false);
    return;
  }
  const auto bounds = host_.view()->bounds();
  page->setFrame(gfx::Rect(0, 0, bounds.width(), bounds.height()));
  // A neighbour built after a curl shifts the model; the ring's fields follow its slots.
  pageModel_->addPageVCWithView(page, forward ? 2 : 0);
  followModel(forward);
}

void CurlTurn::endNeighbour(bool forward) {
  if (!pageModel_) return;
  pageModel_->addPageVCWithView(nullptr, forward ? 2 : 0);
  followModel(forward);
}

void CurlTurn::followModel(bool forward) {
  auto& ring = host_.ring();
  ring.set(PageRing::kShown, contentOf(pageModel_->pageVCWithType(1)));
  if (!forward) ring.set(PageRing::kAfter, contentOf(pageModel_->pageVCWithType(2)));
}

void CurlTurn::followMenu(bool menuOpen) {
  // While the menu is open the curl takes no touches.
  if (pageControl_) pageControl_->view()->setUserInteractionEnabled(!menuOpen);
}

void CurlTurn::syncRing() {
  if (!pageModel_) return;
  host_.ring().sync([this](PageRing::Slot slot) { return contentOf(pageModel_->pageVCWithType(slot)); });
}

// The controller is built again with the pages: the curl starts afresh from the new page, its
// back pages in the new look.
void CurlTurn::redraw() {
  install();
  host_.rebuild();
}

void CurlTurn::setTime(const std::string& time) {
  if (pageModel_) pageModel_->updatePageViewTime(time);
}

void CurlTurn::curlFinished(bool completed) {
  if (!completed || !pageModel_) return;
  host_.userMoved();
  host_.prepareNeighbour(pageModel_->bLastNext());
}
