#pragma once
// A drop-down menu of text rows: a white table 180 points wide slides down from the top
// over a dimmed backdrop; a tap on the backdrop closes it; choosing a row tells the
// delegate and leaves the menu open. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/TableView.h"

class XRDrawMenuView;

class XRDrawMenuViewDelegate {
 public:
  virtual ~XRDrawMenuViewDelegate() = default;
  // A row was chosen (optional).
  virtual void xrDrawMenuViewMenuClickedAtIndex(XRDrawMenuView& /*menu*/, long /*index*/) {}
};

class XRDrawMenuView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr double kMenuWidth = 180;
  static constexpr double kRowHeight = 44;
  static constexpr double kMinimumHeight = 186;
  static constexpr double kAnimationDuration = 0.2;

  static std::shared_ptr<XRDrawMenuView> create(const gfx::Rect& frame);
  explicit XRDrawMenuView(const gfx::Rect& frame) : View(frame) {}

  // The open table: 180 wide, centred, at the top, 44 per row and at least 186 high.
  gfx::Rect menuShowFrame() const;
  // The same moved up by its own height.
  gfx::Rect menuHideFrame() const;
  // Takes `view`'s bounds, joins it and slides the table down over 0.2 s.
  void showInView(ui::View& view);
  // Slides the table up and clears the backdrop over 0.2 s, then leaves its superview.
  void dismiss();
  void backBtnClicked(ui::Control& sender);

  const std::vector<std::string>& menuArray() const { return menuArray_; }
  void setMenuArray(std::vector<std::string> items);
  std::shared_ptr<XRDrawMenuViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<XRDrawMenuViewDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<ui::TableView>& menuTable() const { return menuTable_; }
  const std::shared_ptr<ui::Button>& backBtn() const { return backBtn_; }

  void layoutSubviews() override;

  // Table data source and delegate.
  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  void build();
  std::shared_ptr<ui::Button> backBtn_;
  std::shared_ptr<ui::TableView> menuTable_;
  std::weak_ptr<XRDrawMenuViewDelegate> delegate_;
  std::vector<std::string> menuArray_;
};
