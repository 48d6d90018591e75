// Dragging a long-pressed cell, auto-scrolling, moving cells among the others, and the
// public edits that shift neighbouring cells.
#include <algorithm>
#include <cmath>

#include "Drawer/CustomGridView.h"
#include "Drawer/CustomGridViewCell.h"
#include "base/Clock.h"
#include "base/RunLoop.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

// Runs a member step on the main run loop after the delay, filed under the given key so it can be
// cancelled with cancelPerforms(key). Only a weak reference is captured, so a step that comes due
// after the grid is gone does nothing.
void CustomGridView::performLater(const void* key, double delay, void (CustomGridView::*step)()) {
  std::weak_ptr<CustomGridView> weak = self();
  base::RunLoop::main().performAfter(key, delay, [weak, step] {
    if (auto s = weak.lock()) ((*s).*step)();
  });
}

// Builds the recognizer at most once; turning it on again keeps the existing one. Touches are not
// cancelled in the view, so cells and the scroll view still see them while a press is being timed.
void CustomGridView::setCanResponseLongPressGesture(bool on) {
  canResponseLongPressGesture_ = on;
  if (on && !longPressGesture_) {
    longPressGesture_ = std::make_shared<ui::LongPressGestureRecognizer>();
    longPressGesture_->addTarget(self(), &CustomGridView::handleLongPress);
    longPressGesture_->setCancelsTouchesInView(false);
    longPressGesture_->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
    addGestureRecognizer(longPressGesture_);
  } else if (!on && longPressGesture_) {
    removeGestureRecognizer(longPressGesture_.get());
    longPressGesture_ = nullptr;
  }
}

// The view a dragged cell is lifted into, so it moves above the scroll view's content: the root
// view controller's view if loaded, else the window, else the grid itself when it is in no window.
std::shared_ptr<ui::View> CustomGridView::dragLayer() const {
  auto window = this->window();
  if (!window) return const_cast<CustomGridView*>(this)->shared();
  if (auto root = ui::rootViewController(*window))
    if (root->isViewLoaded()) return root->view();
  return window;
}

// With no open group this grid handles the whole press. With a group open, Began and Changed go
// only to the group, since the drag happens inside it. End states go to this grid first and then
// to the group, so a drop during the open animation is handled here (see dragEnded) before the
// group resets.
void CustomGridView::handleLongPress(ui::GestureRecognizer& r) {
  if (bIgnorLongPress_) return;
  if (groupOpenIndex_ == kNotFound || !groupOpenCell_) {
    longPressStep(&r, true);
    return;
  }
  const auto state = r.state();
  auto group = groupOpenCell_;
  if (state == ui::GestureState::Began || state == ui::GestureState::Changed) {
    group->longPressStep(&r, true);
  } else {
    longPressStep(&r, true);
    group->longPressStep(&r, true);
  }
}

// Keeps the recognizer so animationScrollStep can replay the latest position with fromGesture
// false while the finger rests in a scroll zone.
void CustomGridView::longPressStep(ui::GestureRecognizer* r, bool fromGesture) {
  if (!r) return;
  lastLongPressGesture_ = r->shared_from_this();
  switch (r->state()) {
    case ui::GestureState::Began:
      dragBegan(*r);
      break;
    case ui::GestureState::Changed:
      dragChanged(*r, fromGesture);
      break;
    case ui::GestureState::Ended:
    case ui::GestureState::Cancelled:
    case ui::GestureState::Failed:
      dragEnded(*r, r->state());
      break;
    default:
      break;
  }
}

