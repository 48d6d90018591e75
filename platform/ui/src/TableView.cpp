/*
 * Lays out a scrolling list of sections and rows from a data source, with sizes taken from
 * delegate heights or from defaults. computeGeometry turns the counts and heights into per-section
 * offsets and the content size. tile uses those offsets to keep cells only for rows that meet the
 * bounds, and recycles the others into a pool keyed by reuse identifier; placeSupplementaries does
 * the same for section headers and footers. Setters that change data or heights clear loaded_, and
 * loadIfNeeded rebuilds on the next query or layout. Row inserts and deletes move visible cells
 * and the selection to their new paths, falling back to reloadData when counts disagree. Taps
 * select rows, and a left swipe or an edit control offers a delete button that commits through the
 * data source.
 */
#include "ui/TableView.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "Internal.h"
#include "ui/Control.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/Touch.h"

namespace ui {

namespace {

// Seconds for every fade and slide in applyUpdate.
constexpr double kUpdateDuration = 0.3;

// The standard header/footer of a section with a title.
class SectionTitleView : public View {
 public:
  // Grouped headers are uppercased in a smaller grey font on a clear background; plain titles are
  // bold black on a light grey band.
  SectionTitleView(const std::string& title, bool grouped, bool header) {
    label_ = std::make_shared<Label>();
    label_->setText(grouped && header ? upper(title) : title);
    label_->setFont(grouped ? gfx::Font::systemFont(14) : gfx::Font::boldSystemFont(16));
    label_->setTextColor(grouped ? gfx::Color::fromRGBA8(109, 109, 114) : gfx::Color::black());
    grouped_ = grouped;
    setBackgroundColor(grouped ? gfx::Color::clear() : gfx::Color::fromRGBA8(247, 247, 247));
  }
  void didMoveToSuperview() override {
    // The label is added once the view has a superview; the check stops it from being added twice.
    if (!label_->superview()) addSubview(label_);
  }
  void layoutSubviews() override {
    const gfx::Rect b = bounds();
    const double h = label_->font().lineHeight();
    // The label is inset 15 on each side. Grouped text sits 6 above the bottom edge, while plain
    // text is centred: a 22-tall view with a 19-tall line puts the label at y 1.5.
    label_->setFrame({15, grouped_ ? b.height() - h - 6 : (b.height() - h) / 2, b.width() - 30, h});
  }

