/*
 * Lets the user choose where an online book's text comes from, then downloads the start of that
 * source. The steps run getBookSource(), then sourceListArrived() (which either shows the list or,
 * when autoSelected_ is set, takes the first source), then getBookTocWithSourceId(), then
 * tocArrived() (which saves the chapter list and the source to JWBookManager), then
 * getBookChapters(), then a one-at-a-time download loop, and finally endSelectedSource(), which
 * tells the delegate. bVQOL_ chooses between two request families at every step, and each answer
 * is told apart by a dynamic_pointer_cast on the request. OLShelfSourcePicker owns one such view
 * for the shelves, shows it over a host view, and reopens the book from the library once a source
 * is chosen.
 */
#include "OnlineSources/OLBookSourceView.h"

#include <algorithm>

#include "OnlineSources/OLBookSwapManager.h"
#include "OnlineSources/Records/VQOLBookChapter.h"
#include "OnlineSources/Records/VQOLBookDetail.h"
#include "OnlineSources/VQOLBookRequests.h"
#include "OnlineSources/Records/VQOLBookSite.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "OnlineSources/Records/ZSBookChapter.h"
#include "OnlineSources/ZSBookRequests.h"
#include "OnlineSources/Records/ZSBookSource.h"
#include "OnlineSources/Records/ZSBookToc.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Utilites/TextHelpers.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "base/Log.h"
#include "gfx/Font.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Device.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/TableViewCell.h"

namespace {

// Used as the title of the failure alerts.
std::string displayName() { return base::Bundle::infoString("CFBundleDisplayName"); }

// Puts name in place of the first "%@" in kLastChapterFormat. The format must contain "%@",
// because a find() result of npos would make replace() throw.
std::string lastChapterText(const std::string& name) {
  std::string text = OLBookSourceView::kLastChapterFormat;
  return text.replace(text.find("%@"), 2, name);
}

}  // namespace

// ------------------------------------------------------------------------------ building

std::shared_ptr<OLBookSourceView> OLBookSourceView::initWithFrame(const gfx::Rect& frame, const std::string& bookId) {
  // build() needs self(), i.e. shared_from_this(), which works only once a shared_ptr owns the
  // object, so it runs after construction.
  std::shared_ptr<OLBookSourceView> view(new OLBookSourceView(frame, bookId));
  view->build();
  return view;
}

OLBookSourceView::OLBookSourceView(const gfx::Rect& frame, std::string bookId)
    : ui::View(frame), bookId_(std::move(bookId)) {}

// Requests still pending are cancelled when the view goes away.
OLBookSourceView::~OLBookSourceView() { cancelAll(); }

std::shared_ptr<OLBookSourceView> OLBookSourceView::self() {
  return std::static_pointer_cast<OLBookSourceView>(shared_from_this());
}

void OLBookSourceView::build() {
  setBackgroundColor(gfx::Color::white());
  sourceTable_ = std::make_shared<ui::TableView>(gfx::Rect(), ui::TableViewStyle::Plain);
  sourceTable_->setDataSource(self());
  sourceTable_->setDelegate(self());
  addSubview(sourceTable_);

  // The view carries its own bar, because it is added as a subview rather than pushed onto a
  // navigation stack.
  navBar_ = std::make_shared<ui::NavigationBar>();
  navBar_->setBackgroundImage(UIImageEx::imageNamed("hzv_nav_back").resizable({1, 1, 1, 1}));
  addSubview(navBar_);
  setLeftBtn();
  setNeedsLayout();
}

