#pragma once
// The reading screen's ring of three page views: the page before, the page shown and the page
// after. The ring builds them from the reader's pages in a full rebuild, moves on by one page
// when a turn completes, and takes the pages a turn mode holds elsewhere (the curl's model)
// back into its slots. Where the pages lie on screen is the turn mode's business; the ring only
// keeps which page is where and, on a shift that keeps the places, their frames.
//
// Threads: the main thread.
#include <cstdint>
#include <functional>
#include <memory>

#include "ReadCore/Layout/PageType.h"
#include "gfx/Geometry.h"

class XRReadingView;

class PageRing {
 public:
  // The slots, as the turn modes number them.
  enum Slot : int64_t { kBefore = 0, kShown = 1, kAfter = 2 };

  const std::shared_ptr<XRReadingView>& prev() const { return prev_; }
  const std::shared_ptr<XRReadingView>& current() const { return current_; }
  const std::shared_ptr<XRReadingView>& next() const { return next_; }
  const std::shared_ptr<XRReadingView>& at(Slot slot) const;
  void set(Slot slot, std::shared_ptr<XRReadingView> page);
  // The slot a turn brings in (after going forward, before going back) and the one on the far
  // side of the ring.
  static Slot incomingSlot(bool forward) { return forward ? kAfter : kBefore; }
  static Slot farSlot(bool forward) { return forward ? kBefore : kAfter; }
  const std::shared_ptr<XRReadingView>& incoming(bool forward) const { return at(incomingSlot(forward)); }
  const std::shared_ptr<XRReadingView>& far(bool forward) const { return at(farSlot(forward)); }

  // Each page the ring holds.
  void forEach(const std::function<void(XRReadingView& page)>& visit) const;

  // Lets go of the three pages (they stay where they are shown).
  void clear();
  // Takes the three pages off the screen and lets go of them.
  void removeAll();

  // A full rebuild: with a page before the reader's page, the ring holds the three pages (no
  // page after on the book's real last page); on the book's first page it holds the page shown
  // and the one after. The pages are made in their side-by-side frames for a page size and
  // handed to `place` with their slot, in slot order.
  using MakePage = std::function<std::shared_ptr<XRReadingView>(PageType type, const gfx::Rect& frame)>;
  using PlacePage = std::function<void(const std::shared_ptr<XRReadingView>& page, Slot slot)>;
  void build(const gfx::Size& size, bool hasPrev, bool atRealTail, const MakePage& make, const PlacePage& place);
  // The side-by-side frame of a slot for a page size.
  static gfx::Rect sideBySideFrame(Slot slot, const gfx::Size& size);

  // A turn completed: the page on the far side leaves the screen, the page shown goes there, the
  // incoming page is shown and its slot is empty until the next neighbour is prepared.
  void shift(bool forward);
  // The same for pages that keep their places on screen (stacked in a scroll view): the
  // incoming page takes the frame of the page shown, the page shown that of the far page (or
  // `emptyFarFrame` when there is none), then the ring shifts.
  void shiftKeepingPlaces(bool forward, const gfx::Rect& emptyFarFrame);

  // The slots again from a holder of the pages (the curl's model): its page of each slot.
  void sync(const std::function<std::shared_ptr<XRReadingView>(Slot slot)>& pageAt);

 private:
  std::shared_ptr<XRReadingView>& ref(Slot slot);
  std::shared_ptr<XRReadingView> prev_;
  std::shared_ptr<XRReadingView> current_;
  std::shared_ptr<XRReadingView> next_;
};
