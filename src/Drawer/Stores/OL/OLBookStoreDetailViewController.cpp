/*
 * Shows one online-store book: the view draws its cover, status, author, latest chapter, update
 * time and intro, and the controller fetches the record and adds it to the library. Depending on
 * isMakerMode, the controller starts either the maker's detail request or the ZS one. The answer
 * is kept in vqBookDetail_ or bookDetail_ and handed through showRecord to requestShowWithBook.
 * The download button stays disabled from createDetailView until a record arrives. Adding goes
 * through downloadBookClicked, then either doReview or doDownload, then addBook. The library's
 * book count is compared before and after to tell whether the book was really taken.
 */
#include "Drawer/Stores/OL/OLBookStoreDetailViewController.h"

#include "Ads/VQAdvertiseShowStatisticsRequest.h"
#include "Ads/VQAdvertiseStatisticsRequest.h"
#include "Ads/Records/VQURLType.h"
#include "Ads/XRAdShowManage.h"
#include "Ads/XRAdvertiseJumpManager.h"
#include "Drawer/Stores/Requests/ZSStoreRequests.h"
#include "OnlineSources/Records/VQOLBookDetail.h"
#include "OnlineSources/VQOLBookRequests.h"
#include "OnlineSources/Records/ZSBookDetail.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/JWGridBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Store/StoreLook.h"
#include "Store/StoreRequests.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/NSStringEx.h"
#include "Utilites/Network/VQImageDownloadRequest.h"
#include "Utilites/Network/XROnlineParmManager.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Notifications.h"
#include "base/UserDefaults.h"
#include "gfx/Font.h"
#include "svc/Analytics.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TextView.h"
#include "Utilites/NotificationNames.h"

namespace {

// The one hex colour shared by every label styled here and by the intro text.
const char* const kOLDetailGrey = "565656";

// Common look for the detail labels: system font of the given size, the shared colour, a white
// shadow one point down and tail truncation.
void styleOLDetailLabel(ui::Label& label, double size) {
  label.setFont(gfx::Font::systemFont(size));
  label.setTextColor(storeHex(kOLDetailGrey));
  label.setShadowColor(gfx::Color::white());
  label.setShadowOffset({0, 1});
  label.setLineBreakMode(gfx::LineBreakMode::TruncateTail);
}

}  // namespace

// ------------------------------------------------------------------------ view

std::shared_ptr<OLBookStoreDetailView> OLBookStoreDetailView::create(const gfx::Rect& frame) {
  // Building after construction means every view made through create has its labels restyled and
  // owns latestChapterLabel_.
  auto view = std::make_shared<OLBookStoreDetailView>(frame);
  view->build();
  return view;
}

void OLBookStoreDetailView::build() {
  XRBookDetailView::build();
  styleOLDetailLabel(*nameLabel(), 18);
  styleOLDetailLabel(*authorLabel(), 16);
  styleOLDetailLabel(*sizeLabel(), 16);
  latestChapterLabel_ = std::make_shared<ui::Label>();
  styleOLDetailLabel(*latestChapterLabel_, 16);
  latestChapterLabel_->setTextAlignment(gfx::TextAlignment::Left);
  latestChapterLabel_->setBackgroundColor(gfx::Color::clear());
  addSubview(latestChapterLabel_);
  // Restyles the base's labels first, then adds the latest-chapter label, which only this view
  // has; layoutSubviews places it.
  downloadButton()->setTitle(storeLocalized("add to bookshelf"));
  downloadButton()->titleLabel()->setAdjustsFontSizeToFitWidth(true);
  setNeedsLayout();
}

OLBookStoreDetailView::~OLBookStoreDetailView() {
  // Cancels any cover download still in flight when the view goes away.
  if (imgRequest_) imgRequest_->cancel();
}