void OLBookSourceView::setLeftBtn() {
  auto back = ui::Button::create(ui::ButtonType::Custom);
  back->setImage(UIImageEx::imageNamed("nav_back_n"), ui::ControlStateNormal);
  back->setImage(UIImageEx::imageNamed("nav_back_p"), ui::ControlStateHighlighted);
  back->setImageEdgeInsets(gfx::EdgeInsets(4, 4, 4, 4));
  back->setBackgroundColor(gfx::Color::clear());
  back->setBounds(gfx::Rect(0, 0, 30, 30));
  std::weak_ptr<OLBookSourceView> weak = self();
  back->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto picker = weak.lock()) picker->doBack();
  });

  auto item = std::make_shared<ui::NavigationItem>();
  item->setTitleView(makePageTitleLabel(textutil::localized("Book Resource"), {.width = 200}));
  auto backItem = ui::BarButtonItem::withCustomView(back);
  if (ui::Device::current().systemVersionNumber() >= 7.0) {
    item->setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-10), backItem});
  } else {
    item->setLeftBarButtonItem(backItem);
  }
  navBar_->pushNavigationItem(item, true);
}

void OLBookSourceView::layoutSubviews() {
  ui::View::layoutSubviews();
  const gfx::Rect b = bounds();
  // The bar takes the top kNavBarHeight and the table fills the rest. max() keeps the table's
  // height at 0 when the view is shorter than the bar.
  navBar_->setFrame({b.origin.x, b.origin.y, b.width(), kNavBarHeight});
  sourceTable_->setFrame(
      {b.origin.x, b.origin.y + kNavBarHeight, b.width(), std::max(0.0, b.height() - kNavBarHeight)});
}

// ------------------------------------------------------------------------ showing, hiding

void OLBookSourceView::setBVQOL(bool vq) {
  // Setting the kind also starts the fetch, so the delegate and autoSelected_ must be set before
  // this call, as OLShelfSourcePicker::show() does.
  bVQOL_ = vq;
  getBookSource();
}

void OLBookSourceView::showInView(ui::View* view) {
  if (!view) return;
  // An auto-selecting view stays at alpha 0, because it never shows its list.
  setAlpha(0);
  view->addSubview(self());
  if (autoSelected_) return;
  ui::View::animate(kFadeSeconds, [this] { setAlpha(1.0); });
}

void OLBookSourceView::dismiss() {
  // An auto-selecting view was never faded in, so it is removed at once.
  if (autoSelected_) {
    removeFromSuperview();
    return;
  }
  std::weak_ptr<OLBookSourceView> weak = self();
  ui::View::animate(
      kFadeSeconds, [this] { setAlpha(0); },
      [weak](bool) {
        // Gone from sight: it leaves its superview too, unless it was shown again.
        auto picker = weak.lock();
        if (picker && picker->alpha() <= 0) picker->removeFromSuperview();
      });
}

void OLBookSourceView::doBack() { dismiss(); }

void OLBookSourceView::startLoadingAnimation() {
  // Auto-selection runs without a spinner, matching the invisible view.
  if (autoSelected_) return;
  JWAnimationView::animationWithMessage(std::nullopt, *this, true, false, 0);
}

void OLBookSourceView::stopLoadingAnimation() {
  if (autoSelected_) return;
  JWAnimationView::stopAnimation();
}

// ------------------------------------------------------------------------------ the list

void OLBookSourceView::getBookSource() {
  startLoadingAnimation();
  if (bVQOL_) {
    // Only one list request of each kind is held. A new fetch, for example from the retry alert,
    // cancels the old one.
    if (vqBookDetailRequest_) vqBookDetailRequest_->cancel();
    vqBookDetailRequest_ = VQOLBookDetailRequest::create(bookId_);
    vqBookDetailRequest_->start(self(), &OLBookSourceView::sourceListArrived, &OLBookSourceView::sourceListFailed);
  } else {
    if (sourceRequest_) sourceRequest_->cancel();
    sourceRequest_ = ZSBookSourceListRequest::create(bookId_);
    sourceRequest_->start(self(), &OLBookSourceView::sourceListArrived, &OLBookSourceView::sourceListFailed);
  }
}

