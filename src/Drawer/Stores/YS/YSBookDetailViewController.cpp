/*
 * Shows a YS book in the detail view and runs the attempt that puts the book on the shelf. A press
 * of the add button, after an optional share prompt, resets the attempt and asks for list page 1.
 * The answer to that first page also starts up to kFirstTexts text requests at once.
 * contentsCompleted and textCompleted each set their own end flag, and downloadCompleted acts only
 * when both are set, so whichever half finishes last writes through the library. downloading_
 * gates every answer, so once a failure or a success ends the attempt, late answers are ignored.
 */
#include "Drawer/Stores/YS/YSBookDetailViewController.h"

#include <algorithm>

#include "Drawer/YSBookContentsRequest.h"
#include "OnlineSources/YSBookTextRequest.h"
#include "OnlineSources/YSESIDManager.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Store/StoreCoverLoader.h"
#include "Store/StoreLook.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "base/Notifications.h"
#include "base/UserDefaults.h"
#include "gfx/Font.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TextView.h"
#include "Utilites/NotificationNames.h"

namespace {
// Fills the attribute in with storeFormatted, then puts the count at the first "%d", or appends it
// when there is none; e.g. filled text "Serial Chapter Count:%d" with count 12 gives "Serial
// Chapter Count:12".
std::string formatCount(const std::string& format, const std::string& attribute, int64_t count) {
  // "%@ Chapter Count:%d": the status text, then the count.
  std::string out = storeFormatted(format, attribute);
  const auto at = out.find("%d");
  return at == std::string::npos ? out + std::to_string(count)
                                 : out.substr(0, at) + std::to_string(count) + out.substr(at + 2);
}
}  // namespace

// ------------------------------------------------------------------------ view

std::shared_ptr<YSBookDetailView> YSBookDetailView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<YSBookDetailView>(frame);
  view->build();
  return view;
}

void YSBookDetailView::build() {
  XRBookDetailView::build();
  // The author and size labels get the same 14-point font, shrinking to 11, as the chapter-count
  // label, so all four rows of text match.
  for (const auto& label : {authorLabel(), sizeLabel()}) {
    label->setFont(gfx::Font::systemFont(14));
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(11);
  }
  chapterCountLabel_ = std::make_shared<ui::Label>();
  chapterCountLabel_->setTextAlignment(gfx::TextAlignment::Left);
  chapterCountLabel_->setTextColor(gfx::Color::lightGray());
  chapterCountLabel_->setBackgroundColor(gfx::Color::clear());
  chapterCountLabel_->setFont(gfx::Font::systemFont(14));
  chapterCountLabel_->setAdjustsFontSizeToFitWidth(true);
  chapterCountLabel_->setMinimumFontSize(11);
  addSubview(chapterCountLabel_);
  downloadButton()->setTitle(storeLocalized("add to bookshelf"));
  // The loader keeps the cover view, which it fills once requestShowWithBook hands it a URL.
  coverLoader_ = StoreCoverLoader::create(coverView());
}

void YSBookDetailView::requestShowWithBook(const YSBookDetail& book) {
  coverLoader_->load(book.coverURL());
  nameLabel()->setText(book.bookName());
  authorLabel()->setText(storeFormatted(storeLocalized("Author %@"), book.bookAuthor()));
  chapterCountLabel_->setText(
      formatCount(storeLocalized("%@ Chapter Count:%d"), book.attribute(), book.chapterCount()));
  sizeLabel()->setText(storeFormatted(storeLocalized("Latest chapter:%@"), book.lastChapterName()));
  introView()->setText(book.description());
  setNeedsDisplay();
  setNeedsLayout();
}

void YSBookDetailView::layoutSubviews() {
  XRBookDetailView::layoutSubviews();
  // The base class may lay out before build has made the label; until then the base frames stand.
  if (!chapterCountLabel_) return;  // still being built
  // Name, author, chapter count and latest chapter stack in one 180-wide column at x 115, with
  // each 16-high row below the 22-high name.
  nameLabel()->setFrame({115, 20, 180, 22});
  authorLabel()->setFrame({115, 43, 180, 16});
  chapterCountLabel_->setFrame({115, 60, 180, 16});
  sizeLabel()->setFrame({115, 77, 180, 16});
}

// ------------------------------------------------------------------------ page

