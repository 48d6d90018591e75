// Groups (folders): turning a cell into a group and back, moving cells into and out of a
// group, opening and closing (float and insert), and handing a drag over to a group.
#include <algorithm>

#include "Drawer/CustomGridView.h"
#include "Drawer/CustomGridViewCell.h"
#include "ui/Window.h"

// Swaps the cell at index for the group the data source now returns there, and keeps the old cell
// as the group's firstCell_ until the finish step runs. It returns nullptr without changing
// anything if the index is out of range or there is no data source. If the data source returns no
// group, the slot is left empty.
CustomGridView::CellPtr CustomGridView::convertCellToGroup(uint64_t index, bool animated) {
  if (index >= slotCount()) return nullptr;
  auto ds = dataSource();
  if (!ds) return nullptr;
  // This flag marks the group as made from a single cell. closeFloatGroupAnimation reads it to
  // turn the group back into a cell, and both that method and beOutOfGroupZone clear it.
  isConvertFromCell_ = 1;
  // The delegate hears of the conversion before the data source is asked for the cell at this
  // index below.
  if (auto d = delegate()) d->feedsViewDidCovertCellToGroupAtIndex(*this, index);
  auto& info = *cellsInfoArray_[index];
  auto old = info.cell();
  if (old) removeFromVisible(old);
  info.setCell(nullptr);
  auto group = ds->feedsViewCellAtIndex(*this, index);
  if (!group) return nullptr;
  sharePoolsWith(*group);
  // The dragged cell keeps the position the finger gives it, so only other groups are snapped to
  // the slot frame.
  if (group != longPressedCell_) placeCellFrame(*group, info.frame);
  info.setCell(group);
  // visibleCellsSet_ is a vector used as a set, so this lookup keeps the same cell from being
  // listed twice.
  if (std::find(visibleCellsSet_.begin(), visibleCellsSet_.end(), group) == visibleCellsSet_.end())
    visibleCellsSet_.push_back(group);
  group->firstCell_ = old;
  // The view is held weakly, so a grid destroyed before the animation ends is not kept alive, and
  // finish then does nothing.
  std::weak_ptr<CustomGridView> weak = self();
  auto finish = [weak, group, old, index] {
    auto s = weak.lock();
    if (!s) return;
    if (auto ds = s->dataSource()) ds->feedsViewCellNeedUpdateAtIndex(*s, index);
    // The dragged cell is not put back into the scroll view, so it stays in the layer that follows
    // the finger.
    if (group != s->longPressedCell_) s->scrollView_->addSubview(group);
    group->firstCell_ = nullptr;
    // The old cell now lives in the group, or nowhere.
    if (old && old->superview() == s->scrollView_) old->removeFromSuperview();
  };
  if (animated)
    ui::View::animate(0.3, finish);
  else
    finish();
  // Runs at once, whether or not finish is still waiting on the animation.
  group->beInGroupZone();
  return group;
}

// The delegate is told first, so that reloading the slot asks the data source for the cell that
// now belongs at this index.
void CustomGridView::convertGroupToCell(uint64_t index) {
  if (auto d = delegate()) d->feedsViewDidCovertGroupToCellAtIndex(*this, index);
  reloadCellAtIndex(index);
}

// Puts a cell taken from another grid at index and shifts the later cells back by one slot. Cells
// that move are collected and animated together at the end.
void CustomGridView::insertForeignCell(const CellPtr& cell, uint64_t index, bool animated) {
  readDataSource();
  // An empty info record is appended so there is room for the extra cell, and then every slot
  // frame is laid out again.
  cellsInfoArray_.push_back(std::make_shared<CustomGridViewCellInfo>());
  for (uint64_t i = 0; i < slotCount(); ++i) layoutSlot(i);
  // Clamps a too-large index to the last slot. For example, with 5 slots an index of 9 becomes 4.
  index = std::min<uint64_t>(index, slotCount() - 1);
  std::vector<CellPtr> moved;
  backwardShift(index, slotCount() - 1, moved);
  auto& info = *cellsInfoArray_[index];
  // Any other cell left in the target slot is removed first, so the slot holds only the incoming
  // cell.
  if (info.cell() && info.cell() != cell) takeCellAway(info, true);
  info.setCell(cell);
  sharePoolsWith(*cell);
  if (std::find(visibleCellsSet_.begin(), visibleCellsSet_.end(), cell) == visibleCellsSet_.end())
    visibleCellsSet_.push_back(cell);
  // Inside the visible range a view is built for the slot. During a long press only an update is
  // requested, so the dragged cell's view is not rebuilt.
  if (meetsRange(info)) {
    if (!inLongPress_) {
      createVisibleCellWithInfo(info);
    } else if (auto ds = dataSource()) {
      ds->feedsViewCellNeedUpdateAtIndex(*this, index);
    }
  } else if (cell != longPressedCell_) {
    // Outside the visible range the cell is taken away, except when it is the dragged cell, which
    // must stay on screen.
    takeCellAway(info, true);
  }
  animateCells(moved, animated ? 0.1 : 0);
  updateContentSize();
  if (auto d = delegate()) d->feedsViewDidInsertCellAtIndex(*this, index);
}