 private:
  static std::string upper(std::string s) {
    // Only ASCII a–z change; any other byte, including the bytes of multibyte UTF-8, passes
    // through unchanged.
    for (auto& c : s)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
  }
  std::shared_ptr<Label> label_;
  bool grouped_ = false;
};

}  // namespace

// These defaults apply only when the delegate gives no height and the section has a title or the
// style is grouped.
TableView::TableView(const gfx::Rect& frame, TableViewStyle style)
    : ScrollView(frame),
      style_(style),
      sectionHeaderHeight_(style == TableViewStyle::Grouped ? 38 : 22),
      sectionFooterHeight_(style == TableViewStyle::Grouped ? 10 : 22) {
  setBackgroundColor(style == TableViewStyle::Grouped ? gfx::Color::fromRGBA8(239, 239, 244) : gfx::Color::white());
  setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

void TableView::didMoveToSuperview() {
  ScrollView::didMoveToSuperview();
  // The recognizer is made once, and only when the table is owned by a shared_ptr, because
  // shared() is needed for the weak capture.
  if (!rowSwipe_ && weak_from_this().lock()) {
    auto swipe = std::make_shared<SwipeGestureRecognizer>();
    swipe->setDirection(SwipeDirectionLeft);
    swipe->setCancelsTouchesInView(true);
    std::weak_ptr<View> weak = shared();
    // Captured weakly, because the table owns the recognizer and its action.
    swipe->addAction([weak](GestureRecognizer& r) {
      if (auto self = std::static_pointer_cast<TableView>(weak.lock())) self->handleRowSwipe(r);
    });
    rowSwipe_ = swipe;
    addGestureRecognizer(rowSwipe_);
  }
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  // Only marks the geometry stale; the next layout or query runs loadIfNeeded, which recycles
  // every visible cell and recomputes.
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
  tableDelegate_ = delegate;
  // The same object becomes the scroll delegate; if it has already expired, the scroll view gets
  // an empty pointer.
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setRowHeight(double h) {
  rowHeight_ = h;
  loaded_ = false;
  setNeedsLayout();
}
void TableView::setSectionHeaderHeight(double h) {
  sectionHeaderHeight_ = h;
  loaded_ = false;
  setNeedsLayout();
}
void TableView::setSectionFooterHeight(double h) {
  sectionFooterHeight_ = h;
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(view);
  if (tableHeaderView_) addSubview(tableHeaderView_);
  // A header view shifts every section down, so a loaded table recomputes at once; an unloaded one
  // waits for loadIfNeeded.
  if (loaded_) computeGeometry();
  setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
  if (tableFooterView_) tableFooterView_->removeFromSuperview();
  tableFooterView_ = std::move(view);
  if (tableFooterView_) addSubview(tableFooterView_);
  if (loaded_) computeGeometry();
  setNeedsLayout();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  // Index 0 keeps the background behind the cells and every other subview.
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
  separatorStyle_ = style;
  // Visible cells change at once; cells placed later pick the style up in configureCell.
  for (auto& [ip, cell] : visible_) configureCell(*cell, ip);
}

void TableView::setSeparatorColor(const gfx::Color& color) {
  separatorColor_ = color;
  for (auto& [ip, cell] : visible_) configureCell(*cell, ip);
}

void TableView::setSeparatorInsetLeft(double inset) {
  separatorInset_ = inset;
  for (auto& [ip, cell] : visible_) configureCell(*cell, ip);
}

void TableView::setContentSize(gfx::Size size) { ScrollView::setContentSize(size); }

void TableView::registerCell(const std::string& reuseIdentifier, CellFactory factory) {
  factories_[reuseIdentifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier) {
  // The pool is last-in first-out, and an empty or unknown identifier yields null.
  auto it = pool_.find(reuseIdentifier);
  if (it == pool_.end() || it->second.empty()) return nullptr;
  auto cell = it->second.back();
  it->second.pop_back();
  cell->prepareForReuse();
  return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier,
                                                                            const IndexPath&) {
  // Order of lookup: a pooled cell first, then the registered factory, then a default cell after
  // logging an error. cellsCreated_ counts only new cells, not reused ones.
  if (auto cell = dequeueReusableCellWithIdentifier(reuseIdentifier)) return cell;
  std::shared_ptr<TableViewCell> cell;
  if (auto f = factories_.find(reuseIdentifier); f != factories_.end()) {
    cell = f->second(reuseIdentifier);
  } else {
    base::logError("TableView: no cell registered for identifier \"" + reuseIdentifier + "\"");
  }
  if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, reuseIdentifier);
  // A factory cell without an identifier gets the requested one, so enqueue files it under the
  // right pool key.
  if (cell->reuseIdentifier().empty()) cell->setReuseIdentifier(reuseIdentifier);
  ++cellsCreated_;
  cell->contentView();
  cell->setUpSubviews();
  return cell;
}

// --- data and geometry ---

void TableView::reloadData() {
  detail::checkMainThread("TableView::reloadData");
  // Iterates over a copy, since enqueue calls the delegate, which could reach back into the table.
  for (auto& [ip, cell] : std::map<IndexPath, std::shared_ptr<TableViewCell>>(visible_)) enqueue(cell, ip, true);
  visible_.clear();
  for (auto& [s, v] : headers_) v->removeFromSuperview();
  for (auto& [s, v] : footers_) v->removeFromSuperview();
  headers_.clear();
  footers_.clear();
  // Old paths may not exist in the new data, so the selection and any delete offer are dropped.
  selected_.clear();
  swipedRow_.reset();
  computeGeometry();
  loaded_ = true;
  setNeedsLayout();
  // Lays out at once, so the cells in view exist when this returns.
  layoutIfNeeded();
}

void TableView::loadIfNeeded() {
  if (loaded_) return;
  // Set before the rebuild, so data-source calls that query the table during computeGeometry
  // return instead of recursing.
  loaded_ = true;
  // The data, the delegate or a height changed: the cells in view show old rows.
  for (auto& [ip, cell] : std::map<IndexPath, std::shared_ptr<TableViewCell>>(visible_)) enqueue(cell, ip, true);
  visible_.clear();
  for (auto& [s, v] : headers_) v->removeFromSuperview();
  for (auto& [s, v] : footers_) v->removeFromSuperview();
  headers_.clear();
  footers_.clear();
  computeGeometry();
}

void TableView::computeGeometry() {
  auto ds = dataSource();
  auto del = tableDelegate();
  sections_.clear();
  // Section content starts below the table header view.
  double y = tableHeaderView_ ? tableHeaderView_->bounds().height() : 0;
  // A negative section count from the data source counts as zero.
  const int n = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
  const bool grouped = style_ == TableViewStyle::Grouped;
  for (int s = 0; s < n; ++s) {
    Section sec;
    sec.headerTitle = ds->tableViewTitleForHeaderInSection(*this, s);
    sec.footerTitle = ds->tableViewTitleForFooterInSection(*this, s);
    std::optional<double> hh = del ? del->tableViewHeightForHeaderInSection(*this, s) : std::nullopt;
    std::optional<double> fh = del ? del->tableViewHeightForFooterInSection(*this, s) : std::nullopt;
    // Without a height from the delegate, a header shows when it has a title (grouped
    // sections always keep a gap).
    sec.headerHeight =
        hh ? *hh : (!sec.headerTitle.empty() ? sectionHeaderHeight_ : (grouped ? sectionHeaderHeight_ : 0));
    sec.footerHeight =
        fh ? *fh : (!sec.footerTitle.empty() ? sectionFooterHeight_ : (grouped ? sectionFooterHeight_ : 0));
    // Negative heights, whether from the delegate or from the setters, are clamped to zero.
    sec.headerHeight = std::max(0.0, sec.headerHeight);
    sec.footerHeight = std::max(0.0, sec.footerHeight);
    sec.headerTop = y;
    y += sec.headerHeight;
    sec.rowsTop = y;
    // Example: a 44-tall header view and a plain titled section of 3 rows of 44 with no footer
    // title give headerTop 44, rowsTop 66, rowTops {0, 44, 88, 132} and footerTop 198.
    const int rows = std::max(0, ds->tableViewNumberOfRowsInSection(*this, s));
    sec.rowTops.reserve(size_t(rows) + 1);
    double r = 0;
    for (int i = 0; i < rows; ++i) {
      sec.rowTops.push_back(r);
      std::optional<double> h = del ? del->tableViewHeightForRowAtIndexPath(*this, {s, i}) : std::nullopt;
      r += std::max(0.0, h ? *h : rowHeight_);
    }
    // The trailing entry is the section's total row height. rowTops therefore has rows+1 entries,
    // row i spans rowTops[i] to rowTops[i+1], and row counts elsewhere are size() - 1.
    sec.rowTops.push_back(r);
    y += r;
    sec.footerTop = y;
    y += sec.footerHeight;
    sections_.push_back(std::move(sec));
  }
  // The footer view follows the last section, keeping its own height and stretching to the table's
  // width.
  if (tableFooterView_) {
    gfx::Rect f = tableFooterView_->frame();
    tableFooterView_->setFrame({0, y, bounds().width(), f.height()});
    y += f.height();
  }
  if (tableHeaderView_) {
    gfx::Rect f = tableHeaderView_->frame();
    tableHeaderView_->setFrame({0, 0, bounds().width(), f.height()});
  }
  // Content width equals the bounds width, so rows never scroll sideways.
  setContentSize({bounds().width(), y});
}

int TableView::numberOfSections() {
  loadIfNeeded();
  return int(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
  loadIfNeeded();
  if (section < 0 || section >= int(sections_.size())) return 0;
  return int(sections_[size_t(section)].rowTops.size()) - 1;
}

bool TableView::validPath(const IndexPath& ip) const {
  return ip.section >= 0 && ip.section < int(sections_.size()) && ip.row >= 0 &&
         ip.row < int(sections_[size_t(ip.section)].rowTops.size()) - 1;
}

gfx::Rect TableView::rectForRowAtIndexPath(const IndexPath& ip) {
  loadIfNeeded();
  if (!validPath(ip)) return {};
  const Section& s = sections_[size_t(ip.section)];
  const double top = s.rowsTop + s.rowTops[size_t(ip.row)];
  // Height is the gap to the next offset; an invalid path yields an empty rect.
  return {0, top, bounds().width(), s.rowTops[size_t(ip.row) + 1] - s.rowTops[size_t(ip.row)]};
}

gfx::Rect TableView::rectForSection(int section) {
  loadIfNeeded();
  if (section < 0 || section >= int(sections_.size())) return {};
  const Section& s = sections_[size_t(section)];
  // Spans from the header's top to the end of the footer.
  return {0, s.headerTop, bounds().width(), s.footerTop + s.footerHeight - s.headerTop};
}

gfx::Rect TableView::rectForHeaderInSection(int section) {
  loadIfNeeded();
  if (section < 0 || section >= int(sections_.size())) return {};
  const Section& s = sections_[size_t(section)];
  return {0, s.headerTop, bounds().width(), s.headerHeight};
}

gfx::Rect TableView::rectForFooterInSection(int section) {
  loadIfNeeded();
  if (section < 0 || section >= int(sections_.size())) return {};
  const Section& s = sections_[size_t(section)];
  return {0, s.footerTop, bounds().width(), s.footerHeight};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(gfx::Point p) {
  loadIfNeeded();
  for (size_t si = 0; si < sections_.size(); ++si) {
    const Section& s = sections_[si];
    const double rel = p.y - s.rowsTop;
    // Points in headers, footers or gaps between sections match no row.
    if (rel < 0 || rel >= s.rowTops.back()) continue;
    // upper_bound finds the first top past rel, and stepping back one gives the row containing it.
    // With rowTops {0, 44, 88, 132}, rel 50 lands on index 2, so row 1; with {0, 44, 44, 88}, rel
    // 44 gives row 2, skipping the zero-height row.
    auto it = std::upper_bound(s.rowTops.begin(), s.rowTops.end(), rel);
    const int row = int(it - s.rowTops.begin()) - 1;
    if (row >= 0 && row < int(s.rowTops.size()) - 1) return IndexPath{int(si), row};
  }
  return std::nullopt;
}

// --- cells in view ---

void TableView::configureCell(TableViewCell& cell, const IndexPath& ip) {
  cell.setFrame(rectForRowAtIndexPath(ip));
  cell.setSeparator(separatorStyle_, separatorColor_, separatorInset_);
  if (cell.isEditing() != editing_) cell.setEditing(editing_, false);
  // Selection comes from selected_, so a recycled cell shows its new row's state.
  cell.setSelected(selected_.count(ip) > 0, false);
}

std::shared_ptr<TableViewCell> TableView::makeCell(const IndexPath& ip) {
  auto ds = dataSource();
  // A missing data source or a null cell gives a blank default cell after logging an error.
  std::shared_ptr<TableViewCell> cell = ds ? ds->tableViewCellForRowAtIndexPath(*this, ip) : nullptr;
  if (!cell) {
    base::logError("TableView: the data source gave no cell for a row");
    cell = std::make_shared<TableViewCell>();
  }
  return cell;
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip, bool notify) {
  if (!cell) return;
  // notify is false when the delegate has already been told, as in applyUpdate.
  if (notify)
    if (auto d = tableDelegate()) d->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, *cell, ip);
  cell->removeFromSuperview();
  // Clears the cell's state before pooling: no delete button, unselected, unhighlighted and opaque
  // again after a fade-out.
  cell->hideDeleteConfirmation();
  cell->setSelected(false, false);
  cell->setHighlighted(false, false);
  cell->setAlpha(1);
  pool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::tile() {
  // Guards against re-entry, since tile calls the data source and the delegate and inserts
  // subviews.
  if (tiling_) return;
  tiling_ = true;
  loadIfNeeded();
  const gfx::Rect b = bounds();
  // Rows in view.
  std::set<IndexPath> wanted;
  for (size_t si = 0; si < sections_.size(); ++si) {
    const Section& s = sections_[si];
    const double top = s.rowsTop, bottom = s.rowsTop + s.rowTops.back();
    // Sections wholly above or below the bounds are skipped.
    if (bottom <= b.minY() || top >= b.maxY()) continue;
    const double from = b.minY() - top, to = b.maxY() - top;
    auto first = std::upper_bound(s.rowTops.begin(), s.rowTops.end(), from);
    // Example: rowTops {0, 44, 88, 132}, section top 0 and bounds y 50 to 150 give from 50, so the
    // loop starts at row 1 and adds rows 1 and 2, whose tops are below 150.
    int row = std::max(0, int(first - s.rowTops.begin()) - 1);
    const int rows = int(s.rowTops.size()) - 1;
    for (; row < rows && s.rowTops[size_t(row)] < to; ++row) {
      // Zero-height rows never get a cell.
      if (s.rowTops[size_t(row) + 1] - s.rowTops[size_t(row)] <= 0) continue;
      wanted.insert({int(si), row});
    }
  }
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (!wanted.count(it->first)) {
      auto cell = it->second;
      const IndexPath ip = it->first;
      it = visible_.erase(it);
      // A swiped row that scrolls away loses its offer; enqueue hides its button.
      if (swipedRow_ == ip) swipedRow_.reset();
      enqueue(cell, ip, true);
    } else {
      ++it;
    }
  }
  for (const IndexPath& ip : wanted) {
    if (visible_.count(ip)) continue;
    auto cell = makeCell(ip);
    visible_[ip] = cell;
    configureCell(*cell, ip);
    // Cells sit below the section headers and the table's own subviews.
    size_t index = backgroundView_ ? 1 : 0;
    // Cells go just above a background view and below the headers, footers and header view added
    // earlier.
    insertSubview(cell, index);
    // willDisplay comes after the cell is configured and in the table.
    if (auto d = tableDelegate()) d->tableViewWillDisplayCellForRowAtIndexPath(*this, *cell, ip);
  }
  placeSupplementaries();
  tiling_ = false;
}

std::shared_ptr<View> TableView::makeSupplementary(int section, bool header) {
  auto del = tableDelegate();
  std::shared_ptr<View> v = del ? (header ? del->tableViewViewForHeaderInSection(*this, section)
                                          : del->tableViewViewForFooterInSection(*this, section))
                                : nullptr;
  // A delegate view wins. Without one, only a titled section gets a view, so a grouped section's
  // untitled gap stays empty.
  if (v) return v;
  const Section& s = sections_[size_t(section)];
  const std::string& title = header ? s.headerTitle : s.footerTitle;
  if (title.empty()) return nullptr;
  return std::make_shared<SectionTitleView>(title, style_ == TableViewStyle::Grouped, header);
}

void TableView::placeSupplementaries() {
  const gfx::Rect b = bounds();
  const double visibleTop = b.minY() + contentInset().top;
  // Headers are placed first (header 1), then footers.
  for (int header = 1; header >= 0; --header) {
    auto& views = header ? headers_ : footers_;
    for (int si = 0; si < int(sections_.size()); ++si) {
      const Section& s = sections_[size_t(si)];
      gfx::Rect r = header ? gfx::Rect(0, s.headerTop, b.width(), s.headerHeight)
                           : gfx::Rect(0, s.footerTop, b.width(), s.footerHeight);
      // Plain tables keep a section's header at the top while its rows pass below it.
      if (header && style_ == TableViewStyle::Plain && r.height() > 0) {
        // Example: a 22-tall header at 0 with footerTop 300 follows visibleTop 100 to y 100, but
        // at visibleTop 290 it stops at 278, pushed up as the section's rows end.
        const double limit = s.footerTop - r.height();
        r.origin.y = std::max(r.y(), std::min(visibleTop, limit));
      }
      // Views that leave the bounds are dropped, not pooled, so the delegate is asked again when
      // they return.
      const bool show = r.height() > 0 && r.maxY() > b.minY() && r.minY() < b.maxY();
      auto it = views.find(si);
      if (!show) {
        if (it != views.end()) {
          it->second->removeFromSuperview();
          views.erase(it);
        }
        continue;
      }
      if (it == views.end()) {
        auto v = makeSupplementary(si, header != 0);
        // With no view there is no entry, and the next pass asks again.
        if (!v) continue;
        it = views.emplace(si, v).first;
        addSubview(v);
      }
      it->second->setFrame(r);
      // Raised on every pass, so headers stay above cells inserted beneath them; the table header
      // view then goes on top.
      bringSubviewToFront(it->second.get());
    }
  }
  if (tableHeaderView_) bringSubviewToFront(tableHeaderView_.get());
}

void TableView::layoutSubviews() {
  ScrollView::layoutSubviews();
  loadIfNeeded();
  if (backgroundView_) backgroundView_->setFrame(bounds());
  // A width change re-lays the rows at the new width.
  for (auto& [ip, cell] : visible_) {
    gfx::Rect r = rectForRowAtIndexPath(ip);
    // Only a width mismatch is corrected here.
    if (cell->frame().width() != r.width()) cell->setFrame(r);
  }
  tile();
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
  // Lays out first, so the result matches the current bounds and data.
  layoutIfNeeded();
  std::vector<std::shared_ptr<TableViewCell>> out;
  for (auto& [ip, cell] : visible_) out.push_back(cell);
  return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  layoutIfNeeded();
  std::vector<IndexPath> out;
  for (auto& [ip, cell] : visible_) out.push_back(ip);
  return out;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& ip) {
  layoutIfNeeded();
  auto it = visible_.find(ip);
  return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
  // Does not lay out; a cell that is pooled or still fading out has no path.
  for (auto& [ip, c] : visible_)
    if (c.get() == &cell) return ip;
  return std::nullopt;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) {
  layoutIfNeeded();
  auto it = headers_.find(section);
  return it == headers_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) {
  layoutIfNeeded();
  auto it = footers_.find(section);
  return it == footers_.end() ? nullptr : it->second;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition position, bool animated) {
  loadIfNeeded();
  if (!validPath(ip)) {
    base::logError("TableView: scroll to a row that does not exist");
    return;
  }
  const gfx::Rect r = rectForRowAtIndexPath(ip);
  const gfx::Rect b = bounds();
  const gfx::EdgeInsets in = contentInset();
  double y = b.y();
  switch (position) {
    case TableViewScrollPosition::Top:
      // Top example: a row at y 440 with a top inset of 64 gives offset 376, putting the row just
      // under the inset.
      y = r.minY() - in.top;
      break;
    case TableViewScrollPosition::Middle:
      // Centres the row in the area between the top and bottom insets.
      y = r.midY() - (b.height() - in.top - in.bottom) / 2 - in.top;
      break;
    case TableViewScrollPosition::Bottom:
      y = r.maxY() - b.height() + in.bottom;
      break;
    case TableViewScrollPosition::None:
      scrollRectToVisible(r, animated);
      return;
  }
  // The offset is clamped to the scroll range, so rows near the end cannot reach the top.
  const gfx::Point lo = minimumContentOffset(), hi = maximumContentOffset();
  y = std::max(lo.y, std::min(hi.y, y));
  setContentOffset({b.x(), y}, animated);
}

// --- updates ---

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
  loadIfNeeded();
  // Recomputes for new heights; the reloaded cells in view are recycled so that tile asks the data
  // source for fresh ones.
  computeGeometry();
  for (const auto& ip : paths) {
    auto it = visible_.find(ip);
    if (it == visible_.end()) continue;
    auto cell = it->second;
    visible_.erase(it);
    enqueue(cell, ip, true);
  }
  setNeedsLayout();
  layoutIfNeeded();
}

void TableView::reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation) {
  std::vector<IndexPath> paths;
  for (auto& [ip, cell] : visible_)
    if (std::find(sections.begin(), sections.end(), ip.section) != sections.end()) paths.push_back(ip);
  // Dropping these views makes placeSupplementaries build new ones with the recomputed titles.
  for (int s : sections) {
    if (auto it = headers_.find(s); it != headers_.end()) {
      it->second->removeFromSuperview();
      headers_.erase(it);
    }
    if (auto it = footers_.find(s); it != footers_.end()) {
      it->second->removeFromSuperview();
      footers_.erase(it);
    }
  }
  reloadRowsAtIndexPaths(paths, animation);
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
  applyUpdate(paths, true, animation);
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
  applyUpdate(paths, false, animation);
}

void TableView::applyUpdate(const std::vector<IndexPath>& paths, bool insert, TableViewRowAnimation animation) {
  detail::checkMainThread("TableView::applyUpdate");
  // An unloaded table simply reloads everything.
  if (!loaded_) {
    reloadData();
    return;
  }
  auto ds = dataSource();
  std::vector<int> oldCounts;
  for (auto& s : sections_) oldCounts.push_back(int(s.rowTops.size()) - 1);
  std::vector<int> expected = oldCounts;
  // Each path adds or removes one row in its section, and out-of-range sections are skipped.
  // Deleting {0,1} and {0,3} from 5 rows expects 3.
  for (const auto& ip : paths) {
    if (ip.section < 0 || ip.section >= int(expected.size())) continue;
    expected[size_t(ip.section)] += insert ? 1 : -1;
  }
  // The section count must stay the same and every row count must match; otherwise the error is
  // logged and the whole table reloads.
  bool consistent = ds && ds->numberOfSectionsInTableView(*this) == int(sections_.size());
  for (size_t s = 0; consistent && s < expected.size(); ++s)
    consistent = ds->tableViewNumberOfRowsInSection(*this, int(s)) == expected[s];
  if (!consistent) {
    base::logError("TableView: row update does not match the data source's counts; reloading");
    reloadData();
    return;
  }
  // Where each visible row goes.
  auto remap = [&](IndexPath ip) -> std::optional<IndexPath> {
    std::vector<int> rows;
    for (const auto& p : paths)
      if (p.section == ip.section) rows.push_back(p.row);
    std::sort(rows.begin(), rows.end());
    // Insert example: with inserted rows {1, 3}, visible row 2 passes 1 to become 3, then passes 3
    // to become 4.
    if (insert) {
      // Inserted paths name new positions: shift past each one at or before us.
      for (int r : rows)
        if (r <= ip.row) ++ip.row;
      return ip;
    }
    // Delete example: with deleted rows {1, 3}, row 3 is gone and row 2 has one deletion before
    // it, so it becomes 1.
    if (std::binary_search(rows.begin(), rows.end(), ip.row)) return std::nullopt;
    const int before = int(std::lower_bound(rows.begin(), rows.end(), ip.row) - rows.begin());
    ip.row -= before;
    return ip;
  };
  std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
  std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> gone;
  for (auto& [ip, cell] : visible_) {
    if (auto to = remap(ip))
      moved[*to] = cell;
    else
      gone.emplace_back(ip, cell);
  }
  std::set<IndexPath> newSelected;
  for (const auto& ip : selected_)
    if (auto to = remap(ip)) newSelected.insert(*to);
  selected_ = newSelected;
  swipedRow_.reset();
  visible_ = std::move(moved);
  // Runs after visible_ holds the new paths, so rectForRowAtIndexPath gives their new places.
  computeGeometry();
  const bool animate = animation != TableViewRowAnimation::None;
  std::weak_ptr<View> weakSelf = shared();
  for (auto& [ip, cell] : gone) {
    if (auto d = tableDelegate()) d->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, *cell, ip);
    // The delegate was told just above, so enqueue runs with notify false.
    if (!animate) {
      enqueue(cell, ip, false);
      continue;
    }
    auto c = cell;
    const IndexPath at = ip;
    // The completion waits in the fading cell's own layer: it holds the cell weakly (the table's
    // subviews keep it until then), or the cell would hold itself should the fade never end.
    std::weak_ptr<TableViewCell> weakCell = cell;
    // Fades the cell out over kUpdateDuration, then pools it unless it is visible again.
    View::animate(
        kUpdateDuration, [c] { c->setAlpha(0); },
        [weakSelf, weakCell, at](bool) {
          auto self = std::static_pointer_cast<TableView>(weakSelf.lock());
          auto c = weakCell.lock();
          if (!self || !c) return;
          // It may have been handed out again meanwhile (reloadData).
          for (auto& [ip, v] : self->visible_)
            if (v == c) return;
          self->enqueue(c, at, false);
        });
  }
  // Remaining rows slide to their new places; new rows fade in.
  std::set<IndexPath> before;
  // Records the rows that already had cells, so that cells added by the layout below can be found.
  for (auto& [ip, cell] : visible_) before.insert(ip);
  auto place = [this] {
    for (auto& [ip, cell] : visible_) cell->setFrame(rectForRowAtIndexPath(ip));
  };
  // Existing cells slide from their old frames to the new ones.
  if (animate)
    View::animate(kUpdateDuration, place);
  else
    place();
  setNeedsLayout();
  // tile adds cells for rows that are now in view and recycles those pushed out.
  layoutIfNeeded();
  if (animate) {
    for (auto& [ip, cell] : visible_) {
      if (before.count(ip)) continue;
      // Cells new to the view start transparent and fade in.
      cell->setAlpha(0);
      auto c = cell;
      View::animate(kUpdateDuration, [c] { c->setAlpha(1); });
    }
  }
}

// --- selection ---

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
  // Both selecting methods clear other rows first, so the set holds at most one path.
  if (selected_.empty()) return std::nullopt;
  return *selected_.begin();
}

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& ip, bool animated,
                                     TableViewScrollPosition position) {
  loadIfNeeded();
  // Iterates over a copy, since deselecting erases from selected_.
  for (const auto& old : std::set<IndexPath>(selected_))
    if (!ip || old != *ip) deselectRowAtIndexPath(old, animated);
  // A null or invalid path leaves nothing selected.
  if (!ip || !validPath(*ip)) return;
  selected_.insert(*ip);
  if (auto it = visible_.find(*ip); it != visible_.end()) it->second->setSelected(true, animated);
  if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*ip, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated) {
  selected_.erase(ip);
  if (auto it = visible_.find(ip); it != visible_.end()) it->second->setSelected(false, animated);
}

