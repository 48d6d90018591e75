/*
 * Lays out a vertically scrolling grid of cells, with a header and footer per section, on top of
 * ScrollView. Frames come from the flow layout and the data source's counts. computeGeometry
 * stores them in sections_, and tile() then shows the views whose frames meet the current bounds.
 * Views that leave the screen go into pool_ under "cell/id" or "supp/kind/id", and the dequeue
 * methods hand them out again. Setting a data source or layout clears loaded_, so the next layout
 * pass runs reloadData. Touches highlight the item under the finger and select it if the touch
 * ends on that same item.
 */
#include "ui/CollectionView.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "Internal.h"
#include "ui/Touch.h"

namespace ui {

// Created on first call at the cell's current size, resizing with it afterwards.
std::shared_ptr<View> CollectionViewCell::contentView() {
  if (!contentView_) {
    contentView_ = std::make_shared<View>(gfx::Rect({0, 0}, bounds().size));
    contentView_->setBackgroundColor(gfx::Color::clear());
    contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  }
  // Attached only once the cell is owned by a shared_ptr; a call made before that leaves it
  // detached, and a later call attaches it.
  if (!contentView_->superview() && weak_from_this().lock()) addSubview(contentView_);
  return contentView_;
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  // Index 0 keeps the background behind the content view and every other subview.
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

void CollectionViewCell::layoutSubviews() {
  if (backgroundView_) backgroundView_->setFrame(bounds());
  if (contentView_) contentView_->setFrame(bounds());
}

CollectionView::CollectionView(const gfx::Rect& frame, CollectionViewFlowLayout layout)
    : ScrollView(frame), layout_(std::move(layout)) {
  setBackgroundColor(gfx::Color::black());
}

CollectionView::~CollectionView() = default;

// Clearing loaded_ makes the next layoutSubviews call reloadData, which drops every shown view
// built for the old layout.
void CollectionView::setLayout(CollectionViewFlowLayout layout) {
  layout_ = std::move(layout);
  loaded_ = false;
  setNeedsLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  loaded_ = false;
  setNeedsLayout();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
  collectionDelegate_ = delegate;
  // The same object gets the scroll callbacks; if it has already expired here, the scroll view
  // gets an empty pointer.
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

void CollectionView::registerCell(const std::string& id, Factory factory) { cellFactories_[id] = std::move(factory); }

void CollectionView::registerSupplementaryView(const std::string& kind, const std::string& id, Factory factory) {
  // Keys join kind and id with a slash, so kind "k" and id "a" give "k/a"; registering the same
  // pair again replaces the factory.
  supplementaryFactories_[kind + "/" + id] = std::move(factory);
}

// A pooled view gets its new frame and prepareForReuse. Otherwise the factory builds one, counted
// in viewsCreated_, and setUpSubviews runs only on that first build. Null is returned only when
// the pool is empty and there is no factory.
std::shared_ptr<CollectionReusableView> CollectionView::dequeue(const std::string& key, const Factory* factory,
                                                                const gfx::Rect& frame) {
  auto& pool = pool_[key];
  if (!pool.empty()) {
    auto v = pool.back();
    pool.pop_back();
    v->setFrame(frame);
    v->prepareForReuse();
    return v;
  }
  std::shared_ptr<CollectionReusableView> v = factory ? (*factory)(frame) : nullptr;
  if (v) {
    ++viewsCreated_;
    // Builds the content view now, when the new cell is owned by a shared_ptr, so it is attached
    // before setUpSubviews runs.
    if (auto cell = std::dynamic_pointer_cast<CollectionViewCell>(v)) cell->contentView();
    v->setUpSubviews();
  }
  return v;
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& id,
                                                                                           const IndexPath& ip) {
  // Fetched first: outside tile() this may trigger reloadData.
  const gfx::Rect frame = frameForItemAtIndexPath(ip);
  auto f = cellFactories_.find(id);
  if (f == cellFactories_.end()) base::logError("CollectionView: no cell class registered for \"" + id + "\"");
  auto v = dequeue("cell/" + id, f == cellFactories_.end() ? nullptr : &f->second, frame);
  auto cell = std::dynamic_pointer_cast<CollectionViewCell>(v);
  if (!cell) {
    // An unregistered id still yields a plain cell, after the error above.
    cell = std::make_shared<CollectionViewCell>(frame);
    ++viewsCreated_;
  }
  // Stamped so reloadData and tile() return the cell to the "cell/"+id pool.
  cell->reuseIdentifier_ = id;
  return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryViewOfKind(const std::string& kind,
                                                                                               const std::string& id,
                                                                                               const IndexPath& ip) {
  const gfx::Rect frame = frameForSupplementaryElement(kind, ip.section);
  const std::string key = kind + "/" + id;
  auto f = supplementaryFactories_.find(key);
  if (f == supplementaryFactories_.end()) base::logError("CollectionView: no view registered for \"" + key + "\"");
  auto v = dequeue("supp/" + key, f == supplementaryFactories_.end() ? nullptr : &f->second, frame);
  if (!v) {
    v = std::make_shared<CollectionReusableView>(frame);
    ++viewsCreated_;
  }
  // Stores "kind/id", which becomes the "supp/kind/id" pool key on return.
  v->reuseIdentifier_ = key;
  return v;
}

// Stacks sections from y = 0: header, top inset, rows of items, bottom inset, footer. Every header
// and footer spans the full width, even at height 0.
void CollectionView::computeGeometry() {
  sections_.clear();
  auto ds = dataSource();
  const double width = bounds().width();
  laidOutWidth_ = width;
  const int n = ds ? std::max(0, ds->numberOfSectionsInCollectionView(*this)) : 0;
  const CollectionViewFlowLayout& L = layout_;
  double y = 0;
  for (int s = 0; s < n; ++s) {
    SectionGeometry g;
    g.header = {0, y, width, L.headerReferenceSize.height};
    y += L.headerReferenceSize.height + L.sectionInset.top;
    const int items = std::max(0, ds->collectionViewNumberOfItemsInSection(*this, s));
    // For example, width 320 with left and right insets of 10 leaves avail = 300.
    const double avail = width - L.sectionInset.left - L.sectionInset.right;
    const double iw = L.itemSize.width, ih = L.itemSize.height;
    int perRow =
        iw > 0 ? int(std::floor((avail + L.minimumInteritemSpacing + 1e-6) / (iw + L.minimumInteritemSpacing))) : 1;
    perRow = std::max(1, perRow);
    // Full rows spread their items over the whole width.
    const double spread = perRow > 1 ? (avail - perRow * iw) / (perRow - 1) : 0;
    for (int i = 0; i < items; ++i) {
      const int col = i % perRow;
      const int row = i / perRow;
      const int rowStart = row * perRow;
      // With 7 items and 3 per row, rows 0 and 1 are full and use spread = (300 − 270) / 2 = 15,
      // so column 1 sits at x = 10 + 105 = 115. Row 2 starts at item 6, 6 + 3 > 7, so it falls
      // back to spacing 10.
      const bool fullRow = rowStart + perRow <= items;
      const double spacing = fullRow ? spread : L.minimumInteritemSpacing;
      const double x =
          perRow == 1 ? L.sectionInset.left + (avail - iw) / 2 : L.sectionInset.left + col * (iw + spacing);
      g.items.push_back({x, y + row * (ih + L.minimumLineSpacing), iw, ih});
    }
    // Ceiling division; a section with no items adds only its insets, header and footer.
    const int rows = (items + perRow - 1) / perRow;
    if (rows > 0) y += rows * ih + (rows - 1) * L.minimumLineSpacing;
    y += L.sectionInset.bottom;
    g.footer = {0, y, width, L.footerReferenceSize.height};
    y += L.footerReferenceSize.height;
    sections_.push_back(std::move(g));
  }
  // The content width is the bounds width, so the grid scrolls only vertically.
  setContentSize({width, y});
}

void CollectionView::reloadData() {
  detail::checkMainThread("CollectionView::reloadData");
  // Cells get the end-displaying callback before pooling; headers and footers are pooled without
  // any callback.
  for (auto& [ip, cell] : visible_) {
    if (auto d = collectionDelegate()) d->collectionViewDidEndDisplayingCellForItemAtIndexPath(*this, *cell, ip);
    cell->removeFromSuperview();
    pool_["cell/" + cell->reuseIdentifier()].push_back(cell);
  }
  visible_.clear();
  for (auto& [key, v] : supplementaries_) {
    v->removeFromSuperview();
    pool_["supp/" + v->reuseIdentifier()].push_back(v);
  }
  supplementaries_.clear();
  computeGeometry();
  // Set before the forced layout, so layoutSubviews goes to tile() instead of calling reloadData
  // again.
  loaded_ = true;
  setNeedsLayout();
  layoutIfNeeded();
}

int CollectionView::numberOfSections() {
  if (!loaded_) reloadData();
  return int(sections_.size());
}

int CollectionView::numberOfItemsInSection(int section) {
  if (!loaded_) reloadData();
  if (section < 0 || section >= int(sections_.size())) return 0;
  return int(sections_[size_t(section)].items.size());
}

gfx::Rect CollectionView::frameForItemAtIndexPath(const IndexPath& ip) {
  // During tile() the data source dequeues cells, which reaches here; reloading then would clear
  // visible_ while tile() is still working with it. Out-of-range paths give an empty rect.
  if (!loaded_ && !tiling_) reloadData();
  if (ip.section < 0 || ip.section >= int(sections_.size())) return {};
  const auto& items = sections_[size_t(ip.section)].items;
  if (ip.row < 0 || ip.row >= int(items.size())) return {};
  return items[size_t(ip.row)];
}

gfx::Rect CollectionView::frameForSupplementaryElement(const std::string& kind, int section) {
  if (!loaded_ && !tiling_) reloadData();
  if (section < 0 || section >= int(sections_.size())) return {};
  // Any kind other than the footer kind gets the header frame.
  return kind == kCollectionElementKindSectionFooter ? sections_[size_t(section)].footer
                                                     : sections_[size_t(section)].header;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(gfx::Point p) {
  // Brings geometry up to date, then scans every item in order; the first frame containing the
  // point wins.
  layoutIfNeeded();
  for (size_t s = 0; s < sections_.size(); ++s)
    for (size_t i = 0; i < sections_[s].items.size(); ++i)
      if (sections_[s].items[i].contains(p)) return IndexPath{int(s), int(i)};
  return std::nullopt;
}

void CollectionView::tile() {
  // Guards against re-entry from layout triggered by the data source or delegate.
  if (tiling_) return;
  tiling_ = true;
  const gfx::Rect b = bounds();
  auto ds = dataSource();
  auto del = collectionDelegate();
  std::set<IndexPath> wanted;
  for (size_t s = 0; s < sections_.size(); ++s)
    for (size_t i = 0; i < sections_[s].items.size(); ++i)
      if (sections_[s].items[i].intersects(b)) wanted.insert({int(s), int(i)});
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (wanted.count(it->first)) {
      ++it;
      continue;
    }
    auto cell = it->second;
    const IndexPath ip = it->first;
    // Erased before the delegate is told, so visible_ no longer holds the cell during that
    // callback.
    it = visible_.erase(it);
    if (del) del->collectionViewDidEndDisplayingCellForItemAtIndexPath(*this, *cell, ip);
    cell->removeFromSuperview();
    pool_["cell/" + cell->reuseIdentifier()].push_back(cell);
  }
  for (const IndexPath& ip : wanted) {
    // With no data source, nothing new is shown and visible cells are not refreshed.
    if (visible_.count(ip) || !ds) continue;
    auto cell = ds->collectionViewCellForItemAtIndexPath(*this, ip);
    if (!cell) {
      base::logError("CollectionView: the data source gave no cell for an item");
      continue;
    }
    // The frame always comes from the stored geometry, whatever frame the data source set.
    cell->setFrame(frameForItemAtIndexPath(ip));
    visible_[ip] = cell;
    // Inserted at the bottom so cells stay under headers and footers, which are added on top.
    insertSubview(cell, 0);
    if (del) del->collectionViewWillDisplayCellForItemAtIndexPath(*this, *cell, ip);
  }
  // Headers and footers.
  for (const char* kind : {kCollectionElementKindSectionHeader, kCollectionElementKindSectionFooter}) {
    for (int s = 0; s < int(sections_.size()); ++s) {
      const gfx::Rect r = frameForSupplementaryElement(kind, s);
      const auto key = std::make_pair(std::string(kind), s);
      auto it = supplementaries_.find(key);
      // Zero-height headers and footers are never requested.
      const bool show = r.height() > 0 && r.intersects(b);
      if (!show) {
        if (it != supplementaries_.end()) {
          it->second->removeFromSuperview();
          pool_["supp/" + it->second->reuseIdentifier()].push_back(it->second);
          supplementaries_.erase(it);
        }
        continue;
      }
      // A view already shown keeps its frame here; layoutSubviews moves it when the width changes.
      if (it != supplementaries_.end() || !ds) continue;
      auto v = ds->collectionViewViewForSupplementaryElementOfKindAtIndexPath(*this, kind, {s, 0});
      if (!v) continue;
      v->setFrame(r);
      supplementaries_[key] = v;
      addSubview(v);
    }
  }
  tiling_ = false;
}

void CollectionView::layoutSubviews() {
  ScrollView::layoutSubviews();
  if (!loaded_) {
    // New data source or layout: what shows belongs to the old one.
    reloadData();
    return;
  }
  // Only a width change alters the geometry, because a scroll or height change moves no frame.
  // Shown views are moved to their new frames before tile() decides what stays.
  if (laidOutWidth_ != bounds().width()) {
    computeGeometry();
    {
      for (auto& [ip, cell] : visible_) cell->setFrame(frameForItemAtIndexPath(ip));
      for (auto& [key, v] : supplementaries_) v->setFrame(frameForSupplementaryElement(key.first, key.second));
    }
  }
  tile();
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
  layoutIfNeeded();
  std::vector<std::shared_ptr<CollectionViewCell>> out;
  for (auto& [ip, c] : visible_) out.push_back(c);
  return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
  layoutIfNeeded();
  std::vector<IndexPath> out;
  for (auto& [ip, c] : visible_) out.push_back(ip);
  return out;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& ip) {
  layoutIfNeeded();
  auto it = visible_.find(ip);
  return it == visible_.end() ? nullptr : it->second;
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryViewForSection(const std::string& kind,
                                                                                    int section) {
  layoutIfNeeded();
  auto it = supplementaries_.find({kind, section});
  return it == supplementaries_.end() ? nullptr : it->second;
}

void CollectionView::touchesBegan(const TouchSet& touches, const Event&) {
  auto t = anyTouch(touches);
  touched_.reset();
  // Tracking starts only when the view is not decelerating, so a touch that stops a fling neither
  // highlights nor selects.
  if (!t || isDecelerating()) return;
  touched_ = indexPathForItemAtPoint(t->locationInView(this));
  if (touched_)
    if (auto c = cellForItemAtIndexPath(*touched_)) c->setHighlighted(true);
}

void CollectionView::touchesEnded(const TouchSet& touches, const Event&) {
  auto t = anyTouch(touches);
  if (!touched_ || !t) return;
  const IndexPath ip = *touched_;
  touched_.reset();
  if (auto c = cellForItemAtIndexPath(ip)) c->setHighlighted(false);
  // The highlight is removed either way; selection needs the touch to end over the same item.
  if (indexPathForItemAtPoint(t->locationInView(this)) != ip) return;
  auto del = collectionDelegate();
  // The delegate may veto the selection; the cell is marked selected only if it is still shown.
  if (del && !del->collectionViewShouldSelectItemAtIndexPath(*this, ip)) return;
  if (auto c = cellForItemAtIndexPath(ip)) c->setSelected(true);
  if (del) del->collectionViewDidSelectItemAtIndexPath(*this, ip);
}

void CollectionView::touchesCancelled(const TouchSet&, const Event&) {
  // A cancelled touch only drops the highlight, with no delegate call.
  if (touched_)
    if (auto c = cellForItemAtIndexPath(*touched_)) c->setHighlighted(false);
  touched_.reset();
}

}  // namespace ui
