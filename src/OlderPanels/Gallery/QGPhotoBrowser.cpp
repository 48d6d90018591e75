/*
 * A full-screen, paged photo viewer controller, with its own bottom toolbar and progress
 * indicator. Photos come lazily from the delegate or, when there is no delegate, from the vector
 * given at creation. photos_ caches them per index, and photoCount_ caches the count until
 * reloadData resets it. Scrolling the paging scroll view drives tilePages, which keeps one zooming
 * page per on-screen index and recycles the rest, and didStartViewingPageAtIndex, which drops
 * photos more than one page away. A load-ended notification lets the matching page show its image
 * or its failure and then preloads the neighbours. A timer fades the bars and captions, and the
 * action sheet saves, copies or mails the current image behind the progress indicator.
 */
#include "OlderPanels/Gallery/QGPhotoBrowser.h"

#include <algorithm>
#include <cmath>

#include "Utilites/JWImageCacheManager.h"
#include "Utilites/TextHelpers.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/ProgressHudView.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/ImageView.h"
#include "ui/MailComposer.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Pasteboard.h"
#include "ui/PhotoAlbum.h"
#include "ui/StatusBar.h"
#include "Utilites/NotificationNames.h"

namespace {

// The browser's progress indicator: at least 120 x 120 points.
class QGProgressHud : public ProgressHudView {
 public:
  // buildSubviews runs only through this factory, after the object is fully built and owned by a
  // shared_ptr.
  static std::shared_ptr<QGProgressHud> create(const gfx::Rect& frame) {
    auto hud = std::make_shared<QGProgressHud>(frame);
    hud->buildSubviews();
    return hud;
  }
  explicit QGProgressHud(const gfx::Rect& frame) : ProgressHudView(frame) {}
  void layoutSubviews() override {
    ProgressHudView::layoutSubviews();
    gfx::Rect p = panel()->frame();
    // A panel that is already at least 120 both ways keeps the frame the base layout gave it.
    if (p.width() >= 120 && p.height() >= 120) return;
    // Each side below 120 grows to 120 around the old centre. E.g. a 90 x 150 panel centred at
    // (100, 200) becomes 120 x 150 with origin (40, 125).
    const gfx::Point c{p.midX(), p.midY()};
    p.size = {std::max(120.0, p.width()), std::max(120.0, p.height())};
    p.origin = {c.x - p.width() / 2, c.y - p.height() / 2};
    panel()->setFrame(p);
  }
};

// A 44 x 44 custom button showing a bundled image. The toolbar lays it out by reading its bounds
// width.
std::shared_ptr<ui::Button> makeBrowserBarButton(const std::string& imageName) {
  auto button = ui::Button::create(ui::ButtonType::Custom);
  button->setImage(UIImageEx::imageNamed(imageName), ui::ControlStateNormal);
  button->setFrame({0, 0, 44, 44});
  return button;
}

}  // namespace

// ------------------------------------------------------------------------------- tool bar

QGToolbar::QGToolbar(const gfx::Rect& frame) : ui::View(frame) {
  // Half-transparent black. The mask stretches the bar with the view's width and keeps it pinned
  // to the bottom edge.
  setBackgroundColor(gfx::Color(0, 0, 0, 0.5));
  setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
}

// Old buttons leave the bar before the new ones are added, so a button that is in both lists ends
// up attached once.
void QGToolbar::setItems(std::vector<Item> items) {
  for (const auto& item : items_)
    if (item.button) item.button->removeFromSuperview();
  items_ = std::move(items);
  for (const auto& item : items_)
    if (item.button) addSubview(item.button);
  setNeedsLayout();
}

// Lays items out left to right. Fixed spacers take their width, buttons take their current bounds
// width, and all flexible spacers share the remainder equally.
void QGToolbar::layoutSubviews() {
  const gfx::Rect b = bounds();
  double fixed = 0;
  int flexible = 0;
  for (const auto& item : items_) {
    if (item.kind == Item::Kind::Flexible)
      ++flexible;
    else
      fixed += item.kind == Item::Kind::Button ? item.button->bounds().width() : item.width;
  }
  // E.g. a 320-wide bar with two 44-point buttons and four flexible spacers: fixed = 88, so each
  // spacer gets (320 - 88) / 4 = 58. A negative remainder is clamped to 0.
  const double flex = flexible > 0 ? std::max(0.0, (b.width() - fixed) / flexible) : 0;
  double x = 0;
  for (const auto& item : items_) {
    switch (item.kind) {
      case Item::Kind::Fixed:
        x += item.width;
        break;
      case Item::Kind::Flexible:
        x += flex;
        break;
      case Item::Kind::Button: {
        const gfx::Size s = item.button->bounds().size;
        // Buttons keep their size, x is floored, and they are centred vertically. A 44-high button
        // in a 32-high bar gets y = -6 and overhangs the bar.
        item.button->setFrame({std::floor(x), std::floor((b.height() - s.height) / 2), s.width, s.height});
        x += s.width;
        break;
      }
    }
  }
}

// ------------------------------------------------------------------------------- creation

std::shared_ptr<QGPhotoBrowser> QGPhotoBrowser::create(std::weak_ptr<QGPhotoBrowserDelegate> delegate) {
  // Delegate mode: the count and the photos are asked of the delegate on demand, and only a weak
  // reference to it is kept.
  auto browser = std::make_shared<QGPhotoBrowser>();
  browser->delegate_ = std::move(delegate);
  browser->build();
  return browser;
}

