#pragma once
// The photo browser: a full-screen screen pushed on a navigation stack that shows a series of
// photos one page each, swiped sideways. The title counts the photos; an optional tool bar
// holds previous and next and an action button (save to the pictures folder, copy, e-mail);
// the bars hide after 5 s and come back on a tap; dragging the first page more than 60 points
// to the right can close the browser. Only the current photo and its neighbours keep their
// images. Made with a delegate that supplies the photos (or with a list of photos):
//   auto browser = QGPhotoBrowser::create(delegate);
//   browser->setDisplayActionButton(false);  // before the view loads
//   navigationController->pushViewController(browser, true);
// Main thread only.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "OlderPanels/Gallery/QGPhoto.h"
#include "OlderPanels/Gallery/QGZoomingScrollView.h"
#include "base/Notifications.h"
#include "base/RunLoop.h"
#include "ui/ActionSheet.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"

class QGPhotoBrowser;
class ProgressHudView;

class QGPhotoBrowserDelegate {
 public:
  virtual ~QGPhotoBrowserDelegate() = default;
  virtual uint64_t numberOfPhotosInPhotoBrowser(QGPhotoBrowser& browser) = 0;
  // Null at or past the end.
  virtual std::shared_ptr<QGPhotoProtocol> photoBrowserPhotoAtIndex(QGPhotoBrowser& browser, uint64_t index) = 0;
  // A caption bar for the photo; nullopt: the delegate leaves it to the photo's caption.
  virtual std::optional<std::shared_ptr<ui::View>> photoBrowserCaptionViewForPhotoAtIndex(QGPhotoBrowser& /*browser*/,
                                                                                          uint64_t /*index*/) {
    return std::nullopt;
  }
  virtual void photoBrowserWillDisappear(QGPhotoBrowser& /*browser*/) {}
};

// The bottom bar: fixed and flexible spaces and buttons, laid out left to right.
class QGToolbar : public ui::View {
 public:
  struct Item {
    enum class Kind { Fixed, Flexible, Button } kind;
    double width = 0;
    std::shared_ptr<ui::Button> button;
  };
  explicit QGToolbar(const gfx::Rect& frame);
  void setItems(std::vector<Item> items);
  const std::vector<Item>& items() const { return items_; }
  void layoutSubviews() override;

 private:
  std::vector<Item> items_;
};

class QGPhotoBrowser : public ui::ViewController, public ui::ScrollViewDelegate, public QGPhotoBrowserPages {
 public:
  static constexpr int kPageTagBase = 1000;
  static constexpr double kPadding = 10;
  static constexpr size_t kMaxRecycledPages = 2;
  static constexpr double kHideDelay = 5.0;
  static constexpr double kFadeDuration = 0.35;
  static constexpr double kSwipeToCloseOffset = -60;
  static constexpr double kToolbarFixedSpace = 32;
  static constexpr uint64_t kUnknownCount = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

  static std::shared_ptr<QGPhotoBrowser> create(std::weak_ptr<QGPhotoBrowserDelegate> delegate);
  static std::shared_ptr<QGPhotoBrowser> createWithPhotos(std::vector<std::shared_ptr<QGPhotoProtocol>> photos);
  QGPhotoBrowser();
  ~QGPhotoBrowser() override;

  // --- settings (read when the view loads) ---
  void setDisplayActionButton(bool on) { displayActionButton_ = on; }
  bool displayActionButton() const { return displayActionButton_; }
  void setDisplayToolBar(bool on) { displayToolBar_ = on; }
  bool displayToolBar() const { return displayToolBar_; }
  void setBackButtonTitle(std::string title) { backButtonTitle_ = std::move(title); }
  const std::string& backButtonTitle() const { return backButtonTitle_; }
  void setIsSwipeToClose(bool on) { isSwipeToClose_ = on; }
  bool isSwipeToClose() const { return isSwipeToClose_; }

  void reloadData();
  // Clamped to the last photo.
  void setInitialPageIndex(uint64_t index);
  uint64_t currentPageIndex() const { return currentPageIndex_; }
  uint64_t numberOfPhotos();
  std::shared_ptr<QGPhotoProtocol> photoAtIndex(uint64_t index);

  // --- pages ---
  gfx::Image imageForPhoto(const std::shared_ptr<QGPhotoProtocol>& photo) override;
  void cancelControlHiding() override;
  void hideControlsAfterDelay() override;
  void toggleControls() override;