void TableView::userSelect(const IndexPath& ip) {
  auto del = tableDelegate();
  // The delegate may redirect the selection to another path or cancel it with nullopt.
  std::optional<IndexPath> target = del ? del->tableViewWillSelectRowAtIndexPath(*this, ip) : ip;
  if (!target || !validPath(*target)) return;
  // didDeselect is sent for each other row before didSelect; tapping the selected row again sends
  // only didSelect.
  for (const auto& old : std::set<IndexPath>(selected_)) {
    if (old == *target) continue;
    deselectRowAtIndexPath(old, false);
    if (del) del->tableViewDidDeselectRowAtIndexPath(*this, old);
  }
  selected_.insert(*target);
  if (auto it = visible_.find(*target); it != visible_.end()) it->second->setSelected(true, false);
  if (del) del->tableViewDidSelectRowAtIndexPath(*this, *target);
}

void TableView::touchesBegan(const TouchSet& touches, const Event&) {
  auto t = anyTouch(touches);
  touchedRow_.reset();
  if (!t) return;
  // Kept as the fallback point for handleRowSwipe.
  touchStart_ = t->locationInView(this);
  if (swipedRow_) {
    // A touch anywhere but on the delete button takes the offer back.
    hideDeleteConfirmation();
    return;
  }
  // Nothing is highlighted while a fling decelerates, so a touch that stops the scroll does not
  // select.
  if (!allowsSelection_ || editing_ || isDecelerating()) return;
  touchedRow_ = indexPathForRowAtPoint(touchStart_);
  if (touchedRow_)
    if (auto it = visible_.find(*touchedRow_); it != visible_.end()) it->second->setHighlighted(true, false);
}