YSBookDetailViewController::~YSBookDetailViewController() {
  // An attempt still running holds the shared busy indicator and its requests; they are stopped
  // together with the page.
  if (downloading_) JWAnimationView::stopAnimation();
  if (ysContentsRequest_) ysContentsRequest_->cancel();
  for (const auto& r : textRequests_) r->cancel();
}

std::shared_ptr<XRBookDetailView> YSBookDetailViewController::createDetailView(const gfx::Rect& frame) {
  return YSBookDetailView::create(frame);
}

void YSBookDetailViewController::viewDidLoad() {
  XRBookDetailViewController::viewDidLoad();
  // The book must be set before the view loads; without one the view stays empty.
  if (auto v = std::dynamic_pointer_cast<YSBookDetailView>(detailView()); v && ysBook_)
    v->requestShowWithBook(*ysBook_);
}

std::string YSBookDetailViewController::navTitle() const { return ysBook_ ? ysBook_->bookName() : std::string(); }

bool YSBookDetailViewController::isBookOnShelf() const {
  if (!ysBook_) return false;
  // Only online books count, and they are matched by nid alone.
  const auto books = JWBookManager::manager().allBooks();
  return std::any_of(books.begin(), books.end(),
                     [&](const auto& b) { return b && b->isOnlineBook() && b->nid() == ysBook_->nid(); });
}

void YSBookDetailViewController::downloadBookClicked() {
  if (!ysBook_ || downloading_) return;
  // The prompt shows only while "haveShareChecked" is unset and the library holds more than four
  // books; e.g. with five books and no flag the alert shows, and the download waits for its
  // answer.
  if (!base::UserDefaults::standard().boolForKey("haveShareChecked") && JWBookManager::manager().bookCount() > 4) {
    auto alert =
        std::make_shared<ui::AlertView>("Pelmaro", storeLocalized("If good, to share vaquel reader"),
                                        storeLocalized("Cancel"), std::vector<std::string>{storeLocalized("OK")});
    std::weak_ptr<YSBookDetailViewController> weak =
        std::static_pointer_cast<YSBookDetailViewController>(sharedController());
    // Each button acts through a weak pointer, so a page closed meanwhile does nothing; Cancel
    // still downloads, while OK shares instead.
    alert->cancelAction = [weak] {
      if (auto page = weak.lock()) page->doDownload();
    };
    alert->otherAction = [weak](int) {
      if (auto page = weak.lock()) page->doShare();
    };
    alert->show();
    return;
  }
  doDownload();
}

void YSBookDetailViewController::doDownload() {
  if (!ysBook_ || downloading_) return;
  if (isBookOnShelf()) {
    showAlert(storeFormatted(storeLocalized("<%@> is already in bookshelf"), ysBook_->bookName()));
    return;
  }
  // Clearing first drops anything a former attempt left behind before downloading_ is set.
  resetAttempt();
  downloading_ = true;
  auto nav = navigationController();
  // Dragging back stays off for the whole attempt and is turned on again only by endBusy.
  if (auto mc = std::dynamic_pointer_cast<MCNavigationController>(nav)) mc->setCanDragBack(false);
  JWAnimationView::stopAnimation();
  // The busy indicator covers the navigation view when there is one, else this page's view.
  JWAnimationView::animationWithMessage(std::nullopt, nav ? *nav->view() : *view(), true, false, 0);
  requestListPage(1);
}

void YSBookDetailViewController::requestListPage(int64_t page) {
  // Only one list request lives at a time; asking for a new page cancels the former request.
  if (ysContentsRequest_) ysContentsRequest_->cancel();
  ysContentsRequest_ = YSBookContentsRequest::create(ysBook_->nid(), page, YSESIDManager::shareManager().esid());
  ysContentsRequest_->start(std::static_pointer_cast<YSBookDetailViewController>(sharedController()),
                            &YSBookDetailViewController::contentsCompleted,
                            &YSBookDetailViewController::chapterRequestFailed);
}

void YSBookDetailViewController::resetAttempt() {
  if (ysContentsRequest_) ysContentsRequest_->cancel();
  ysContentsRequest_.reset();
  for (const auto& r : textRequests_) r->cancel();
  textRequests_.clear();
  chapterList_.clear();
  textArray_.clear();
  lastChapterList_.reset();
  downCount_ = 0;
  lastChapterPage_ = 0;
  chapterDownloadEnd_ = false;
  textDownloadEnd_ = false;
}

