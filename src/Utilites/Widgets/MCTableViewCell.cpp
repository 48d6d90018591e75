/*
 * Adds two thin separator images to the cell: a dark one at the bottom of the content view and a
 * light one at the top of the background view. layoutSubviews gives them their images once and
 * frames them on every layout. setSeparator hides the top line on the first row.
 */
#include "Utilites/Widgets/MCTableViewCell.h"

#include "Utilites/UIImageEx.h"

MCTableViewCell::MCTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void MCTableViewCell::setUpSubviews() {
  // Returning early makes repeated calls harmless; both layoutSubviews and setSeparator call this.
  if (separatorBlack_) return;
  auto background = std::make_shared<ui::View>();
  background->setBackgroundColor(gfx::Color::clear());
  setBackgroundView(background);
  textLabel()->setBackgroundColor(gfx::Color::clear());

  separatorBlack_ = std::make_shared<ui::ImageView>(gfx::Rect());
  contentView()->addSubview(separatorBlack_);
  // Sent to the back so the cell's content draws over the line.
  contentView()->sendSubviewToBack(separatorBlack_.get());
  separatorWhite_ = std::make_shared<ui::ImageView>(gfx::Rect());
  background->addSubview(separatorWhite_);
  background->sendSubviewToBack(separatorWhite_.get());
}

void MCTableViewCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  setUpSubviews();
  const double w = bounds().width(), h = bounds().height();
  // The image is loaded only while the view has none, so later layouts reuse it.
  if (separatorBlack_->image().isEmpty()) separatorBlack_->setImage(UIImageEx::imageNamed("MCTableViewSeparatorBlack"));
  // With width 320, the line starts at x 20, is 280 wide and 0.5 high, and sits at the very
  // bottom.
  separatorBlack_->setFrame({20, h - 0.5, w - 40, 0.5});
  if (separatorWhite_->image().isEmpty()) separatorWhite_->setImage(UIImageEx::imageNamed("MCTableViewSeparatorWhite"));
  separatorWhite_->setFrame({20, 0, w - 40, 0.5});
}

void MCTableViewCell::setSeparator(const ui::IndexPath& indexPath) {
  setUpSubviews();
  // setUpSubviews runs first so the light line exists even before the first layout.
  separatorWhite_->setHidden(indexPath.row == 0);
}
