#pragma once
// A rounded translucent panel centred over the view it covers, holding an activity
// indicator (or a custom view, or nothing) above a line of text, optionally dimming the
// whole covered area; shown and hidden with a fade. While it is visible it takes every
// touch inside the covered area, so what lies below gets none. Main thread only.
#include <memory>
#include <string>

#include "ui/ActivityIndicatorView.h"
#include "ui/Label.h"
#include "ui/View.h"

class ProgressHudView : public ui::View {
 public:
  enum class Mode { Indeterminate, Text, CustomView };
  static constexpr double kFadeDuration = 0.3;

  explicit ProgressHudView(const gfx::Rect& frame);
  ~ProgressHudView() override;

  void setLabelText(const std::string& text);
  const std::string& labelText() const { return labelText_; }
  Mode mode() const { return mode_; }
  void setMode(Mode mode);
  // Shown in place of the indicator in CustomView mode.
  void setCustomView(std::shared_ptr<ui::View> view);
  bool dimBackground() const { return dim_; }
  void setDimBackground(bool on);
  double margin() const { return margin_; }
  void setMargin(double margin);
  gfx::Color color() const { return color_; }
  void setColor(const gfx::Color& color);

  // Fades in (0.3 s when animated).
  void show(bool animated);
  // Fades out; the view stays in its superview, invisible and untouchable.
  void hide(bool animated);
  // hide after `delay` seconds of clock time; a later show or hide cancels it.
  void hideAfterDelay(bool animated, double delay);
  bool isShowing() const { return showing_; }

  const std::shared_ptr<ui::View>& panel() const { return panel_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& indicator() const { return indicator_; }
  const std::shared_ptr<ui::Label>& label() const { return label_; }

  void layoutSubviews() override;

 protected:
  // Builds the panel (call once the view is in its shared_ptr).
  void buildSubviews();

 private:
  std::string labelText_;
  Mode mode_ = Mode::Indeterminate;
  bool dim_ = false;
  bool showing_ = false;
  double margin_ = 20;
  gfx::Color color_{0, 0, 0, 0.8};
  std::shared_ptr<ui::View> panel_;
  std::shared_ptr<ui::ActivityIndicatorView> indicator_;
  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<ui::View> customView_;
};
