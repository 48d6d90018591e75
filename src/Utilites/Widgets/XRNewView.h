#pragma once
// A red rounded badge showing a whole number in white. A number below 1 leaves the last
// number shown (callers hide the badge themselves when there is nothing to show).
// Main thread only.
#include <memory>

#include "ui/Label.h"

class XRNewView : public ui::View {
 public:
  static std::shared_ptr<XRNewView> create(const gfx::Rect& frame);
  explicit XRNewView(const gfx::Rect& frame);

  void setNum(long num);
  long num() const { return num_; }
  const std::shared_ptr<ui::Label>& numberLabel() const { return numberLabel_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> numberLabel_;
  long num_ = 0;
};
