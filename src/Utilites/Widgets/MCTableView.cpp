/*
 * Adds a hidden load-more footer and a refresh header as plain subviews of the table, and places
 * them outside the content on every layout. The footer's visibility follows each content size
 * change. Both areas get their delegate through setRefreshTableDelegate.
 */
#include "Utilites/Widgets/MCTableView.h"

#include <algorithm>

std::shared_ptr<MCTableView> MCTableView::create(const gfx::Rect& frame, ui::TableViewStyle style) {
  auto table = std::make_shared<MCTableView>(frame, style);
  table->internalInit();
  return table;
}

void MCTableView::internalInit() {
  loadMoreView_ = RefreshTableFooterView::create({});
  loadMoreView_->setHidden(true);
  addSubview(loadMoreView_);
  loadMoreView_->refreshLastUpdatedDate();

  reloadView_ = RefreshTableHeaderView::create({});
  addSubview(reloadView_);
  reloadView_->refreshLastUpdatedDate();

  setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  separatorFooterView_ = std::make_shared<ui::View>();
  separatorFooterView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  setTableFooterView(separatorFooterView_);
  bHeadReload_ = true;
}

void MCTableView::setRefreshTableDelegate(std::weak_ptr<RefreshTableDelegate> delegate) {
  loadMoreView_->setDelegate(delegate);
  // Only a header that is switched on gets the delegate.
  if (bHeadReload_) reloadView_->setDelegate(delegate);
}

void MCTableView::haveHeadReload(bool on) {
  bHeadReload_ = on;
  reloadView_->setHidden(!on);
  setNeedsLayout();
}

void MCTableView::layoutSubviews() {
  TableView::layoutSubviews();
  const gfx::Size size = bounds().size;
  // The footer sits just below the content, or below the visible area if that is lower. For
  // example, content 500 in a 400-high table puts it at y 500; content 200 puts it at y 400.
  loadMoreView_->setFrame({0, std::max(contentSize().height, size.height), size.width, size.height});
  // The header lies one full table height above the content's top, so it appears only when pulled
  // down.
  if (bHeadReload_) reloadView_->setFrame({0, -size.height, size.width, size.height});
}

void MCTableView::setContentSize(gfx::Size size) {
  // Shows the footer only when the content is taller than the table, for example 500 in 400;
  // content 300 hides it.
  if (loadMoreView_) loadMoreView_->setHidden(size.height <= bounds().height());
  TableView::setContentSize(size);
}
