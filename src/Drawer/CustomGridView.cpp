// Layout, reload, reuse, scrolling, hit tests and taps of the grid engine.
#include "Drawer/CustomGridView.h"

#include <algorithm>
#include <cmath>

#include "Drawer/CustomGridViewCell.h"
#include "base/RunLoop.h"
#include "ui/Button.h"
#include "ui/Touch.h"

namespace {

// Rounds the quotient up and returns 0 for a zero divisor, so a grid with no rows or columns gives
// 0 pages or lines instead of dividing by zero; for example, ceilDiv(25, 12) is 3.
uint64_t ceilDiv(uint64_t a, uint64_t b) { return b == 0 ? 0 : (a + b - 1) / b; }

}  // namespace

CustomGridView::CustomGridView(const gfx::Rect& frame) : ui::View(frame) {}

// Cancels every main-run-loop perform keyed on the addresses of these member keys, so none of them
// runs against a destroyed grid.
CustomGridView::~CustomGridView() {
  auto& loop = base::RunLoop::main();
  for (const void* key : {&moveKey_, &highlightKey_, &groupKey_, &groupOutKey_, &scrollKey_, &scrollBarKey_})
    loop.cancelPerforms(key);
}

void CustomGridView::build() {
  const gfx::Rect b = bounds();
  rootView_ = std::make_shared<ui::View>(b);
  rootView_->setBackgroundColor(gfx::Color::clear());
  rootView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  // Index 0 puts the root container behind any subviews the grid already has; groupBackView_ is
  // then added before the scroll view so it stays behind the cells.
  insertSubview(rootView_, 0);
  groupBackView_ = std::make_shared<ui::ImageView>(b);
  rootView_->addSubview(groupBackView_);
  scrollView_ = std::make_shared<CustomGridScrollView>(b);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setScrollsToTop(true);
  scrollView_->setAutoresizingMask(ui::AutoresizingNone);
  rootView_->addSubview(scrollView_);
  ownCellsDictionary_ = std::make_shared<CellPool>();
  attachScrollDelegates();
}

// A pool shared through sharedCellsDictionary_ wins while its owner is alive; otherwise the grid
// falls back to its own pool, created in build.
std::shared_ptr<CustomGridView::CellPool> CustomGridView::reusedCellsDictionary() const {
  if (auto shared = sharedCellsDictionary_.lock()) return shared;
  return ownCellsDictionary_;
}

// Gives a cell the same pool this grid uses, so the cell's own inner cells are recycled into the
// pool the outer grid uses.
void CustomGridView::sharePoolsWith(CustomGridViewCell& cell) const {
  cell.sharedCellsDictionary_ = reusedCellsDictionary();
}

// Both delegates are held weakly by the scroll view. delegatesAttached_ records the state, so
// reloads and inset updates can detach them for a while and restore them only if they were
// attached before.
void CustomGridView::attachScrollDelegates() {
  auto me = self();
  scrollView_->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(std::static_pointer_cast<ui::ScrollViewDelegate>(me)));
  scrollView_->setTouchEventDelegte(
      std::weak_ptr<CustomGridScrollViewDelegate>(std::static_pointer_cast<CustomGridScrollViewDelegate>(me)));
  delegatesAttached_ = true;
}

void CustomGridView::detachScrollDelegates() {
  scrollView_->setDelegate({});
  scrollView_->setTouchEventDelegte({});
  delegatesAttached_ = false;
}

void CustomGridView::setPagingEnabled(bool on) {
  pagingEnabled_ = on;
  scrollView_->setPagingEnabled(on);
}

// Unlike setPagingEnabled, this changes only the scroll view's paging and canPage_;
// pagingEnabled_, which drives layout and content size, is left as it was.
void CustomGridView::setCanPage(bool on) {
  canPage_ = on;
  scrollView_->setPagingEnabled(on);
}

void CustomGridView::setCustomNeedsLayout(bool on) {
  customNeedsLayout_ = on;
  if (on) setNeedsLayout();
}

// The flag is cleared before reloadData, so a layout pass requested during the reload does not
// start a second reload.
void CustomGridView::layoutSubviews() {
  if (customNeedsLayout_) {
    customNeedsLayout_ = false;
    reloadData();
  }
}

// ==================================================================== reading the data source

