#pragma once
// The font manager page: one table of the maker's online fonts (preview, size, Download or
// Remove) followed by the fonts uploaded over Wi-Fi (Remove), a notice above the rows, and
// "Wi-Fi上传" in the bar, which opens the upload panel. Downloads run through the font
// download manager; installing and removing go through JWFontManager. Shown as the root of a
// navigation stack presented modally; its back button and a downward swipe close it:
//   auto nav = MCNavigationController::create(std::make_shared<ResManagerViewController>());
//   presenter->presentViewController(nav, true);
// Main thread only (uploads announce themselves on the main thread).
#include <memory>
#include <vector>

#include "OlderPanels/Fonts/XRResCell.h"
#include "Utilites/Network/JWRequest.h"
#include "Utilites/Widgets/DrawDismissBaseViewController.h"
#include "ui/ImageView.h"
#include "ui/TableView.h"

class VQResource;
class VQResourceListRequest;
class XRFontWifiView;
namespace base {
class Notification;
}

// The dimmed overlay that enlarges a preview picture; a tap anywhere closes it.
class ResourcePreviewView : public ui::View {
 public:
  explicit ResourcePreviewView(const gfx::Rect& frame);
  static std::shared_ptr<ResourcePreviewView> create(const gfx::Rect& frame);
  void setBackAction(std::function<void()> action);
  void setPreviewImage(const gfx::Image& image);
  void layoutSubviews() override;
  const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }
  const std::shared_ptr<ui::ImageView>& previewView() const { return previewView_; }

 private:
  std::shared_ptr<ui::Button> backButton_;
  std::shared_ptr<ui::ImageView> previewView_;
};

class ResManagerView : public ui::View {
 public:
  static constexpr const char* kNotice = "以下字体资源均来自互联网，如有涉及版权问题，请及时联系我们。";
  static constexpr double kFadeSeconds = 0.3;

  ResManagerView(const gfx::Rect& frame, double topInset);
  static std::shared_ptr<ResManagerView> create(const gfx::Rect& frame, double topInset);
  template <class D>
  void setDelegate(const std::shared_ptr<D>& delegate) {
    resTable_->setDelegate(delegate);
    resTable_->setDataSource(delegate);
  }
  void reloadData() { resTable_->reloadData(); }
  const std::shared_ptr<ui::TableView>& tableView() const { return resTable_; }
  const std::shared_ptr<ui::Label>& copyRightView() const { return copyRightView_; }
  const std::shared_ptr<ResourcePreviewView>& previewView() const { return previewView_; }
  void showPreviewView(const gfx::Image& image);
  void backBtnClicked();
  void layoutSubviews() override;

 private:
  void build();
  double topInset_;
  std::shared_ptr<ui::TableView> resTable_;
  std::shared_ptr<ResourcePreviewView> previewView_;
  std::shared_ptr<ui::Label> copyRightView_;
};

class ResManagerViewController : public DrawDismissBaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public XRResCellDelegate,
                                 public XRLocalResCellDelegate {
 public:
  static constexpr const char* kResCellId = "resCell";
  static constexpr const char* kLocalResCellId = "localResCell";
  static constexpr const char* kWifiTitle = "Wi-Fi上传";
  static constexpr const char* kAlertTitle = "Pelmaro";
  static constexpr int64_t kPageSize = 30;

  ResManagerViewController();
  ~ResManagerViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  // The upload panel closes with the page: its server stops at once.
  void viewWillDisappear(bool animated) override;
  void dismiss() override;
  void getResList();
  void wifiClicked();
  void fontUpload();
  void downloadStatusChanged(const base::Notification& note);

  const std::vector<std::shared_ptr<VQResource>>& resArray() const { return resArray_; }
  const std::vector<std::shared_ptr<VQResource>>& localResArray() const { return localResArray_; }
  const std::shared_ptr<VQResourceListRequest>& resourceListRequest() const { return resourceListRequest_; }
  std::shared_ptr<ResManagerView> resView();
  // The upload panel last opened from this page (null before the first).
  std::shared_ptr<XRFontWifiView> wifiView() const { return wifiView_.lock(); }

  // --- table ---
  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  // --- rows ---
  void previewImgClicked(const std::shared_ptr<VQResource>& res) override;
  void resCellDownloadClicked(XRResCell& cell, const std::shared_ptr<VQResource>& res) override;
  void resCellRemoveClicked(XRResCell& cell, const std::shared_ptr<VQResource>& res) override;
  void xrLocalResCellRemoveClicked(XRLocalResCell& cell, const std::shared_ptr<VQResource>& res) override;

  // The resource list's answer (the request is sent with these two).
  void requestCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);

 private:
  void setRightButton();
  void cancelListRequest();
  // Asks, then removes the font; `done` gets removeFontWithName's result.
  void confirmRemoval(const std::shared_ptr<VQResource>& res, std::function<void(int32_t)> done);

  std::vector<std::shared_ptr<VQResource>> resArray_;
  std::shared_ptr<VQResourceListRequest> resourceListRequest_;
  std::vector<std::shared_ptr<VQResource>> localResArray_;
  std::vector<int> observers_;
  std::weak_ptr<XRFontWifiView> wifiView_;
};