// With no delegate, numberOfPhotos and photoAtIndex fall back to this vector.
std::shared_ptr<QGPhotoBrowser> QGPhotoBrowser::createWithPhotos(std::vector<std::shared_ptr<QGPhotoProtocol>> photos) {
  auto browser = std::make_shared<QGPhotoBrowser>();
  browser->depreciatedPhotoData_ = std::move(photos);
  browser->build();
  return browser;
}

QGPhotoBrowser::QGPhotoBrowser() { setWantsFullScreenLayout(true); }

void QGPhotoBrowser::build() {
  // Runs from both factories after make_shared. The observer holds only a weak pointer, so a
  // notification arriving after the browser is gone does nothing.
  std::weak_ptr<QGPhotoBrowser> weak = std::static_pointer_cast<QGPhotoBrowser>(sharedController());
  loadingObservation_ = base::NotificationCenter::defaultCenter().addObserver(
      notify::kPhotoLoadingDidEnd, nullptr, [weak](const base::Notification& n) {
        // The notification's object is treated as the photo that finished.
        // handlePhotoLoadingDidEnd matches it by address against the visible pages.
        if (auto self = weak.lock()) self->handlePhotoLoadingDidEnd(static_cast<const QGPhotoProtocol*>(n.object));
      });
}

// Stops the observer, the hide timer and pending main-loop performs aimed at this browser, then
// unloads every cached photo and flushes the image cache.
QGPhotoBrowser::~QGPhotoBrowser() {
  loadingObservation_.reset();
  if (controlVisibilityTimer_) controlVisibilityTimer_->invalidate();
  base::RunLoop::main().cancelPerforms(this);
  for (const auto& photo : photos_)
    if (photo) photo->unloadUnderlyingImage();
  JWImageCacheManager::manager().flush();
}

// ------------------------------------------------------------------------------- data

uint64_t QGPhotoBrowser::numberOfPhotos() {
  // kUnknownCount marks the cache as stale. Any other value is returned without asking the source
  // again.
  if (photoCount_ != kUnknownCount) return photoCount_;
  uint64_t count = 0;
  if (auto d = delegate_.lock())
    count = d->numberOfPhotosInPhotoBrowser(*this);
  else
    count = depreciatedPhotoData_.size();
  // A source that itself answers kUnknownCount is stored as 0, so the cache is never stale after
  // this call.
  photoCount_ = count == kUnknownCount ? 0 : count;
  return photoCount_;
}

// photos_ is sized only by reloadData. Until it runs, or for an index past its size, this returns
// null.
std::shared_ptr<QGPhotoProtocol> QGPhotoBrowser::photoAtIndex(uint64_t index) {
  if (index >= photos_.size()) return nullptr;
  if (photos_[index]) return photos_[index];
  std::shared_ptr<QGPhotoProtocol> photo;
  if (auto d = delegate_.lock())
    photo = d->photoBrowserPhotoAtIndex(*this, index);
  else if (index < depreciatedPhotoData_.size())
    photo = depreciatedPhotoData_[index];
  // Only non-null answers are cached, so a null answer is asked for again next time.
  if (photo) photos_[index] = photo;
  return photo;
}

// Forces a fresh count, unloads the cached images and resets photos_ to count empty slots, so
// every photo is fetched again on demand.
void QGPhotoBrowser::reloadData() {
  photoCount_ = kUnknownCount;
  const uint64_t count = numberOfPhotos();
  for (const auto& photo : photos_)
    if (photo) photo->unloadUnderlyingImage();
  photos_.assign(count, nullptr);
  // Before the view exists, layout waits; viewDidLoad calls reloadData itself.
  if (isViewLoaded()) {
    performLayout();
    view()->setNeedsLayout();
  }
}

void QGPhotoBrowser::setInitialPageIndex(uint64_t index) {
  const uint64_t count = numberOfPhotos();
  // Clamps to the last page, e.g. index 9 with 4 photos becomes 3. With no photos, the index is
  // kept as given.
  if (count > 0 && index >= count) index = count - 1;
  currentPageIndex_ = index;
  if (isViewLoaded()) {
    jumpToPageAtIndex(index);
    // scrollViewDidScroll ignores offsets until the view is active, so the jump alone would not
    // tile; pages are tiled directly.
    if (!viewIsActive_) tilePages();
  }
}

// ------------------------------------------------------------------------------- view