void CustomGridView::readDataSource() {
  auto ds = dataSource();
  // With no data source the grid has zero cells, and the other metrics keep their last values.
  if (!ds) {
    numOfCell_ = 0;
    return;
  }
  if (isCellSizeCustom_) {
    numOfCell_ = ds->numberOfCellsOfFeedsView(*this);
  } else {
    numOfRow_ = ds->numberOfRowOfFeedsView(*this);
    numOfColumn_ = ds->numberOfColumnOfFeedsView(*this);
    numOfCell_ = ds->numberOfCellsOfFeedsView(*this);
    // Paging example: 3 rows and 4 columns give 12 cells per page, and 25 cells then need
    // ceilDiv(25, 12) = 3 pages.
    if (pagingEnabled_) {
      numOfPageCell_ = numOfRow_ * numOfColumn_;
      numOfPage_ = ceilDiv(numOfCell_, numOfPageCell_);
    } else {
      // Without paging everything is one page, and the free dimension grows to fit; in row order,
      // 10 cells in 4 columns need 3 rows.
      numOfPage_ = 1;
      numOfPageCell_ = numOfCell_;
      if (isOrderInVertical_) {
        if (numOfRow_ != 0) numOfColumn_ = ceilDiv(numOfCell_, numOfRow_);
      } else if (numOfColumn_ != 0) {
        numOfRow_ = ceilDiv(numOfCell_, numOfColumn_);
      }
    }
  }
  margin_ = ds->marginOfFeedsView(*this);
  padding_ = ds->paddingOfFeedsView(*this);
  spacingSize_ = ds->spacingOfFeedsView(*this);
  scrollZone_ = ds->scrollZoneOfFeedsView(*this);
  cellSize_ = ds->cellSizeOfFeedsView(*this);
  innerPadding_ = ds->cellPaddingOfFeedsView(*this);
  openCellSize_ = ds->openCellSizeOfFeedsView(*this);
  // A header length that changes by more than 0.5 moves every shelf band by the difference. For
  // example, going from 40 to 60 moves each band down 20, and the scroll view's coloured band then
  // starts at the new length. With no length, headerLength_ becomes 0.
  if (auto length = ds->lengthForHeaderOfFeedsView(*this)) {
    if (std::fabs(*length - headerLength_) > 0.5) {
      const double d = *length - headerLength_;
      for (const auto& band : shelfBgViewAry_) {
        auto f = band->frame();
        f.origin.y += d;
        band->setFrame(f);
      }
      headerLength_ = *length;
      scrollView_->setBodyOriY(*length);
      scrollView_->setBodyColor(gfx::Color::white());
    }
  } else {
    headerLength_ = 0;
  }
}

// Places slot i from the frame of slot i-1, so slots must be laid out in index order, as
// reloadDataAtLocation does. In row order, with 3 columns, padding.left 10, cell width 80 and
// spacing 5, slots 0, 1 and 2 sit at x 10, 95 and 180. Slot 3 has i % 3 == 0, so it starts a new
// row at x 10, one spacing below slot 2. In column order the same steps run with rows and columns
// swapped.
void CustomGridView::layoutSlot(uint64_t i) {
  auto& info = *cellsInfoArray_[i];
  info.index = i;
  // Only the open group's slot gets the open size, and only when the group is inserted inline; its
  // other dimension then comes from the open cell's contentHeight or from openCellSize_.
  const bool insertOpen = openGroupInsert_ && i == groupOpenIndex_ && groupOpenCell_;
  if (isCellSizeCustom_) {
    // With custom sizes, a slot the data source gives no frame for keeps its previous frame, and
    // start and end have no trailing spacing added.
    if (auto ds = dataSource())
      if (auto f = ds->feedsViewFrameAtIndex(*this, i)) info.frame = *f;
    info.start = isVerticalScroll_ ? info.frame.minY() : info.frame.minX();
    info.end = isVerticalScroll_ ? info.frame.maxY() : info.frame.maxX();
    info.center = info.frame.center();
    return;
  }
  const CustomGridViewCellInfo* prev = i > 0 ? cellsInfoArray_[i - 1].get() : nullptr;
  gfx::Rect f{0, 0, cellSize_.width, cellSize_.height};
  if (!isOrderInVertical_) {
    if (insertOpen) f.size = {openCellSize_.width, groupOpenCell_->contentHeight()};
    if (!prev) {
      f.origin = {padding_.left, padding_.top + headerLength_};
      info.row = info.col = 0;
    } else if (pagingEnabled_ && numOfPageCell_ != 0 && i % numOfPageCell_ == 0) {
      f.origin = {prev->frame.maxX() + padding_.right + padding_.left, padding_.top + headerLength_};
      info.row = info.col = 0;
    } else if (numOfColumn_ != 0 && i % numOfColumn_ != 0) {
      f.origin = {prev->frame.maxX() + spacingSize_.width, prev->frame.origin.y};
      info.row = prev->row;
      info.col = prev->col + 1;
    } else {
      double x = padding_.left;
      // Under paging, a new row copies the x of the slot one row above, so rows on later pages
      // line up with that page's first column instead of the padding.
      if (pagingEnabled_ && numOfColumn_ != 0 && i >= numOfColumn_)
        x = cellsInfoArray_[i - numOfColumn_]->frame.origin.x;
      f.origin = {x, prev->frame.maxY() + spacingSize_.height};
      info.row = prev->row + 1;
      info.col = 0;
    }
  } else {
    if (insertOpen) f.size = openCellSize_;
    if (!prev) {
      f.origin = {padding_.left + headerLength_, padding_.top};
      info.row = info.col = 0;
    } else if (pagingEnabled_ && numOfPageCell_ != 0 && i % numOfPageCell_ == 0) {
      f.origin = {padding_.left + headerLength_, prev->frame.maxY() + padding_.top + padding_.bottom};
      info.row = info.col = 0;
    } else if (numOfRow_ != 0 && i % numOfRow_ != 0) {
      f.origin = {prev->frame.origin.x, prev->frame.maxY() + spacingSize_.height};
      info.row = prev->row + 1;
      info.col = prev->col;
    } else {
      double y = padding_.top;
      if (pagingEnabled_ && numOfRow_ != 0 && i >= numOfRow_) y = cellsInfoArray_[i - numOfRow_]->frame.origin.y;
      f.origin = {prev->frame.maxX() + spacingSize_.width, y};
      info.row = 0;
      info.col = prev->col + 1;
    }
  }
  info.frame = f;
  info.start = isVerticalScroll_ ? f.minY() : f.minX();
  // end includes the trailing spacing, so the gap after a slot counts as part of it in range
  // tests.
  info.end = isVerticalScroll_ ? f.maxY() + spacingSize_.height : f.maxX() + spacingSize_.width;
  info.center = f.center();
}