void OLBookSourceView::sourceListArrived(const std::shared_ptr<JWRequest>& request) {
  stopLoadingAnimation();
  sourceArray_.clear();
  // The answer's kind is read from the request's type, not from bVQOL_.
  if (auto vq = std::dynamic_pointer_cast<VQOLBookDetailRequest>(request)) {
    if (auto detail = vq->detail())
      for (const auto& site : detail->bookSites())
        if (site) sourceArray_.push_back({site, nullptr});
  } else if (auto zs = std::dynamic_pointer_cast<ZSBookSourceListRequest>(request)) {
    for (const auto& source : zs->sources())
      if (source) sourceArray_.push_back({nullptr, source});
  }
  // In auto mode the first source is taken without refreshing the table. An empty list falls
  // through to reloadData(), and the view stays invisible.
  if (autoSelected_ && !sourceArray_.empty()) {
    const Source& first = sourceArray_.front();
    if (first.site) {
      vqSelectedSource_ = first.site;
      getBookTocWithSourceId(first.site->sId());
      // The source is written to the book record here, and again in tocArrived() once the contents
      // arrive.
      JWBookManager::manager().updateVQBookSource(*first.site, bookId_);
    } else {
      selectedSource_ = first.zs;
      getBookTocWithSourceId(first.zs->bookSourceId());
      JWBookManager::manager().updateBookSource(*first.zs, bookId_);
    }
    return;
  }
  sourceTable_->reloadData();
}

void OLBookSourceView::sourceListFailed() {
  stopLoadingAnimation();
  auto alert = std::make_shared<ui::AlertView>(displayName(), kListFailedMessage, textutil::localized("Cancel"),
                                               std::vector<std::string>{textutil::localized("OK")});
  std::weak_ptr<OLBookSourceView> weak = self();
  // Confirming the alert sends the list request again, with the same kind.
  alert->otherAction = [weak](int) {
    if (auto picker = weak.lock()) picker->getBookSource();
  };
  alert->show();
}

std::string OLBookSourceView::sourceIdAt(size_t index) const {
  // Returns an empty id for an index past the end.
  if (index >= sourceArray_.size()) return {};
  const Source& s = sourceArray_[index];
  return s.site ? s.site->sId() : s.zs->bookSourceId();
}

int OLBookSourceView::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(sourceArray_.size());
}

std::optional<double> OLBookSourceView::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return onPad() ? 120.0 : 60.0;
}

std::shared_ptr<ui::TableViewCell> OLBookSourceView::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                    const ui::IndexPath& indexPath) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, kCellIdentifier);
  // A negative row is clamped to 0, and a row past the end returns a blank cell.
  const auto row = static_cast<size_t>(std::max(0, indexPath.row));
  if (row >= sourceArray_.size()) return cell;
  const Source& s = sourceArray_[row];
  cell->textLabel()->setText(s.site ? s.site->domain() : s.zs->name());
  cell->detailTextLabel()->setText(lastChapterText(s.site ? s.site->lastChapterName() : s.zs->lastChapter()));
  cell->detailTextLabel()->setTextColor(gfx::Color::lightGray());
  // Only the row whose id equals selectedSourceId_ gets a checkmark. When it is unset, every row
  // shows the disclosure indicator.
  const bool current = selectedSourceId_ && *selectedSourceId_ == sourceIdAt(row);
  cell->setAccessoryType(current ? ui::TableViewCellAccessoryType::Checkmark
                                 : ui::TableViewCellAccessoryType::DisclosureIndicator);
  if (onPad()) {
    cell->textLabel()->setFont(gfx::Font::systemFont(30));
    cell->detailTextLabel()->setFont(gfx::Font::systemFont(22));
  }
  return cell;
}

void OLBookSourceView::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  const auto row = static_cast<size_t>(std::max(0, indexPath.row));
  if (row >= sourceArray_.size()) return;
  const std::string sourceId = sourceIdAt(row);
  // Tapping the current source does nothing.
  if (selectedSourceId_ && *selectedSourceId_ == sourceId) return;
  startLoadingAnimation();
  const Source& s = sourceArray_[row];
  // Only the member of that source's kind is replaced; the other kind keeps its previous value.
  if (s.site)
    vqSelectedSource_ = s.site;
  else
    selectedSource_ = s.zs;
  getBookTocWithSourceId(sourceId);
  OLBookSwapManager::manager().removeSwapBook(bookId_, true);
}

