/*
 * Runs the font manager page. The table lists fonts from a server list request, followed by fonts
 * installed locally, with download, remove, preview and a Wi-Fi upload panel. loadView builds a
 * ResManagerView. viewDidLoad makes the page the view's delegate, sets up the bar, starts the list
 * request and observes download-state and font-upload notices. Rows below resArray_.size() show
 * server fonts in XRResCell; later rows index localResArray_ in XRLocalResCell. Observations sit
 * in a file-wide map keyed by id, and the page erases its ids when destroyed.
 */
#include "OlderPanels/Fonts/ResManagerViewController.h"

#include "Drawer/TransferServer.h"
#include "OlderPanels/Fonts/VQResourceListRequest.h"
#include "OlderPanels/Fonts/XRFontWifiView.h"
#include "OlderPanels/Records/VQResourceList.h"
#include "ReadCore/Config/JWFontManager.h"
#include "Store/JWResourceDownloadManagement.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "base/Dispatch.h"
#include "base/Notifications.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "Utilites/NotificationNames.h"

namespace {

// Observations of the pages alive, by id (an Observation cannot sit in the page's header
// without pulling the centre in; the page keeps the ids).
std::map<int, base::Observation>& observations() {
  // A function-local static, so the map is built on first use and shared by every page.
  static std::map<int, base::Observation> all;
  return all;
}
int nextObservationId() {
  static int id = 0;
  // Ids start at 1 and only grow, so two pages never share an entry.
  return ++id;
}

}  // namespace

// ------------------------------------------------------------------------------- preview overlay

ResourcePreviewView::ResourcePreviewView(const gfx::Rect& frame) : ui::View(frame) {}

std::shared_ptr<ResourcePreviewView> ResourcePreviewView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<ResourcePreviewView>(frame);
  // Black at 0.7 alpha dims the page beneath the picture.
  view->setBackgroundColor(gfx::Color(0, 0, 0, 0.7));
  view->backButton_ = std::make_shared<ui::Button>();
  view->backButton_->setBackgroundColor(gfx::Color::clear());
  view->previewView_ = std::make_shared<ui::ImageView>();
  view->previewView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  view->addSubview(view->backButton_);
  view->addSubview(view->previewView_);
  return view;
}

void ResourcePreviewView::setBackAction(std::function<void()> action) {
  // Each call adds another action rather than replacing one, so showPreviewView calls this only
  // when it creates the overlay.
  backButton_->addAction(ui::ControlEventTouchUpInside,
                         [action = std::move(action)](ui::Control&, const ui::Event*) { action(); });
}

void ResourcePreviewView::setPreviewImage(const gfx::Image& image) {
  previewView_->setImage(image);
  setNeedsDisplay();
}

void ResourcePreviewView::layoutSubviews() {
  const gfx::Rect b = bounds();
  backButton_->setFrame(b);
  // The button covers the whole overlay, and the picture is inset 10 at the top and the bottom. In
  // a 480-high overlay the picture sits at y 10 and is 460 high.
  previewView_->setFrame({0, 10, b.width(), b.height() - 20});
  // The picture takes no touch: a tap anywhere reaches the button below it.
  previewView_->setUserInteractionEnabled(false);
}

// ------------------------------------------------------------------------------- the page's view

ResManagerView::ResManagerView(const gfx::Rect& frame, double topInset) : ui::View(frame), topInset_(topInset) {}

std::shared_ptr<ResManagerView> ResManagerView::create(const gfx::Rect& frame, double topInset) {
  auto view = std::make_shared<ResManagerView>(frame, topInset);
  view->build();
  return view;
}