void QGPhotoBrowser::viewDidLoad() {
  view()->setBackgroundColor(gfx::Color::black());
  // The scroll view is kPadding wider than the view on each side. Paging then moves one view width
  // plus 2 * kPadding, leaving a gap between pages.
  pagingScrollView_ = std::make_shared<ui::ScrollView>(frameForPagingScrollView());
  pagingScrollView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  pagingScrollView_->setPagingEnabled(true);
  pagingScrollView_->setShowsHorizontalScrollIndicator(false);
  pagingScrollView_->setShowsVerticalScrollIndicator(false);
  pagingScrollView_->setScrollsToTop(false);
  pagingScrollView_->setBackgroundColor(gfx::Color::black());
  // Makes this browser the scroll delegate, so scrolling reaches scrollViewDidScroll and the drag
  // and deceleration handlers.
  pagingScrollView_->setDelegate(
      std::static_pointer_cast<ui::ScrollViewDelegate>(std::static_pointer_cast<QGPhotoBrowser>(sharedController())));
  view()->addSubview(pagingScrollView_);

  toolbar_ = std::make_shared<QGToolbar>(frameForToolbar());
  // The button actions capture a weak pointer, so the buttons do not keep the browser alive.
  std::weak_ptr<QGPhotoBrowser> weak = std::static_pointer_cast<QGPhotoBrowser>(sharedController());
  previousButton_ = makeBrowserBarButton("QGPhotoBrowser.bundle/images/UIBarButtonItemArrowLeft");
  previousButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->gotoPreviousPage();
  });
  nextButton_ = makeBrowserBarButton("QGPhotoBrowser.bundle/images/UIBarButtonItemArrowRight");
  nextButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->gotoNextPage();
  });
  actionButton_ = ui::Button::create(ui::ButtonType::Custom);
  actionButton_->setTitle(textutil::localized("Action"), ui::ControlStateNormal);
  actionButton_->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
  actionButton_->setTitleFont(gfx::Font::systemFont(15));
  actionButton_->setFrame({0, 0, 56, 44});
  actionButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->actionButtonPressed();
  });
  // Sizes photos_ and performs the first layout now that the subviews exist.
  reloadData();
}

bool QGPhotoBrowser::isFirstInStack() const {
  auto nav = navigationController();
  // True only when this browser is the root of its navigation stack. Without a navigation
  // controller it is false.
  return nav && !nav->viewControllers().empty() && nav->viewControllers().front().get() == this;
}

// The toolbar counts as shown only while it is attached to a view, not by its alpha.
bool QGPhotoBrowser::toolbarShown() const { return toolbar_ && toolbar_->superview() != nullptr; }

void QGPhotoBrowser::performLayout() {
  // The flag makes scrollViewDidScroll ignore the offset and content-size changes made below.
  performingLayout_ = true;
  const uint64_t count = numberOfPhotos();
  // Every page is discarded, recycled ones included. The tilePages call at the end builds fresh
  // pages for the current offset.
  for (const auto& page : visiblePages_) page->removeFromSuperview();
  visiblePages_.clear();
  recycledPages_.clear();

  // The toolbar is attached only when enabled and it has something to offer: paging arrows (two or
  // more photos) or the action button.
  if (displayToolBar_ && (count >= 2 || displayActionButton_)) {
    view()->addSubview(toolbar_);
  } else {
    toolbar_->removeFromSuperview();
  }
  using Item = QGToolbar::Item;
  std::vector<Item> items;
  // A fixed space leads only when the action button ends the row. Between them come flexible
  // spacers around the previous and next arrows, or two spacers when there are fewer than two
  // photos.
  if (displayActionButton_) items.push_back({Item::Kind::Fixed, kToolbarFixedSpace, nullptr});
  items.push_back({Item::Kind::Flexible, 0, nullptr});
  if (count >= 2) {
    items.push_back({Item::Kind::Button, 0, previousButton_});
    items.push_back({Item::Kind::Flexible, 0, nullptr});
    items.push_back({Item::Kind::Button, 0, nextButton_});
  } else {
    items.push_back({Item::Kind::Flexible, 0, nullptr});
  }
  items.push_back({Item::Kind::Flexible, 0, nullptr});
  if (displayActionButton_) items.push_back({Item::Kind::Button, 0, actionButton_});
  toolbar_->setItems(std::move(items));
  updateNavigation();

  // As the root, the browser gets a Done button that dismisses it. When pushed, it instead sets
  // the back-button title on the controller just below it.
  if (isFirstInStack()) {
    std::weak_ptr<QGPhotoBrowser> weak = std::static_pointer_cast<QGPhotoBrowser>(sharedController());
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle(textutil::localized("Done"), [weak](ui::BarButtonItem&) {
          if (auto self = weak.lock()) self->doneButtonPressed();
        }));
  } else if (auto nav = navigationController()) {
    const auto& stack = nav->viewControllers();
    for (size_t i = 1; i < stack.size(); ++i) {
      if (stack[i].get() != this) continue;
      auto& below = stack[i - 1]->navigationItem();
      // Saved only the first time, so later layouts do not overwrite the original item with the
      // replacement; viewWillDisappear puts it back.
      if (!previousViewControllerBackButton_) previousViewControllerBackButton_ = below.backBarButtonItem();
      below.setBackBarButtonItem(ui::BarButtonItem::withTitle(backButtonTitle_));
      break;
    }
  }
  // The content holds one slot of scroll-view width per entry in photos_, and the offset shows
  // currentPageIndex_.
  pagingScrollView_->setContentSize(contentSizeForPagingScrollView());
  pagingScrollView_->setContentOffset(contentOffsetForPageAtIndex(currentPageIndex_));
  performingLayout_ = false;
  tilePages();
}

