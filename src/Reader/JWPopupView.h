#pragma once
// A modal pop-up around a content view over a host view: it fades in over 0.3 s; a touch-down
// anywhere on the host outside the content closes it with a 0.2 s shrink-and-fade and leaves
// the host 0.3 s after the closing began. A clear catcher spread over the host below the
// pop-up takes those outside touches. Main thread only.
#include <memory>

#include "base/RunLoop.h"
#include "ui/View.h"

class JWTouchPeekView;

// What the catcher reports: every touch-down on it.
class JWTouchPeekViewDelegate {
 public:
  virtual ~JWTouchPeekViewDelegate() = default;
  virtual void peekViewDidTouched(const ui::TouchSet& touches, const ui::Event& event) = 0;
};

class JWTouchPeekView : public ui::View {
 public:
  explicit JWTouchPeekView(const gfx::Rect& frame) : ui::View(frame) { setBackgroundColor(gfx::Color::clear()); }
  void setDelegate(std::weak_ptr<JWTouchPeekViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // Reports the touches and passes them on to nothing else.
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesMoved(const ui::TouchSet&, const ui::Event&) override {}
  void touchesEnded(const ui::TouchSet&, const ui::Event&) override {}
  void touchesCancelled(const ui::TouchSet&, const ui::Event&) override {}

 private:
  std::weak_ptr<JWTouchPeekViewDelegate> delegate_;
};

// What the pop-up tells its owner: closing began; it has left the screen.
class JWPopupViewDelegate {
 public:
  virtual ~JWPopupViewDelegate() = default;
  virtual void popupViewWillDismiss() = 0;
  virtual void popupViewDismissed() = 0;
};

class JWPopupView : public ui::View, public JWTouchPeekViewDelegate {
 public:
  static constexpr const char* kDismissAnimationKey = "hoge";
  static constexpr double kFadeInSeconds = 0.3;
  static constexpr double kDismissSeconds = 0.2;
  static constexpr double kRemoveAfterSeconds = 0.3;

  // Takes the content's frame (in the host's coordinates) as its own; the content then fills
  // the pop-up from its top-left corner.
  static std::shared_ptr<JWPopupView> initWithContentView(const std::shared_ptr<ui::View>& content);
  explicit JWPopupView(const gfx::Rect& frame) : ui::View(frame) {}

  void setDelegate(std::weak_ptr<JWPopupViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // Attaches a catcher over the host, then shows the pop-up above it.
  void presentModalInView(const std::shared_ptr<ui::View>& host);
  // The same over the key window.
  void presentModal();
  void createAndAttachTouchPeekView(const std::shared_ptr<ui::View>& host);
  void showInView(const std::shared_ptr<ui::View>& host);
  void popup();
  // Closes the pop-up (a touch outside, or the owner's request); a closing under way is not
  // started again.
  void dismissModal();
  void dismiss();
  void removeSelf();
  // Asks the content for a new layout.
  void requestReLayout();

  void peekViewDidTouched(const ui::TouchSet& touches, const ui::Event& event) override;

  const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
  const std::shared_ptr<JWTouchPeekView>& peekView() const { return peekView_; }
  const gfx::Rect& contentRect() const { return contentRect_; }
  bool isDismissing() const { return dismissing_; }

  ~JWPopupView() override;

 private:
  std::shared_ptr<ui::View> contentView_;
  std::shared_ptr<JWTouchPeekView> peekView_;
  gfx::Rect contentRect_;
  std::weak_ptr<JWPopupViewDelegate> delegate_;
  bool dismissing_ = false;
  std::shared_ptr<base::Timer> removeTimer_;
};
