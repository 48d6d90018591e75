/*
 * Holds the three page slots as shared pointers and maps Slot values onto them through ref, which
 * every slot access, set and shift uses. build makes the pages in side-by-side frames one page
 * width apart. shift rotates the pointers after a turn and takes only the page that falls off away
 * from the screen. shiftKeepingPlaces swaps the frames first so that stacked pages stay in place.
 * sync overwrites all three slots from an outside holder.
 */
#include "Reader/PageRing.h"

#include "Reader/XRReadingView.h"

std::shared_ptr<XRReadingView>& PageRing::ref(Slot slot) {
  switch (slot) {
    case kBefore:
      return prev_;
    case kShown:
      return current_;
    case kAfter:
      // kAfter, and any value outside the three enumerators, falls through to next_.
      break;
  }
  return next_;
}

// The const accessor reuses the non-const ref but hands back a const reference, so no slot changes
// through it.
const std::shared_ptr<XRReadingView>& PageRing::at(Slot slot) const { return const_cast<PageRing*>(this)->ref(slot); }

void PageRing::set(Slot slot, std::shared_ptr<XRReadingView> page) { ref(slot) = std::move(page); }

void PageRing::clear() { prev_ = current_ = next_ = nullptr; }

void PageRing::forEach(const std::function<void(XRReadingView& page)>& visit) const {
  for (const auto* page : {&prev_, &current_, &next_}) {
    if (*page) visit(**page);
  }
}

void PageRing::removeAll() {
  for (auto* page : {&prev_, &current_, &next_}) {
    if (*page) (*page)->removeFromSuperview();
    page->reset();
  }
}

gfx::Rect PageRing::sideBySideFrame(Slot slot, const gfx::Size& size) {
  const double w = size.width, h = size.height;
  // For a width of 320, kBefore lies at x −320, kShown at 0 and kAfter at 320.
  return gfx::Rect((static_cast<double>(slot) - 1) * w, 0, w, h);
}

void PageRing::build(const gfx::Size& size, bool hasPrev, bool atRealTail, const MakePage& make,
                     const PlacePage& place) {
  if (hasPrev) {
    prev_ = make(PageType::Prev, sideBySideFrame(kBefore, size));
    prev_->setNeedsDisplay();
    place(prev_, kBefore);
    current_ = make(PageType::Current, sideBySideFrame(kShown, size));
    current_->setNeedsDisplay();
    place(current_, kShown);
    if (!atRealTail) {
      next_ = make(PageType::Next, sideBySideFrame(kAfter, size));
      next_->setNeedsDisplay();
      place(next_, kAfter);
    }
  } else {
    current_ = make(PageType::Current, sideBySideFrame(kShown, size));
    place(current_, kShown);
    next_ = make(PageType::Next, sideBySideFrame(kAfter, size));
    place(next_, kAfter);
  }
}

void PageRing::shift(bool forward) {
  auto& far = ref(farSlot(forward));
  auto& incoming = ref(incomingSlot(forward));
  if (far) far->removeFromSuperview();
  // `far` is a reference into its slot, so this assignment moves the page shown there. The
  // incoming slot is then emptied.
  far = current_;
  current_ = incoming;
  incoming = nullptr;
}

void PageRing::shiftKeepingPlaces(bool forward, const gfx::Rect& emptyFarFrame) {
  const auto& far = at(farSlot(forward));
  const auto& incoming = at(incomingSlot(forward));
  if (!incoming || !current_) return;
  // The shown frame is read before it is overwritten, because the incoming page takes it.
  const gfx::Rect shown = current_->frame();
  incoming->setFrame(shown);
  current_->setFrame(far ? far->frame() : emptyFarFrame);
  shift(forward);
}

void PageRing::sync(const std::function<std::shared_ptr<XRReadingView>(Slot slot)>& pageAt) {
  prev_ = pageAt(kBefore);
  current_ = pageAt(kShown);
  next_ = pageAt(kAfter);
}