  // --- navigation and controls ---
  void jumpToPageAtIndex(uint64_t index);
  void gotoPreviousPage() { jumpToPageAtIndex(currentPageIndex_ - 1); }
  void gotoNextPage() { jumpToPageAtIndex(currentPageIndex_ + 1); }
  void setControlsHidden(bool hidden, bool animated, bool permanent);
  void hideControls() { setControlsHidden(true, true, false); }
  bool areControlsHidden() const;
  bool isControlHidingScheduled() const;
  void actionButtonPressed();
  void savePhoto();
  void copyPhoto();
  void emailPhoto();
  void doneButtonPressed();

  // --- inspection ---
  const std::shared_ptr<ui::ScrollView>& pagingScrollView() const { return pagingScrollView_; }
  const std::shared_ptr<QGToolbar>& toolbar() const { return toolbar_; }
  const std::shared_ptr<ui::Button>& previousButton() const { return previousButton_; }
  const std::shared_ptr<ui::Button>& nextButton() const { return nextButton_; }
  const std::shared_ptr<ui::Button>& actionButton() const { return actionButton_; }
  std::vector<std::shared_ptr<QGZoomingScrollView>> visiblePages() const;
  std::shared_ptr<QGZoomingScrollView> pageDisplayedAtIndex(uint64_t index) const;
  size_t recycledPageCount() const { return recycledPages_.size(); }
  const std::shared_ptr<ui::ActionSheet>& actionsSheet() const { return actionsSheet_; }
  const std::shared_ptr<ProgressHudView>& progressHUD() const { return progressHUD_; }
  bool isViewActive() const { return viewIsActive_; }

  // --- view controller ---
  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void didReceiveMemoryWarning() override;

  // --- paging view ---
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

 private:
  void build();
  void performLayout();
  void tilePages();
  bool isDisplayingPageForIndex(uint64_t index) const;
  void configurePage(QGZoomingScrollView& page, uint64_t index);
  void didStartViewingPageAtIndex(uint64_t index);
  void loadAdjacentPhotosIfNecessary(const std::shared_ptr<QGPhotoProtocol>& photo);
  void handlePhotoLoadingDidEnd(const QGPhotoProtocol* photo);
  void updateNavigation();
  void closePhotoBrowser();
  std::shared_ptr<ui::View> captionViewForPhotoAtIndex(uint64_t index);
  bool isFirstInStack() const;
  bool toolbarShown() const;
  // Geometry.
  gfx::Rect frameForPagingScrollView();
  gfx::Rect frameForPageAtIndex(uint64_t index) const;
  gfx::Size contentSizeForPagingScrollView() const;
  gfx::Point contentOffsetForPageAtIndex(uint64_t index) const;
  gfx::Rect frameForToolbar();
  gfx::Rect frameForCaptionView(ui::View& caption, uint64_t index) const;
  // Progress indicator.
  ProgressHudView& progressHUDView();
  void showProgressHUDWithMessage(const std::string& message);
  void showProgressHUDCompleteMessage(const std::string& message);
  void hideProgressHUD(bool animated);

  std::weak_ptr<QGPhotoBrowserDelegate> delegate_;
  uint64_t photoCount_ = kUnknownCount;
  std::vector<std::shared_ptr<QGPhotoProtocol>> photos_;  // null: not fetched yet
  std::vector<std::shared_ptr<QGPhotoProtocol>> depreciatedPhotoData_;
  std::shared_ptr<ui::ScrollView> pagingScrollView_;
  std::vector<std::shared_ptr<QGZoomingScrollView>> visiblePages_, recycledPages_;
  uint64_t currentPageIndex_ = 0;
  std::shared_ptr<QGToolbar> toolbar_;
  std::shared_ptr<ui::Button> previousButton_, nextButton_, actionButton_;
  std::shared_ptr<base::Timer> controlVisibilityTimer_;
  std::shared_ptr<ui::ActionSheet> actionsSheet_;
  std::shared_ptr<ProgressHudView> progressHUD_;
  std::shared_ptr<ui::BarButtonItem> previousViewControllerBackButton_;
  bool didSavePreviousStateOfNavBar_ = false;
  std::optional<gfx::Image> previousNavBarBackground_;
  gfx::Color previousNavBarTint_;
  bool previousNavBarTranslucent_ = false;
  int previousStatusBarStyle_ = 0;
  bool displayActionButton_ = false;
  bool displayToolBar_ = true;
  std::string backButtonTitle_;
  bool isSwipeToClose_ = false;
  bool performingLayout_ = false;
  bool viewIsActive_ = false;
  gfx::Size laidOutSize_;
  double toolbarAlpha_ = 1;
  base::Observation loadingObservation_;
};
