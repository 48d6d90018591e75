#pragma once
// The two-tab header of the contents and bookmark side panel: two captions (the first tab,
// tag 1, and the second, tag 2) over a base line, with an orange indicator under the
// selected tab that slides across in 0.3 s when the other tab is tapped. The delegate hears
// the new tab once the slide has ended. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "ui/Button.h"
#include "ui/View.h"

class TitleTapView;

// What the header tells its owner.
class TitleTapViewDelegate {
 public:
  virtual ~TitleTapViewDelegate() = default;
  // A tab other than the selected one was tapped; `type` is the new curType (1 or 2).
  virtual void titleTapViewTypeButtonClicked(TitleTapView& view, int64_t type) = 0;
};

class TitleTapView : public ui::View {
 public:
  static constexpr const char* kSelectedColor = "fd601e";
  static constexpr const char* kDayColor = "23272e";
  static constexpr const char* kNightColor = "b0b8c6";

  explicit TitleTapView(const gfx::Rect& frame = {});
  static std::shared_ptr<TitleTapView> create(const gfx::Rect& frame = {});

  // Captions of the two tabs (normal state).
  void setTitleString(const std::string& title);
  void setMarkString(const std::string& title);
  // Storing neither moves the indicator nor tells the delegate; the captions follow at the
  // next layout.
  int64_t curType() const { return curType_; }
  void setCurType(int64_t type) { curType_ = type; }
  void setDelegate(std::weak_ptr<TitleTapViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TitleTapViewDelegate> delegate() const { return delegate_.lock(); }

  // The selected tab's caption orange, the other in the day or night colour.
  void updateFontColor();
  // Action of both tabs.
  void tapButtonClicked(ui::Control& button);

  const std::shared_ptr<ui::Button>& titleButton() const { return titleButton_; }
  const std::shared_ptr<ui::Button>& markButton() const { return markButton_; }
  const std::shared_ptr<ui::View>& lineBGView() const { return lineBGView_; }
  const std::shared_ptr<ui::View>& focLineView() const { return focLineView_; }

  void layoutSubviews() override;
  void didMoveToSuperview() override;

 private:
  void ensureSubviews();
  std::shared_ptr<ui::Button> makeTab(int tag, const std::string& key);

  std::shared_ptr<ui::View> lineBGView_;
  std::shared_ptr<ui::View> focLineView_;
  std::shared_ptr<ui::Button> titleButton_;
  std::shared_ptr<ui::Button> markButton_;
  int64_t curType_ = 1;
  std::weak_ptr<TitleTapViewDelegate> delegate_;
  bool assembled_ = false;
};
