// The vertical-scroll turn mode of the reading screen: the ring of three pages stacked in a
// scroll view that is three page heights tall. When the offset comes within a few points of
// either end, the ring moves on by one page and the offset jumps back by one page height,
// so the content never needs more than three pages.
#include "Reader/PageRing.h"
#include "Reader/PageTurn.h"
#include "Reader/ScrollTextView.h"
#include "Reader/XRReadingView.h"

class ScrollTurn::Delegate : public ui::ScrollViewDelegate {
 public:
  explicit Delegate(ScrollTurn* turn) : turn_(turn) {}
  void scrollViewDidScroll(ui::ScrollView& scrollView) override {
    if (turn_) turn_->scrolled(scrollView);
  }

  // The turn that owns the delegate; cleared when the turn goes.
  ScrollTurn* turn_;
};

ScrollTurn::~ScrollTurn() {
  if (delegate_) delegate_->turn_ = nullptr;
}

void ScrollTurn::install() {
  if (scrollTextView_) return;
  auto v = host_.view();
  const double w = v->bounds().width(), h = v->bounds().height();
  scrollTextView_ = ScrollTextView::create(v->bounds());
  scrollTextView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  if (!delegate_) delegate_ = std::make_shared<Delegate>(this);
  scrollTextView_->setDelegate(delegate_);
  // The scroll view gets its frame first, so the offset is measured against it.
  scrollTextView_->layoutIfNeeded();
  scrollTextView_->setContentSize(gfx::Size(w, 3 * h));
  scrollTextView_->setContentOffset(gfx::Point(0, h));
  // Below the pull-down bookmark strip.
  v->insertSubviewBelow(scrollTextView_, host_.pagesBelow());
}

void ScrollTurn::uninstall() {
  // The background picture of the screen leaves with its container.
  if (!scrollTextView_) return;
  scrollTextView_->removeFromSuperview();
  scrollTextView_.reset();
}

void ScrollTurn::followMenu(bool menuOpen) {
  // While the menu is open the scroll view takes no touches and has no delegate.
  if (!scrollTextView_) return;
  scrollTextView_->setUserInteractionEnabled(!menuOpen);
  if (menuOpen) {
    scrollTextView_->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>());
  } else {
    if (!delegate_) delegate_ = std::make_shared<Delegate>(this);
    scrollTextView_->setDelegate(delegate_);
  }
}

void ScrollTurn::setTime(const std::string& time) {
  if (scrollTextView_) scrollTextView_->setCurTime(time);
}

void ScrollTurn::placeRing() {
  // The pages one above the other, the middle one shown, the empty ends closed.
  if (!scrollTextView_) return;
  auto v = host_.view();
  const auto& ring = host_.ring();
  const double w = v->bounds().width(), h = v->bounds().height();
  scrollTextView_->removeAllTextView();
  scrollTextView_->updateView();
  scrollTextView_->setCurTime(host_.time());
  scrollTextView_->setContentSize(gfx::Size(w, 3 * h));
  scrollTextView_->setContentOffset(gfx::Point(0, h));
  const std::pair<PageRing::Slot, double> slots[] = {
      {PageRing::kBefore, 0}, {PageRing::kShown, h}, {PageRing::kAfter, 2 * h}};
  for (const auto& [slot, y] : slots) {
    const auto& page = ring.at(slot);
    if (!page) continue;
    page->setFrame(gfx::Rect(0, y, w, h));
    scrollTextView_->addTextView(page);
  }
  if (ring.current()) scrollTextView_->setSectionStr(std::string(), ring.current()->percent());
  // An end without a page is closed, so the empty slot cannot be scrolled into view. Both
  // ends are set every time: a rebuild away from the first or last page opens them again.
  gfx::EdgeInsets insets;
  if (!ring.prev()) insets.top = -h;
  if (!ring.next()) insets.bottom = -h;
  scrollTextView_->setContentInset(insets);
}

void ScrollTurn::placeNeighbour(const std::shared_ptr<XRReadingView>& page, bool forward, bool afterWorker) {
  if (!scrollTextView_) return placeOnScreen(page);
  auto v = host_.view();
  const double w = v->bounds().width(), h = v->bounds().height();
  page->setFrame(gfx::Rect(0, forward ? 2 * h : 0, w, h));
  scrollTextView_->addTextView(page);
  if (afterWorker) {
    // The end the fetch kept closed opens again.
    gfx::EdgeInsets insets = scrollTextView_->contentInset();
    (forward ? insets.bottom : insets.top) = 0;
    scrollTextView_->setContentInset(insets);
  }
}

void ScrollTurn::scrolled(ui::ScrollView& scrollView) {
  if (host_.menuOpen() || !scrollTextView_) return;
  // While a worker moves the reader the ring waits; the page it prepares reopens the end.
  if (host_.readerBusy()) return;
  if (&scrollView != scrollTextView_->scrollView().get()) return;
  auto& ring = host_.ring();
  const gfx::Point offset = scrollView.contentOffset();
  const double oy = offset.y;
  const double h = host_.view()->bounds().height();
  // Going forward the page shown moves up into the top slot; going back down into the bottom.
  auto shift = [&](bool forward) {
    const gfx::Rect current = ring.current()->frame();
    ring.shiftKeepingPlaces(forward,
                            gfx::Rect(0, forward ? 0 : 2 * current.height(), current.width(), current.height()));
    host_.prepareNeighbour(forward);
    if (!scrollTextView_) return false;
    // Moving onto the book's last (first) page the reader still answers a page after (before)
    // it: the same page again. Nothing lies beyond it.
    const auto& incoming = ring.incoming(forward);
    if (incoming && !host_.readerBusy() && (forward ? host_.atBookEnd() : host_.atBookStart())) {
      incoming->removeFromSuperview();
      ring.set(PageRing::incomingSlot(forward), nullptr);
    }
    if (!ring.incoming(forward)) {
      // The page in that direction is still being prepared (or there is none): that end
      // closes and the content settles back onto the new page shown.
      scrollTextView_->setContentInset(forward ? gfx::EdgeInsets(0, 0, -h, 0) : gfx::EdgeInsets(-h, 0, 0, 0));
      return false;
    }
    if (ring.far(forward)) scrollTextView_->setContentInset(gfx::EdgeInsets());
    return true;
  };
  if (oy >= 2 * h - kShiftMargin && ring.next() && ring.current()) {
    if (!shift(true)) return;
    scrollTextView_->setContentOffset(gfx::Point(offset.x, oy - h));
    scrollTextView_->setSectionStr(std::string(), ring.current()->percent());
  } else if (oy <= kShiftMargin && ring.prev() && ring.current()) {
    if (!shift(false)) return;
    scrollTextView_->setContentOffset(gfx::Point(offset.x, oy + h));
    scrollTextView_->setSectionStr(std::string(), ring.current()->percent());
  }
}