void QGPhotoBrowser::viewWillLayoutSubviews() {
  if (!pagingScrollView_) return;
  // Only a change of size lays the pages out again (it resets their zoom).
  const gfx::Size size = view()->bounds().size;
  if (size == laidOutSize_) return;
  laidOutSize_ = size;
  // The flag stops scrollViewDidScroll from changing the index while the frame and content size
  // shift under the old offset.
  performingLayout_ = true;
  toolbar_->setFrame(frameForToolbar());
  pagingScrollView_->setFrame(frameForPagingScrollView());
  pagingScrollView_->setContentSize(contentSizeForPagingScrollView());
  // The index is saved before the resize and set again afterwards, because the old offset means a
  // different page at the new width.
  const uint64_t current = currentPageIndex_;
  for (const auto& page : visiblePages_) {
    // Page tags are kPageTagBase plus the index, so subtraction gives the index back.
    const uint64_t index = static_cast<uint64_t>(page->tag() - kPageTagBase);
    page->setFrame(frameForPageAtIndex(index));
    if (auto caption = page->captionView()) caption->setFrame(frameForCaptionView(*caption, index));
    // Zoom limits are recomputed for the new bounds, which is what resets the pages' zoom.
    page->setMaxMinZoomScalesForCurrentBounds();
  }
  pagingScrollView_->setContentOffset(contentOffsetForPageAtIndex(current));
  currentPageIndex_ = current;
  // Also unloads photos far from the current page, and preloads its neighbours when its image is
  // already loaded.
  didStartViewingPageAtIndex(current);
  performingLayout_ = false;
}

// ------------------------------------------------------------------------------- geometry

gfx::Rect QGPhotoBrowser::frameForPagingScrollView() {
  gfx::Rect frame = view()->bounds();
  // The shift and the wider frame mirror the page inset in frameForPageAtIndex.
  frame.origin.x -= kPadding;
  frame.size.width += 2 * kPadding;
  return frame;
}

gfx::Rect QGPhotoBrowser::frameForPageAtIndex(uint64_t index) const {
  const gfx::Rect b = pagingScrollView_->bounds();
  // Each slot is one scroll-view width, and the page sits inset by kPadding on both sides. E.g. a
  // 340-wide scroll view with a padding of 10 puts page 2 at x 690 to 1010.
  return {static_cast<double>(index) * b.width() + kPadding, 0, b.width() - 2 * kPadding, b.height()};
}

gfx::Size QGPhotoBrowser::contentSizeForPagingScrollView() const {
  const gfx::Rect b = pagingScrollView_->bounds();
  // Uses photos_.size(), set by reloadData, rather than a fresh count.
  return {b.width() * static_cast<double>(photos_.size()), b.height()};
}

gfx::Point QGPhotoBrowser::contentOffsetForPageAtIndex(uint64_t index) const {
  return {pagingScrollView_->bounds().width() * static_cast<double>(index), 0};
}

gfx::Rect QGPhotoBrowser::frameForToolbar() {
  const gfx::Rect b = view()->bounds();
  const bool landscape = b.width() > b.height();
  // 32 points on a phone in landscape, 44 otherwise. A 568 x 320 phone view gives {0, 288, 568,
  // 32}.
  const double h = !onPad() && landscape ? 32 : 44;
  return {0, b.height() - h, b.width(), h};
}

gfx::Rect QGPhotoBrowser::frameForCaptionView(ui::View& caption, uint64_t index) const {
  const gfx::Rect page = frameForPageAtIndex(index);
  // Gives the caption the page's width before measuring, so sizeThatFits wraps to that width. This
  // changes the caption's frame as a side effect.
  caption.setFrame({0, 0, page.width(), 44});
  const double h = caption.sizeThatFits({page.width(), 0}).height;
  const double t = toolbarShown() ? toolbar_->frame().height() : 0;
  // Sits at the bottom of the page, above the toolbar when it is attached. E.g. a page 480 high, a
  // caption 60 high and a 44-point bar give y = 376.
  return {page.minX(), page.height() - h - t, page.width(), h};
}

// ------------------------------------------------------------------------------- paging

bool QGPhotoBrowser::isDisplayingPageForIndex(uint64_t index) const {
  // Recovers each visible page's index from its tag.
  for (const auto& page : visiblePages_)
    if (static_cast<uint64_t>(page->tag() - kPageTagBase) == index) return true;
  return false;
}

std::vector<std::shared_ptr<QGZoomingScrollView>> QGPhotoBrowser::visiblePages() const { return visiblePages_; }

std::shared_ptr<QGZoomingScrollView> QGPhotoBrowser::pageDisplayedAtIndex(uint64_t index) const {
  for (const auto& page : visiblePages_)
    if (static_cast<uint64_t>(page->tag() - kPageTagBase) == index) return page;
  return nullptr;
}

