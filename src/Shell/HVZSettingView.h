#pragma once
// The settings tab's view: a grouped table above the tab bar, and its row cell (a grey title,
// an on/off switch and an arrow picture, the last two hidden until a row shows them).
#include <memory>

#include "ui/Label.h"
#include "ui/ImageView.h"
#include "ui/Switch.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

class HZVSettingCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "hzvSettingCellIdentifier";
  explicit HZVSettingCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                          std::string reuseIdentifier = kReuseIdentifier);
  // Puts the three views on the content view (once).
  void setUpSubviews() override;
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Switch>& openSwitch() const { return openSwitch_; }
  const std::shared_ptr<ui::ImageView>& arrowImgView() const { return arrowImgView_; }

 private:
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Switch> openSwitch_;
  std::shared_ptr<ui::ImageView> arrowImgView_;
};

class HVZSettingView : public ui::View {
 public:
  static std::shared_ptr<HVZSettingView> create(const gfx::Rect& frame);
  // The table's delegate and data source at once.
  template <class T>
  void setDelegate(const std::shared_ptr<T>& delegate) {
    myTableView_->setDataSource(delegate);
    myTableView_->setDelegate(delegate);
  }
  const std::shared_ptr<ui::TableView>& tableView() const { return myTableView_; }

 private:
  explicit HVZSettingView(const gfx::Rect& frame) : ui::View(frame) {}
  std::shared_ptr<ui::TableView> myTableView_;
};
