// Curl mode of the reading screen: a page-curl controller turns the ring's pages, held by
// the page model; a completed curl prepares the new neighbour as a slide turn does.
#include <algorithm>
#include <cstdio>

#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/TextReader.h"
#include "Reader/XRReadingViewController.h"
#include "Utilites/UIImageEx.h"
#include "Reader/ReaderPanelLook.h"
#include "base/Log.h"
#include "ui/StatusBar.h"

// Forwards page-curl events to the owning controller through a weak pointer, so the delegate never
// keeps the controller alive.
class XRReadingViewController::CurlDelegate : public ui::PageViewControllerDelegate {
 public:
  explicit CurlDelegate(std::weak_ptr<XRReadingViewController> owner) : owner_(std::move(owner)) {}
  void pageViewControllerDidFinishAnimatingPreviousViewControllersTransitionCompleted(
      ui::PageViewController&, bool, const std::vector<std::shared_ptr<ui::ViewController>>&, bool completed) override {
    // Only the completed flag is passed on; an abandoned curl reaches curlDidFinish with false and
    // changes nothing.
    if (auto me = owner_.lock()) me->curlDidFinish(completed);
  }
  ui::PageViewSpineLocation pageViewControllerSpineLocationForInterfaceOrientation(ui::PageViewController&,
                                                                                   int) override {
    // The spine is always at the minimum edge, whatever the orientation.
    return ui::PageViewSpineLocation::Min;
  }

 private:
  std::weak_ptr<XRReadingViewController> owner_;
};

// Curl counts as active only when the page model exists and the configured animation is curl;
// either alone is not enough.
bool XRReadingViewController::inCurl() const {
  return pageModel_ && int64_t(ReadConfigManager::sharManager().getTurnPageAnimation()) == XRTurnPageCurl;
}

// Rebuilds the curl controller from scratch, dropping any previous one. An existing page model is
// kept, so the pages already in it survive the rebuild.
void XRReadingViewController::setPageAnimationToPage() {
  if (pageControl_) {
    pageControl_->removeFromParentViewController();
    pageControl_->view()->removeFromSuperview();
    pageControl_.reset();
  }
  if (!pageModel_) pageModel_ = std::make_shared<XRPageModel>();
  pageControl_ = ui::PageViewController::create(ui::PageViewSpineLocation::Min);
  auto v = view();
  gfx::Rect frame = v->bounds();
  // Orientations 3 and 4 are the two landscape ones.
  const int orientation = ui::StatusBar::shared().orientation();
  // On a landscape pad the frame is forced wide, e.g. bounds of 768x1024 become 1024x768.
  if (readerpanel::isPad() && (orientation == 3 || orientation == 4)) {
    char line[96];
    std::snprintf(line, sizeof line, "width:%f , height:%f", frame.width(), frame.height());
    base::logInfo(line);
    frame = gfx::Rect(0, 0, std::max(frame.width(), frame.height()), std::min(frame.width(), frame.height()));
  }
  pageControl_->view()->setFrame(frame);
  // Created once and reused across rebuilds.
  if (!curlDelegate_) curlDelegate_ = std::make_shared<CurlDelegate>(self());
  pageControl_->setDataSource(pageModel_);
  pageControl_->setDelegate(curlDelegate_);
  pageControl_->setDoubleSided(true);
  updateView();
  if (auto current = pageModel_->pageVCWithType(1)) {
    pageControl_->setViewControllers({current}, ui::PageViewNavigationDirection::Forward, true);
  }
  addChildViewController(pageControl_);
  // Placed below the mark view so that view stays on top of the curling pages.
  v->insertSubviewBelow(pageControl_->view(), addMarkView_.get());
  pageControlFollowMenu();
}

// The model is reset even when no controller exists, so inCurl turns false either way.
void XRReadingViewController::destroyPageControl() {
  pageModel_.reset();
  if (!pageControl_) return;
  pageControl_->removeFromParentViewController();
  pageControl_->view()->removeFromSuperview();
  pageControl_.reset();
}

void XRReadingViewController::curlDidFinish(bool completed) {
  // The model's last turn direction decides which far neighbour to prepare, as a slide turn does.
  if (!completed || !pageModel_) return;
  userMoved();
  if (pageModel_->bLastNext())
    updateNextNextTextView();
  else
    updatePrevPrevTextView();
}

gfx::Image XRReadingViewController::capture() { return UIImageEx::imageFromView(*view()); }

// Returns false outside curl mode so the caller can place the page its own way.
bool XRReadingViewController::placePageInCurl(const std::shared_ptr<XRReadingView>& page, int64_t slot) {
  if (!inCurl()) return false;
  const auto bounds = view()->bounds();
  page->setFrame(gfx::Rect(0, 0, bounds.width(), bounds.height()));
  addPage(page, slot);
  return true;
}

void XRReadingViewController::showCurlCurrentPage() {
  if (!inCurl() || !pageControl_ || !pageControl_->view()->superview()) return;
  if (auto current = pageModel_->pageVCWithType(1)) {
    pageControl_->setViewControllers({current}, ui::PageViewNavigationDirection::Forward, false);
  }
}

namespace {
// A missing page gives a null view rather than a dereference.
std::shared_ptr<XRReadingView> contentOf(const std::shared_ptr<XRReadingPageViewController>& page) {
  return page ? page->contentView() : nullptr;
}
}  // namespace

// Slot 0 holds the previous page, slot 1 the current and slot 2 the next.
bool XRReadingViewController::placeNeighbourInCurl(const std::shared_ptr<XRReadingView>& page, bool forward) {
  if (!inCurl()) return false;
  // On the book's first page the reader still answers a page before it (the first page
  // again); the slide refuses that turn, and so does the curl: the slot stays empty.
  if (!forward && textReader_->isHead()) {
    endNeighbourInCurl(false);
    return true;
  }
  const auto bounds = view()->bounds();
  page->setFrame(gfx::Rect(0, 0, bounds.width(), bounds.height()));
  pageModel_->addPageVCWithView(page, forward ? 2 : 0);
  // The current view, and after a backward placement also the next, are read back from the model
  // so the controller's views match what its slots now hold.
  curTextView_ = contentOf(pageModel_->pageVCWithType(1));
  if (!forward) nextTextView_ = contentOf(pageModel_->pageVCWithType(2));
  return true;
}

void XRReadingViewController::endNeighbourInCurl(bool forward) {
  if (!inCurl()) return;
  // Fills the slot with null, leaving that side empty so no curl can turn into it.
  pageModel_->addPageVCWithView(nullptr, forward ? 2 : 0);
  curTextView_ = contentOf(pageModel_->pageVCWithType(1));
  if (!forward) nextTextView_ = contentOf(pageModel_->pageVCWithType(2));
}

// Copies all three model slots into the controller's views; an empty slot gives a null view.
void XRReadingViewController::takeRingFromCurl() {
  if (!inCurl()) return;
  prevTextView_ = contentOf(pageModel_->pageVCWithType(0));
  curTextView_ = contentOf(pageModel_->pageVCWithType(1));
  nextTextView_ = contentOf(pageModel_->pageVCWithType(2));
}

void XRReadingViewController::pageControlFollowMenu() {
  // Curl touches are turned off while the menu is showing. This checks only the setting, not the
  // page model.
  if (pageControl_ && int64_t(ReadConfigManager::sharManager().getTurnPageAnimation()) == XRTurnPageCurl) {
    pageControl_->view()->setUserInteractionEnabled(!isManueMode_);
  }
}