void CustomGridView::dragBegan(ui::GestureRecognizer& r) {
  const gfx::Point p = r.locationInView(scrollView_.get());
  auto d = delegate();
  // The hit test is done in scroll-view coordinates; with no cell there, only a press inside the
  // margin header is reported.
  auto cell = contentTouchedCellAtPoint(p);
  if (!cell) {
    if (marginHeaderView_ && marginHeaderView_->frame().contains(r.locationInView(rootView_.get())) && d)
      d->longPressedHeaderOfFeedsView(*this);
    return;
  }
  if (d && !d->feedsViewCanLongPressCellAtIndex(*this, cell->index())) return;
  inLongPress_ = true;
  inScrollZone_ = inMoveZone_ = inGroupOutZone_ = false;
  scrollStepPending_ = false;
  // The finger now drags the cell, not the content: the scroll view lets this touch go.
  auto& pan = scrollView_->panGestureRecognizer();
  if (pan.isEnabled()) {
    pan.setEnabled(false);
    pan.setEnabled(true);
  }
  enterMoveZoneIndex_ = enterGroupZoneIndex_ = cell->index();
  const gfx::Point c = cell->center();
  // The offset from finger to cell center keeps the cell from jumping under the finger. Example:
  // center (100,200) and finger (90,210) give (10,-10); a finger later at (150,300) puts the
  // center at (160,290).
  activeCellOffset_ = {c.x - p.x, c.y - p.y};
  longPressedCell_ = cell;
  canGroupOut_ = true;
  cell->longPressedBegin();
  if (d) d->feedsViewLongPressedCellBeginAtIndexWithWindowPoint(*this, cell->index(), r.locationInView(nullptr));
  auto layer = dragLayer();
  // The center is converted before re-parenting, so the lifted cell stays where it was on screen.
  const gfx::Point at = cell->superview() ? cell->superview()->convertPointTo(c, layer.get()) : c;
  layer->addSubview(cell);
  cell->setCenter(at);
  ui::View::animate(0.15, [cell] {
    cell->setTransform(gfx::AffineTransform::scale(1.1, 1.1));
    cell->setAlpha(0.9);
  });
}

// Returns -1 (toward the start), 1 (toward the end) or 0, and never a direction the content cannot
// scroll. For a cell (viewType 1) the point is taken relative to the visible part of its scroll
// view; otherwise it is relative to the grid. Example: with the default top zone of 100, a finger
// at y 60 gives -1 when offset.y is 300 and 0 when it is 0.
int CustomGridView::enterScrollZone(ui::GestureRecognizer& r) const {
  gfx::Point pt;
  gfx::Size size;
  const gfx::Point offset = scrollView_->contentOffset();
  if (viewType_ == 1) {
    const gfx::Point s = r.locationInView(scrollView_.get());
    pt = {s.x - offset.x, s.y - offset.y};
    size = scrollView_->bounds().size;
  } else {
    pt = r.locationInView(this);
    size = bounds().size;
  }
  const gfx::Size content = scrollView_->contentSize();
  const gfx::Size sv = scrollView_->bounds().size;
  if (isVerticalScroll_) {
    if (pt.y < scrollZone_.top) return offset.y > 0 ? -1 : 0;
    if (pt.y > size.height - scrollZone_.bottom) return offset.y < content.height - sv.height ? 1 : 0;
    return 0;
  }
  // Horizontally, points above or below the scroll view never scroll, and the right zone is
  // measured from the grid's own width.
  if (pt.y < 0 || pt.y >= sv.height) return 0;
  if (pt.x < scrollZone_.left) return offset.x > 0 ? -1 : 0;
  if (pt.x > bounds().size.width - scrollZone_.right) return offset.x < content.width - sv.width ? 1 : 0;
  return 0;
}

