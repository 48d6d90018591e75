#pragma once
// The background behind the reading pages: "1a1c1f" in night mode, "cccccc" otherwise, laid
// out again when the mode changes; it holds a hidden logo image. Main thread only.
#include <memory>

#include "ui/ImageView.h"
#include "ui/View.h"

class JWMainBackView : public ui::View {
 public:
  explicit JWMainBackView(const gfx::Rect& frame);
  static std::shared_ptr<JWMainBackView> create(const gfx::Rect& frame);
  void layoutSubviews() override;
  const std::shared_ptr<ui::ImageView>& logoView() const { return logoView_; }

 private:
  std::shared_ptr<ui::ImageView> logoView_;
};