void CustomGridView::moveCellFromIndexToGroupIndexInnerIndexAnimated(uint64_t from, uint64_t groupIndex, uint64_t inner,
                                                                     bool animated) {
  // Moving a cell onto itself, or using any out-of-range index, does nothing.
  if (from == groupIndex || from >= slotCount() || groupIndex >= slotCount()) return;
  if (auto d = delegate()) d->feedsViewDidMoveCellFromIndexToGroupIndexInnerIndex(*this, from, groupIndex, inner);
  auto moving = cellAtIndex(from);
  auto group = cellAtIndex(groupIndex);
  // A closed group must not keep a dragged cell of its own.
  if (group && !group->isGroupOpen()) group->longPressedCell_ = nullptr;
  removeSlot(from, false, animated);
  // If the target is not a group or either cell is missing, the slot is still removed. The cell
  // being moved is then discarded, unless it is the one being dragged.
  if (!group || !group->isGroup() || !moving) {
    if (moving && moving != longPressedCell_) invalidateCell(moving);
    return;
  }
  if (!animated) {
    group->insertForeignCell(moving, inner, false);
    return;
  }
  // The cell flies onto the group, then goes in.
  auto layerOf = moving->superview();
  // The group's centre is converted into the coordinates of the moving cell's superview. Without
  // both superviews, the cell simply shrinks in place.
  const gfx::Point target = group->superview() && layerOf
                                ? group->superview()->convertPointTo(group->center(), layerOf.get())
                                : moving->center();
  std::weak_ptr<CustomGridView> weak = self();
  group->beOutGroupZone();
  ui::View::animate(
      0.3,
      [moving, target] {
        moving->setCenter(target);
        moving->setTransform(gfx::AffineTransform::scale(0.3, 0.3));
      },
      [weak, moving, group, inner](bool) {
        auto s = weak.lock();
        if (!s) return;
        moving->setTransform(gfx::AffineTransform::identity());
        moving->setAlpha(1.0);
        group->insertForeignCell(moving, inner, false);
        // Clamps inner to the group's last slot, or to 0 when the group is empty. For example,
        // inner 7 in a group of 3 reloads slot 2.
        group->reloadCellAtIndex(std::min<uint64_t>(inner, group->slotCount() ? group->slotCount() - 1 : 0));
        s->updateContentSize();
      });
}

// Removes slot inner from the group at groupIndex. If a cell is being dragged, it is inserted in
// this grid right after the group, and the delegate is told of that same destination.
void CustomGridView::moveCellOutFromGroupIndex(uint64_t groupIndex, uint64_t inner, bool animated) {
  auto group = cellAtIndex(groupIndex);
  if (!group) return;
  if (auto d = delegate())
    d->feedsViewDidMoveCellOutFromGroupIndexColumnIndexToIndex(*this, groupIndex, inner, groupIndex + 1);
  group->removeSlot(inner, false, animated);
  if (longPressedCell_) insertForeignCell(longPressedCell_, groupIndex + 1, animated);
}

// ==================================================================== opening

