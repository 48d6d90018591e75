/*
 * Drives the downloadable-book page. viewDidLoad sets up the navigation bar and the back button,
 * then calls getBookDetail, whose request reports to requestCompleted or requestFailed. A
 * completed answer is stored in detail_ and shown in the XRBookDetailView that loadView made.
 * Download taps arrive in downloadBookClicked, which may go through doReview before doDownload
 * hands the record to JWDownloader. detailRequest_ holds the newest detail request, and
 * retryRequest checks against it.
 */
#include "Store/StoreLook.h"
#include "Store/XRBookDetailViewController.h"

#include "Ads/XRAdShowManage.h"
#include "ReadCore/Library/JWBookManager.h"
#include "Store/JWDownloader.h"
#include "Store/Records/VQBook.h"
#include "Store/Records/VQBookDetail.h"
#include "Store/VQBookDetailRequest.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "base/Settings.h"
#include "base/UserDefaults.h"
#include "gfx/Font.h"
#include "svc/Analytics.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

XRBookDetailViewController::~XRBookDetailViewController() {
  // A page closed while loading leaves neither the loading indicator nor the detail request
  // running.
  JWAnimationView::stopAnimation();
  if (detailRequest_) detailRequest_->cancel();
}

std::shared_ptr<XRBookDetailView> XRBookDetailViewController::detailView() const { return detailView_; }

void XRBookDetailViewController::loadView() {
  ui::ViewController::loadView();
  auto root = view();
  // Below the status and navigation bars, which lie over the page.
  auto v = createDetailView(pageContentFrame(root->bounds()));
  v->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  // The view keeps the controller only as a weak delegate.
  v->setDelegate(std::dynamic_pointer_cast<XRBookDetailViewController>(sharedController()));
  root->addSubview(v);
  detailView_ = v;
}

std::shared_ptr<XRBookDetailView> XRBookDetailViewController::createDetailView(const gfx::Rect& frame) {
  return XRBookDetailView::create(frame);
}

void XRBookDetailViewController::viewDidLoad() {
  setPageNavBarBackground(*this);
  setControllerTitle(navTitle());
  std::weak_ptr<XRBookDetailViewController> weak =
      std::static_pointer_cast<XRBookDetailViewController>(sharedController());
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto self = weak.lock()) self->doBack();
  });
  // The detail load starts as soon as the view loads; viewWillAppear does not start it again.
  getBookDetail();
}

void XRBookDetailViewController::viewWillAppear(bool) { setPageNavBarBackground(*this); }

void XRBookDetailViewController::viewWillDisappear(bool) {
  // Leaving the page cancels a detail load that is still running.
  if (detailRequest_) detailRequest_->cancel();
}

std::string XRBookDetailViewController::navTitle() const { return book_ ? book_->bookName() : std::string(); }

void XRBookDetailViewController::setControllerTitle(const std::string& title) {
  setPageTitle(*this, title, {.fontSize = 20, .width = 200});
}

std::string XRBookDetailViewController::controllerTitle() const {
  // navigationItem is non-const, hence the cast; a title view that is not a label gives an empty
  // string.
  auto& item = const_cast<XRBookDetailViewController*>(this)->navigationItem();
  auto label = std::dynamic_pointer_cast<ui::Label>(item.titleView());
  return label ? label->text() : std::string();
}

void XRBookDetailViewController::getBookDetail() {
  if (detailRequest_) {
    detailRequest_->cancel();
    detailRequest_.reset();
  }
  // Without a book, the request asks for ID 0.
  detailRequest_ = VQBookDetailRequest::initWithBookID(book_ ? book_->bookID() : 0);
  detailRequest_->start(std::dynamic_pointer_cast<XRBookDetailViewController>(sharedController()),
                        &XRBookDetailViewController::requestCompleted, &XRBookDetailViewController::requestFailed);
  auto nav = navigationController();
  // The loading indicator covers the navigation controller's view when there is one, so the bar is
  // covered too; otherwise it covers this page.
  ui::View& over = nav ? *nav->view() : *view();
  JWAnimationView::animationWithMessage(storeLocalized("Loading..."), over, false, false, 0);
}

void XRBookDetailViewController::requestCompleted(const std::shared_ptr<JWRequest>& request) {
  auto detailRequest = std::dynamic_pointer_cast<VQBookDetailRequest>(request);
  // Answers from any other request type are ignored and leave the indicator running.
  if (!detailRequest) return;
  JWAnimationView::stopAnimation();
  auto detail = detailRequest->detail();
  // A non-object answer stops the indicator but keeps the previous detail and the view's contents.
  if (!detail) return;
  detail_ = detail;
  if (auto v = detailView()) v->requestShowWithBook(*detail);
  // Only a page opened from a push retitles itself here, since its navTitle stayed empty until the
  // detail arrived.
  if (bFromPush_) setControllerTitle(detail->bookName());
}