// The area inside the margins of the root view; it is recomputed from the root view's current
// bounds on each call.
gfx::Size CustomGridView::scrollSize() const {
  const gfx::Size r = rootView_->bounds().size;
  return {r.width - margin_.left - margin_.right, r.height - margin_.top - margin_.bottom};
}

void CustomGridView::updateScrollViewFrame() { updateContentSize(); }

void CustomGridView::updateContentSize() {
  gfx::Rect frame{margin_.left, margin_.top, scrollSize().width, scrollSize().height};
  // The frame is replaced by customCellScrollFrame_ only when viewType_ is 1 and
  // customNeedCellScroll_ is set.
  if (viewType_ == 1 && customNeedCellScroll_) frame = customCellScrollFrame_;
  scrollView_->setFrame(frame);
  const double W = frame.size.width, H = frame.size.height;
  const bool insertOpen = openGroupInsert_ && groupOpenCell_ && groupOpenIndex_ < slotCount();
  if (isCellSizeCustom_) {
    // Custom layouts take the content extent from the far edge of the last slot.
    const gfx::Rect last = cellsInfoArray_.empty() ? gfx::Rect{} : cellsInfoArray_.back()->frame;
    scrollView_->setContentSize(isVerticalScroll_ ? gfx::Size{W, last.maxY()} : gfx::Size{last.maxX(), H});
    return;
  }
  if (pagingEnabled_) {
    const double pages = static_cast<double>(numOfPage_);
    // Paging content is a whole number of viewports; for example, 3 pages with a height of 400
    // give 1200.
    scrollView_->setContentSize(isVerticalScroll_ ? gfx::Size{W, H * pages} : gfx::Size{W * pages, H});
    if (auto d = delegate()) d->feedsViewPageCountChangeTo(*this, numOfPage_);
    return;
  }
  if (isVerticalScroll_) {
    const double rows = static_cast<double>(numOfRow_);
    // For example, no header, 3 rows of 100, spacing 10 and padding 8 above and below give 3*100 +
    // 2*10 + 16 = 336.
    double length = numOfRow_ == 0 ? 0
                                   : headerLength_ + rows * cellSize_.height + (rows - 1) * spacingSize_.height +
                                         padding_.top + padding_.bottom;
    // Size-to-fit shrinks or grows the scroll view to the content. Otherwise the content is kept
    // at least one viewport plus the header long, so the view can still scroll past the header.
    if (needSizeToFit_) {
      frame.size.height = length;
      scrollView_->setFrame(frame);
    } else {
      length = std::max(length, H + headerLength_);
    }
    scrollView_->setAlwaysBounceVertical(true);
    // An inline open group adds what its slot exceeds the normal cell size by, since the row
    // formula counts every slot at cellSize_.
    if (insertOpen) length += cellsInfoArray_[groupOpenIndex_]->frame.size.height - cellSize_.height;
    scrollView_->setContentSize({W, length});
  } else {
    const double cols = static_cast<double>(numOfColumn_);
    double length =
        headerLength_ + cols * cellSize_.width + (cols - 1) * spacingSize_.width + padding_.left + padding_.right;
    if (needSizeToFit_) {
      frame.size.width = length;
      scrollView_->setFrame(frame);
    } else {
      length = std::max(length, W);
    }
    scrollView_->setAlwaysBounceHorizontal(true);
    if (insertOpen) length += cellsInfoArray_[groupOpenIndex_]->frame.size.width - cellSize_.width;
    scrollView_->setContentSize({length, H});
  }
  // Size-to-fit then resizes the grid itself to the scroll view plus the margins, keeping its
  // origin.
  if (needSizeToFit_) {
    const gfx::Size s = scrollView_->frame().size;
    const gfx::Point o = this->frame().origin;
    setFrame({o.x, o.y, s.width + margin_.left + margin_.right, s.height + margin_.top + margin_.bottom});
  }
}

// Re-reads the data source to get the row count, and so can also move shelf bands and change
// headerLength_. The result is the full vertical height including header, padding and margins,
// with no room added for an open group.
double CustomGridView::contentHeight() {
  readDataSource();
  const double rows = static_cast<double>(numOfRow_);
  double body = numOfRow_ == 0 ? 0 : rows * cellSize_.height + (rows - 1) * spacingSize_.height;
  return headerLength_ + body + padding_.top + padding_.bottom + margin_.top + margin_.bottom;
}

// ==================================================================== reload

void CustomGridView::reloadData() { reloadDataAtLocation(curLocation()); }

// For example, page 2 with a viewport height of 400 reloads at location 800 when scrolling
// vertically.
void CustomGridView::reloadDataAtPage(uint64_t page) {
  const gfx::Size s = scrollView_->bounds().size;
  reloadDataAtLocation(static_cast<double>(page) * (isVerticalScroll_ ? s.height : s.width));
}