void CustomGridView::groupOpenAtIndex(uint64_t index, bool animated) {
  // In insert mode only one group can be open at a time, so any other open group is closed first.
  if (openGroupInsert_ && groupOpenCell_ && groupOpenIndex_ != kNotFound && groupOpenIndex_ != index) {
    const uint64_t other = groupOpenIndex_;
    if (animated && isVisibleAtIndex(other)) {
      // The close animation reopens index when it ends, so nothing more is done here.
      groupCloseAnimatedOpen(true, index);
      return;
    }
    // If the closed group was above the target, the content offset shifts by how far the target
    // moved. For example, a target that moves from y 600 to 400 scrolls the offset up by 200.
    const double before = cellRectAtIndex(index).origin.y;
    groupCloseAnimatedOpen(false, kNotFound);
    if (other < index) {
      auto o = scrollView_->contentOffset();
      scrollView_->setContentOffset({o.x, o.y + cellRectAtIndex(index).origin.y - before});
    }
  }
  auto cell = cellAtIndex(index);
  if (!cell || !cell->isGroup()) return;
  auto d = delegate();
  // While the group is open, scroll-to-top goes to the group's own scroll view.
  // groupCloseAnimatedOpen hands it back.
  scrollView_->setScrollsToTop(false);
  cell->scrollView_->setScrollsToTop(true);
  cell->rootView_->setUserInteractionEnabled(true);
  // Float mode shows the group over the grid. Insert mode opens it in place and pushes the later
  // slots down.
  if (!openGroupInsert_) {
    cell->cachedRow_ = 2;
    cell->realiseCellsOnScroll();
    groupOpenCell_ = cell;
    groupOpenIndex_ = index;
    cell->setIsGroupOpen(true);
    cell->canDrag_ = true;
    cell->scrollView_->setScrollEnabled(true);
    if (d) d->feedsViewWillOpenGroupAtIndex(*this, index);
    if (auto ds = dataSource()) openCellSize_ = ds->openCellSizeOfFeedsView(*this);
    if (animated)
      openFloatGroupAnimation();
    else
      reloadCellAtIndex(index);
  } else {
    groupOpenCell_ = cell;
    groupOpenIndex_ = index;
    cell->setIsGroupOpen(true);
    if (d) d->feedsViewWillOpenGroupAtIndex(*this, index);
    const double y = cellRectAtIndex(index).origin.y;
    // Scrolls up to the group's top when that top is above the visible area.
    if (y < scrollView_->contentOffset().y) scrollView_->setContentOffset({0, y});
    if (animated)
      openInsertGroupAnimation();
    else
      reloadData();
  }
  // For an animated open, did-open is sent from the animation's completion instead.
  if (!animated && d) d->feedsViewDidOpenGroupAtIndex(*this, index);
}

// Lifts the group out of the scroll view into this view at the same on-screen rect and grows it,
// with the mask fading in behind it. Touches on the root view stay off until the close completes.
void CustomGridView::openFloatGroupAnimation() {
  auto group = groupOpenCell_;
  if (!group) return;
  auto d = delegate();
  isDoingAnimation_ = group->isDoingAnimation_ = true;
  rootView_->setUserInteractionEnabled(false);
  if (longPressedCell_) group->longPressedCell_ = longPressedCell_;
  const gfx::Rect onScreen =
      group->superview() ? group->superview()->convertRectTo(group->frame(), this) : group->frame();
  addSubview(group);
  group->setFrame(onScreen);
  group->cachedRow_ = 0;
  // The header stays unless a delegate exists and answers false. In that case the group reads its
  // data and headers before the animation.
  const bool headerStays = !(d && !d->isShowMarginHeaderAfterOpenAnimation());
  if (!headerStays) {
    group->readDataSource();
    group->fetchHeaders();
  }
  if (groupMaskView_) {
    const gfx::Size size = bounds().size;
    groupMaskView_->setFrame({0, -64, size.width, size.height + 200});
    // The mask goes directly below the group, so it dims everything except the open group.
    insertSubviewBelow(groupMaskView_, group.get());
    groupMaskView_->setAlpha(0);
  }
  std::weak_ptr<CustomGridView> weak = self();
  auto mask = groupMaskView_;
  ui::AnimationOptions options;
  options.allowUserInteraction = true;
  ui::View::animate(
      0.5, 0, options,
      [this, group, d, headerStays, mask] {
        if (d) d->feedsViewAnimationOpenGroupAtIndex(*this, group->index());
        reloadCellAtIndex(group->index());
        if (headerStays && group->marginHeaderView_) group->marginHeaderView_->setHidden(true);
        if (mask) mask->setAlpha(1);
      },
      [weak, group, headerStays](bool) {
        auto s = weak.lock();
        if (!s) return;
        s->isDoingAnimation_ = group->isDoingAnimation_ = false;
        s->reloadCellAtIndex(group->index());
        if (auto dragged = s->longPressedCell_) {
          // The dragged cell is moved into the group at its end, with the group's own dragged cell
          // cleared during the move and restored afterwards.
          const uint64_t di = dragged->index(), gi = s->groupOpenIndex_;
          group->longPressedCell_ = nullptr;
          s->moveCellFromIndexToGroupIndexInnerIndexAnimated(di, gi, group->cellsCount(), false);
          group->longPressedCell_ = dragged;
          group->enterMoveZoneIndex_ = dragged->index();
          // Removing a slot before the group shifts the group down one slot. For example, a cell
          // dragged from slot 2 into the group at slot 5 leaves the group at slot 4.
          if (di < gi) s->groupOpenIndex_ = gi - 1;
        }
        if (auto header = group->marginHeaderView_) {
          if (headerStays) {
            header->setHidden(false);
            header->setAlpha(0);
            ui::View::animate(0.2, [header] { header->setAlpha(1); });
          } else {
            group->rootView_->addSubview(header);
            header->setFrame({0, 0, group->bounds().size.width, group->margin_.top});
          }
        }
        if (auto d = s->delegate()) d->feedsViewDidOpenGroupAtIndex(*s, s->groupOpenIndex_);
      });
  // The group goes on top, and the dragged cell goes to the top of its own superview so the
  // finger's cell stays visible.
  bringSubviewToFront(group.get());
  if (longPressedCell_)
    if (auto sup = longPressedCell_->superview()) sup->bringSubviewToFront(longPressedCell_.get());
}

