#pragma once
// The points page's view and rows: the balance, a usage note and a grouped table of claim rows
// (a title and a claim button) and promoted-app rows. Main thread only.
#include <memory>
#include <string>

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

class PointManageView : public ui::View {
 public:
  // `topInset`: the height of the bars over the top of the view (the content starts below).
  static std::shared_ptr<PointManageView> create(const gfx::Rect& frame, double topInset);
  PointManageView(const gfx::Rect& frame, double topInset);

  // The table's data source and delegate (held weakly).
  template <class T>
  void setDelegate(const std::shared_ptr<T>& delegate) {
    pointTable_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(delegate));
    pointTable_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(delegate));
  }
  // "<My Points:> <points>".
  void requestWithPoint(uint64_t points);
  void reloadData() { pointTable_->reloadData(); }
  // While the store-review switch is off the table ends 50 points higher.
  void setShortTable(bool on);

  const std::shared_ptr<ui::Label>& pointLabel() const { return pointLabel_; }
  const std::shared_ptr<ui::Label>& introduceLabel() const { return introduceLabel_; }
  const std::shared_ptr<ui::TableView>& pointTable() const { return pointTable_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> pointLabel_;
  std::shared_ptr<ui::Label> introduceLabel_;
  std::shared_ptr<ui::TableView> pointTable_;
  double topInset_ = 0;
  bool shortTable_ = false;
};

class PointManageCell;

class PointManageCellDelegate {
 public:
  virtual ~PointManageCellDelegate() = default;
  virtual void pointManageCellBtnClicked(PointManageCell& cell) = 0;
};

class PointManageCell : public ui::TableViewCell {
 public:
  explicit PointManageCell(std::string reuseIdentifier);

  // Without a button title the button is hidden.
  void requestLayoutWithTitle(const std::string& title, const std::string& btnTitle);
  void setBtnEnable(bool on) { pointGetBtn_->setEnabled(on); }
  void setDelegate(std::weak_ptr<PointManageCellDelegate> delegate) { delegate_ = std::move(delegate); }
  void btnClicked();

  const std::shared_ptr<ui::Label>& pointNameLabel() const { return pointNameLabel_; }
  const std::shared_ptr<ui::Button>& pointGetBtn() const { return pointGetBtn_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> pointNameLabel_;
  std::shared_ptr<ui::Button> pointGetBtn_;
  std::weak_ptr<PointManageCellDelegate> delegate_;
};

// The claim button's look, shared with the invitation list's rows.
void styleClaimButton(ui::Button& button);