void CustomGridView::reloadDataAtLocation(double location) {
  const bool wasAttached = delegatesAttached_;
  // Delegates stay detached while the offset is set below, so the change does not start
  // realiseCellsOnScroll on half-built slots.
  detachScrollDelegates();
  readDataSource();
  // Surplus slots are removed from the back, and their cells go to the pool before the remaining
  // slots are laid out again and new ones appended.
  while (slotCount() > numOfCell_) {
    takeCellAway(*cellsInfoArray_.back(), true);
    cellsInfoArray_.pop_back();
  }
  for (uint64_t i = 0; i < slotCount(); ++i) layoutSlot(i);
  while (slotCount() < numOfCell_) {
    cellsInfoArray_.push_back(std::make_shared<CustomGridViewCellInfo>());
    layoutSlot(slotCount() - 1);
  }
  updateContentSize();
  const gfx::Size s = scrollView_->bounds().size;
  const double length = isVerticalScroll_ ? s.height : s.width;
  // If the open group's slot does not overlap the requested window, the location jumps to the
  // group's start so it stays on screen.
  if (groupOpenIndex_ < slotCount()) {
    const auto& info = *cellsInfoArray_[groupOpenIndex_];
    if (!(info.end >= location && info.start <= location + length)) location = info.start;
  }
  // Paging snaps down to a page boundary; for example, location 950 with a length of 400 becomes
  // 800.
  if (pagingEnabled_ && length > 0) location = std::floor(location / length) * length;
  scrollView_->setContentOffset(isVerticalScroll_ ? gfx::Point{0, location} : gfx::Point{location, 0});
  fetchHeaders();
  realiseCellsAtReload();
  pinMarginHeader();
  if (wasAttached) attachScrollDelegates();
}

// Margin and header views are fetched only after the offset is set and before cells are created;
// the data source is told to update its header on every reload.
void CustomGridView::fetchHeaders() {
  auto ds = dataSource();
  const double W = bounds().size.width;
  if (isVerticalScroll_) {
    if (margin_.top == 0) {
      if (marginHeaderView_) marginHeaderView_->removeFromSuperview();
      marginHeaderView_ = nullptr;
    } else if (auto v = ds ? ds->viewForMarginHeaderOfFeedsView(*this) : nullptr; v && v != marginHeaderView_) {
      auto d = delegate();
      if (d && !d->isShowMarginHeaderAfterOpenAnimation()) {
        marginHeaderView_ = v;
      } else {
        if (marginHeaderView_) marginHeaderView_->removeFromSuperview();
        marginHeaderView_ = v;
        rootView_->addSubview(v);
      }
      v->setFrame({0, -14, W, margin_.top});
    }
  }
  if (headerLength_ != 0) {
    if (auto v = ds ? ds->viewForHeaderOfFeedsView(*this) : nullptr; v && v != headerView_) {
      if (headerView_) headerView_->removeFromSuperview();
      headerView_ = v;
      scrollView_->addSubview(v);
    }
  } else if (headerView_) {
    headerView_->removeFromSuperview();
    headerView_ = nullptr;
  }
  // The header keeps its own position and width, but its height is always forced to headerLength_.
  if (headerView_) {
    auto f = headerView_->frame();
    headerView_->setFrame({f.origin.x, f.origin.y, f.size.width, headerLength_});
  }
  if (ds) ds->updateHeaderOfFeedsView(*this);
}

// Keeps an inline open group's own margin header at the top of the viewport while the group's top
// has scrolled above it. For example, offset 300 and group y 200 put the header at y 100 inside
// the group. The header does not move if that would push its bottom past the content height plus
// the margins.
void CustomGridView::pinMarginHeader() {
  if (!openGroupInsert_ || !groupOpenCell_ || groupOpenIndex_ == kNotFound) return;
  auto header = groupOpenCell_->marginHeaderView_;
  if (!header) return;
  const double offsetY = scrollView_->contentOffset().y;
  const double groupY = groupOpenCell_->frame().origin.y;
  const double y = groupY < offsetY ? offsetY - groupY : 0;
  const auto hf = header->frame();
  if (y + hf.size.height <= scrollView_->contentSize().height + margin_.top + margin_.bottom)
    header->setFrame({hf.origin.x, y, hf.size.width, hf.size.height});
}

// The range is the viewport widened by cachedRow_ cell lengths and the cache padding on each side,
// then narrowed by 1 at both ends. For example, offset 500, viewport 400, cell 100, cachedRow_ 1
// and no padding give [401, 999], so a slot ending exactly at 400 is out.
std::pair<double, double> CustomGridView::visibleRange() const {
  const double s = curLocation();
  const gfx::Size size = scrollView_->bounds().size;
  const double S = isVerticalScroll_ ? size.height : size.width;
  const double c = isVerticalScroll_ ? cellSize_.height : cellSize_.width;
  const double before = isVerticalScroll_ ? cachePadding_.top : cachePadding_.left;
  const double after = isVerticalScroll_ ? cachePadding_.bottom : cachePadding_.right;
  const double extra = c * static_cast<double>(cachedRow_);
  return {s - extra - before + 1, s + S + extra + after - 1};
}

bool CustomGridView::meetsRange(const CustomGridViewCellInfo& info) const {
  auto [a, b] = visibleRange();
  return info.end >= a && info.start <= b;
}

void CustomGridView::realiseCellsAtReload() {
  for (uint64_t i = 0; i < slotCount(); ++i) {
    auto& info = *cellsInfoArray_[i];
    // firstCell_ is handed to slot 0 once and then dropped, so later reloads fill slot 0 through
    // the data source.
    if (i == 0 && firstCell_) {
      info.setCell(firstCell_);
      if (std::find(visibleCellsSet_.begin(), visibleCellsSet_.end(), firstCell_) == visibleCellsSet_.end())
        visibleCellsSet_.push_back(firstCell_);
      firstCell_ = nullptr;
    }
    // Slots outside the range lose their cells, except the long-pressed cell, which stays with its
    // slot.
    if (meetsRange(info))
      createVisibleCellWithInfo(info);
    else if (info.cell() && info.cell() != longPressedCell_)
      takeCellAway(info, true);
  }
}

