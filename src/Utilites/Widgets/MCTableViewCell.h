#pragma once
// The base cell with thin separator pictures: a dark line along the bottom of the content
// and a light line along the top of the background, both inset 20 points at each side.
// Main thread only.
#include <memory>
#include <string>

#include "ui/IndexPath.h"
#include "ui/TableViewCell.h"

class MCTableViewCell : public ui::TableViewCell {
 public:
  // A clear background view and text label; the separators join on setUpSubviews (tables
  // with a registered factory call it) or on the first layout.
  explicit MCTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                           std::string reuseIdentifier = {});
  void setUpSubviews() override;
  void layoutSubviews() override;
  // Hides the top line on row 0 of a section, shows it on any other row.
  void setSeparator(const ui::IndexPath& indexPath);

  const std::shared_ptr<ui::ImageView>& separatorBlack() const { return separatorBlack_; }
  const std::shared_ptr<ui::ImageView>& separatorWhite() const { return separatorWhite_; }

 private:
  std::shared_ptr<ui::ImageView> separatorBlack_;
  std::shared_ptr<ui::ImageView> separatorWhite_;
};