void OLBookStoreDetailView::showCover(const std::string& url) {
  const gfx::Image placeholder = UIImageEx::imageNamed("defaultBookcover");
  // A cover URL ending in "url=" carries no target, so the placeholder is shown and nothing is
  // fetched.
  if (NSStringEx::isEndWithString(url, "url=")) {
    coverView()->setImage(placeholder);
    return;
  }
  // The cache is keyed by imageNameForURL(url), the same name imageCompleted stores under, so a
  // cover fetched once is shown at once afterwards.
  auto cached = JWImageCacheManager::manager().imageWithName(JWImageCacheManager::imageNameForURL(url));
  if (!cached.isEmpty()) {
    coverView()->setImage(cached);
    return;
  }
  // Only one cover download runs at a time: a newer cover replaces the older request. The
  // placeholder stays until imageCompleted swaps in the image.
  if (imgRequest_) imgRequest_->cancel();
  imgRequest_ = VQImageDownloadRequest::create(url);
  imgRequest_->start(std::static_pointer_cast<OLBookStoreDetailView>(shared_from_this()),
                     &OLBookStoreDetailView::imageCompleted, &OLBookStoreDetailView::imageFailed);
  coverView()->setImage(placeholder);
}

void OLBookStoreDetailView::requestShowWithBook(const std::shared_ptr<JWBaseDataObject>& record) {
  std::string author, intro, latest, updated;
  bool serial = false;
  // Fields come from whichever record type arrived; any other type returns at once and leaves the
  // labels as they were.
  if (auto vq = std::dynamic_pointer_cast<VQOLBookDetail>(record)) {
    showCover(vq->getBookCoverURL());
    serial = vq->isSerial();
    author = vq->author();
    latest = vq->getLastChapterName().value_or("");
    // Absent optional fields become empty strings, so the labels still show their prefixes.
    updated = vq->getFormatUpdated().value_or("");
    intro = vq->longIntro();
  } else if (auto zs = std::dynamic_pointer_cast<ZSBookDetail>(record)) {
    showCover(zs->getBookCoverURL());
    serial = zs->isSerial();
    author = zs->author();
    latest = zs->lastChapter();
    updated = zs->getFormatUpdated().value_or("");
    intro = zs->longIntro();
    // Books the service may not offer for download here ("filterBook", a JSON list of titles).
    auto filter = base::parseJsonLenient(svc::Analytics::getConfigParams("filterBook").value_or(""));
    if (filter && filter->is_array()) {
      for (const auto& title : *filter) {
        if (title.is_string() && title.get<std::string>() == zs->title()) {
          // This disabling runs after showRecord has enabled the button, so a filtered title keeps
          // it disabled.
          downloadButton()->setEnabled(false);
          downloadButton()->setTitle("由于版权问题不能提供下载");
          break;
        }
      }
    }
  } else {
    return;
  }
  // The status label reuses nameLabel: serial records get the first word, finished ones the
  // second.
  nameLabel()->setText(storeFormatted("更新状态: %@", serial ? "连载" : "完本"));
  authorLabel()->setText(storeFormatted(storeLocalized("Author %@"), author));
  latestChapterLabel_->setText(storeFormatted(storeLocalized("Latest chapter:%@"), latest));
  sizeLabel()->setText(storeFormatted(storeLocalized("Update:%@"), updated));

  ui::AttributedText text;
  text.text = intro;
  text.font = gfx::Font::systemFont(14);
  text.color = storeHex(kOLDetailGrey);
  text.kerning = 0;
  text.lineSpacing = 6;
  text.alignment = gfx::TextAlignment::Justified;
  text.shadowColor = gfx::Color::white();
  text.shadowOffset = gfx::Size(0, 1);
  introView()->setAttributedText(text);
  setNeedsDisplay();
  setNeedsLayout();
}