void CustomGridView::realiseCellsOnScroll() {
  // Slots leaving the range give their cells to the pools before slots entering it ask for
  // cells, so that even a long jump is served from the pools.
  for (uint64_t i = 0; i < slotCount(); ++i) {
    auto& info = *cellsInfoArray_[i];
    if (!info.cell() || info.cell() == longPressedCell_ || meetsRange(info)) continue;
    // The open group cell is unlinked without being invalidated, so it keeps its state and is not
    // pooled.
    if (info.cell() == groupOpenCell_) {
      takeCellAway(info, false);
      continue;
    }
    // Some off-range cells stay alive: when scrolling vertically, any in a column whose index is
    // below cacheRatio_.width. For example, a width of 2 keeps columns 0 and 1.
    const bool keep = isVerticalScroll_ ? static_cast<double>(info.col + 1) <= cacheRatio_.width
                                        : static_cast<double>(info.row + 1) <= cacheRatio_.height;
    if (!keep) takeCellAway(info, true);
  }
  for (uint64_t i = 0; i < slotCount(); ++i) {
    auto& info = *cellsInfoArray_[i];
    if (!info.cell() && meetsRange(info)) createVisibleCellWithInfo(info);
  }
}

// Gets the cell from the data source, which may call dequeueReusableCellWithIdentifier, links it
// to the slot and adds it to the visible list once. The data source is then told to update the
// cell at that index.
void CustomGridView::createVisibleCellWithInfo(CustomGridViewCellInfo& info) {
  auto ds = dataSource();
  if (!ds) return;
  auto cell = ds->feedsViewCellAtIndex(*this, info.index);
  if (!cell) return;
  sharePoolsWith(*cell);
  info.setCell(cell);
  if (std::find(visibleCellsSet_.begin(), visibleCellsSet_.end(), cell) == visibleCellsSet_.end())
    visibleCellsSet_.push_back(cell);
  // Whichever cell lands on the open index becomes the open group cell, so a reload can replace
  // it.
  if (info.index == groupOpenIndex_) {
    cell->setIsGroupOpen(true);
    groupOpenCell_ = cell;
  }
  if (cell != longPressedCell_) {
    // A group that is open but not inline is placed on the grid itself rather than in the scroll
    // view, centred horizontally at the top with the open size. During an animation, before it is
    // marked open, it starts at its slot's frame in grid coordinates.
    if (cell == groupOpenCell_ && !openGroupInsert_) {
      addSubview(cell);
      if (isDoingAnimation_ && !cell->isGroupOpen()) {
        placeCellFrame(*cell, scrollView_->convertRectTo(info.frame, this));
      } else {
        placeCellFrame(*cell,
                       {(bounds().size.width - openCellSize_.width) / 2, 0, openCellSize_.width, openCellSize_.height});
      }
    } else {
      scrollView_->addSubview(cell);
      placeCellFrame(*cell, info.frame);
    }
    if (isNewCellInBack_)
      if (auto sup = cell->superview()) sup->sendSubviewToBack(cell.get());
  }
  // A cell that is not a group but still shows inner cells from earlier use gives them back to the
  // pool.
  if (!cell->isGroup() && !cell->visibleCellsSet_.empty())
    for (const auto& own : cell->cellsInfoArray_) cell->takeCellAway(*own, true);
  cell->isDoingAnimation_ = isDoingAnimation_;
  ds->feedsViewCellNeedUpdateAtIndex(*this, info.index);
}

// The root view's transform is set to identity while the frames are set and restored afterwards,
// so the frames do not depend on a scale or rotation. The root view is inset by innerPadding_; for
// example, a 100x120 cell with padding 5 on each side gets a root view of (5,5,90,110). The open
// group's root view fills the whole cell.
void CustomGridView::placeCellFrame(CustomGridViewCell& cell, const gfx::Rect& frame) {
  const auto saved = cell.rootView_->transform();
  cell.rootView_->setTransform(gfx::AffineTransform::identity());
  cell.rootView_->setAutoresizingMask(ui::AutoresizingNone);
  cell.setFrame(frame);
  if (groupOpenCell_.get() == &cell && groupOpenIndex_ != kNotFound) {
    cell.rootView_->setFrame(cell.bounds());
  } else {
    cell.rootView_->setFrame({innerPadding_.left, innerPadding_.top,
                              frame.size.width - innerPadding_.left - innerPadding_.right,
                              frame.size.height - innerPadding_.top - innerPadding_.bottom});
  }
  cell.rootView_->setTransform(saved);
}

void CustomGridView::removeFromVisible(const CellPtr& cell) {
  visibleCellsSet_.erase(std::remove(visibleCellsSet_.begin(), visibleCellsSet_.end(), cell), visibleCellsSet_.end());
}

// Resets a cell to a blank state: inner cells pooled, headers dropped, group and long-press state
// cleared, inner scrolling off. It then adds the cell to the pool for its identify() only if it is
// not already there, and finally removes it from its superview.
void CustomGridView::invalidateCell(const CellPtr& cell) {
  if (!cell) return;
  for (const auto& own : cell->cellsInfoArray_)
    if (own->cell()) cell->takeCellAway(*own, true);
  if (cell->marginHeaderView_) cell->marginHeaderView_->removeFromSuperview();
  if (cell->headerView_) cell->headerView_->removeFromSuperview();
  cell->marginHeaderView_ = nullptr;
  cell->headerView_ = nullptr;
  cell->isDoingAnimation_ = false;
  cell->setIsGroup(false);
  cell->setIsGroupOpen(false);
  cell->groupOpenCell_ = nullptr;
  cell->groupOpenIndex_ = kNotFound;
  cell->longPressedCell_ = nullptr;
  cell->scrollView_->setScrollEnabled(false);
  auto pools = reusedCellsDictionary();
  auto& pool = (*pools)[cell->identify()];
  if (std::find(pool.begin(), pool.end(), cell) == pool.end()) pool.push_back(cell);
  cell->removeFromSuperview();
}