void ResManagerView::build() {
  setBackgroundColor(UIColorManage::getTableBackColor());
  // The table starts with an empty frame, and layoutSubviews places it. The notice label is built
  // here but becomes the table header only in layoutSubviews.
  resTable_ = std::make_shared<ui::TableView>(gfx::Rect(), ui::TableViewStyle::Plain);
  resTable_->setBackgroundColor(gfx::Color::clear());
  auto footer = std::make_shared<ui::View>(gfx::Rect(0, 0, 320, 10));
  footer->setBackgroundColor(gfx::Color::clear());
  footer->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  resTable_->setTableFooterView(footer);
  addSubview(resTable_);
  copyRightView_ = std::make_shared<ui::Label>();
  copyRightView_->setBackgroundColor(gfx::Color::clear());
  copyRightView_->setText(kNotice);
  copyRightView_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
  copyRightView_->setNumberOfLines(0);
  copyRightView_->setTextColor(gfx::Color::gray());
  copyRightView_->setTextAlignment(gfx::TextAlignment::Center);
  copyRightView_->setFont(gfx::Font::systemFont(13));
}

void ResManagerView::layoutSubviews() {
  const gfx::Rect b = bounds();
  // The table starts below topInset_. Its height is clamped at 0, so a view shorter than the inset
  // gives no negative frame.
  resTable_->setFrame({0, topInset_, b.width(), std::max(0.0, b.height() - topInset_)});
  // The notice is measured within the width less 40 (20 each side) and at most 100 high. A
  // 320-wide view measures it in 280 by 100, and the header is 8 taller than the text.
  const gfx::Size text = copyRightView_->font().measure(kNotice, {std::max(0.0, b.width() - 40), 100});
  const gfx::Rect header{20, 4, text.width, text.height + 8};
  // The header is set only when the label is not yet the header or its frame has changed, so
  // repeated layouts at the same width leave it alone.
  if (resTable_->tableHeaderView() != copyRightView_ || copyRightView_->frame() != header) {
    copyRightView_->setFrame(header);
    resTable_->setTableHeaderView(copyRightView_);
  }
}

void ResManagerView::showPreviewView(const gfx::Image& image) {
  // The overlay is created once and reused; its back action, bound here, holds the view weakly.
  if (!previewView_) {
    previewView_ = ResourcePreviewView::create(bounds());
    previewView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    std::weak_ptr<ResManagerView> weak = std::static_pointer_cast<ResManagerView>(shared());
    previewView_->setBackAction([weak] {
      if (auto v = weak.lock()) v->backBtnClicked();
    });
  }
  // A still-attached overlay, for example one whose fade-out has not finished, is removed first.
  // It is then added once and ends up on top.
  if (previewView_->superview()) previewView_->removeFromSuperview();
  previewView_->setFrame(bounds());
  previewView_->setPreviewImage(image);
  // The overlay starts fully transparent and fades in over kFadeSeconds.
  previewView_->setAlpha(0);
  addSubview(previewView_);
  auto preview = previewView_;
  ui::View::animate(kFadeSeconds, [preview] { preview->setAlpha(1); });
}

void ResManagerView::backBtnClicked() {
  if (!previewView_) return;
  auto preview = previewView_;
  // The overlay fades out and leaves the hierarchy only when the fade completes; previewView_
  // keeps it for the next preview.
  ui::View::animate(
      kFadeSeconds, [preview] { preview->setAlpha(0); }, [preview](bool) { preview->removeFromSuperview(); });
}

// ------------------------------------------------------------------------------- the page

ResManagerViewController::ResManagerViewController()
    : localResArray_(JWFontManager::sharedManager().getLocalFontArray()) {}

ResManagerViewController::~ResManagerViewController() {
  // Teardown stops the spinner, detaches and cancels any pending list request, drops this page's
  // observations, and stops the Wi-Fi server if its panel is still alive.
  JWAnimationView::stopAnimation();
  cancelListRequest();
  for (int id : observers_) observations().erase(id);
  if (auto panel = wifiView_.lock()) panel->stopServer();
}

void ResManagerViewController::loadView() {
  // The view fills the main screen, and the table inside it starts kPageTopBars down.
  auto view = ResManagerView::create(ui::Screen::main().bounds(), kPageTopBars);
  view->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  setView(view);
}

std::shared_ptr<ResManagerView> ResManagerViewController::resView() {
  return std::dynamic_pointer_cast<ResManagerView>(view());
}