// Grows the group in place: the layout is recomputed with the group open, the group is reset to
// its old rect, and then it and the later cells animate to their new frames.
void CustomGridView::openInsertGroupAnimation() {
  auto group = groupOpenCell_;
  if (!group) return;
  setUserInteractionEnabled(false);
  // The scroll delegates are detached only while the layout and content size change, and
  // reattached before the animation.
  detachScrollDelegates();
  isDoingAnimation_ = group->isDoingAnimation_ = true;
  group->setUserInteractionEnabled(false);
  const gfx::Rect before = cellRectAtIndex(group->index());
  readDataSource();
  for (uint64_t i = 0; i < slotCount(); ++i) layoutSlot(i);
  updateContentSize();
  reloadCellAtIndex(group->index());
  group->setFrame(before);
  attachScrollDelegates();
  std::vector<CellPtr> cells = visibleCellsSet_;
  std::weak_ptr<CustomGridView> weak = self();
  const uint64_t from = group->index();
  ui::View::animate(
      0.3,
      [this, cells, from] {
        // Only cells at or after the group move, because earlier slots keep their frames.
        for (const auto& c : cells)
          if (c->index() >= from && c->index() < slotCount()) placeCellFrame(*c, cellsInfoArray_[c->index()]->frame);
      },
      [weak, group](bool) {
        auto s = weak.lock();
        if (!s) return;
        s->isDoingAnimation_ = group->isDoingAnimation_ = false;
        group->setUserInteractionEnabled(true);
        if (auto d = s->delegate()) d->feedsViewDidOpenGroupAtIndex(*s, group->index());
        s->setUserInteractionEnabled(true);
      });
}

// ==================================================================== closing

void CustomGridView::groupCloseAnimated(bool animated) { groupCloseAnimatedOpen(animated, kNotFound); }

void CustomGridView::groupCloseAnimatedOpen(bool animated, uint64_t next) {
  auto group = groupOpenCell_;
  // Does nothing unless an open group is recorded with a valid index.
  if (!group || !group->isGroup() || groupOpenIndex_ == kNotFound) return;
  auto d = delegate();
  const uint64_t index = group->index();
  scrollView_->setScrollsToTop(true);
  group->scrollView_->setScrollsToTop(false);
  group->setIsGroupOpen(false);
  group->rootView_->setUserInteractionEnabled(false);
  group->longPressedCell_ = nullptr;
  if (d) d->feedsViewWillCloseGroupAtIndex(*this, index);
  // The index is cleared before any animation, so the animated paths see the group as already
  // closing.
  groupOpenIndex_ = kNotFound;
  if (openGroupInsert_) {
    if (animated) {
      closeInsertGroupAnimationAndOpenIndex(next);
      return;
    }
    // A group that has scrolled out of view is dropped before the full reload.
    if (!isVisibleAtIndex(index)) invalidateCell(group);
    groupOpenCell_ = nullptr;
    reloadData();
  } else {
    group->scrollView_->setScrollEnabled(false);
    if (animated) {
      closeFloatGroupAnimation();
      return;
    }
    groupOpenCell_ = nullptr;
    reloadCellAtIndex(index);
  }
  // Reached only on the non-animated paths. The animated paths send did-close and re-enable
  // touches from their completions.
  if (d) d->feedsViewDidCloseGroupAtIndex(*this, index);
  rootView_->setUserInteractionEnabled(true);
}

