#pragma once
// Two static help pages on other ways of bringing books in: through the computer's file
// sharing (ItunesView) and through a cloud-disk app (CloudDiskView, which scrolls). Columns
// of localized texts and screenshots; the owner sets the frame and shows or hides them.
#include <memory>
#include <vector>

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

namespace import_help {
// The blocks of a column laid out from the top of a view `width` wide: labels sized to their
// text within width - 40 and at most 100 points, images the full width at their heights,
// each block 6 below the one above. Returns the bottom of the last block.
double layoutColumn(const std::vector<std::pair<std::shared_ptr<ui::View>, double>>& blocks, double width);
}  // namespace import_help

class ItunesView : public ui::View {
 public:
  static std::shared_ptr<ItunesView> create(const gfx::Rect& frame);
  explicit ItunesView(const gfx::Rect& frame) : ui::View(frame) {}
  void build();
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> _firstLabel, _secondLabel;
  std::shared_ptr<ui::ImageView> _firstImageView, _secondImageView;
};

class CloudDiskView : public ui::ScrollView {
 public:
  static std::shared_ptr<CloudDiskView> create(const gfx::Rect& frame);
  explicit CloudDiskView(const gfx::Rect& frame) : ui::ScrollView(frame) {}
  void build();
  void layoutSubviews() override;
  const std::shared_ptr<ui::ImageView>& thirdImageView() const { return _thirdImageView; }

 private:
  std::shared_ptr<ui::Label> _firstLabel, _secondLabel, _thirdLabel, _forthLabel;
  std::shared_ptr<ui::ImageView> _firstImageView, _secondImageView, _thirdImageView;
};
