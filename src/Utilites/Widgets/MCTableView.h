#pragma once
// A table view with a pull-down refresh header above its content and a pull-up load-more
// footer below it. The table does not watch its own scrolling: the screen forwards its
// scroll events to both areas (refreshScrollViewDidScroll, refreshScrollViewDidEndDragging),
// answers them through one RefreshTableDelegate and tells each area when its load finished.
// The footer hides while the content is no taller than the table. Main thread only.
#include <memory>

#include "Utilites/Widgets/RefreshTableDelegate.h"
#include "Utilites/Widgets/RefreshTableFooterView.h"
#include "Utilites/Widgets/RefreshTableHeaderView.h"
#include "ui/TableView.h"

class MCTableView : public ui::TableView {
 public:
  static std::shared_ptr<MCTableView> create(const gfx::Rect& frame,
                                             ui::TableViewStyle style = ui::TableViewStyle::Plain);

  // The footer's delegate and, while the header is in use, the header's (held weakly).
  void setRefreshTableDelegate(std::weak_ptr<RefreshTableDelegate> delegate);
  std::shared_ptr<RefreshTableDelegate> refreshTableDelegate() const { return loadMoreView_->delegate(); }
  // Off hides the header and stops placing it (a delegate set later reaches only the footer).
  void haveHeadReload(bool on);
  bool hasHeadReload() const { return bHeadReload_; }

  const std::shared_ptr<RefreshTableFooterView>& loadMoreView() const { return loadMoreView_; }
  const std::shared_ptr<RefreshTableHeaderView>& reloadView() const { return reloadView_; }

  void layoutSubviews() override;
  void setContentSize(gfx::Size size) override;

  MCTableView(const gfx::Rect& frame, ui::TableViewStyle style) : TableView(frame, style) {}

 private:
  void internalInit();

  std::shared_ptr<RefreshTableFooterView> loadMoreView_;
  std::shared_ptr<RefreshTableHeaderView> reloadView_;
  std::shared_ptr<ui::View> separatorFooterView_;
  bool bHeadReload_ = true;
};