void ResManagerViewController::viewDidLoad() {
  DrawDismissBaseViewController::viewDidLoad();
  // Closures built below capture weak copies of this pointer, so the bar, the buttons and the
  // notices do not keep the page alive.
  auto self = std::static_pointer_cast<ResManagerViewController>(sharedController());
  resView()->setDelegate(self);
  setPageTitle(*this, base::Bundle::localizedString("Font manage"), {.width = 200});
  std::weak_ptr<ResManagerViewController> weak = self;
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto page = weak.lock()) page->dismiss();
  });
  setRightButton();
  setPageNavBarBackground(*this, "navbar_v3");
  getResList();

  auto& center = base::NotificationCenter::defaultCenter();
  // Each observation gets a fresh id, and both ids go into observers_ so the destructor can erase
  // them.
  int id = nextObservationId();
  observations()[id] =
      center.addObserver(notify::kDownloadStateChanged, nullptr, [weak](const base::Notification& note) {
        if (auto page = weak.lock()) page->downloadStatusChanged(note);
      });
  observers_.push_back(id);
  id = nextObservationId();
  observations()[id] = center.addObserver(notify::kFontUpload, nullptr, [weak](const base::Notification&) {
    if (auto page = weak.lock()) page->fontUpload();
  });
  observers_.push_back(id);
}

void ResManagerViewController::viewWillDisappear(bool animated) {
  DrawDismissBaseViewController::viewWillDisappear(animated);
  // wifiView_ is weak, so a panel that is already gone is skipped.
  if (auto panel = wifiView_.lock()) {
    panel->stopServer();
    panel->removeFromSuperview();
  }
}

void ResManagerViewController::setRightButton() {
  auto button = std::make_shared<ui::Button>(gfx::Rect(0, 0, 90, 30));
  button->setBackgroundColor(gfx::Color::clear());
  button->setTitle(kWifiTitle);
  button->setTitleColor(gfx::Color::white());
  button->setTitleColor(gfx::Color(1, 1, 1, 0.7), ui::ControlStateHighlighted);
  std::weak_ptr<ResManagerViewController> weak = std::static_pointer_cast<ResManagerViewController>(sharedController());
  button->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto page = weak.lock()) page->wifiClicked();
  });
  navigationItem().setRightBarButtonItems(
      {ui::BarButtonItem::fixedSpace(-10), ui::BarButtonItem::withCustomView(button)});
}

void ResManagerViewController::dismiss() {
  // Inside a navigation controller, the controller is dismissed as a whole; otherwise the page
  // dismisses itself.
  if (auto nav = navigationController()) {
    nav->dismissViewController(true);
  } else {
    dismissViewController(true);
  }
}

void ResManagerViewController::cancelListRequest() {
  if (!resourceListRequest_) return;
  // The delegate is cleared before cancelling, so the cancelled request has no delegate left to
  // report to.
  resourceListRequest_->setDelegate({});
  resourceListRequest_->cancel();
  resourceListRequest_.reset();
}

void ResManagerViewController::getResList() {
  JWAnimationView::animationWithMessage(std::nullopt, *view(), true, false, 0);
  // Any earlier request is cancelled, so only one list request is live at a time.
  cancelListRequest();
  resourceListRequest_ = VQResourceListRequest::create(1, kPageSize, 0);
  resourceListRequest_->setTimeoutSeconds(15);
  resourceListRequest_->start(std::static_pointer_cast<ResManagerViewController>(sharedController()),
                              &ResManagerViewController::requestCompleted, &ResManagerViewController::requestFailed);
}

void ResManagerViewController::requestCompleted(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  // The result replaces resArray_ only when the request produced a list; otherwise the old rows
  // stay. The table reloads in both cases.
  if (auto list = resourceListRequest_->resourceList()) resArray_ = list->result();
  if (auto v = resView()) v->reloadData();
}