void CustomGridView::closeFloatGroupAnimation() {
  auto group = groupOpenCell_;
  if (!group) return;
  isDoingAnimation_ = group->isDoingAnimation_ = true;
  // A cell still being dragged is taken out of the group and placed right after it before the
  // group shrinks.
  if (longPressedCell_) moveCellOutFromGroupIndex(group->index(), longPressedCell_->index(), true);
  std::weak_ptr<CustomGridView> weak = self();
  auto mask = groupMaskView_;
  ui::AnimationOptions options;
  options.allowUserInteraction = true;
  ui::View::animate(
      0.5, 0, options,
      [this, group, mask] {
        if (auto d = delegate()) d->feedsViewAnimationCloseGroupAtIndex(*this, group->index());
        group->scrollView_->setContentOffset({0, 0});
        reloadCellAtIndex(group->index());
        if (mask) mask->setAlpha(0);
      },
      [weak, group, mask](bool) {
        auto s = weak.lock();
        if (!s) return;
        const uint64_t index = group->index();
        s->groupOpenCell_ = nullptr;
        s->isDoingAnimation_ = group->isDoingAnimation_ = false;
        // The group goes back into the grid's scroll view before its slot is reloaded at its grid
        // frame.
        s->scrollView_->addSubview(group);
        group->cachedRow_ = 0;
        s->reloadCellAtIndex(index);
        auto d = s->delegate();
        // An empty group is reported as removed before it is reported as closed.
        if (group->cellsCount() == 0 && d) d->feedsViewDidRemoveGroupAtIndex(*s, index);
        if (d) d->feedsViewDidCloseGroupAtIndex(*s, index);
        // A group made by convertCellToGroup turns back into a plain cell once it closes.
        if (s->isConvertFromCell_ == 1) {
          s->convertGroupToCell(index);
          s->isConvertFromCell_ = 0;
        }
        s->groupOpenIndex_ = kNotFound;
        s->rootView_->setUserInteractionEnabled(true);
        if (mask) mask->removeFromSuperview();
        // The member is cleared only if it still refers to this mask, so a mask set while this
        // close ran is kept.
        if (s->groupMaskView_ == mask) s->groupMaskView_ = nullptr;
      });
}

void CustomGridView::closeInsertGroupAnimationAndOpenIndex(uint64_t next) {
  auto group = groupOpenCell_;
  if (!group) return;
  setUserInteractionEnabled(false);
  isDoingAnimation_ = group->isDoingAnimation_ = true;
  const gfx::Rect F = cellRectAtIndex(group->index());
  // d is how much taller the open group is than a plain cell. If the group's top is above the
  // visible area, the hidden part is subtracted. For example, a height of 500 with a cell height
  // of 100 gives 400, and a top at 200 with an offset of 300 then gives 300.
  double d = F.size.height - cellSize_.height;
  const double offsetY = scrollView_->contentOffset().y;
  const bool above = F.origin.y < offsetY;
  if (above) d -= offsetY - F.origin.y;
  // The bottom padding is widened by d for this one pass, so cells that will slide up into view
  // already exist before the animation.
  cachePadding_.bottom = d;
  realiseCellsOnScroll();
  cachePadding_.bottom = 0;
  std::vector<CellPtr> cells = visibleCellsSet_;
  const uint64_t from = group->index();
  std::weak_ptr<CustomGridView> weak = self();
  ui::View::animate(
      0.3,
      [this, cells, from, group, F, d] {
        group->setFrame({F.origin.x, F.origin.y, F.size.width, F.size.height - d});
        for (const auto& c : cells) {
          // Only cells after the group slide up by d.
          if (c->index() <= from || c->index() >= slotCount()) continue;
          auto f = cellsInfoArray_[c->index()]->frame;
          f.origin.y -= d;
          c->setFrame(f);
        }
      },
      [weak, group, next, above, F](bool) {
        auto s = weak.lock();
        if (!s) return;
        const uint64_t index = group->index();
        s->groupOpenCell_ = nullptr;
        s->isDoingAnimation_ = group->isDoingAnimation_ = false;
        group->setUserInteractionEnabled(true);
        // A group whose top was above the visible area is scrolled back to its top.
        if (above) s->scrollView_->setContentOffset({0, F.origin.y});
        s->reloadData();
        if (auto d = s->delegate()) d->feedsViewDidCloseGroupAtIndex(*s, index);
        // Touches stay off while the next group opens, because that opening turns them back on
        // when it finishes.
        if (next != kNotFound)
          s->groupOpenAtIndex(next, true);
        else
          s->setUserInteractionEnabled(true);
      });
}