void TableView::touchesMoved(const TouchSet&, const Event&) {}

void TableView::touchesEnded(const TouchSet& touches, const Event&) {
  auto t = anyTouch(touches);
  if (!touchedRow_ || !t) return;
  const IndexPath ip = *touchedRow_;
  touchedRow_.reset();
  if (auto it = visible_.find(ip); it != visible_.end()) it->second->setHighlighted(false, false);
  // Selects only when the touch ends over the row it began on; touchesMoved does nothing, so a
  // drag away and back still selects.
  if (indexPathForRowAtPoint(t->locationInView(this)) == ip) userSelect(ip);
}

void TableView::touchesCancelled(const TouchSet&, const Event&) {
  if (touchedRow_)
    if (auto it = visible_.find(*touchedRow_); it != visible_.end()) it->second->setHighlighted(false, false);
  touchedRow_.reset();
}

// --- editing ---

void TableView::setEditing(bool editing, bool animated) {
  editing_ = editing;
  hideDeleteConfirmation();
  auto ds = dataSource();
  for (auto& [ip, cell] : visible_) {
    // Only rows the data source marks editable enter editing; the others leave it.
    const bool can = ds && ds->tableViewCanEditRowAtIndexPath(*this, ip);
    cell->setEditing(editing && can, animated);
    if (editing && can && cell->editControl_) {
      auto* control = dynamic_cast<Control*>(cell->editControl_.get());
      std::weak_ptr<View> weakSelf = shared();
      std::weak_ptr<View> weakCell = cell;
      // An action is added only to a control that has none, so repeated setEditing calls do not
      // stack them. The path is looked up at tap time, since the cell may have moved rows.
      if (control && control->actionCount() == 0)
        control->addAction(ControlEventTouchUpInside, [weakSelf, weakCell](Control&, const Event*) {
          auto self = std::static_pointer_cast<TableView>(weakSelf.lock());
          auto c = std::static_pointer_cast<TableViewCell>(weakCell.lock());
          if (!self || !c) return;
          if (auto at = self->indexPathForCell(*c)) self->showDeleteConfirmationForRowAtIndexPath(*at);
        });
    }
  }
}