void CustomGridView::dragChanged(ui::GestureRecognizer& r, bool fromGesture) {
  if (!canDrag_ || !inLongPress_ || isDoingAnimation_ || !longPressedCell_) return;
  auto d = delegate();
  auto layer = dragLayer();
  const gfx::Point p = r.locationInView(scrollView_.get());
  const gfx::Point q = r.locationInView(layer.get());
  longPressedCell_->setCenter({q.x + activeCellOffset_.x, q.y + activeCellOffset_.y});
  if (d)
    d->feedsViewLongPressedCellChangedAtIndexWithWindowPoint(*this, longPressedCell_->index(),
                                                             r.locationInView(nullptr));

  // Leaving an open group downwards.
  bool out = false;
  // Only an open group checks whether the finger has gone below its visible content. The group-out
  // step is scheduled once per exit, 0.3 s later, unless the delegate is in multi-selection mode.
  if (auto me = dynamic_cast<CustomGridViewCell*>(this); me && me->isGroupOpen()) {
    const gfx::Rect visible = scrollView_->bounds();
    out = p.y > visible.maxY() && !(d && d->isCurInMultiSelectionMode());
    if (out && !inGroupOutZone_) {
      inGroupOutZone_ = true;
      inMoveZone_ = false;
      performLater(&groupOutKey_, 0.3, &CustomGridView::enterGroupOutMode);
    } else if (!out) {
      inGroupOutZone_ = false;
    }
  }

  // Auto-scroll near the edges.
  const int direction = enterScrollZone(r);
  // Auto-scroll is off while over a group target or leaving a group.
  if (direction == 0 || inGroupZone_ || out || inGroupOutZone_) {
    inScrollZone_ = false;
  } else if (pagingEnabled_) {
    // Paging flips one page per entry, 0.6 s later. animationScrollStep clears inScrollZone_ after
    // the flip, so staying in the zone arms the next flip once the page animation has stopped.
    if (!inScrollZone_ && !scrollView_->isScrollAnimating() && !scrollView_->isDecelerating()) {
      inScrollZone_ = true;
      scrollRate_ = direction;
      base::RunLoop::main().cancelPerforms(&scrollKey_);
      performLater(&scrollKey_, 0.6, &CustomGridView::animationScrollStep);
    }
  } else {
    const double now = base::Clock::now();
    if (!inScrollZone_) {
      inScrollZone_ = true;
      enterScrollZoneStartTime_ = now;
      scrollRate_ = direction;
    } else if (now - enterScrollZoneStartTime_ >= 3.0) {
      scrollRate_ = 3.0 * direction;
    } else {
      scrollRate_ = direction;
    }
    // One step is pending at a time: further events in the zone do not start more chains.
    if (!scrollStepPending_) {
      scrollStepPending_ = true;
      performLater(&scrollKey_, 0.1, &CustomGridView::animationScrollStep);
    }
  }
  // Replayed steps only move the cell and scroll; moving and grouping are decided on real gesture
  // events.
  if (!fromGesture) return;

  auto target = cellAtPoint(p);
  draggingTouchedCell_ = target;
  bool groupZone = false;
  // The delegate must allow the move before any move or group zone counts. Grouping also needs the
  // dragged cell to be no group and the delegate's consent.
  if (target && d && !out &&
      d->feedsViewCanMoveCellFromIndexToIndex(*this, longPressedCell_->index(), target->index())) {
    const bool allowGroup = !longPressedCell_->isGroup() &&
                            d->feedsViewCanGroupCellFromIndexToIndex(*this, longPressedCell_->index(), target->index());
    const gfx::Rect f = cellsInfoArray_[target->index()]->frame;
    // The move zone is the target slot widened by one column gap on each side. The group zone is
    // the slot shrunk by groupRatio_ of its width and height: with the default 0.17777 and a
    // 100-point-wide cell, the inset is about 17.8 points.
    const gfx::Rect moveRect{f.origin.x - spacingSize_.width, f.origin.y, f.size.width + 2 * spacingSize_.width,
                             f.size.height};
    groupZone = allowGroup && f.insetBy(f.size.width * groupRatio_, f.size.height * groupRatio_).contains(p);
    if (!groupZone && target != longPressedCell_ && moveRect.contains(p)) {
      inMoveZone_ = true;
      // Only a new target restarts the 0.3 s delay; further events over the same target leave the
      // pending move alone.
      if (target->index() != enterMoveZoneIndex_) {
        enterMoveZoneIndex_ = target->index();
        base::RunLoop::main().cancelPerforms(&moveKey_);
        performLater(&moveKey_, 0.3, &CustomGridView::enterMoveCellMode);
      }
      cellAnimationIsEnterGroup(false);
      inGroupZone_ = false;
      return;
    }
  }
  // Resetting to the dragged cell's own index lets a return to an earlier target schedule its move
  // again.
  enterMoveZoneIndex_ = longPressedCell_->index();
  inMoveZone_ = false;
  if (target && target != longPressedCell_ && groupZone && !inScrollZone_) {
    // The first event in a group zone schedules the highlight at 0.3 s and the opening of the
    // group at 1.3 s; later events over it keep those steps.
    if (inGroupZone_) return;
    inGroupZone_ = true;
    base::RunLoop::main().cancelPerforms(&highlightKey_);
    base::RunLoop::main().cancelPerforms(&groupKey_);
    performLater(&highlightKey_, 0.3, &CustomGridView::enterActiveGroupMode);
    performLater(&groupKey_, 1.3, &CustomGridView::enterGroupMode);
  } else {
    cellAnimationIsEnterGroup(false);
    inGroupZone_ = false;
  }
}

