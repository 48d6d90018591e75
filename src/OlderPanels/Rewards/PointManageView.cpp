/*
 * Builds the points page's view and its rows. PointManageView stacks the balance label, a
 * localized note and a grouped table below topInset. PointManageCell shows a title and an optional
 * claim button, and reports taps to a weak delegate. styleClaimButton gives those buttons and the
 * invitation rows' buttons the same look.
 */
#include "OlderPanels/Rewards/PointManageView.h"

#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "base/Bundle.h"

void styleClaimButton(ui::Button& button) {
  // The 4-point caps keep the image's corners while the button stretches.
  const gfx::EdgeInsets caps(4, 4, 4, 4);
  button.setBackgroundImage(UIImageEx::imageNamed("btn_download_n").resizable(caps), ui::ControlStateNormal);
  button.setBackgroundImage(UIImageEx::imageNamed("btn_download_p").resizable(caps), ui::ControlStateHighlighted);
  button.setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
  button.setTitleColor(gfx::Color::white().withAlpha(0.7), ui::ControlStateHighlighted);
  // The disabled title is dimmed like the highlighted one, so a used claim looks pressed.
  button.setTitleColor(gfx::Color::white().withAlpha(0.7), ui::ControlStateDisabled);
  button.setTitleFont(gfx::Font::systemFont(14));
}

std::shared_ptr<PointManageView> PointManageView::create(const gfx::Rect& frame, double topInset) {
  // The subviews are added after construction, in the order label, note, table.
  auto view = std::make_shared<PointManageView>(frame, topInset);
  view->addSubview(view->pointLabel_);
  view->addSubview(view->introduceLabel_);
  view->addSubview(view->pointTable_);
  return view;
}

PointManageView::PointManageView(const gfx::Rect& frame, double topInset) : ui::View(frame), topInset_(topInset) {
  setBackgroundColor(UIColorManage::getTableBackColor());
  pointLabel_ = std::make_shared<ui::Label>(gfx::Rect());
  pointLabel_->setFont(gfx::Font::systemFont(24));
  pointLabel_->setTextColor(gfx::Color::black());
  pointLabel_->setTextAlignment(gfx::TextAlignment::Center);
  pointLabel_->setAdjustsFontSizeToFitWidth(true);
  pointLabel_->setBackgroundColor(gfx::Color::clear());

  introduceLabel_ = std::make_shared<ui::Label>(gfx::Rect());
  introduceLabel_->setFont(gfx::Font::systemFont(14));
  introduceLabel_->setTextAlignment(gfx::TextAlignment::Left);
  introduceLabel_->setNumberOfLines(0);
  introduceLabel_->setBackgroundColor(gfx::Color::clear());
  introduceLabel_->setText(base::Bundle::localizedString("Point Introduce"));

  pointTable_ = std::make_shared<ui::TableView>(gfx::Rect(), ui::TableViewStyle::Grouped);
  pointTable_->setBackgroundColor(gfx::Color::clear());
}

void PointManageView::requestWithPoint(uint64_t points) {
  pointLabel_->setText(base::Bundle::localizedString("My Points:") + " " + std::to_string(points));
  // The label is marked for redraw right after its text changes.
  pointLabel_->setNeedsDisplay();
}

void PointManageView::setShortTable(bool on) {
  shortTable_ = on;
  setNeedsLayout();
}

void PointManageView::layoutSubviews() {
  // The inset is subtracted from the height. For example, a 568-point-high view with topInset 64
  // puts the label at y 74, the note at y 128 and the table at y 208. The table is 360 points
  // high, or 310 when shortTable_ is set, and never less than 0.
  const double w = bounds().width(), h = bounds().height() - topInset_;
  pointLabel_->setFrame({10, topInset_ + 10, w - 20, 50});
  introduceLabel_->setFrame({10, topInset_ + 64, w - 20, 70});
  pointTable_->setFrame({0, topInset_ + 144, w, std::max(0.0, h - 144 - (shortTable_ ? 50 : 0))});
}

PointManageCell::PointManageCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  pointNameLabel_ = std::make_shared<ui::Label>(gfx::Rect());
  pointNameLabel_->setFont(gfx::Font::systemFont(16));
  pointNameLabel_->setTextColor(gfx::Color::black());
  pointNameLabel_->setTextAlignment(gfx::TextAlignment::Left);
  pointNameLabel_->setAdjustsFontSizeToFitWidth(true);
  pointNameLabel_->setBackgroundColor(gfx::Color::clear());
  contentView()->addSubview(pointNameLabel_);

  pointGetBtn_ = ui::Button::create(ui::ButtonType::Custom);
  styleClaimButton(*pointGetBtn_);
  // A tap is forwarded only through btnClicked, which checks that the delegate is still alive.
  pointGetBtn_->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&, const ui::Event*) { btnClicked(); });
  contentView()->addSubview(pointGetBtn_);
}

void PointManageCell::requestLayoutWithTitle(const std::string& title, const std::string& btnTitle) {
  pointNameLabel_->setText(title);
  // An empty button title hides the button and leaves its old title untouched.
  pointGetBtn_->setHidden(btnTitle.empty());
  if (!btnTitle.empty()) pointGetBtn_->setTitle(btnTitle, ui::ControlStateNormal);
}

void PointManageCell::btnClicked() {
  // The delegate reads the cell's tag to learn which row was tapped.
  if (auto d = delegate_.lock()) d->pointManageCellBtnClicked(*this);
}

void PointManageCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = contentView()->bounds().width(), h = contentView()->bounds().height();
  pointNameLabel_->setFrame({10, 10, w - 70, h - 20});
  // The button is centred vertically. In a 320x60 content view it sits at x 270, y 16, 40x28, and
  // the title label is 250 points wide.
  pointGetBtn_->setFrame({w - 50, (h - 28) / 2, 40, 28});
}