bool TableView::panShouldBegin(PanGestureRecognizer& pan) {
  // A mostly horizontal stroke on a deletable row is a row swipe, not a scroll.
  const gfx::Point t = pan.translationInView(this);
  // A stroke that is mostly horizontal, leftward, on content no wider than the view and outside
  // editing may be a row swipe. Returning false stops the pan, leaving the stroke to the swipe
  // recognizer.
  if (std::fabs(t.x) > std::fabs(t.y) && t.x < 0 && contentSize().width <= bounds().width() && !editing_) {
    auto ds = dataSource();
    // Subtracting the translation gives where the stroke began: (200, 130) minus (-60, 5) is (260,
    // 125).
    auto ip = indexPathForRowAtPoint(pan.locationInView(this) - t);
    if (ds && ip && ds->tableViewCanEditRowAtIndexPath(*this, *ip)) return false;
  }
  return true;
}

void TableView::handleRowSwipe(GestureRecognizer& swipe) {
  const gfx::Point p = swipe.locationInView(this);
  auto ip = indexPathForRowAtPoint(p);
  // The finger may have left the row, so the touch start is tried next.
  if (!ip) ip = indexPathForRowAtPoint(touchStart_);
  if (ip) showDeleteConfirmationForRowAtIndexPath(*ip);
}