void CustomGridView::dragEnded(ui::GestureRecognizer& r, ui::GestureState state) {
  auto dragged = longPressedCell_;
  // Scale and alpha are restored only on Ended, before the check below, so the grid that did not
  // hold the drag also resets a cell it is given.
  if (state == ui::GestureState::Ended && dragged) {
    ui::View::animate(0.25, [dragged] {
      dragged->setTransform(gfx::AffineTransform::identity());
      dragged->setAlpha(1.0);
    });
  }
  // A grid whose drag did not start here (such as the outer grid while a group holds the drag)
  // stops here.
  if (!inLongPress_) return;
  auto d = delegate();
  const gfx::Point w = r.locationInView(nullptr);
  // Dropped while a target was highlighted: the target becomes a group if needed and the dragged
  // cell goes in at inner index 0. The delegate then gets 0 rather than the cell's index.
  if (groupOpenIndex_ == kNotFound && inGroupZoneActive_ && dragged) {
    // Dropped on a highlighted cell: it joins (or makes) that cell's group.
    dragged->longPressedCancel();
    auto target = cellAtIndex(enterGroupZoneIndex_);
    if (target && target != dragged) {
      if (!target->isGroup()) target = convertCellToGroup(target->index(), true);
      draggingTouchedCell_ = target;
      if (target) moveCellFromIndexToGroupIndexInnerIndexAnimated(dragged->index(), target->index(), 0, true);
    }
    longPressedCell_ = nullptr;
    cellAnimationIsEnterGroup(false);
    if (d) d->feedsViewLongPressedCellEndAtIndexWithWindowPoint(*this, 0, w);
  } else if (groupOpenIndex_ == kNotFound && dragged) {
    const uint64_t index = dragged->index();
    if (d) d->feedsViewLongPressedCellEndAtIndexWithWindowPoint(*this, index, w);
    // Unless the delegate reports the cell deleted, it flies back to its slot's center, converted
    // into the drag layer.
    if (!(d && d->isLongPressedCellDeleted()) && index < slotCount()) {
      auto layer = dragLayer();
      const gfx::Point slotCenter = cellsInfoArray_[index]->center;
      const gfx::Point target = scrollView_->convertPointTo(slotCenter, layer.get());
      std::weak_ptr<CustomGridView> weak = self();
      ui::View::animate(
          0.3, [dragged, target] { dragged->setCenter(target); },
          [weak, dragged](bool) {
            auto s = weak.lock();
            // The cell goes back into the scroll view only if no new drag of it has begun and its
            // slot still holds it, since moves can happen during the 0.3 s flight.
            if (!s || s->longPressedCell_ == dragged) return;
            const uint64_t i = dragged->index();
            if (i >= s->slotCount() || s->cellsInfoArray_[i]->cell() != dragged) return;
            s->scrollView_->addSubview(dragged);
            dragged->setCenter(s->cellsInfoArray_[i]->center);
          });
    }
    dragged->longPressedEnd();
    cellAnimationIsEnterGroup(false);
  } else if (isDoingAnimation_ && groupOpenCell_ && dragged) {
    // Released while the group is still opening: the cell goes in first.
    const uint64_t di = dragged->index(), gi = groupOpenIndex_;
    auto group = groupOpenCell_;
    group->longPressedCell_ = nullptr;
    moveCellFromIndexToGroupIndexInnerIndexAnimated(di, gi, 0, false);
    if (di < gi) groupOpenIndex_ = gi - 1;
    group->longPressedCell_ = dragged;
  }
  // Every drag flag is cleared whichever branch ran, so the next press starts fresh.
  longPressedCell_ = nullptr;
  draggingTouchedCell_ = nullptr;
  lastLongPressGesture_ = nullptr;
  inLongPress_ = inScrollZone_ = inMoveZone_ = inGroupZone_ = inGroupOutZone_ = inGroupZoneActive_ = false;
  scrollStepPending_ = false;
  isConvertFromCell_ = 0;
}

void CustomGridView::animationScrollStep() {
  // Clearing the flag first lets the replayed dragChanged below schedule the next step, which
  // keeps one chain running while the finger stays in the zone.
  scrollStepPending_ = false;
  if (!inScrollZone_) return;
  if (pagingEnabled_) {
    inScrollZone_ = false;
    // Example: page 0 with rate -1 gives -1, which is raised to page 0.
    const int64_t page = static_cast<int64_t>(pageIndex()) + static_cast<int64_t>(scrollRate_);
    scrollToPageIndex(static_cast<uint64_t>(std::max<int64_t>(0, page)), true);
    return;
  }
  const gfx::Size s = scrollView_->bounds().size, c = scrollView_->contentSize();
  // The offset is clamped to [0, content - bounds]. Example: content 2000, bounds 800 and location
  // 1199 with rate 3 give 1200.
  const double high = std::max(0.0, isVerticalScroll_ ? c.height - s.height : c.width - s.width);
  const double at = std::clamp(curLocation() + scrollRate_, 0.0, high);
  scrollView_->setContentOffset(isVerticalScroll_ ? gfx::Point{0, at} : gfx::Point{at, 0});
  if (lastLongPressGesture_) longPressStep(lastLongPressGesture_.get(), false);
}

