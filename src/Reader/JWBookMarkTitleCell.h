#pragma once
// Rows of the side panel. A chapter row shows the chapter name (larger, on a highlighted
// background, for the chapter being read), an icon at the right for a chapter whose text is
// cached, and a grey name for an uncached chapter while offline. A bookmark row adds the
// first words of the marked page below the name. The ornament row closes the chapter list.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Utilites/Widgets/MCTableViewCell.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class JWBookMarkTitleCell : public ui::TableViewCell {
 public:
  // Icons by `mode`: 0 cached, 1 decoded, 2 none (the name takes the icon's 40 points).
  enum Mode : int64_t { kModeSwaped = 0, kModeDecoded = 1, kModeNone = 2 };

  explicit JWBookMarkTitleCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                               std::string reuseIdentifier = {});

  // A text becomes the name; nullopt keeps the name shown.
  void setTitle(const std::optional<std::string>& title);
  // The current-chapter look: font 22 (33 on a tablet) on "contents_bg_p", or 16 (24) on
  // "contents_bg_n".
  void setHeighLight(bool on);
  // The reader's font at `fontSize`; the colour is not applied (layout colours the name).
  void setTitleColor(const std::string& hex, int fontSize);
  void setTitleColor(const std::string& hex);
  int64_t mode() const { return mode_; }
  void setMode(int64_t mode) { mode_ = mode; }
  bool bGrayMode() const { return bGrayMode_; }
  void setBGrayMode(bool on) { bGrayMode_ = on; }
  // Removes every subview of the content view.
  void removeSubviews();

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::ImageView>& modeView() const { return modeView_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::ImageView> modeView_;
  bool bGrayMode_ = false;
  int64_t mode_ = kModeNone;
};

class JWBookMarkManageCell : public JWBookMarkTitleCell {
 public:
  explicit JWBookMarkManageCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                std::string reuseIdentifier = {});

  // The name line and the second line (the first words of the marked page).
  void requestWithTitle(const std::string& title, const std::string& des);
  // Stored only; the layout does not depend on it.
  void setCellType(int64_t type);
  int64_t cellType() const { return cellType_; }

  const std::shared_ptr<ui::Label>& desLabel() const { return desLabel_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> desLabel_;
  int64_t cellType_ = 0;
};

class JWBookMarkFooterCell : public MCTableViewCell {
 public:
  explicit JWBookMarkFooterCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                std::string reuseIdentifier = {});
  void removeSubviews();
  const std::shared_ptr<ui::ImageView>& ornamentView() const { return ornamentView_; }

 private:
  std::shared_ptr<ui::ImageView> ornamentView_;
};