// Inner cells of a group are always pooled. With invalidate false, the cell itself is only
// unlinked from its slot and from the visible list, keeping its views and state.
void CustomGridView::takeCellAway(CustomGridViewCellInfo& info, bool invalidate) {
  auto cell = info.cell();
  if (!cell) return;
  if (cell->isGroup())
    for (const auto& own : cell->cellsInfoArray_)
      if (own->cell()) cell->takeCellAway(*own, true);
  if (invalidate) invalidateCell(cell);
  removeFromVisible(cell);
  info.setCell(nullptr);
}

void CustomGridView::reloadCellAtIndex(uint64_t index) {
  if (index < slotCount()) createVisibleCellWithInfo(*cellsInfoArray_[index]);
}

// Tries, in order: the cell already in the slot if its identifier matches, otherwise pooling that
// cell; the open group cell, if the slot was empty and that cell belongs to this index; and the
// oldest cell in the pool for the identifier. It returns null when all of these fail, so the
// caller must create a cell. Any cell returned has had prepareForReuse called.
CustomGridView::CellPtr CustomGridView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                          uint64_t index) {
  CellPtr out;
  bool slotEmpty = true;
  if (index < slotCount()) {
    auto& info = *cellsInfoArray_[index];
    if (auto held = info.cell()) {
      if (held->identify() == identifier) {
        out = held;
        slotEmpty = false;
      } else {
        takeCellAway(info, true);
      }
    }
  }
  if (!out && slotEmpty && groupOpenCell_ && groupOpenCell_->index() == index) out = groupOpenCell_;
  if (!out) {
    auto pools = reusedCellsDictionary();
    auto it = pools->find(identifier);
    if (it != pools->end() && !it->second.empty()) {
      out = it->second.front();
      it->second.erase(it->second.begin());
    }
  }
  if (out) out->prepareForReuse();
  return out;
}

void CustomGridView::clear() {
  // The open group cell may sit outside the scroll view, so it is pooled separately. After this
  // the grid has no slots, and the next reload rebuilds every slot.
  if (groupOpenCell_) invalidateCell(groupOpenCell_);
  for (const auto& c : std::vector<CellPtr>(visibleCellsSet_)) invalidateCell(c);
  for (const auto& info : cellsInfoArray_) info->setCell(nullptr);
  visibleCellsSet_.clear();
  cellsInfoArray_.clear();
  groupOpenIndex_ = kNotFound;
  isDoingAnimation_ = false;
  groupOpenCell_ = nullptr;
}

void CustomGridView::clearAndReload() {
  clear();
  reloadData();
}

// ==================================================================== queries

CustomGridView::CellPtr CustomGridView::cellAtIndex(uint64_t index) const {
  return index < slotCount() ? cellsInfoArray_[index]->cell() : nullptr;
}

CustomGridView::CellPtr CustomGridView::cellAtGroupIndex(uint64_t groupIndex, uint64_t innerIndex) const {
  auto g = cellAtIndex(groupIndex);
  // A cell that is not a group, or no cell at all, is returned as it is, ignoring innerIndex.
  if (!g || !g->isGroup()) return g;
  return g->cellAtIndex(innerIndex);
}

gfx::Rect CustomGridView::cellRectAtIndex(uint64_t index) const {
  return index < slotCount() ? cellsInfoArray_[index]->frame : gfx::Rect{};
}

CustomGridView::CellPtr CustomGridView::lastCell() const {
  return numOfCell_ == 0 ? nullptr : cellAtIndex(numOfCell_ - 1);
}

bool CustomGridView::isVisibleAtIndex(uint64_t index) const {
  return index < slotCount() && meetsRange(*cellsInfoArray_[index]);
}

double CustomGridView::curLocation() const {
  return isVerticalScroll_ ? scrollView_->contentOffset().y : scrollView_->contentOffset().x;
}

// Truncates toward the current page; for example, location 850 with a length of 400 gives page 2.
// Offsets at or above zero are divided, while pull-down offsets and a zero-sized viewport give 0.
uint64_t CustomGridView::pageIndex() const {
  const gfx::Size s = scrollView_->bounds().size;
  const double length = isVerticalScroll_ ? s.height : s.width;
  const double at = curLocation();
  if (length <= 0 || at <= 0) return 0;
  return static_cast<uint64_t>(at / length);
}

// With no long-pressed cell this gives 0, the same as for a press on cell 0.
uint64_t CustomGridView::longPressCellIndex() const { return longPressedCell_ ? longPressedCell_->index() : 0; }

// ==================================================================== scrolling

void CustomGridView::scrollToPageIndex(uint64_t page, bool animated) {
  const gfx::Size s = scrollView_->bounds().size;
  const gfx::Size c = scrollView_->contentSize();
  const double p = static_cast<double>(page);
  // The offset is clamped to the last full viewport; for example, content 1000, viewport 400 and
  // page 2 give min(800, 600) = 600. The delegate is still told the requested page.
  if (isVerticalScroll_)
    scrollView_->setContentOffset({0, std::min(p * s.height, c.height - s.height)}, animated);
  else
    scrollView_->setContentOffset({std::min(p * s.width, c.width - s.width), 0}, animated);
  if (auto d = delegate()) d->feedsViewPageIndexChangeTo(*this, page);
}