void CustomGridView::enterMoveCellMode() {
  // Rechecks the zone because the finger may have left during the 0.3 s delay.
  if (!inMoveZone_ || !longPressedCell_ || !draggingTouchedCell_) return;
  moveCellFromIndexToIndexAnimated(longPressedCell_->index(), draggingTouchedCell_->index(), true);
}

void CustomGridView::enterActiveGroupMode() {
  if (!inGroupZone_) return;
  inGroupZoneActive_ = true;
  cellAnimationIsEnterGroup(true);
}

void CustomGridView::cancelEnterGroupZone() {
  if (inGroupZoneActive_) cellAnimationIsEnterGroup(false);
  base::RunLoop::main().cancelPerforms(&highlightKey_);
  base::RunLoop::main().cancelPerforms(&groupKey_);
}

// Turning on records the target under the finger. The cell hooks fire only while the highlight is
// active, so turning off an inactive zone sends nothing, and the off hooks go to the previously
// recorded target.
void CustomGridView::cellAnimationIsEnterGroup(bool on) {
  if (on && draggingTouchedCell_) enterGroupZoneIndex_ = draggingTouchedCell_->index();
  if (inGroupZoneActive_) {
    auto target = cellAtIndex(enterGroupZoneIndex_);
    auto dragged = longPressedCell_;
    ui::View::animate(0.1, [on, target, dragged] {
      if (on) {
        if (target) target->beInGroupZone();
        if (dragged) dragged->hoverOverGroupZone();
      } else {
        if (target) target->beOutGroupZone();
        if (dragged) dragged->hoverOutGroupZone();
      }
    });
  }
  inGroupZoneActive_ = on;
  inGroupZone_ = on;
}

// ==================================================================== moving slot contents

void CustomGridView::shiftReceive(uint64_t receiving, uint64_t giving, std::vector<CellPtr>& moved) {
  // Moves the giving slot's cell into the receiving slot; setCell rewrites the cell's index. If
  // either slot meets the visible range and nothing arrived, a cell is created and started at the
  // giving slot's center, so it animates in like the others.
  auto& to = *cellsInfoArray_[receiving];
  auto& from = *cellsInfoArray_[giving];
  to.setCell(from.cell());
  from.setCell(nullptr);
  if ((meetsRange(to) || meetsRange(from)) && !to.cell()) {
    createVisibleCellWithInfo(to);
    if (to.cell() && to.cell() != longPressedCell_) to.cell()->setCenter(from.center);
  }
  if (to.cell()) moved.push_back(to.cell());
}

// Pulls cells one slot toward from and leaves slot to empty. Example: from 2 to 5 fills 2 from 3,
// 3 from 4 and 4 from 5.
void CustomGridView::forwardShift(uint64_t from, uint64_t to, std::vector<CellPtr>& moved) {
  if (slotCount() == 0) return;
  const uint64_t last = std::min<uint64_t>(slotCount() - 1, to);
  for (uint64_t i = from; i < last; ++i) shiftReceive(i, i + 1, moved);
}

// Works from the top down so no cell is overwritten before it moves, and leaves slot from empty.
// Example: from 2 to 5 fills 5 from 4, 4 from 3 and 3 from 2. The signed index lets the loop end
// below 0 when from is 0.
void CustomGridView::backwardShift(uint64_t from, uint64_t to, std::vector<CellPtr>& moved) {
  if (slotCount() == 0) return;
  const int64_t last = static_cast<int64_t>(std::min<uint64_t>(slotCount() - 1, to));
  for (int64_t i = last - 1; i >= static_cast<int64_t>(from); --i)
    shiftReceive(static_cast<uint64_t>(i) + 1, static_cast<uint64_t>(i), moved);
}

