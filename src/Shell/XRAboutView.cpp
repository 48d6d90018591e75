/*
 * Builds the about page's view. create runs build after make_shared, which sets the pale
 * background and adds the white band, the logo, the display name, the slogan and a grouped table
 * that does not bounce. layoutSubviews places the band and its contents at fixed offsets within
 * the top 180 points and the table below it. The table's data source and delegate come later,
 * through setDelegate.
 */
#include "Shell/XRAboutView.h"

#include <algorithm>

#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "base/Bundle.h"
#include "gfx/Font.h"
#include "ui/Device.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"

namespace {}  // namespace

std::shared_ptr<XRAboutView> XRAboutView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<XRAboutView>(frame);
  view->build();
  return view;
}

void XRAboutView::build() {
  setBackgroundColor(UIColorEx::colorFromHex("f3edf5"));

  logoBGView_ = std::make_shared<ui::View>();
  logoBGView_->setBackgroundColor(gfx::Color::white());
  addSubview(logoBGView_);

  logoView_ = std::make_shared<ui::ImageView>();
  // The logo is scaled to a 180×180 picture but shown in a 90×90 frame.
  logoView_->setImage(UIImageEx::imageByScalingToSize(UIImageEx::imageNamed("512"), gfx::Size(180, 180)));
  addSubview(logoView_);

  nameLabel_ = std::make_shared<ui::Label>();
  nameLabel_->setFont(gfx::Font::systemFont(20));
  nameLabel_->setTextColor(gfx::Color::black());
  nameLabel_->setTextAlignment(gfx::TextAlignment::Center);
  nameLabel_->setBackgroundColor(gfx::Color::clear());
  // The name is the bundle's display name.
  nameLabel_->setText(base::Bundle::infoString("CFBundleDisplayName"));
  addSubview(nameLabel_);

  textLabel_ = std::make_shared<ui::Label>();
  textLabel_->setFont(gfx::Font::systemFont(16));
  textLabel_->setTextColor(UIColorEx::colorFromHex("666666"));
  textLabel_->setTextAlignment(gfx::TextAlignment::Center);
  textLabel_->setBackgroundColor(gfx::Color::clear());
  textLabel_->setText(base::Bundle::localizedString("Enjoy the purest quality reading time"));
  addSubview(textLabel_);

  infoTable_ = std::make_shared<ui::TableView>(gfx::Rect(), ui::TableViewStyle::Grouped);
  infoTable_->setBackgroundColor(gfx::Color::clear());
  infoTable_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
  // With no background view, the clear table shows this view's colour.
  infoTable_->setBackgroundView(nullptr);
  infoTable_->setAlwaysBounceVertical(false);
  infoTable_->setAlwaysBounceHorizontal(false);
  // With bouncing off, the table scrolls only within its content.
  infoTable_->setBounces(false);
  infoTable_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  addSubview(infoTable_);
}

void XRAboutView::layoutSubviews() {
  const double w = bounds().width();
  const double h = bounds().height();
  logoBGView_->setFrame({0, 0, w, kBandHeight});
  // The logo is centred: with w 320 it starts at x 115.
  logoView_->setFrame({(w - 90) / 2, 25, 90, 90});
  nameLabel_->setFrame({30, 125, w - 60, 26});
  textLabel_->setFrame({0, 154, w, 25});
  // On a pad the table is inset 200 on both sides. With w 1024 it starts at x 200, is 624 wide and
  // fills the height below the band.
  const double inset = ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad ? kTabletInset : 0;
  infoTable_->setFrame({inset, kBandHeight, w - 2 * inset, h - kBandHeight});
}
