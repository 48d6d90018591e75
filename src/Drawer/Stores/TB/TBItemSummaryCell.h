#pragma once
// The book row of the TB lists and of the grid shelf's list mode: a store book (title, author,
// category, serial status) or a library entry (title, reading progress, the new-chapters badge;
// a house-ad entry with its picture and its number badge). With colouring on the row takes a
// theme colour other than the previous row's and answers it. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "Drawer/Stores/TB/TBMutiColorManage.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui
class JWBaseDataObject;
class XRNewView;

class TBItemSummaryCell : public TBMutiColorCell {
 public:
  static constexpr const char* kReuseIdentifier = "bookSummaryIden";
  // 80 on a phone, 120 on a pad.
  static double rowHeight();

  explicit TBItemSummaryCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                             std::string reuseIdentifier = kReuseIdentifier);
  void setUpSubviews() override;

  // Fills the row from a VQOLBook or an XRBook (other records only take the colours) and
  // answers the colour it was painted with, or nullopt when it is white (or no record).
  std::optional<std::string> requestLayoutWithBook(const std::shared_ptr<JWBaseDataObject>& book,
                                                   const std::optional<std::string>& lastColorHex);
  // The colour chain of a list: reads the switch and, when the row is coloured, moves
  // `lastColorHex` on to its colour.
  void fillInChain(const std::shared_ptr<JWBaseDataObject>& book, std::optional<std::string>& lastColorHex);
  void layoutSubviews() override;

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& authorLabel() const { return authorLabel_; }
  const std::shared_ptr<ui::Label>& categoryLabel() const { return categoryLabel_; }
  const std::shared_ptr<ui::Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<ui::Label>& percentLabel() const { return percentLabel_; }
  const std::shared_ptr<ui::ImageView>& updatedView() const { return updatedView_; }
  const std::shared_ptr<ui::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<XRNewView>& newView() const { return newView_; }

 private:
  void build();
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> authorLabel_;
  std::shared_ptr<ui::Label> categoryLabel_;
  std::shared_ptr<ui::Label> statusLabel_;
  std::shared_ptr<ui::Label> percentLabel_;
  std::shared_ptr<ui::ImageView> updatedView_;
  std::shared_ptr<ui::ImageView> coverView_;
  std::shared_ptr<XRNewView> newView_;
};