void OLBookStoreDetailView::layoutSubviews() {
  XRBookDetailView::layoutSubviews();
  // Fixed left column at x 125, each label 3 points below the previous: name at y 20, height 28,
  // puts author at 51, latest chapter at 80 and size at 109.
  if (!latestChapterLabel_) return;  // the base lays out while it builds, before this view's parts
  const double w = bounds().width();
  const double h = bounds().height();
  nameLabel()->setFrame({125, 20, 180, 28});
  authorLabel()->setFrame({125, nameLabel()->frame().maxY() + 3, 190, 26});
  latestChapterLabel_->setFrame({125, authorLabel()->frame().maxY() + 3, w - 135, 26});
  sizeLabel()->setFrame({125, latestChapterLabel_->frame().maxY() + 3, w - 135, 26});

  auto& params = XROnlineParmManager::shareManager();
  auto adURL = params.getAdURL();
  // With an ad link and the online flag, the bottom 44-point strip is split in halves; at width
  // 320 the download and ad buttons get 160 each. Otherwise the ad button is hidden and the
  // download button keeps the base's frame.
  if (adURL && ToolUtility::bAppstoreOnline()) {
    const std::string name = params.getAdName().value_or("");
    comicButton()->setTitle(name);
    comicButton()->setTitle(name, ui::ControlStateHighlighted);
    comicButton()->setHidden(false);
    downloadButton()->setFrame({0, h - 44, w / 2, 44});
    comicButton()->setFrame({w / 2, h - 44, w / 2, 44});
    // Layout runs many times; bShowed_ makes the show statistic go out once per view.
    if (!bShowed_) {
      VQAdvertiseShowStatisticsRequest::create(params.getAdId())->start();
      bShowed_ = true;
    }
  } else {
    comicButton()->setHidden(true);
  }
}

void OLBookStoreDetailView::imageCompleted(const std::shared_ptr<JWRequest>& request) {
  imgRequest_.reset();
  auto image = gfx::Image::fromData(request->receiveData());
  // Data that does not decode leaves the placeholder and caches nothing.
  if (image.isEmpty()) return;
  JWImageCacheManager::manager().cacheImage(image, JWImageCacheManager::imageNameForURL(request->urlString()));
  coverView()->setImage(image);
}

void OLBookStoreDetailView::imageFailed(const std::shared_ptr<JWRequest>&) { imgRequest_.reset(); }

// ------------------------------------------------------------------------ page

OLBookStoreDetailViewController::~OLBookStoreDetailViewController() {
  // Cancels whichever detail request is still outstanding.
  if (bookDetailRequest_) bookDetailRequest_->cancel();
  if (vqBookDetailRequest_) vqBookDetailRequest_->cancel();
}

// The forced flag puts the page on the maker's source whatever the store setting says.
bool OLBookStoreDetailViewController::isMakerMode() const { return bVQModeForce_ || ToolUtility::bVQBookStore(); }

std::shared_ptr<OLBookStoreDetailView> OLBookStoreDetailViewController::olView() const {
  return std::dynamic_pointer_cast<OLBookStoreDetailView>(detailView());
}

std::shared_ptr<XRBookDetailView> OLBookStoreDetailViewController::createDetailView(const gfx::Rect& frame) {
  auto view = OLBookStoreDetailView::create(frame);
  // Nothing to add until the book's record arrived.
  view->downloadButton()->setEnabled(false);
  return view;
}

void OLBookStoreDetailViewController::viewDidLoad() {
  XRBookDetailViewController::viewDidLoad();
  beginGetBookDetail();
}

void OLBookStoreDetailViewController::beginGetBookDetail() {
  auto nav = navigationController();
  // The busy indicator covers the navigation controller's view when there is one, else this page's
  // view; each completion and failure stops it.
  JWAnimationView::animationWithMessage(std::nullopt, nav ? *nav->view() : *view(), true, false, 0);
  auto self = std::static_pointer_cast<OLBookStoreDetailViewController>(sharedController());
  if (isMakerMode()) {
    // A repeated call cancels the earlier request of the same kind before starting anew.
    if (vqBookDetailRequest_) vqBookDetailRequest_->cancel();
    vqBookDetailRequest_ = VQOLBookDetailRequest::create(bookId_);
    vqBookDetailRequest_->start(self, &OLBookStoreDetailViewController::vqBookDetailCompleted,
                                &OLBookStoreDetailViewController::bookDetailFailed);
  } else {
    if (bookDetailRequest_) bookDetailRequest_->cancel();
    bookDetailRequest_ = ZSBookDetailRequest::create(bookId_);
    // If the ZS request cannot be created, the indicator is stopped and the page stays empty.
    if (!bookDetailRequest_) {
      JWAnimationView::stopAnimation();
      return;
    }
    bookDetailRequest_->start(self, &OLBookStoreDetailViewController::bookDetailCompleted,
                              &OLBookStoreDetailViewController::bookDetailFailed);
  }
}

