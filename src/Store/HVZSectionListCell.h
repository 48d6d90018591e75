#pragma once
// The store's book row, 121.5 points high: cover, name, introduction, author, and for an ad
// row the "广告" label and the network's small logo. Main thread.
#include <memory>
#include <string>

#include "Store/StoreCoverLoader.h"
#include "Store/Records/VQBook.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class HVZSectionListCell : public ui::TableViewCell {
 public:
  static constexpr double kHeight = 121.5;
  using TableViewCell::TableViewCell;
  void setUpSubviews() override;

  // Shows the default cover, then loads bookCoverURL when it is not empty; fills the labels.
  void configModel(const std::shared_ptr<VQBook>& book);
  // Ignores an address ending in "url="; a cached image shows at once, else it is loaded.
  void setCoverURL(const std::string& url);

  const std::shared_ptr<ui::ImageView>& bookCover() const { return bookCover_; }
  const std::shared_ptr<ui::Label>& bookName() const { return bookName_; }
  const std::shared_ptr<ui::Label>& descLabel() const { return descLabel_; }
  const std::shared_ptr<ui::Label>& authorLabel() const { return authorLabel_; }
  const std::shared_ptr<ui::Label>& adLabel() const { return adLabel_; }
  const std::shared_ptr<ui::ImageView>& adImg() const { return adImg_; }
  const std::shared_ptr<VQBook>& book() const { return book_; }
  const std::shared_ptr<StoreCoverLoader>& coverLoader() const { return coverLoader_; }

 private:
  std::shared_ptr<ui::ImageView> bookCover_;
  std::shared_ptr<ui::Label> bookName_;
  std::shared_ptr<ui::Label> descLabel_;
  std::shared_ptr<ui::ImageView> iconImg_;
  std::shared_ptr<ui::Label> authorLabel_;
  std::shared_ptr<ui::Label> adLabel_;
  std::shared_ptr<ui::ImageView> adImg_;
  std::shared_ptr<ui::View> bottomLineView_;
  std::shared_ptr<VQBook> book_;
  std::shared_ptr<StoreCoverLoader> coverLoader_;
};