void ResManagerViewController::requestFailed(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  auto alert = std::make_shared<ui::AlertView>("连接失败", "加载数据失败。", "取消", std::vector<std::string>{"重试"});
  std::weak_ptr<ResManagerViewController> weak = std::static_pointer_cast<ResManagerViewController>(sharedController());
  // The retry button calls getResList again, which restarts the spinner and the request; cancel
  // only closes the alert.
  alert->otherAction = [weak](int) {
    if (auto page = weak.lock()) page->getResList();
  };
  alert->show();
}

void ResManagerViewController::wifiClicked() {
  auto nav = navigationController();
  // The panel covers the navigation controller's view when there is one, bar included; otherwise
  // it covers the page's view.
  std::shared_ptr<ui::View> host = nav ? nav->view() : view();
  auto panel = XRFontWifiView::create(host->bounds());
  wifiView_ = panel;
  panel->show(true, host);
}

void ResManagerViewController::downloadStatusChanged(const base::Notification& note) {
  // A failed download is recognised by the identity of the notice's object. Every state change
  // reloads the table so the cells show current status.
  if (note.object == &JWDownloader::failedStatusObject()) {
    showAlert(base::Bundle::localizedString("Download failed"));
  }
  if (auto v = resView()) v->reloadData();
}

void ResManagerViewController::fontUpload() {
  // An upload re-reads the local list, so the new font appears among the local rows.
  localResArray_ = JWFontManager::sharedManager().getLocalFontArray();
  if (auto v = resView()) v->reloadData();
}

void ResManagerViewController::previewImgClicked(const std::shared_ptr<VQResource>& res) {
  if (!res) return;
  gfx::Image image = JWImageCacheManager::manager().imageForURL(res->previewURL());
  // The preview opens only when the image is already in the cache; otherwise the tap does nothing.
  if (image.isEmpty()) return;
  if (auto v = resView()) v->showPreviewView(image);
}

void ResManagerViewController::resCellDownloadClicked(XRResCell& cell, const std::shared_ptr<VQResource>& res) {
  if (!res) return;
  // The record's name makes the file's name: one that would leave the font folder, or that
  // would have to be changed to fit in it, is refused.
  const std::string fileName = res->extInfo() + "." + res->ext();
  // For extInfo "Kai" and ext "ttf" the name is "Kai.ttf". It is refused if TransferServer rejects
  // it, if it starts with a dot, or if sanitising would change it.
  if (!TransferServer::isAcceptableName(fileName) || fileName.front() == '.' ||
      JWDownloader::safeFileComponent(fileName) != fileName) {
    showAlert("无法下载：字体名不能用作文件名。");
    return;
  }
  if (!JWResourceDownloadManagement::donwloader().downloadResourceWithResource(res, fileName))
    return;  // refused with its own alert
  // The cell switches to downloading only after the manager accepts the download.
  cell.setResStatus(XRResCell::kDownloading);
}

void ResManagerViewController::confirmRemoval(const std::shared_ptr<VQResource>& res,
                                              std::function<void(int32_t)> done) {
  auto alert = std::make_shared<ui::AlertView>(
      kAlertTitle, base::Bundle::localizedString("Do you sure to remove this font file?"),
      base::Bundle::localizedString("Cancel"), std::vector<std::string>{base::Bundle::localizedString("OK")});
  // Removal runs only on the OK button, and its result code goes to done. A null res asks to
  // remove an empty name.
  alert->otherAction = [res, done = std::move(done)](int) {
    done(JWFontManager::sharedManager().removeFontWithName(res ? res->extInfo() : std::string()));
  };
  alert->show();
}

void ResManagerViewController::resCellRemoveClicked(XRResCell& cell, const std::shared_ptr<VQResource>& res) {
  std::weak_ptr<XRResCell> weakCell = std::static_pointer_cast<XRResCell>(cell.shared());
  // The cell is held weakly, so its status is set only if it still exists. Result 0 marks it not
  // installed. Results -2, -1 and kNotSaved keep it installed, each with its own alert. Any other
  // code does nothing.
  confirmRemoval(res, [weakCell](int32_t result) {
    auto cell = weakCell.lock();
    if (result == 0) {
      showAlert("字体删除成功。");
      if (cell) cell->setResStatus(XRResCell::kNotInstalled);
    } else if (result == -2) {
      if (cell) cell->setResStatus(XRResCell::kInstalled);
      showAlert("该字体正在使用，无法删除。");
    } else if (result == -1 || result == JWFontManager::kNotSaved) {
      showAlert("未知错误，请重新删除。");
      if (cell) cell->setResStatus(XRResCell::kInstalled);
    }
  });
}