void QGPhotoBrowser::tilePages() {
  if (!pagingScrollView_) return;
  const uint64_t count = numberOfPhotos();
  if (count == 0) return;
  // A slot counts as visible only when more than 2 * kPadding of it is on screen. E.g. width 340,
  // padding 10, bounds x 330 to 670: first = floor(350/340) = 1, last = floor(649/340) = 1.
  const gfx::Rect visible = pagingScrollView_->bounds();
  const double w = visible.width();
  if (w <= 0) return;
  // Clamps a negative value, as when bouncing before the start, to 0, and anything past the end to
  // the last index.
  auto clampIndex = [count](double v) {
    if (v < 0) return uint64_t{0};
    return std::min(static_cast<uint64_t>(v), count - 1);
  };
  const uint64_t first = clampIndex(std::floor((visible.minX() + 2 * kPadding) / w));
  const uint64_t last = clampIndex(std::floor((visible.maxX() - 2 * kPadding - 1) / w));

  // Pages outside [first, last] are reset, detached and moved to the recycle list, which is then
  // trimmed from its oldest end down to kMaxRecycledPages.
  for (auto it = visiblePages_.begin(); it != visiblePages_.end();) {
    const int64_t index = (*it)->tag() - kPageTagBase;
    if (index < static_cast<int64_t>(first) || index > static_cast<int64_t>(last)) {
      auto page = *it;
      it = visiblePages_.erase(it);
      recycledPages_.push_back(page);
      page->prepareForReuse();
      page->removeFromSuperview();
    } else {
      ++it;
    }
  }
  while (recycledPages_.size() > kMaxRecycledPages) recycledPages_.erase(recycledPages_.begin());

  for (uint64_t index = first; index <= last; ++index) {
    if (isDisplayingPageForIndex(index)) continue;
    std::shared_ptr<QGZoomingScrollView> page;
    // Reuses the most recently recycled page; otherwise a new page is made, tied to this browser.
    if (!recycledPages_.empty()) {
      page = recycledPages_.back();
      recycledPages_.pop_back();
    } else {
      page = QGZoomingScrollView::create(std::static_pointer_cast<QGPhotoBrowser>(sharedController()));
    }
    configurePage(*page, index);
    visiblePages_.push_back(page);
    pagingScrollView_->addSubview(page);
    // A caption view is built anew whenever a page is placed. It is added to the scroll view
    // beside the page, not inside it, and handed to the page so it can be faded and moved with it.
    if (auto caption = captionViewForPhotoAtIndex(index)) {
      caption->setFrame(frameForCaptionView(*caption, index));
      pagingScrollView_->addSubview(caption);
      page->setCaptionView(caption);
    }
  }
}

void QGPhotoBrowser::configurePage(QGZoomingScrollView& page, uint64_t index) {
  page.setFrame(frameForPageAtIndex(index));
  // The tag must be set here, because every visiblePages_ lookup maps back to the index through
  // it. setPhoto receives null when photoAtIndex fails.
  page.setTag(kPageTagBase + static_cast<int>(index));
  page.setPhoto(photoAtIndex(index));
}

std::shared_ptr<ui::View> QGPhotoBrowser::captionViewForPhotoAtIndex(uint64_t index) {
  std::shared_ptr<ui::View> caption;
  std::optional<std::shared_ptr<ui::View>> fromDelegate;
  // Any delegate answer wins, even one holding a null view. Only without one is a QGCaptionView
  // built, and only for a photo that has a caption.
  if (auto d = delegate_.lock()) fromDelegate = d->photoBrowserCaptionViewForPhotoAtIndex(*this, index);
  if (fromDelegate) {
    caption = *fromDelegate;
  } else if (auto photo = photoAtIndex(index); photo && photo->respondsToCaption() && photo->caption()) {
    caption = QGCaptionView::create(photo);
  }
  // New captions start with the same visibility as the rest of the controls.
  if (caption) caption->setAlpha(areControlsHidden() ? 0 : 1);
  return caption;
}

void QGPhotoBrowser::didStartViewingPageAtIndex(uint64_t index) {
  for (uint64_t i = 0; i < photos_.size(); ++i) {
    if (!photos_[i]) continue;
    // Keeps only the photos within one page of index. For index 5, slots 4, 5 and 6 stay, while
    // slot 3 (3 + 2 <= 5) and slot 7 (7 >= 5 + 2) are unloaded and cleared, to be fetched again
    // later.
    if (i + 2 <= index || i >= index + 2) {
      photos_[i]->unloadUnderlyingImage();
      photos_[i].reset();
    }
  }
  auto photo = photoAtIndex(index);
  // Neighbours are preloaded only once the current image is in memory. Otherwise preloading waits
  // for handlePhotoLoadingDidEnd.
  if (photo && !photo->underlyingImage().isEmpty()) loadAdjacentPhotosIfNecessary(photo);
}

void QGPhotoBrowser::loadAdjacentPhotosIfNecessary(const std::shared_ptr<QGPhotoProtocol>& photo) {
  auto page = pageDisplayedAtIndex(currentPageIndex_);
  // Acts only for the photo of the current page, so a neighbour finishing does not start loads
  // further out.
  if (!page || page->photo() != photo) return;
  const uint64_t count = numberOfPhotos();
  auto loadIfNeeded = [this](uint64_t index) {
    auto p = photoAtIndex(index);
    // Loads a neighbour only when it has no image yet. Its end is reported through the same
    // notification.
    if (p && p->underlyingImage().isEmpty()) p->loadUnderlyingImageAndNotify();
  };
  if (currentPageIndex_ > 0) loadIfNeeded(currentPageIndex_ - 1);
  if (currentPageIndex_ + 1 < count) loadIfNeeded(currentPageIndex_ + 1);
}