void CustomGridView::scrollToLocationAnimated(double location, bool animated) {
  const gfx::Size s = scrollView_->bounds().size;
  const gfx::Size c = scrollView_->contentSize();
  const auto inset = scrollView_->contentInset();
  const double low = isVerticalScroll_ ? -inset.top : -inset.left;
  const double high = isVerticalScroll_ ? c.height - s.height : c.width - s.width;
  // The clamp runs from minus the leading inset to the last full viewport. When the content is
  // shorter than the viewport, high is below low and the result is low; for example, inset 20 and
  // high -100 give -20.
  const double at = std::max(low, std::min(location, high));
  scrollView_->setContentOffset(isVerticalScroll_ ? gfx::Point{0, at} : gfx::Point{at, 0}, animated);
}

void CustomGridView::scrollToLocationReloadCellAnimated(double location, bool reloadCell, bool animated) {
  if (reloadCell) {
    scrollToLocationAnimated(location, animated);
    return;
  }
  // Without a reload only the scroll delegate is removed, so no cells are created or removed
  // during the move. delegatesAttached_ is not cleared here, so it still says whether to reattach.
  scrollView_->setDelegate({});
  scrollToLocationAnimated(location, animated);
  if (delegatesAttached_) attachScrollDelegates();
}

// Does nothing for indexes past the end or for slots already inside the cached visible range.
void CustomGridView::scrollToIndexAnimated(uint64_t index, bool animated) {
  if (index >= slotCount() || isVisibleAtIndex(index)) return;
  scrollView_->scrollRectToVisible(cellsInfoArray_[index]->frame, animated);
}

void CustomGridView::scrollToIndexOfGroupInexAnimated(uint64_t innerIndex, uint64_t groupIndex, bool animated) {
  (void)animated;
  // Every step runs without animation. A group is opened at groupIndex when none is open; an
  // inline group is then scrolled within this grid, while a group that is not inline scrolls its
  // own inner grid.
  scrollToIndexAnimated(groupIndex, false);
  if (groupOpenIndex_ == kNotFound) groupOpenAtIndex(groupIndex, false);
  if (!groupOpenCell_) return;
  if (openGroupInsert_) {
    if (auto inner = cellAtGroupIndex(groupIndex, innerIndex))
      scrollView_->scrollRectToVisible(
          inner->superview() ? inner->superview()->convertRectTo(inner->frame(), scrollView_.get()) : inner->frame(),
          false);
  } else {
    groupOpenCell_->scrollToIndexAnimated(innerIndex, false);
  }
}

void CustomGridView::updateContentInset(const gfx::EdgeInsets& insets) {
  const bool wasAttached = delegatesAttached_;
  detachScrollDelegates();
  scrollView_->setContentInset(insets);
  // The offset is reset to minus the inset, so the content starts right at the inset edge.
  scrollView_->setContentOffset(isVerticalScroll_ ? gfx::Point{0, -insets.top} : gfx::Point{-insets.left, 0});
  if (wasAttached) attachScrollDelegates();
}

void CustomGridView::scrollBarDraggingAtOffset(double offset) {
  // Only the y offset is set, whichever way the grid scrolls.
  scrollView_->setContentOffset({scrollView_->contentOffset().x, offset});
}
void CustomGridView::scrollBarDragCancelOffset(double offset) { scrollBarDraggingAtOffset(offset); }
void CustomGridView::scrollBarDragEndOffset(double offset) { scrollBarDraggingAtOffset(offset); }

void CustomGridView::scrollViewWillBeginDragging(ui::ScrollView& sv) {
  if (!isVerticalScroll_) return;
  if (auto d = delegate()) d->scrollViewWillBeginDragging(sv);
}

void CustomGridView::scrollViewDidScroll(ui::ScrollView& sv) {
  // isScrolling_ is set before the early return. While a group is open and not inline, the grid
  // behind it stops creating or removing cells.
  isScrolling_ = true;
  if (groupOpenIndex_ != kNotFound && !openGroupInsert_) return;
  if (auto fr = ui::Responder::firstResponder())
    if (auto v = std::dynamic_pointer_cast<ui::View>(fr); v && v->isDescendantOf(this)) v->resignFirstResponder();
  if (isVerticalScroll_) {
    auto d = delegate();
    if (d) d->scrollViewDidScroll(sv);
    // Pulling past the top inset is reported to the delegate, and cell creation and removal are
    // skipped for that event.
    if (sv.contentOffset().y < -sv.contentInset().top) {
      if (d) d->feedsViewPullDownScrollView(*this, sv);
      return;
    }
    pinMarginHeader();
  }
  realiseCellsOnScroll();
}

void CustomGridView::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& sv, bool decelerate) {
  if (!isVerticalScroll_) return;
  auto d = delegate();
  if (d) d->scrollViewDidEndDraggingWillDecelerate(sv, decelerate);
  if (sv.contentOffset().y < -sv.contentInset().top)
    if (d) d->feedsViewEndPullDownScrollView(*this, sv);
}

void CustomGridView::scrollViewDidEndDecelerating(ui::ScrollView& sv) {
  auto d = delegate();
  if (d) d->feedsViewPageIndexChangeTo(*this, pageIndex());
  if (d) d->scrollViewDidEndDecelerating(sv);
  isScrolling_ = false;
}

void CustomGridView::scrollViewDidEndScrollingAnimation(ui::ScrollView&) {
  if (auto d = delegate()) d->feedsViewPageIndexChangeTo(*this, pageIndex());
  isScrolling_ = false;
  // A long press paused by a scrolling animation continues once the animation ends.
  if (inLongPress_ && lastLongPressGesture_) longPressStep(lastLongPressGesture_.get(), false);
}