// ---------------------------------------------------------------------- the chosen source

void OLBookSourceView::getBookTocWithSourceId(const std::string& sourceId) {
  if (bVQOL_) {
    if (vqTocRequest_) vqTocRequest_->cancel();
    vqTocRequest_ = VQOLBookTocRequest::create(sourceId);
    vqTocRequest_->start(self(), &OLBookSourceView::tocArrived, &OLBookSourceView::tocFailed);
  } else {
    if (tocRequest_) tocRequest_->cancel();
    tocRequest_ = ZSBookTocRequest::create(sourceId);
    // A null result from create() goes straight to the failure alert, without a request.
    if (!tocRequest_) return tocFailed();
    tocRequest_->start(self(), &OLBookSourceView::tocArrived, &OLBookSourceView::tocFailed);
  }
}

void OLBookSourceView::tocArrived(const std::shared_ptr<JWRequest>& request) {
  auto& library = JWBookManager::manager();
  if (auto vq = std::dynamic_pointer_cast<VQOLBookTocRequest>(request)) {
    auto toc = vq->toc();
    // An answer without contents counts as a failure and leaves vqToc_ and toc_ unchanged.
    if (!toc) return tocFailed();
    vqToc_ = toc;
    // The chapter list is saved first, then the chosen source, so the book record points at the
    // source whose contents it now holds.
    library.saveVQOnlineBookChapterList(*vqToc_, bookId_);
    if (vqSelectedSource_) library.updateVQBookSource(*vqSelectedSource_, bookId_);
  } else if (auto zs = std::dynamic_pointer_cast<ZSBookTocRequest>(request)) {
    auto toc = zs->toc();
    if (!toc) return tocFailed();
    toc_ = toc;
    library.saveOnlineBookChapterListWithBookId(*toc_, bookId_);
    if (selectedSource_) library.updateBookSource(*selectedSource_, bookId_);
  }
  getBookChapters();
}

void OLBookSourceView::tocFailed() {
  stopLoadingAnimation();
  auto alert = std::make_shared<ui::AlertView>(displayName(), kSourceFailedMessage, textutil::localized("OK"),
                                               std::vector<std::string>{});
  alert->show();
}

void OLBookSourceView::getBookChapters() {
  auto& library = JWBookManager::manager();
  // Downloads from an earlier source are cancelled, so chapters from two sources are never saved
  // together.
  for (const auto& r : chapterDownloadQueue_) r->cancel();
  chapterDownloadQueue_.clear();
  if (bVQOL_ && vqToc_) {
    // Only the first kFirstChapters entries are considered, and chapters already stored are
    // skipped. For example, with a limit of 3 and the second chapter already stored, two requests
    // are queued.
    const size_t n = std::min(kFirstChapters, vqToc_->chapters().size());
    for (size_t i = 0; i < n; ++i) {
      const auto& chapter = vqToc_->chapters()[i];
      if (!chapter || library.isVQChapterTextExist(chapter.get(), bookId_)) continue;
      auto request = VQOLBookChapterRequest::create(chapter->chapterURL());
      request->setTitle(chapter->chapterName());
      // Requests are only queued here; startChapterDownload() starts them one by one.
      chapterDownloadQueue_.push_back(request);
    }
  } else if (!bVQOL_ && toc_) {
    const size_t n = std::min(kFirstChapters, toc_->chapters().size());
    for (size_t i = 0; i < n; ++i) {
      const auto& chapter = toc_->chapters()[i];
      if (!chapter || library.isChapterTextExistWithBookId(chapter.get(), bookId_)) continue;
      auto request = ZSBookChapterRequest::create(chapter->link());
      chapterDownloadQueue_.push_back(request);
    }
  }
  startChapterDownload();
}

