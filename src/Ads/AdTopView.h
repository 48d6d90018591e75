#pragma once
// The picture carousel of the full-screen ad: one page per house ad of slot 10, 50 or 60 in a
// horizontal pager, page dots on a white rounded backdrop (hidden below two ads), and, with two
// ads or more, a move to the next page every 3 seconds (after the last, back to the first). A
// missing picture is downloaded into the image cache while a spinner turns. Main thread.
#include <memory>
#include <vector>

#include "Utilites/Network/JWRequest.h"
#include "base/RunLoop.h"
#include "ui/ScrollView.h"

class VQAdvertiseApp;
namespace ui {
class ActivityIndicatorView;
class ImageView;
class PageControl;
}  // namespace ui

class AdTopView : public ui::View, public ui::ScrollViewDelegate, public JWRequestDelegate {
 public:
  static constexpr double kAdvanceInterval = 3.0;

  static std::shared_ptr<AdTopView> create(const gfx::Rect& frame);
  ~AdTopView() override;

  // Keeps the ads and lays out their pages from the first one; nothing more for none.
  void requestLayoutWithAdArray(std::vector<std::shared_ptr<VQAdvertiseApp>> apps);
  int getCurrentPageNum() const;
  std::shared_ptr<VQAdvertiseApp> getCurrentAdvertiseApp() const;

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
  const std::shared_ptr<ui::View>& dotsBackdrop() const { return dotsBackdrop_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& loadingView() const { return loadingView_; }
  // The picture of page `index`, or null when that page has none (yet).
  std::shared_ptr<ui::ImageView> pictureAt(size_t index) const;

  void layoutSubviews() override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;
  void requestCompleted(const std::shared_ptr<JWRequest>& request) override;
  void requestFailed(const std::shared_ptr<JWRequest>& request) override;

 private:
  explicit AdTopView(const gfx::Rect& frame) : ui::View(frame) {}
  void build();
  void placePicture(size_t index);
  void startTimer();
  void advance();
  static bool hasPage(const VQAdvertiseApp& app);

  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::PageControl> pageControl_;
  std::shared_ptr<ui::View> dotsBackdrop_;
  std::shared_ptr<ui::ActivityIndicatorView> loadingView_;
  std::vector<std::shared_ptr<VQAdvertiseApp>> apps_;
  std::vector<std::shared_ptr<ui::ImageView>> pictures_;
  std::vector<std::shared_ptr<JWRequest>> downloads_;
  std::shared_ptr<base::Timer> timer_;
};