void QGPhotoBrowser::handlePhotoLoadingDidEnd(const QGPhotoProtocol* photo) {
  // Only visible pages are matched, by address, and only the first match is updated. A photo that
  // is not on screen is ignored.
  for (const auto& page : visiblePages_) {
    if (page->photo().get() != photo) continue;
    // An empty image after the load means it failed.
    if (!photo->underlyingImage().isEmpty()) {
      page->displayImage();
      loadAdjacentPhotosIfNecessary(page->photo());
    } else {
      page->displayImageFailure();
    }
    return;
  }
}

gfx::Image QGPhotoBrowser::imageForPhoto(const std::shared_ptr<QGPhotoProtocol>& photo) {
  if (!photo) return {};
  auto image = photo->underlyingImage();
  // An empty result starts a load whose end arrives later through the notification, so the first
  // call returns an empty image.
  if (image.isEmpty()) photo->loadUnderlyingImageAndNotify();
  return image;
}

void QGPhotoBrowser::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // Ignores other scroll views, scrolling before viewDidAppear, and offsets moved by layout.
  if (&scrollView != pagingScrollView_.get() || !viewIsActive_ || performingLayout_) return;
  tilePages();
  const gfx::Rect visible = pagingScrollView_->bounds();
  // Once the visible x drops below kSwipeToCloseOffset, the browser pops and the page index is
  // left as it was.
  if (isSwipeToClose_ && visible.minX() < kSwipeToCloseOffset) {
    closePhotoBrowser();
    return;
  }
  const uint64_t count = numberOfPhotos();
  if (count == 0 || visible.width() <= 0) return;
  // The current page is the slot holding the bounds' centre. Width 340 and x 500 give midX 670, so
  // index floor(670/340) = 1.
  double f = std::floor(visible.midX() / visible.width());
  uint64_t index = f < 0 ? 0 : std::min(static_cast<uint64_t>(f), count - 1);
  if (index != currentPageIndex_) {
    currentPageIndex_ = index;
    didStartViewingPageAtIndex(index);
  }
}

void QGPhotoBrowser::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
  // Any drag hides the bars and captions with animation, and leaves no timer running.
  if (&scrollView == pagingScrollView_.get()) setControlsHidden(true, true, false);
}

void QGPhotoBrowser::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
  // The title and arrows update only once scrolling settles.
  if (&scrollView == pagingScrollView_.get()) updateNavigation();
}

