#pragma once
// The app wall: the maker's promoted apps of slot 30 as a grid of icons with names, highest
// weight first, a red dot on the apps not yet opened. A tap opens a store link through the
// system (counted as a click) and any other link in the in-app web page. A failed load offers
// a retry. Shown as the root of a navigation stack presented modally (its back button
// dismisses it):
//   auto wall = std::make_shared<GameCenterViewController>();
//   presenter->presentViewController(MCNavigationController::create(wall), true);
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Drawer/XRGridMoveView.h"
#include "Utilites/Network/JWRequest.h"
#include "ui/ViewController.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class AdvertiseIconLoader;
class VQAdvertiseApp;
class VQAdvertiseAppRequest;
class XRNewView;

// One tile: the icon, the name and a red dot while the app has not been opened.
class GameItem : public XRGridMoveItem {
 public:
  static std::shared_ptr<GameItem> create(gfx::Size size);
  explicit GameItem(gfx::Size size) : XRGridMoveItem(size) {}
  void build() override;
  void layoutWithApp(const VQAdvertiseApp& app);
  void layoutSubviews() override;

  const std::shared_ptr<ui::ImageView>& imgView() const { return imgView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<XRNewView>& newView() const { return newView_; }

 private:
  std::shared_ptr<ui::ImageView> imgView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<XRNewView> newView_;
  std::shared_ptr<AdvertiseIconLoader> loader_;
};

// The page's view: a dark background holding the grid, three tiles a line.
class GameCenterView : public ui::View {
 public:
  static std::shared_ptr<GameCenterView> create(const gfx::Rect& frame, double topInset);
  GameCenterView(const gfx::Rect& frame, double topInset);
  template <class T>
  void setDelegate(const std::shared_ptr<T>& delegate) {
    gridView_->setDelegate(std::static_pointer_cast<XRGridMoveDelegate>(delegate));
    gridView_->setDataSource(std::static_pointer_cast<XRGridMoveDataSource>(delegate));
  }
  void reloadData() { gridView_->reloadData(); }
  const std::shared_ptr<XRGridMoveView>& gridView() const { return gridView_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<XRGridMoveView> gridView_;
  double topInset_ = 0;
};

class GameCenterViewController : public ui::ViewController, public XRGridMoveDataSource, public XRGridMoveDelegate {
 public:
  static constexpr int64_t kAdType = 30;
  // Makes the in-app web page for a link (filled in by the program's registrations).
  using WebPageFactory = std::function<std::shared_ptr<ui::ViewController>(
      const std::string& url, const std::string& title, const std::shared_ptr<VQAdvertiseApp>& app)>;
  static void setWebPageFactory(WebPageFactory factory);
  // The host of the store's web pages: links on it leave for the store. The setting
  // "store_web_host", by default "apps.example.org".
  static std::string storeHost();
  // The selection order of the wall: highest weight first, ties as its swaps leave them.
  static void orderApps(std::vector<std::shared_ptr<VQAdvertiseApp>>& apps);

  ~GameCenterViewController() override;
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void getGameApp();
  void doBack();

  const std::vector<std::shared_ptr<VQAdvertiseApp>>& appArray() const { return appArray_; }
  std::shared_ptr<GameCenterView> gameView();

  int64_t numOfItems() override;
  std::shared_ptr<XRGridMoveItem> xrGridMoveViewItemAtIndex(XRGridMoveView& view, int64_t index) override;
  void xrGridMoveViewClickedItemAtIndex(XRGridMoveView& view, int64_t index) override;
  bool xrGridMoveViewCanMoveItemAtIndex(XRGridMoveView&, int64_t) override { return false; }
  bool xrGridMoveViewCanDeleteItemAtIndex(XRGridMoveView&, int64_t) override { return false; }
  void xrGridMoveViewDeleteItemAtIndex(XRGridMoveView&, int64_t) override {}
  void xrGridMoveViewItemInsideDeleteRect(XRGridMoveView&, bool) override {}
  void xrGridMoveViewInEditModeItemAtIndex(XRGridMoveView&, bool, int64_t) override {}

  // The app list's answer (the request is sent with these two).
  void requestCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);

 private:
  std::vector<std::shared_ptr<VQAdvertiseApp>> appArray_;
  std::shared_ptr<VQAdvertiseAppRequest> advertiseRequest_;
};