void YSBookDetailViewController::endBusy() {
  downloading_ = false;
  JWAnimationView::stopAnimation();
  if (auto mc = std::dynamic_pointer_cast<MCNavigationController>(navigationController())) mc->setCanDragBack(true);
}

void YSBookDetailViewController::contentsCompleted(const std::shared_ptr<JWRequest>& request) {
  if (!downloading_) return;
  auto self = std::static_pointer_cast<YSBookDetailViewController>(sharedController());
  auto page = ysContentsRequest_->chapterList();
  // An answer that is no list page would leave the attempt waiting for ever.
  if (!page) return chapterRequestFailed(request);
  const std::string esid = YSESIDManager::shareManager().esid();
  // Only the first answer of an attempt starts the texts: page 1 while no page has been taken yet.
  // With 25 chapters on page 1, downCount_ becomes min(10, 25) = 10 requests.
  if (page->currentPage() == 1 && lastChapterPage_ == 0) {
    const auto& chapters = page->chapterList();
    downCount_ = std::min<int64_t>(kFirstTexts, static_cast<int64_t>(chapters.size()));
    for (int64_t i = 0; i < downCount_; ++i) {
      const auto& c = chapters[static_cast<size_t>(i)];
      auto text = YSBookTextRequest::create(ysBook_->gid(), ysBook_->nid(), esid, c->sort(), c->chapterUrl());
      textRequests_.push_back(text);
      text->start(self, &YSBookDetailViewController::textCompleted, &YSBookDetailViewController::chapterRequestFailed);
    }
    // A first page without chapters awaits no text.
    if (downCount_ == 0) textDownloadEnd_ = true;
  }
  // lastChapterPage_ counts the pages taken. A newer page is appended and the next page asked for;
  // the first answer that is not newer ends the list. E.g. a book of 3 pages asks for pages 1 to
  // 4, and the 4th answer, whose page is 3 or lower, is kept as the record written later.
  if (page->currentPage() > lastChapterPage_) {
    for (const auto& c : page->chapterList()) chapterList_.push_back(c);
    ++lastChapterPage_;
    requestListPage(page->currentPage() + 1);
    return;
  }
  lastChapterList_ = page;
  ysContentsRequest_.reset();
  chapterDownloadEnd_ = true;
  downloadCompleted();
}

void YSBookDetailViewController::textCompleted(const std::shared_ptr<JWRequest>& request) {
  if (!downloading_) return;
  // A text answers once; the attempt no longer holds its request.
  std::erase(textRequests_, request);
  if (auto text = std::static_pointer_cast<YSBookTextRequest>(request)->bookText()) textArray_.push_back(text);
  // Each answer counts down whether or not it carried a text; when the last of the downCount_
  // requests answers, the texts are done.
  if (--downCount_ <= 0) {
    textDownloadEnd_ = true;
    downloadCompleted();
  }
}

void YSBookDetailViewController::chapterRequestFailed(const std::shared_ptr<JWRequest>&) {
  if (!downloading_) return;
  // endBusy clears downloading_ first, so answers of the other requests that still arrive return
  // at their guard.
  endBusy();
  downCount_ = -1;
  downloadFailed();
  showAlert(storeLocalized("Book download failed! Please retry!"));
}

void YSBookDetailViewController::downloadFailed() { resetAttempt(); }

void YSBookDetailViewController::downloadCompleted() {
  // The half that finishes second passes this check.
  if (!chapterDownloadEnd_ || !textDownloadEnd_) return;
  endBusy();
  auto& library = JWBookManager::manager();
  const auto nid = static_cast<int64_t>(ysBook_->nid());
  for (const auto& text : textArray_) library.saveOnlineBookTextWithNid(text, nid);
  if (lastChapterList_) {
    // The kept last page is given the whole gathered list, so the saved record holds every chapter
    // along with that page's other fields.
    lastChapterList_->chapterList() = chapterList_;
    library.saveOnlineBookChapterListWithNid(*lastChapterList_, nid);
  }
  showAlert(storeLocalized("Already add to bookshelf."));
  library.addBook(ysBook_);
  base::NotificationCenter::defaultCenter().post(notify::kYSBookAddToBookShelf);
  // A clean state: a later press finds the book on the shelf.
  resetAttempt();
}