void QGPhotoBrowser::closePhotoBrowser() {
  // Marking the browser inactive first means scroll events during the pop neither tile nor close
  // again.
  viewIsActive_ = false;
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QGPhotoBrowser::doneButtonPressed() { dismissViewController(true); }

void QGPhotoBrowser::updateNavigation() {
  const uint64_t count = numberOfPhotos();
  if (count > 1) {
    // With two or more photos, the title shows the 1-based page and the count; index 2 of 5 shows
    // 3 and 5.
    navigationItem().setTitle("第" + std::to_string(currentPageIndex_ + 1) + "张（共" + std::to_string(count) + "张）");
  } else {
    navigationItem().setTitle("");
  }
  if (previousButton_) previousButton_->setEnabled(currentPageIndex_ > 0);
  // count > 0 keeps count - 1 from wrapping around on an unsigned zero.
  if (nextButton_) nextButton_->setEnabled(count > 0 && currentPageIndex_ < count - 1);
}

void QGPhotoBrowser::jumpToPageAtIndex(uint64_t index) {
  if (pagingScrollView_ && index < numberOfPhotos()) {
    const gfx::Rect frame = frameForPageAtIndex(index);
    // The page's x minus kPadding equals index times the width, the same offset
    // contentOffsetForPageAtIndex gives.
    pagingScrollView_->setContentOffset({frame.minX() - kPadding, 0});
    updateNavigation();
  }
  // The hide timer restarts even when the index is out of range.
  hideControlsAfterDelay();
}

// ------------------------------------------------------------------------------- controls

void QGPhotoBrowser::setControlsHidden(bool hidden, bool animated, bool permanent) {
  // Cancels any pending auto-hide. The status bar, navigation bar, toolbar and every visible
  // caption then share one alpha.
  cancelControlHiding();
  ui::StatusBar::shared().setHidden(hidden, animated ? ui::StatusBarAnimation::Fade : ui::StatusBarAnimation::None);
  const double alpha = hidden ? 0 : 1;
  auto apply = [this, alpha] {
    if (auto nav = navigationController()) nav->navigationBar()->setAlpha(alpha);
    if (toolbar_) toolbar_->setAlpha(alpha);
    for (const auto& page : visiblePages_)
      if (auto caption = page->captionView()) caption->setAlpha(alpha);
  };
  if (animated)
    ui::View::animate(kFadeDuration, apply);
  else
    apply();
  // hideControlsAfterDelay returns early when the controls are hidden, so a new timer starts only
  // when they end up visible.
  if (!permanent) hideControlsAfterDelay();
}

void QGPhotoBrowser::cancelControlHiding() {
  if (!controlVisibilityTimer_) return;
  controlVisibilityTimer_->invalidate();
  controlVisibilityTimer_.reset();
}

void QGPhotoBrowser::hideControlsAfterDelay() {
  if (areControlsHidden()) return;
  cancelControlHiding();
  std::weak_ptr<QGPhotoBrowser> weak = std::static_pointer_cast<QGPhotoBrowser>(sharedController());
  // A one-shot timer of kHideDelay that holds only a weak pointer, so it does nothing if the
  // browser is gone.
  controlVisibilityTimer_ = base::Timer::scheduled(kHideDelay, false, [weak](base::Timer&) {
    if (auto self = weak.lock()) self->hideControls();
  });
}

bool QGPhotoBrowser::isControlHidingScheduled() const {
  return controlVisibilityTimer_ && controlVisibilityTimer_->isValid();
}

// Visibility is read from the toolbar's alpha. A browser without a toolbar counts as showing its
// controls.
bool QGPhotoBrowser::areControlsHidden() const { return toolbar_ && toolbar_->alpha() == 0; }

void QGPhotoBrowser::toggleControls() { setControlsHidden(!areControlsHidden(), true, false); }

// ------------------------------------------------------------------------------- appearance

void QGPhotoBrowser::viewWillAppear(bool animated) {
  if (!onPad()) {
    // Saved on phones only, so viewWillDisappear can restore the style.
    previousStatusBarStyle_ = static_cast<int>(ui::StatusBar::shared().style());
    ui::StatusBar::shared().setStyle(ui::StatusBarStyle::LightContent, animated);
  }
  auto nav = navigationController();
  // The bar's look is saved only when the browser is not yet active and is not the root. As the
  // root, it is never restored.
  if (nav && !viewIsActive_ && !isFirstInStack()) {
    auto bar = nav->navigationBar();
    previousNavBarTint_ = bar->barTintColor();
    previousNavBarTranslucent_ = bar->isTranslucent();
    previousNavBarBackground_ = bar->backgroundImage();
    didSavePreviousStateOfNavBar_ = true;
  }
  if (nav) {
    auto bar = nav->navigationBar();
    // The half-black translucent look is applied on every appearance, whether or not the old look
    // was saved.
    bar->setBarTintColor(gfx::Color(0, 0, 0, 0.5));
    bar->setTranslucent(true);
    bar->resetBackgroundImage();
  }
  hideControlsAfterDelay();
}

void QGPhotoBrowser::viewDidAppear(bool) { viewIsActive_ = true; }

void QGPhotoBrowser::viewWillDisappear(bool) {
  auto nav = navigationController();
  // Leaving means there is no navigation controller, or this browser is no longer in its stack. A
  // browser covered by another pushed controller still counts as present.
  const bool leaving = !nav || std::none_of(nav->viewControllers().begin(), nav->viewControllers().end(),
                                            [this](const auto& c) { return c.get() == this; });
  if (leaving) {
    viewIsActive_ = false;
    if (auto parent = nav; parent && didSavePreviousStateOfNavBar_) {
      auto bar = parent->navigationBar();
      bar->setBarTintColor(previousNavBarTint_);
      bar->setTranslucent(previousNavBarTranslucent_);
      if (previousNavBarBackground_)
        bar->setBackgroundImage(*previousNavBarBackground_);
      else
        bar->resetBackgroundImage();
      bar->setAlpha(1);
      // The back item saved in performLayout is put back on the navigation controller's top
      // controller.
      if (auto top = parent->topViewController())
        top->navigationItem().setBackBarButtonItem(previousViewControllerBackButton_);
    }
  }
  base::RunLoop::main().cancelPerforms(this);
  // Cancels pending performs for this browser and brings the controls back visible with no hide
  // timer.
  setControlsHidden(false, false, true);
  if (!onPad()) ui::StatusBar::shared().setStyle(static_cast<ui::StatusBarStyle>(previousStatusBarStyle_), true);
  if (auto d = delegate_.lock()) d->photoBrowserWillDisappear(*this);
}

void QGPhotoBrowser::didReceiveMemoryWarning() {
  // Drops the loaded images but keeps the photo objects and the visible pages.
  for (const auto& photo : photos_)
    if (photo) photo->unloadUnderlyingImage();
  recycledPages_.clear();
}

// ------------------------------------------------------------------------------- actions

void QGPhotoBrowser::actionButtonPressed() {
  // A press while the sheet is open dismisses it as Cancel would.
  if (actionsSheet_) {
    actionsSheet_->dismissWithClickedButtonIndex(actionsSheet_->cancelButtonIndex(), true);
    actionsSheet_.reset();
    return;
  }
  auto photo = photoAtIndex(currentPageIndex_);
  // Needs the current image in memory. The buttons are Save and Copy, plus Email only where mail
  // can be sent.
  if (numberOfPhotos() == 0 || !photo || photo->underlyingImage().isEmpty()) return;
  setControlsHidden(false, false, true);
  std::vector<std::string> buttons{textutil::localized("Save"), textutil::localized("Copy")};
  if (ui::MailComposer::canSendMail()) buttons.push_back(textutil::localized("Email"));
  actionsSheet_ = std::make_shared<ui::ActionSheet>("", textutil::localized("Cancel"), buttons);
  std::weak_ptr<QGPhotoBrowser> weak = std::static_pointer_cast<QGPhotoBrowser>(sharedController());
  const int others = static_cast<int>(buttons.size());
  // The sheet reference clears first, so the next press opens a new sheet. Indexes 0 to others - 1
  // follow the button order.
  actionsSheet_->clickedButtonAtIndex = [weak, others](int index) {
    auto self = weak.lock();
    if (!self) return;
    self->actionsSheet_.reset();
    if (index < 0 || index >= others) return;  // the cancel button
    if (index == 0)
      self->savePhoto();
    else if (index == 1)
      self->copyPhoto();
    else
      self->emailPhoto();
    self->hideControlsAfterDelay();
  };
  actionsSheet_->showInView(view().get());
}

void QGPhotoBrowser::savePhoto() {
  auto photo = photoAtIndex(currentPageIndex_);
  if (!photo || photo->underlyingImage().isEmpty()) return;
  showProgressHUDWithMessage(textutil::localized("Saving") + "…");
  std::weak_ptr<QGPhotoBrowser> weak = std::static_pointer_cast<QGPhotoBrowser>(sharedController());
  // The posted work holds the image taken now, so paging away before it runs does not change what
  // is written.
  base::RunLoop::main().post([weak, image = photo->underlyingImage()] {
    ui::PhotoAlbum::writeImage(image, [weak](const std::optional<std::filesystem::path>& file, const std::string&) {
      auto self = weak.lock();
      if (!self) return;
      // A returned file path counts as success; no path means failure.
      self->showProgressHUDCompleteMessage(file ? textutil::localized("Saved") : textutil::localized("Failed"));
      self->hideControlsAfterDelay();
    });
  });
}

void QGPhotoBrowser::copyPhoto() {
  auto photo = photoAtIndex(currentPageIndex_);
  if (!photo || photo->underlyingImage().isEmpty()) return;
  showProgressHUDWithMessage(textutil::localized("Copying") + "…");
  std::weak_ptr<QGPhotoBrowser> weak = std::static_pointer_cast<QGPhotoBrowser>(sharedController());
  base::RunLoop::main().post([weak, image = photo->underlyingImage()] {
    auto self = weak.lock();
    if (!self) return;
    // If PNG encoding fails, the pasteboard is left untouched and failure is reported.
    auto png = image.pngData();
    if (png) ui::Pasteboard::general().setData(*png, ui::Pasteboard::kTypePNG);
    self->showProgressHUDCompleteMessage(png ? textutil::localized("Copied") : textutil::localized("Failed"));
    self->hideControlsAfterDelay();
  });
}

void QGPhotoBrowser::emailPhoto() {
  auto photo = photoAtIndex(currentPageIndex_);
  if (!photo || photo->underlyingImage().isEmpty()) return;
  showProgressHUDWithMessage(textutil::localized("Preparing") + "…");
  std::weak_ptr<QGPhotoBrowser> weak = std::static_pointer_cast<QGPhotoBrowser>(sharedController());
  base::RunLoop::main().post([weak, image = photo->underlyingImage()] {
    auto self = weak.lock();
    if (!self) return;
    ui::MailMessage message;
    message.subject = "Photo";
    // An image that cannot be encoded is attached as empty data.
    message.attachments.push_back({image.pngData().value_or(""), "png", "Photo.png"});
    ui::MailComposer::compose(std::move(message), [](ui::MailResult result) {
      // Only a Failed result raises an alert; every other result is silent.
      if (result != ui::MailResult::Failed) return;
      auto alert = std::make_shared<ui::AlertView>(textutil::localized("Email"),
                                                   textutil::localized("Email failed to send. Please try again."),
                                                   textutil::localized("Dismiss"), std::vector<std::string>{});
      alert->show();
    });
    // The indicator hides as soon as the composer starts, without a completion message.
    self->hideProgressHUD(false);
  });
}

// ------------------------------------------------------------------------------- progress

ProgressHudView& QGPhotoBrowser::progressHUDView() {
  // Created on first use, sized to the view, with a checkmark as its completion view. Later calls
  // only raise it above the pages.
  if (!progressHUD_) {
    progressHUD_ = QGProgressHud::create(view()->bounds());
    progressHUD_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    auto check = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("QGPhotoBrowser.bundle/images/Checkmark"));
    progressHUD_->setCustomView(check);
    view()->addSubview(progressHUD_);
  }
  view()->bringSubviewToFront(progressHUD_.get());
  return *progressHUD_;
}

void QGPhotoBrowser::showProgressHUDWithMessage(const std::string& message) {
  auto& hud = progressHUDView();
  hud.setLabelText(message);
  hud.setMode(ProgressHudView::Mode::Indeterminate);
  hud.show(true);
  // The navigation bar ignores touches while work is in progress. Both completion paths below turn
  // them back on.
  if (auto nav = navigationController()) nav->navigationBar()->setUserInteractionEnabled(false);
}

void QGPhotoBrowser::showProgressHUDCompleteMessage(const std::string& message) {
  auto& hud = progressHUDView();
  // A message switches to the checkmark view and fades after 1.5 seconds. An empty message just
  // hides the indicator.
  if (!message.empty()) {
    if (!hud.isShowing()) hud.show(true);
    hud.setLabelText(message);
    hud.setMode(ProgressHudView::Mode::CustomView);
    hud.hideAfterDelay(true, 1.5);
  } else {
    hud.hide(true);
  }
  if (auto nav = navigationController()) nav->navigationBar()->setUserInteractionEnabled(true);
}

void QGPhotoBrowser::hideProgressHUD(bool animated) {
  progressHUDView().hide(animated);
  if (auto nav = navigationController()) nav->navigationBar()->setUserInteractionEnabled(true);
}