void ResManagerViewController::xrLocalResCellRemoveClicked(XRLocalResCell&, const std::shared_ptr<VQResource>& res) {
  std::weak_ptr<ResManagerViewController> weak = std::static_pointer_cast<ResManagerViewController>(sharedController());
  confirmRemoval(res, [weak, res](int32_t result) {
    if (result == 0) {
      showAlert("字体删除成功。");
      auto page = weak.lock();
      if (!page) return;
      // The row of this font goes (found again: the list may have changed while asking).
      int row = -1;
      for (size_t i = 0; i < page->localResArray_.size(); ++i) {
        // The row is found by pointer identity, offset by the server rows: with 5 server rows and
        // the font at local index 2, the row is 7.
        if (page->localResArray_[i] == res) row = static_cast<int>(page->resArray_.size() + i);
      }
      // The local list is re-read before the row is deleted, so the count the table reads reflects
      // the removal. If the font was not found, the whole table reloads instead.
      page->localResArray_ = JWFontManager::sharedManager().getLocalFontArray();
      auto v = page->resView();
      if (!v) return;
      if (row >= 0) {
        v->tableView()->deleteRowsAtIndexPaths({ui::IndexPath{0, row}}, ui::TableViewRowAnimation::Left);
      } else {
        v->reloadData();
      }
    } else if (result == -2) {
      showAlert("该字体正在使用，无法删除。");
    } else if (result == -1 || result == JWFontManager::kNotSaved) {
      showAlert("未知错误，请重新删除。");
    }
  });
}

int ResManagerViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  // Server rows come first, followed by local rows.
  return static_cast<int>(resArray_.size() + localResArray_.size());
}

std::optional<double> ResManagerViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  // Every row, server or local, has the same height.
  return XRResCell::kHeight;
}

void ResManagerViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath) {
  // A selection is only cleared; the actions come from the buttons inside the cells.
  tableView.deselectRowAtIndexPath(indexPath, false);
}

std::shared_ptr<ui::TableViewCell> ResManagerViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto self = std::static_pointer_cast<ResManagerViewController>(sharedController());
  // A negative row is clamped to 0.
  const size_t row = static_cast<size_t>(std::max(0, indexPath.row));
  if (row < resArray_.size()) {
    auto cell = std::dynamic_pointer_cast<XRResCell>(tableView.dequeueReusableCellWithIdentifier(kResCellId));
    if (!cell) {
      cell = XRResCell::create(kResCellId);
      // The delegate and selection style are set only when a cell is created; reset clears
      // whatever a reused cell showed before the new font is set.
      cell->setDelegate(std::static_pointer_cast<XRResCellDelegate>(self));
      cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    cell->reset();
    const auto& res = resArray_[row];
    cell->setRes(res);
    // If the downloader still has a request for this font's URL, the cell is attached to it and
    // shown as downloading, so scrolling back keeps the progress.
    if (auto request = JWResourceDownloadManagement::donwloader().requestWithURL(res->resURL())) {
      cell->setResRequest(request);
      cell->setResStatus(XRResCell::kDownloading);
    }
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<XRLocalResCell>(tableView.dequeueReusableCellWithIdentifier(kLocalResCellId));
  if (!cell) {
    cell = XRLocalResCell::create(kLocalResCellId);
    cell->setDelegate(std::static_pointer_cast<XRLocalResCellDelegate>(self));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  }
  cell->reset();
  // The local index is the row less the server count; an index past the local list leaves the cell
  // just reset.
  const size_t local = row - resArray_.size();
  if (local < localResArray_.size()) cell->requestLayoutWithRes(localResArray_[local]);
  return cell;
}