// ==================================================================== hit tests, touches, taps

CustomGridView::CellPtr CustomGridView::cellAtPoint(gfx::Point p) const {
  const auto& subs = scrollView_->subviews();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    auto cell = std::dynamic_pointer_cast<CustomGridViewCell>(*it);
    if (!cell || cell->index() >= slotCount() || cellsInfoArray_[cell->index()]->cell() != cell) continue;
    const gfx::Rect f = cellsInfoArray_[cell->index()]->frame;
    const gfx::Rect widened{f.origin.x - spacingSize_.width, f.origin.y, f.size.width + spacingSize_.width,
                            f.size.height};
    if (widened.contains(p)) return cell;
  }
  return nullptr;
}

// A hit only counts inside the cell's root view, so touches on the inner padding miss.
CustomGridView::CellPtr CustomGridView::contentTouchedCellAtPoint(gfx::Point p) const {
  auto cell = cellAtPoint(p);
  if (!cell) return nullptr;
  const gfx::Rect content = cell->rootView_->convertRectTo(cell->rootView_->bounds(), scrollView_.get());
  return content.contains(p) ? cell : nullptr;
}

void CustomGridView::customGridScrollViewTouchBeginAtPoint(gfx::Point point) {
  auto cell = contentTouchedCellAtPoint(point);
  auto d = delegate();
  // When the delegate refuses the cell, touchDownCell_ keeps its previous value.
  if (cell && d && !d->feedsViewCanTouchCellAtIndex(*this, cell->index())) return;
  touchDownCell_ = cell;
  if (cell) cell->touchDown();
}

void CustomGridView::customGridScrollViewTouchCancelAtPoint(gfx::Point) {
  // touchUp is skipped during a long press, so the pressed cell keeps its touch-down look.
  if (!inLongPress_ && touchDownCell_) touchDownCell_->touchUp();
}

void CustomGridView::setCanTap(bool on) {
  canTap_ = on;
  if (on && !tapGesture_) {
    tapGesture_ = std::make_shared<ui::TapGestureRecognizer>();
    tapGesture_->addTarget(self(), &CustomGridView::handleTap);
    // Touches still reach the scroll view, so its touch-down and touch-end reports keep working
    // alongside the tap.
    tapGesture_->setCancelsTouchesInView(false);
    tapGesture_->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
    addGestureRecognizer(tapGesture_);
  } else if (!on && tapGesture_) {
    removeGestureRecognizer(tapGesture_.get());
    tapGesture_ = nullptr;
  }
}

void CustomGridView::handleTap(ui::GestureRecognizer& r) {
  // Taps are ignored during animations and while a cell is long-pressed; an open group that is not
  // inline handles the tap itself.
  if (isDoingAnimation_ || longPressedCell_) return;
  if (groupOpenCell_ && groupOpenIndex_ != kNotFound && !openGroupInsert_) {
    groupOpenCell_->handleTap(r);
    return;
  }
  auto d = delegate();
  const gfx::Point p = r.locationInView(rootView_.get());
  if (marginHeaderView_ && marginHeaderView_->superview() == rootView_ && marginHeaderView_->frame().contains(p)) {
    // If tapHeaderOfFeedsView returns true it takes the tap; otherwise the tap is reported as a
    // plain point in root-view coordinates.
    if (!(d && d->tapHeaderOfFeedsView(*this)) && d) d->feedsViewDidTapViewAtPoint(*this, p);
    return;
  }
  if (scrollView_->frame().contains(p)) {
    // Cell hits use scroll-view coordinates, and an empty spot is reported to the delegate in
    // those coordinates too.
    const gfx::Point sp = r.locationInView(scrollView_.get());
    auto cell = contentTouchedCellAtPoint(sp);
    if (cell && groupOpenIndex_ != kNotFound && cell == groupOpenCell_) {
      cell->handleTap(r);
      return;
    }
    if (cell) {
      if (d) d->feedsViewDidSelectCellAtIndex(*this, cell->index());
      cell->touchUp();
    } else if (d) {
      d->feedsViewDidTapViewAtPoint(*this, sp);
    }
    return;
  }
  if (d) d->feedsViewDidTapViewAtPoint(*this, p);
}

bool CustomGridView::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& r, ui::Touch& touch) {
  // Touches on a button anywhere between the touched view and the grid are refused, so the button
  // gets them.
  for (auto v = touch.view(); v && v.get() != this; v = v->superview())
    if (std::dynamic_pointer_cast<ui::Button>(v)) return false;
  auto cell = cellAtPoint(touch.locationInView(scrollView_.get()));
  if (!cell) return true;
  auto d = delegate();
  if (!d) return true;
  // Over a cell, the delegate can refuse long presses and taps separately for each index.
  if (dynamic_cast<ui::LongPressGestureRecognizer*>(&r))
    return d->feedsViewCanLongPressCellAtIndex(*this, cell->index());
  if (dynamic_cast<ui::TapGestureRecognizer*>(&r)) return d->feedsViewCanTouchCellAtIndex(*this, cell->index());
  return true;
}

bool CustomGridView::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                                         ui::GestureRecognizer& other) {
  // Never runs alongside a long press, or while the grid's scroll view or an open group's inner
  // scroll view is tracking a drag.
  if (dynamic_cast<ui::LongPressGestureRecognizer*>(&other)) return false;
  if (scrollView_->isTracking()) return false;
  return !(groupOpenCell_ && groupOpenCell_->scrollView_->isTracking());
}