void OLBookSourceView::startChapterDownload() {
  // Only the front request runs. Each answer, success or failure, removes it in chapterEnded() and
  // starts the next one, so chapters are fetched in order. An empty queue (everything stored, or
  // no contents) goes straight to the end.
  if (!chapterDownloadQueue_.empty()) {
    chapterDownloadQueue_.front()->start(self(), &OLBookSourceView::chapterArrived, &OLBookSourceView::chapterEnded);
    return;
  }
  stopLoadingAnimation();
  endSelectedSource();
}

void OLBookSourceView::chapterArrived(const std::shared_ptr<JWRequest>& request) {
  auto& library = JWBookManager::manager();
  if (auto vq = std::dynamic_pointer_cast<VQOLBookChapterRequest>(request)) {
    library.saveVQOnlineBookText(vq->chapterText(), bookId_);
  } else if (auto zs = std::dynamic_pointer_cast<ZSBookChapterRequest>(request)) {
    // A missing chapter text is not saved, but the queue still moves on.
    if (auto text = zs->chapterText()) library.saveOnlineBookTextWithbookId(text, bookId_);
  }
  chapterEnded();
}

void OLBookSourceView::chapterEnded() {
  // Checked, because cancelAll() may have emptied the queue before a late answer.
  if (!chapterDownloadQueue_.empty()) chapterDownloadQueue_.erase(chapterDownloadQueue_.begin());
  startChapterDownload();
}

void OLBookSourceView::endSelectedSource() {
  // The delegate receives selectedSource_, which is set only when a non-VQ source is chosen.
  auto keep = self();  // the delegate usually lets the picker go
  if (auto delegate = delegate_.lock()) delegate->olBookSourceViewSourceDidSelected(*this, selectedSource_);
}

void OLBookSourceView::cancelAll() {
  // Cancels the four single requests and every queued chapter. The four pointers stay set.
  for (const std::shared_ptr<JWRequest>& r : std::initializer_list<std::shared_ptr<JWRequest>>{
           sourceRequest_, tocRequest_, vqBookDetailRequest_, vqTocRequest_})
    if (r) r->cancel();
  for (const auto& r : chapterDownloadQueue_) r->cancel();
  chapterDownloadQueue_.clear();
}

// ------------------------------------------------------------------ the shelves' picker

std::shared_ptr<OLShelfSourcePicker> OLShelfSourcePicker::create(Open open) {
  return std::make_shared<OLShelfSourcePicker>(std::move(open));
}

void OLShelfSourcePicker::show(const XRBook& book, ui::View& host) {
  // Any earlier picker view is taken off the host before a new one replaces it.
  if (view_) {
    view_->removeFromSuperview();
    view_.reset();
  }
  view_ = OLBookSourceView::initWithFrame(host.bounds(), book.bookId());
  // Shelf picking always shows the list. The delegate is set before setBVQOL(), because that call
  // starts loading.
  view_->setAutoSelected(false);
  // weak_from_this() works because create() makes the picker through make_shared.
  view_->setDelegate(weak_from_this());
  view_->setBVQOL(book.isVQOnlineBook());
  view_->showInView(&host);
}

void OLShelfSourcePicker::olBookSourceViewSourceDidSelected(OLBookSourceView& view,
                                                            const std::shared_ptr<ZSBookSource>&) {
  JWAnimationView::stopAnimation();
  const std::string bookId = view.bookId();
  // The view is dismissed and released only when it is the one this picker holds.
  if (view_.get() == &view) {
    view_->dismiss();
    view_.reset();
  }
  // The picker stored the chosen source in the library record: the book is read again from
  // there. The entry may have been deleted while the picker was up.
  auto fresh = JWBookManager::manager().getBookFromBookId(bookId);
  if (!fresh) {
    base::logInfo("shelf: the chosen source's book " + bookId + " is no longer on the shelf");
    return;
  }
  // The book is opened through the caller's callback, when one was given.
  if (open_) open_(fresh);
}