void XRBookDetailViewController::requestFailed(const std::shared_ptr<JWRequest>& request) {
  if (!std::dynamic_pointer_cast<VQBookDetailRequest>(request)) return;
  JWAnimationView::stopAnimation();
  auto alert =
      std::make_shared<ui::AlertView>(storeLocalized("Connect failed"), storeLocalized("Load data failed"),
                                      storeLocalized("Cancel"), std::vector<std::string>{storeLocalized("Retry")});
  std::weak_ptr<XRBookDetailViewController> weak =
      std::static_pointer_cast<XRBookDetailViewController>(sharedController());
  // Both closures hold the controller weakly and the failed request strongly, so the user's choice
  // can be matched against detailRequest_.
  alert->otherAction = [weak, request](int) {
    if (auto self = weak.lock()) self->retryRequest(request);
  };
  alert->cancelAction = [weak, request] {
    if (auto self = weak.lock()) self->doNotRetryRequest(request);
  };
  alert->show();
}

void XRBookDetailViewController::retryRequest(const std::shared_ptr<JWRequest>& request) {
  // A retry reloads only when the failed request is still the current one; an alert left over from
  // a replaced request does nothing.
  if (request && request == detailRequest_) getBookDetail();
}

void XRBookDetailViewController::downloadBookClicked() {
  const bool rated = base::UserDefaults::standard().boolForKey("haveEvaluateChecked");
  // The rate prompt comes only when no rating is recorded, the library holds more than four books,
  // bAppstoreOnline is true and ads are not removed. Example: with five books and no rating
  // recorded, the prompt shows instead of the download.
  if (!rated && JWBookManager::manager().bookCount() > 4 && ToolUtility::bAppstoreOnline() &&
      !XRAdShowManage::shareManage().isAdRemove()) {
    doReview();
    return;
  }
  doDownload();
}

std::string XRBookDetailViewController::reviewURL() {
  // System versions from 7.0 up get the app-page form of the link and earlier ones the reviews
  // form; each ID comes from settings, with a built-in default.
  if (ui::Device::current().systemVersionNumber() >= 7.0)
    return "https://apps.example.org/app/id" + base::Settings::string("store_app_id", "1000000001");
  return "https://apps.example.org/reviews?id=" + base::Settings::string("store_review_app_id", "1000000002");
}

void XRBookDetailViewController::doReview() {
  auto alert =
      std::make_shared<ui::AlertView>("Pelmaro", storeFormatted(storeLocalized("Evaluate Message"), "Pelmaro"),
                                      storeLocalized("Cancel"), std::vector<std::string>{storeLocalized("OK")});
  std::weak_ptr<XRBookDetailViewController> weak =
      std::static_pointer_cast<XRBookDetailViewController>(sharedController());
  // Accepting opens the review page and records the rating without starting the download;
  // cancelling goes straight to doDownload.
  alert->otherAction = [](int) {
    ui::Application::shared().openURL(reviewURL());
    base::UserDefaults::standard().setBool("haveEvaluateChecked", true);
  };
  alert->cancelAction = [weak] {
    if (auto self = weak.lock()) self->doDownload();
  };
  alert->show();
}

void XRBookDetailViewController::doDownload() {
  auto& downloader = JWDownloader::donwloader();
  if (!detail_) {
    // No record yet: the manager says the link is unusable.
    downloader.downloadFileWithBook(nullptr, std::string(), std::string());
    return;
  }
  const std::string fileName = detail_->fileName();
  // A file that is already downloading or already downloaded only raises an alert, so the same
  // book is not queued twice.
  if (downloader.isFileDowloading(fileName)) {
    showAlert(storeFormatted(storeLocalized("%@ Downloading"), detail_->bookName()));
    return;
  }
  if (downloader.isFileDownloaded(fileName)) {
    showAlert(storeFormatted(storeLocalized("You have already downloaded %@"), detail_->bookName()));
    return;
  }
  // Only a start the manager accepted is announced and counted.
  if (!downloader.downloadFileWithBook(detail_, detail_->bookName(), detail_->format())) return;
  // Any indicator still showing is stopped before the one-second bookshelf message appears.
  JWAnimationView::stopAnimation();
  JWAnimationView::animationWithMessage(storeLocalized("Already add to bookshelf."), *view(), false, true, 1.0);
  svc::Analytics::event("bookDownload");
}

void XRBookDetailViewController::doBack() {
  auto nav = navigationController();
  // A page opened from a push lives in its own navigation stack, so that whole stack is dismissed;
  // a pushed page is popped instead.
  if (bFromPush_) {
    if (nav)
      nav->dismissViewController(true);
    else
      dismissViewController(true);
    return;
  }
  if (nav) nav->popViewControllerAnimated(true);
}