void OLBookStoreDetailViewController::vqBookDetailCompleted(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  auto detail = vqBookDetailRequest_->detail();
  // An answer without a readable record leaves the page as it was, with the button still disabled.
  if (!detail) return;
  vqBookDetail_ = detail;
  showRecord(vqBookDetail_);
}

void OLBookStoreDetailViewController::bookDetailCompleted(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  auto detail = bookDetailRequest_->detail();
  if (!detail) return;
  bookDetail_ = detail;
  showRecord(bookDetail_);
}

void OLBookStoreDetailViewController::showRecord(const std::shared_ptr<JWBaseDataObject>& record) {
  if (auto v = olView()) {
    // The button is enabled only when currentRecord is set; requestShowWithBook may still disable
    // it for a filtered title.
    v->downloadButton()->setEnabled(currentRecord() != nullptr);
    v->requestShowWithBook(record);
  }
}

void OLBookStoreDetailViewController::bookDetailFailed(const std::shared_ptr<JWRequest>&) {
  // The page stays empty: no alert, no retry.
  JWAnimationView::stopAnimation();
}

std::shared_ptr<JWBaseDataObject> OLBookStoreDetailViewController::currentRecord() const {
  if (ToolUtility::bVQBookStore()) return vqBookDetail_;
  return bookDetail_;
}

std::string OLBookStoreDetailViewController::currentTitle() const {
  if (isMakerMode()) return vqBookDetail_ ? vqBookDetail_->title() : std::string();
  return bookDetail_ ? bookDetail_->title() : std::string();
}

void OLBookStoreDetailViewController::downloadBookClicked() {
  // Before the record arrived there is nothing to add (the button is disabled meanwhile).
  if (!(isMakerMode() ? std::static_pointer_cast<JWBaseDataObject>(vqBookDetail_)
                      : std::static_pointer_cast<JWBaseDataObject>(bookDetail_)))
    return;
  // The review prompt replaces adding when the user has not rated yet and the grid holds more than
  // 4 items (5 or more). The review and online flags must also be set and ads not removed; the
  // book is then not added on this tap.
  const bool rated = base::UserDefaults::standard().boolForKey("haveEvaluateChecked");
  if (!rated && JWGridBookManager::shareManager().itemCount() > 4 && ToolUtility::bShouldReview() &&
      ToolUtility::bAppstoreOnline() && !XRAdShowManage::shareManage().isAdRemove()) {
    doReview();
    return;
  }
  doDownload();
}

bool OLBookStoreDetailViewController::isBookExist() const {
  auto record = currentRecord();
  return JWBookManager::manager().isOnlineBookExist(record.get());
}

void OLBookStoreDetailViewController::doDownload() {
  // A book already in the library gets an alert with its title and is not added again.
  if (isBookExist()) {
    auto alert = std::make_shared<ui::AlertView>(
        "Pelmaro", storeFormatted(storeLocalized("<%@> is already in bookshelf"), currentTitle()), storeLocalized("OK"),
        std::vector<std::string>{});
    alert->show();
    return;
  }
  // addBook reports nothing, so the count before and after tells whether the library took the
  // record.
  const int64_t before = JWBookManager::manager().bookCount();
  addBook();
  if (JWBookManager::manager().bookCount() <= before) {
    // The library refused the record (its id cannot name a folder): nothing to announce.
    base::logInfo("the library did not take the book " + bookId_);
    return;
  }
  // Only after a real add: the add notification is posted, the busy indicator becomes a
  // confirmation message and the analytics event is sent.
  base::NotificationCenter::defaultCenter().post(notify::kOlbookAdd);
  auto nav = navigationController();
  JWAnimationView::stopAnimation();
  JWAnimationView::animationWithMessage(storeLocalized("Already add to bookshelf."), nav ? *nav->view() : *view(),
                                        false, true, 1.0);
  svc::Analytics::event("bookDownload");
}