// Skips the dragged cell (it follows the finger), the open group unless it is placed inline, and
// cells whose slot no longer holds them.
void CustomGridView::animateCells(const std::vector<CellPtr>& cells, double duration) {
  std::vector<CellPtr> list;
  for (const auto& c : cells) {
    if (!c || (inLongPress_ && c == longPressedCell_)) continue;
    if (c == groupOpenCell_ && !openGroupInsert_) continue;
    if (c->index() >= slotCount() || cellsInfoArray_[c->index()]->cell() != c) continue;
    list.push_back(c);
  }
  auto place = [this, list] {
    for (const auto& c : list) c->setCenter(cellsInfoArray_[c->index()]->center);
  };
  // With no duration, the cells are placed at once. Otherwise, after the animation, cells are
  // realised for the new positions and the content size is updated, unless the grid is gone.
  if (duration <= 0) {
    place();
    updateContentSize();
    return;
  }
  std::weak_ptr<CustomGridView> weak = self();
  ui::View::animate(duration, place, [weak](bool) {
    auto s = weak.lock();
    if (!s) return;
    s->realiseCellsOnScroll();
    s->updateContentSize();
  });
}

void CustomGridView::insertCellAtIndex(uint64_t index, bool animated) {
  // The data source already counts the new cell: a slot is appended at the end, and the index is
  // clamped to it.
  readDataSource();
  cellsInfoArray_.push_back(std::make_shared<CustomGridViewCellInfo>());
  layoutSlot(slotCount() - 1);
  if (index >= slotCount()) index = slotCount() - 1;
  // An inline open group at or after the index moves down one slot, and the slots up to it are
  // laid out again.
  if (openGroupInsert_ && groupOpenCell_ && groupOpenIndex_ != kNotFound && groupOpenIndex_ >= index) {
    ++groupOpenIndex_;
    groupOpenCell_->setIndex(groupOpenIndex_);
    for (uint64_t i = index; i <= groupOpenIndex_ && i < slotCount(); ++i) layoutSlot(i);
  }
  std::vector<CellPtr> moved;
  // Example: with 5 slots plus the new one, inserting at 1 fills 5 from 4 down to 2 from 1, and
  // slot 1 is filled fresh from the data source.
  backwardShift(index, slotCount() - 1, moved);
  takeCellAway(*cellsInfoArray_[index], false);
  if (meetsRange(*cellsInfoArray_[index])) createVisibleCellWithInfo(*cellsInfoArray_[index]);
  animateCells(moved, animated ? 0.1 : 0);
}

void CustomGridView::removeSlot(uint64_t index, bool pool, bool animated) {
  readDataSource();
  if (index >= slotCount()) return;
  auto& info = *cellsInfoArray_[index];
  // When pool is false, the cell is only detached from the slot and the visible list, not
  // invalidated.
  if (pool) {
    takeCellAway(info, true);
  } else if (auto c = info.cell()) {
    removeFromVisible(c);
    info.setCell(nullptr);
  }
  std::vector<CellPtr> moved;
  // Example: removing slot 1 of 5 fills 1 from 2 through 3 from 4; the emptied last record is then
  // dropped.
  forwardShift(index, slotCount() - 1, moved);
  takeCellAway(*cellsInfoArray_.back(), true);
  cellsInfoArray_.pop_back();
  animateCells(moved, animated ? 0.1 : 0);
}

void CustomGridView::removeCellAtIndex(uint64_t index, bool animated) { removeSlot(index, true, animated); }

void CustomGridView::moveCellFromIndexToIndexAnimated(uint64_t from, uint64_t to, bool animated) {
  if (from == to || from >= slotCount() || to >= slotCount()) return;
  // The delegate is told before the cells shift.
  if (auto d = delegate()) d->feedsViewDidMoveCellFromIndexToIndex(*this, from, to);
  auto moving = cellsInfoArray_[from]->cell();
  std::vector<CellPtr> moved;
  // The shift leaves slot to empty, and the moving cell is put there. Example: from 1 to 4 fills 1
  // from 2, 2 from 3 and 3 from 4, and slot 4 gets the moving cell.
  if (from < to)
    forwardShift(from, to, moved);
  else
    backwardShift(to, from, moved);
  cellsInfoArray_[to]->setCell(moving);
  if (moving) {
    moved.push_back(moving);
    if (std::find(visibleCellsSet_.begin(), visibleCellsSet_.end(), moving) == visibleCellsSet_.end())
      visibleCellsSet_.push_back(moving);
  }
  animateCells(moved, animated ? 0.1 : 0);
}

void CustomGridView::moveCellFromIndexes(const std::vector<int64_t>& indexes, uint64_t to, bool animated) {
  // The moves run in order, each shifting the slots between, so each index is read against the
  // layout left by the moves before it.
  for (size_t k = 0; k < indexes.size(); ++k)
    moveCellFromIndexToIndexAnimated(static_cast<uint64_t>(indexes[k]), to + k, animated);
}
