/*
 * Builds the settings tab's view and its row cell. The cell makes its title label, switch and
 * arrow once, in its constructor, and adds them to its content view on the first setUpSubviews
 * call. create places a grouped table between the top bars and the tab bar and registers the cell
 * under its reuse identifier, so the rows the table dequeues are HZVSettingCell.
 */
#include "Shell/HVZSettingView.h"

#include "Utilites/UIColorEx.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/PageLook.h"
#include "gfx/Font.h"

HZVSettingCell::HZVSettingCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  // The right-hand views are placed from the screen width read here. The switch ends 15 points
  // from the right edge (w - 67 + 52 = w - 15), and so does the arrow (w - 37 + 22).
  const double w = mainScreenWidth();
  titleLabel_ = std::make_shared<ui::Label>(gfx::Rect(15, 0, 200, 49));
  titleLabel_->setFont(gfx::Font::systemFont(15));
  titleLabel_->setTextColor(*UIColorEx::colorWithHexString("707070"));
  openSwitch_ = std::make_shared<ui::Switch>(gfx::Rect(w - 67, 9, 52, 31));
  openSwitch_->setOnTintColor(*UIColorEx::colorWithHexString("45bff9"));
  openSwitch_->setTintColor(*UIColorEx::colorWithHexString("c9c9c9"));
  arrowImgView_ = std::make_shared<ui::ImageView>(gfx::Rect(w - 37, 13, 22, 22));
  arrowImgView_->setImage(UIImageEx::imageNamed("hzv_setting_arrow"));
}

void HZVSettingCell::setUpSubviews() {
  // Once the label has a superview, an earlier call has already added all three views, so a reused
  // cell does not add them again.
  if (titleLabel_->superview()) return;
  auto content = contentView();
  content->addSubview(titleLabel_);
  content->addSubview(openSwitch_);
  content->addSubview(arrowImgView_);
}

std::shared_ptr<HVZSettingView> HVZSettingView::create(const gfx::Rect& frame) {
  std::shared_ptr<HVZSettingView> view(new HVZSettingView(frame));
  // The navigation bar lies over the top of the tab's view: the table starts below it and
  // ends at the tab bar.
  view->myTableView_ = std::make_shared<ui::TableView>(
      gfx::Rect(0, kPageTopBars, mainScreenWidth(), mainScreenHeight() - 49 - kPageTopBars),
      ui::TableViewStyle::Grouped);
  view->myTableView_->registerCellClass<HZVSettingCell>(HZVSettingCell::kReuseIdentifier);
  view->addSubview(view->myTableView_);
  return view;
}
