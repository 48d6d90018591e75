#pragma once
// The one-book row of the OL lists and the older searches: cover, name, author, a three-line
// introduction and, for an ad row while the store is under review, the "广告" mark and the ad
// network's icon. The cover comes from the image cache or is downloaded; a reused cell shows
// the default cover until its own arrives, and a late cover of the row it showed before is
// dropped. Main thread.
#include <memory>
#include <string>

#include "Utilites/Widgets/MCTableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui
class StoreCoverLoader;
class VQBook;
class ZSBook;
class YSBookDetail;

class OLBSBookSummaryCell : public MCTableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "bookSummaryIden";
  static constexpr double kRowHeight = 120;

  explicit OLBSBookSummaryCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                               std::string reuseIdentifier = kReuseIdentifier);
  ~OLBSBookSummaryCell() override;
  void setUpSubviews() override;

  // The row record the lists hand a cell: author, id (when it is a number), cover address,
  // introduction and name of a listed book, and its ad mark when asked.
  static std::shared_ptr<VQBook> viewRecord(const ZSBook& book, const std::string& coverURL, bool withAdMark);

  void setVqBook(std::shared_ptr<VQBook> book);
  void setYsBook(std::shared_ptr<YSBookDetail> book);
  // Shows the cached cover of the address or downloads it (an address ending in "url=" is
  // ignored).
  void setCoverURL(const std::string& url);
  const std::shared_ptr<VQBook>& vqBook() const { return vqBook_; }
  const std::shared_ptr<YSBookDetail>& ysBook() const { return ysBook_; }

  void layoutSubviews() override;

  const std::shared_ptr<ui::ImageView>& coverView() const { return cover_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return name_; }
  const std::shared_ptr<ui::Label>& authorLabel() const { return author_; }
  const std::shared_ptr<ui::Label>& introLabel() const { return intro_; }
  const std::shared_ptr<ui::Label>& adLabel() const { return adLabel_; }
  const std::shared_ptr<ui::ImageView>& adIcon() const { return adIcon_; }
  const std::shared_ptr<StoreCoverLoader>& coverLoader() const { return loader_; }

 private:
  void showDefaultCover();
  std::shared_ptr<VQBook> vqBook_;
  std::shared_ptr<YSBookDetail> ysBook_;
  std::shared_ptr<ui::ImageView> cover_;
  std::shared_ptr<ui::Label> name_;
  std::shared_ptr<ui::Label> author_;
  std::shared_ptr<ui::Label> intro_;
  std::shared_ptr<ui::Label> adLabel_;
  std::shared_ptr<ui::ImageView> adIcon_;
  std::shared_ptr<StoreCoverLoader> loader_;
};