// ==================================================================== drag hand-overs

void CustomGridView::enterGroupMode() {
  // Acts only while the drag hovers over the group zone. A plain cell under the finger becomes a
  // group first, and the dragged cell itself is never used as the target.
  if (!inGroupZoneActive_) return;
  const uint64_t index = enterGroupZoneIndex_;
  auto cell = cellAtIndex(index);
  if (!cell || cell == longPressedCell_) return;
  if (!cell->isGroup()) {
    cell = convertCellToGroup(index, false);
    draggingTouchedCell_ = cell;
  }
  if (!cell) return;
  groupOpenAtIndex(index, true);
  auto group = groupOpenCell_;
  if (!group || !lastLongPressGesture_) return;
  // The drag is handed to the group's grid, which replays the last long-press step so the dragged
  // cell continues inside the group.
  group->beEnteredGroupZone(*this);
  group->longPressStep(lastLongPressGesture_.get(), true);
}

// Resets all zone flags and takes over the outer grid's drag state. A dragged cell the grid
// already has is kept, and enterMoveZoneIndex_ falls back to 0 when there is none.
void CustomGridView::beEnteredGroupZone(CustomGridView& outer) {
  inScrollZone_ = inMoveZone_ = inGroupZone_ = inGroupZoneActive_ = inGroupOutZone_ = false;
  scrollStepPending_ = false;
  inLongPress_ = true;
  if (!longPressedCell_) longPressedCell_ = outer.longPressedCell_;
  enterMoveZoneIndex_ = longPressedCell_ ? longPressedCell_->index() : 0;
  activeCellOffset_ = outer.activeCellOffset_;
  lastLongPressGesture_ = outer.lastLongPressGesture_;
  canGroupOut_ = false;
}

// Clears all drag and zone state, including the conversion flag, so this grid no longer acts on
// the gesture.
void CustomGridView::beOutOfGroupZone() {
  inLongPress_ = inScrollZone_ = inMoveZone_ = inGroupZone_ = inGroupZoneActive_ = inGroupOutZone_ = false;
  scrollStepPending_ = false;
  isConvertFromCell_ = 0;
  longPressedCell_ = nullptr;
  draggingTouchedCell_ = nullptr;
  lastLongPressGesture_ = nullptr;
}

void CustomGridView::enterGroupOutMode() {
  if (!inGroupOutZone_ || !lastLongPressGesture_) return;
  // The outer grid is the view the gesture belongs to. If that view is this grid, or is not a grid
  // at all, nothing happens.
  auto outer = std::dynamic_pointer_cast<CustomGridView>(lastLongPressGesture_->view());
  if (!outer || outer.get() == this) return;
  // The recognizer and offset are copied first, because beOutOfGroupZone clears them.
  auto recognizer = lastLongPressGesture_;
  outer->longPressedCell_ = longPressedCell_;
  const gfx::Point offset = activeCellOffset_;
  beOutOfGroupZone();
  outer->inScrollZone_ = outer->inMoveZone_ = outer->inGroupZone_ = outer->inGroupZoneActive_ = false;
  outer->inGroupOutZone_ = false;
  outer->inLongPress_ = true;
  outer->activeCellOffset_ = offset;
  outer->longPressStep(recognizer.get(), true);
  // Closing comes last, so in float mode closeFloatGroupAnimation sees the outer grid already
  // holding the dragged cell and moves it out of the group.
  outer->groupCloseAnimated(true);
}