bool TableView::showDeleteConfirmationForRowAtIndexPath(const IndexPath& ip) {
  layoutIfNeeded();
  auto ds = dataSource();
  auto del = tableDelegate();
  // Needs an editable row in view and the Delete editing style; without a delegate, Delete is
  // assumed.
  if (!ds || !validPath(ip) || !ds->tableViewCanEditRowAtIndexPath(*this, ip)) return false;
  if (del && del->tableViewEditingStyleForRowAtIndexPath(*this, ip) != TableViewCellEditingStyle::Delete) return false;
  auto it = visible_.find(ip);
  if (it == visible_.end()) return false;
  // Only one offer is shown at a time.
  hideDeleteConfirmation();
  const std::string title = del ? del->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*this, ip) : "Delete";
  std::weak_ptr<View> weakSelf = shared();
  std::weak_ptr<View> weakCell = it->second;
  // The path is found when the button is tapped, since rows may have shifted since.
  it->second->showDeleteConfirmation(title, [weakSelf, weakCell] {
    auto self = std::static_pointer_cast<TableView>(weakSelf.lock());
    auto c = std::static_pointer_cast<TableViewCell>(weakCell.lock());
    if (!self || !c) return;
    if (auto at = self->indexPathForCell(*c)) self->commitDelete(*at);
  });
  swipedRow_ = ip;
  return true;
}

void TableView::hideDeleteConfirmation() {
  if (!swipedRow_) return;
  if (auto it = visible_.find(*swipedRow_); it != visible_.end()) it->second->hideDeleteConfirmation();
  swipedRow_.reset();
}

void TableView::commitDelete(const IndexPath& ip) {
  // The table does not remove the row itself; any row change must come from the data source's
  // commit handler, for example through deleteRowsAtIndexPaths.
  hideDeleteConfirmation();
  if (auto ds = dataSource())
    ds->tableViewCommitEditingStyleForRowAtIndexPath(*this, TableViewCellEditingStyle::Delete, ip);
}

}  // namespace ui
