// The vertical-scroll turn mode of the reading screen: the ring of three pages stacked in a
// scroll view that is three page heights tall. When the offset comes within a few points of
// either end, the ring moves on by one page and the offset jumps back by one page height,
// so the content never needs more than three pages.
#include "ReadCore/Layout/TextReader.h"
#include "Reader/PageTurn.h"
#include "Reader/ScrollTextView.h"
#include "Reader/XRReadingViewController.h"

class ScrollTurn::Delegate : public ui::ScrollViewDelegate {
 public:
  explicit Delegate(std::weak_ptr<XRReadingViewController> screen) : screen_(std::move(screen)) {}
  void scrollViewDidScroll(ui::ScrollView& scrollView) override {
    if (auto screen = screen_.lock()) screen->scrollViewDidScroll(scrollView);
  }

 private:
  std::weak_ptr<XRReadingViewController> screen_;
};

ScrollTurn::~ScrollTurn() = default;

int64_t ScrollTurn::mode() const { return XRTurnPageScroll; }

void ScrollTurn::install() {
  if (scrollTextView_) return;
  auto v = screen_.view();
  const double w = v->bounds().width(), h = v->bounds().height();
  scrollTextView_ = ScrollTextView::create(v->bounds());
  scrollTextView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  if (!delegate_) delegate_ = std::make_shared<Delegate>(screen_.self());
  scrollTextView_->setDelegate(delegate_);
  // The scroll view gets its frame first, so the offset is measured against it.
  scrollTextView_->layoutIfNeeded();
  scrollTextView_->setContentSize(gfx::Size(w, 3 * h));
  scrollTextView_->setContentOffset(gfx::Point(0, h));
  // Below the pull-down bookmark strip.
  v->insertSubviewBelow(scrollTextView_, screen_.addMarkView_.get());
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
    if (!delegate_) delegate_ = std::make_shared<Delegate>(screen_.self());
    scrollTextView_->setDelegate(delegate_);
  }
}

void ScrollTurn::setTime(const std::string& time) {
  if (scrollTextView_) scrollTextView_->setCurTime(time);
}

void ScrollTurn::placeRing() {
  // The pages one above the other, the middle one shown, the empty ends closed.
  if (!scrollTextView_) return;
  auto v = screen_.view();
  const double w = v->bounds().width(), h = v->bounds().height();
  scrollTextView_->removeAllTextView();
  scrollTextView_->updateView();
  scrollTextView_->setCurTime(screen_.curTimeString());
  scrollTextView_->setContentSize(gfx::Size(w, 3 * h));
  scrollTextView_->setContentOffset(gfx::Point(0, h));
  const std::pair<std::shared_ptr<XRReadingView>*, double> slots[] = {
      {&screen_.prevTextView_, 0}, {&screen_.curTextView_, h}, {&screen_.nextTextView_, 2 * h}};
  for (const auto& [page, y] : slots) {
    if (!*page) continue;
    (*page)->setFrame(gfx::Rect(0, y, w, h));
    scrollTextView_->addTextView(*page);
  }
  if (screen_.curTextView_) scrollTextView_->setSectionStr(std::string(), screen_.curTextView_->percent());
  // An end without a page is closed, so the empty slot cannot be scrolled into view. Both
  // ends are set every time: a rebuild away from the first or last page opens them again.
  gfx::EdgeInsets insets;
  if (!screen_.prevTextView_) insets.top = -h;
  if (!screen_.nextTextView_) insets.bottom = -h;
  scrollTextView_->setContentInset(insets);
}

bool ScrollTurn::placeNeighbour(const std::shared_ptr<XRReadingView>& page, bool forward, bool afterWorker) {
  if (!scrollTextView_) return false;
  auto v = screen_.view();
  const double w = v->bounds().width(), h = v->bounds().height();
  page->setFrame(gfx::Rect(0, forward ? 2 * h : 0, w, h));
  scrollTextView_->addTextView(page);
  if (afterWorker) {
    // The end the fetch kept closed opens again.
    gfx::EdgeInsets insets = scrollTextView_->contentInset();
    (forward ? insets.bottom : insets.top) = 0;
    scrollTextView_->setContentInset(insets);
  }
  return true;
}

void ScrollTurn::scrolled(ui::ScrollView& scrollView) {
  if (screen_.isManueMode_ || !scrollTextView_) return;
  // While a worker moves the reader the ring waits; the page it prepares reopens the end.
  if (screen_.session_->isWorking()) return;
  if (&scrollView != scrollTextView_->scrollView().get()) return;
  auto& prev = screen_.prevTextView_;
  auto& cur = screen_.curTextView_;
  auto& next = screen_.nextTextView_;
  const gfx::Point offset = scrollView.contentOffset();
  const double oy = offset.y;
  const double h = screen_.view()->bounds().height();
  if (oy >= 2 * h - kShiftMargin && next && cur) {
    const gfx::Rect current = cur->frame();
    next->setFrame(current);
    cur->setFrame(prev ? prev->frame() : gfx::Rect(0, 0, current.width(), current.height()));
    if (prev) prev->removeFromSuperview();
    prev = cur;
    cur = next;
    next = nullptr;
    screen_.updateNextNextTextView();
    if (!scrollTextView_) return;
    // Moving onto the book's last page the reader still answers a next page: the same page
    // again. Nothing lies below it.
    if (next && !screen_.session_->isWorking() && screen_.session_->reader()->isRealTail(nullptr)) {
      next->removeFromSuperview();
      next = nullptr;
    }
    if (!next) {
      // The next page is still being prepared (or there is none): the bottom slot closes and
      // the content settles back onto the new current page.
      scrollTextView_->setContentInset(gfx::EdgeInsets(0, 0, -h, 0));
      return;
    }
    if (prev) scrollTextView_->setContentInset(gfx::EdgeInsets());
    scrollTextView_->setContentOffset(gfx::Point(offset.x, oy - h));
    scrollTextView_->setSectionStr(std::string(), cur->percent());
  } else if (oy <= kShiftMargin && prev && cur) {
    const gfx::Rect current = cur->frame();
    prev->setFrame(current);
    cur->setFrame(next ? next->frame() : gfx::Rect(0, 2 * current.height(), current.width(), current.height()));
    if (next) next->removeFromSuperview();
    next = cur;
    cur = prev;
    prev = nullptr;
    screen_.updatePrevPrevTextView();
    if (!scrollTextView_) return;
    // Likewise moving back onto the book's first page.
    if (prev && !screen_.session_->isWorking() && screen_.session_->reader()->isHead()) {
      prev->removeFromSuperview();
      prev = nullptr;
    }
    if (!prev) {
      scrollTextView_->setContentInset(gfx::EdgeInsets(-h, 0, 0, 0));
      return;
    }
    if (next) scrollTextView_->setContentInset(gfx::EdgeInsets());
    scrollTextView_->setContentOffset(gfx::Point(offset.x, oy + h));
    scrollTextView_->setSectionStr(std::string(), cur->percent());
  }
}