void OLBookStoreDetailViewController::addBook() {
  auto& library = JWBookManager::manager();
  if (isMakerMode()) {
    if (!vqBookDetail_) return;
    const int64_t before = library.bookCount();
    library.addBook(vqBookDetail_);
    // The follow request goes out only when the count grew, so a refused record is never followed;
    // ZS books send no follow.
    if (library.bookCount() > before) doFollowWithBookId(vqBookDetail_->bookId());
  } else {
    if (!bookDetail_) return;
    library.addBook(bookDetail_);
  }
}

void OLBookStoreDetailViewController::doFollowWithBookId(const std::string& bookId) {
  VQOLAnalysisBookFollowRequest::create(bookId)->start();
}

void OLBookStoreDetailViewController::comicsClicked() {
  auto& params = XROnlineParmManager::shareManager();
  auto link = params.getAdURL();
  // Without an ad link a tap does nothing.
  if (!link) return;
  auto target = params.getURLType();
  // An App Store target with an app id goes through the jump manager; any other link is opened by
  // the application.
  if (target && target->bAppstore() && !target->appID().empty()) {
    XRAdvertiseJumpManager::shareManager().jumpWithURL(*link, target->appID(), navigationController());
  } else {
    ui::Application::shared().openURL(*link);
  }
  // The click statistic is sent only when an ad id is set.
  if (auto id = params.getAdId()) VQAdvertiseStatisticsRequest::create(*id)->start();
}

// Builds the library entry for a record: its folder must be created first, and a failure returns
// nullptr. Other record types also return nullptr.
std::shared_ptr<XRBook> OLBookStoreDetailViewController::getBookWithBookDetail(
    const std::shared_ptr<JWBaseDataObject>& record) {
  auto& library = JWBookManager::manager();
  std::shared_ptr<XRBook> book;
  if (auto vq = std::dynamic_pointer_cast<VQOLBookDetail>(record)) {
    auto folder = library.createVQBookPathWithBookid(vq->bookId());
    if (!folder) return nullptr;
    book = std::make_shared<XRBook>();
    book->setBookName(vq->title());
    const std::string cover = vq->getBookCoverURL();
    // Maker covers shorter than 7 characters get no thumbnail name; ZS covers always get one.
    if (cover.size() >= 7) book->setBookThumb(JWImageCacheManager::imageNameForURL(cover));
    book->setBookAuthor(vq->author());
    book->setIsVQOnlineBook(true);
    book->setBookId(vq->bookId());
    book->setBookPath(ToolUtility::getBookRelativePath(*folder).value_or(""));
    // Serial books are stored as not full, finished ones as full.
    book->setBFull(!vq->isSerial());
  } else if (auto zs = std::dynamic_pointer_cast<ZSBookDetail>(record)) {
    auto folder = library.createZSBookPathWithBookid(zs->bookId());
    if (!folder) return nullptr;
    book = std::make_shared<XRBook>();
    book->setBookName(zs->title());
    book->setBookThumb(JWImageCacheManager::imageNameForURL(zs->getBookCoverURL()));
    book->setIsVQOnlineBook(false);
    book->setBookId(zs->bookId());
    book->setBookPath(ToolUtility::getBookRelativePath(*folder).value_or(""));
    book->setBFull(!zs->isSerial());
  } else {
    return nullptr;
  }
  // Both kinds start at progress 0 and are marked as online books.
  book->setProgress(0);
  book->setIsOnlineBook(true);
  return book;
}
