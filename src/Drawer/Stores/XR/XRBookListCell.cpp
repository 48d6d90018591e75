/*
 * Builds and fills the XR store's tiled table rows. A cell receives the whole list and a start
 * index through setItemArray, which only marks it unbuilt; the next layoutSubviews makes one tile
 * per item in range, fixed-width tiles with equal gaps. Book tiles show a cached cover at once, or
 * the default cover with the URL queued; startImgRequest fetches the queue one URL at a time, each
 * answer caching the image, refreshing the tiles from the cache and starting the next. Each tile's
 * button carries the item's list index as its tag and reports taps to the cell's weakly held
 * delegate.
 */
#include "Drawer/Stores/XR/XRBookListCell.h"

#include "Drawer/Stores/Records/VQBookList.h"
#include "OnlineSources/Records/ZSBook.h"
#include "Store/Records/VQBook.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/Network/VQImageDownloadRequest.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/UIImageEx.h"
#include "base/RunLoop.h"
#include "gfx/Font.h"
#include "ui/Device.h"

namespace {
// Title, author and cover URL read from either kind of book record.
struct TileText {
  std::string name, author, cover;
};
TileText tileTextOf(const JWBaseDataObject& record) {
  if (auto book = dynamic_cast<const VQBook*>(&record))
    return {book->bookName(), book->bookAuthor(), book->bookCoverURL()};
  if (auto book = dynamic_cast<const ZSBook*>(&record)) return {book->title(), book->author(), book->cover()};
  // Any other record type yields empty fields: the tile shows the default cover and blank labels,
  // and nothing is queued.
  return {};
}
}  // namespace

// ------------------------------------------------------------------------ tiles

std::shared_ptr<XRBookStoreItemView> XRBookStoreItemView::initWithSize(gfx::Size size) {
  // build runs once the tile is owned by a shared pointer, since it takes a weak pointer from
  // shared() for the button's action.
  auto tile = std::make_shared<XRBookStoreItemView>(size);
  tile->build();
  return tile;
}

void XRBookStoreItemView::build() {
  XRBookItemView::build();
  // The author label takes the read-percent label's frame and that label is removed, so the author
  // shows in its place.
  authorLabel_ = std::make_shared<ui::Label>(percentLabel()->frame());
  authorLabel_->setFont(gfx::Font::systemFont(11));
  authorLabel_->setTextColor(gfx::Color::black());
  authorLabel_->setTextAlignment(gfx::TextAlignment::Center);
  authorLabel_->setBackgroundColor(gfx::Color::clear());
  percentLabel()->removeFromSuperview();
  contentView()->addSubview(authorLabel_);
  // Added last, the clear button lies above the other subviews and receives the taps on the tile.
  button_ = std::make_shared<ui::Button>();
  button_->setFrame(bounds());
  button_->setBackgroundColor(gfx::Color::clear());
  addSubview(button_);
  std::weak_ptr<XRBookStoreItemView> weak = std::static_pointer_cast<XRBookStoreItemView>(shared());
  // Each tap calls clicked(); addTarget adds further actions to this same button.
  button_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto tile = weak.lock()) tile->clicked();
  });
}

void XRBookStoreItemView::layoutSubviews() {
  XRBookItemView::layoutSubviews();
  // Layout can run before build has made the label and button; nothing is moved then.
  if (!authorLabel_) return;
  authorLabel_->setFrame(percentLabel()->frame());
  button_->setFrame(bounds());
}

void XRBookStoreItemView::setAuthor(const std::string& author) { authorLabel_->setText(author); }

// The action gets the button's tag, which setItemTag sets to the item's list index; each call adds
// one more action.
void XRBookStoreItemView::addTarget(std::function<void(int tag)> action) {
  button_->addAction(ui::ControlEventTouchUpInside,
                     [action](ui::Control& c, const ui::Event*) { action(static_cast<ui::View&>(c).tag()); });
}

void XRBookStoreItemView::setItemTag(int tag) { button_->setTag(tag); }

void XRBookStoreItemView::updateCover() {
  // An empty name skips the cache; a name the cache does not hold also falls back to the default
  // cover.
  gfx::Image cover = coverName_.empty() ? gfx::Image{} : JWImageCacheManager::manager().imageWithName(coverName_);
  coverView()->setImage(cover ? cover : UIImageEx::imageNamed("defaultBookcover"));
}

std::shared_ptr<XRBookCategoryItemView> XRBookCategoryItemView::create(const gfx::Rect& frame) {
  // Constructed with new because the constructor is protected; build then runs on the owned tile,
  // which shared() needs.
  std::shared_ptr<XRBookCategoryItemView> tile(new XRBookCategoryItemView(frame));
  tile->build();
  return tile;
}

void XRBookCategoryItemView::build() {
  const double w = bounds().width();
  bgView_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("categorys_bg"));
  bgView_->setFrame(bounds());
  addSubview(bgView_);
  // Name and count labels span the tile's width at fixed heights; the count label starts hidden.
  nameLabel_ = std::make_shared<ui::Label>(gfx::Rect{0, 35, w, 23});
  nameLabel_->setFont(gfx::Font::boldSystemFont(18));
  nameLabel_->setTextColor(gfx::Color::black());
  nameLabel_->setTextAlignment(gfx::TextAlignment::Center);
  nameLabel_->setBackgroundColor(gfx::Color::clear());
  addSubview(nameLabel_);
  countLabel_ = std::make_shared<ui::Label>(gfx::Rect{0, 65, w, 18});
  countLabel_->setFont(gfx::Font::systemFont(14));
  countLabel_->setTextColor(gfx::Color::lightGray());
  countLabel_->setTextAlignment(gfx::TextAlignment::Center);
  countLabel_->setBackgroundColor(gfx::Color::clear());
  countLabel_->setHidden(true);
  addSubview(countLabel_);
  // A 40% black overlay, hidden until a tap, darkens the tile as feedback.
  clickBlackView_ = std::make_shared<ui::View>(bounds());
  clickBlackView_->setBackgroundColor(gfx::Color::black());
  clickBlackView_->setAlpha(0.4);
  clickBlackView_->setHidden(true);
  addSubview(clickBlackView_);
  button_ = std::make_shared<ui::Button>();
  button_->setFrame(bounds());
  button_->setBackgroundColor(gfx::Color::clear());
  addSubview(button_);
  std::weak_ptr<XRBookCategoryItemView> weak = std::static_pointer_cast<XRBookCategoryItemView>(shared());
  button_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto tile = weak.lock()) tile->clicked();
  });
}

// The count is stored as text, e.g. 1200 becomes "1200", even while its label stays hidden.
void XRBookCategoryItemView::setCategoryName(const std::string& name, int64_t totalNum) {
  nameLabel_->setText(name);
  countLabel_->setText(std::to_string(totalNum));
}

void XRBookCategoryItemView::addTarget(std::function<void(int tag)> action) {
  button_->addAction(ui::ControlEventTouchUpInside,
                     [action](ui::Control& c, const ui::Event*) { action(static_cast<ui::View&>(c).tag()); });
}

void XRBookCategoryItemView::setItemTag(int tag) { button_->setTag(tag); }

// The overlay shows for half a second; the weak pointer skips unClicked if the tile is gone by
// then.
void XRBookCategoryItemView::clicked() {
  clickBlackView_->setHidden(false);
  std::weak_ptr<XRBookCategoryItemView> weak = std::static_pointer_cast<XRBookCategoryItemView>(shared());
  base::RunLoop::main().performAfter(this, 0.5, [weak] {
    if (auto tile = weak.lock()) tile->unClicked();
  });
}

void XRBookCategoryItemView::unClicked() { clickBlackView_->setHidden(true); }

// ------------------------------------------------------------------------ book row

XRBookListCell::~XRBookListCell() {
  // A running cover download is cancelled with the cell.
  if (imgRequest_) imgRequest_->cancel();
}

int XRBookListCell::itemsPerRow() { return onPad() ? 5 : 3; }

// Only records the items; tiles are built on the next layout, so several calls before it build
// once, with the last range.
void XRBookListCell::setItemArray(std::vector<std::shared_ptr<JWBaseDataObject>> items, int64_t startIndex) {
  items_ = std::move(items);
  startIndex_ = startIndex;
  built_ = false;
  setNeedsLayout();
}

void XRBookListCell::resetCell() {
  for (const auto& tile : tiles_) tile->removeFromSuperview();
  tiles_.clear();
  queue_.clear();
  // The queue is emptied first, so nothing remains for startImgRequest to fetch for the old row.
  if (imgRequest_) imgRequest_->cancel();
  imgRequest_.reset();
  built_ = false;
}

void XRBookListCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  // Tiles are built once per setItemArray or resetCell, not on every layout pass.
  if (!built_) buildTiles();
}

void XRBookListCell::buildTiles() {
  // Marked built at once; the tiles only rebuild after the next setItemArray or resetCell.
  built_ = true;
  for (const auto& tile : tiles_) tile->removeFromSuperview();
  tiles_.clear();
  queue_.clear();
  const int n = itemsPerRow();
  const double w = bounds().width();
  // Equal gaps around 84-point tiles: a phone row of 3 uses 252 points, so width 320 gives
  // (320-252)/4 = 17; a pad row of 5 uses 420, so width 768 gives (768-420)/6 = 58.
  const double gap = onPad() ? (w - 420) / 6 : (w - 252) / 4;
  std::weak_ptr<XRBookListCell> weak = std::static_pointer_cast<XRBookListCell>(shared());
  for (int k = 0; k < n; ++k) {
    const int64_t index = startIndex_ + k;
    // Stops at the list's end, so the last row may hold fewer tiles; a negative start shows none.
    if (index < 0 || index >= static_cast<int64_t>(items_.size())) break;
    const TileText text = tileTextOf(*items_[static_cast<size_t>(index)]);
    auto tile = XRBookStoreItemView::initWithSize({88, 150});
    // Tile k sits at gap + (gap+84)k, e.g. x 17, 118 and 219 with gap 17.
    tile->setFrame({gap + (gap + 84) * k, 10, 84, 150});
    // The cover's cache name is derived from its URL; a record without a URL gets no name.
    const std::string name = text.cover.empty() ? std::string() : JWImageCacheManager::imageNameForURL(text.cover);
    gfx::Image cached = name.empty() ? gfx::Image{} : JWImageCacheManager::manager().imageWithName(name);
    if (!cached) {
      cached = UIImageEx::imageNamed("defaultBookcover");
      // Only a cover with a URL is queued; otherwise the default cover stays.
      if (!text.cover.empty()) queue_.push_back(text.cover);
    }
    tile->setCover(cached, text.name, 0);
    tile->setAuthor(text.author);
    // Stored so updateCover can pick the image from the cache once its download lands.
    tile->setCoverName(name);
    // The tag is the index in the whole list, not in the row, e.g. 7 for the second tile of row 2
    // with 3 per row.
    tile->setItemTag(static_cast<int>(index));
    // The action holds the cell weakly and reports through the delegate only if both still exist.
    tile->addTarget([weak](int tag) {
      auto cell = weak.lock();
      if (!cell) return;
      if (auto d = cell->delegate_.lock()) d->xrBookListCellBookClickedAtIndex(*cell, tag);
    });
    contentView()->addSubview(tile);
    tiles_.push_back(tile);
  }
  // Downloads begin after all tiles are placed, for the covers queued above.
  startImgRequest();
}

void XRBookListCell::startImgRequest() {
  // At most one download per cell: the current one is cancelled before the next starts.
  if (imgRequest_) imgRequest_->cancel();
  imgRequest_.reset();
  if (queue_.empty()) return;
  // URLs are fetched in queue order, one per request.
  imgRequest_ = VQImageDownloadRequest::create(queue_.front());
  queue_.pop_front();
  imgRequest_->start(std::static_pointer_cast<XRBookListCell>(shared()), &XRBookListCell::requestCompleted,
                     &XRBookListCell::requestFailed);
}

void XRBookListCell::updateItemCover() {
  for (const auto& tile : tiles_) tile->updateCover();
}

void XRBookListCell::requestCompleted(const std::shared_ptr<JWRequest>& request) {
  // Data that does not decode into an image is skipped, and the queue moves on.
  gfx::Image image = gfx::Image::fromData(request->receiveData());
  if (image) {
    // Cached under the name derived from the request's URL, the same name buildTiles gave the
    // tile.
    JWImageCacheManager::manager().cacheImage(image, JWImageCacheManager::imageNameForURL(request->urlString()));
    // Each tile rereads the cache by its own name, so the tile whose name matches gets its cover.
    updateItemCover();
  }
  startImgRequest();
}

// A failed cover leaves the default cover in place.
void XRBookListCell::requestFailed(const std::shared_ptr<JWRequest>&) { startImgRequest(); }

// ------------------------------------------------------------------------ category row

int XRBookCategoryCell::itemsPerRow() { return onPad() ? 3 : 2; }

// As with book rows, the tiles wait for the next layout.
void XRBookCategoryCell::setItemArray(std::vector<std::shared_ptr<JWBaseDataObject>> items, int64_t startIndex) {
  items_ = std::move(items);
  startIndex_ = startIndex;
  built_ = false;
  setNeedsLayout();
}

// Category rows have no downloads, so only the tiles go.
void XRBookCategoryCell::resetCell() {
  for (const auto& tile : tiles_) tile->removeFromSuperview();
  tiles_.clear();
  built_ = false;
}

void XRBookCategoryCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  if (!built_) layoutItems();
}

void XRBookCategoryCell::layoutItems() {
  built_ = true;
  for (const auto& tile : tiles_) tile->removeFromSuperview();
  tiles_.clear();
  const int n = itemsPerRow();
  const double w = bounds().width();
  // 148-point tiles with equal gaps: a phone row of 2 at width 320 gives (320-296)/3 = 8; a pad
  // row of 3 at width 768 gives (768-444)/4 = 81.
  const double gap = onPad() ? (w - 444) / 4 : (w - 296) / 3;
  std::weak_ptr<XRBookCategoryCell> weak = std::static_pointer_cast<XRBookCategoryCell>(shared());
  for (int k = 0; k < n; ++k) {
    const int64_t index = startIndex_ + k;
    if (index < 0 || index >= static_cast<int64_t>(items_.size())) break;
    auto category = std::dynamic_pointer_cast<VQCategory>(items_[static_cast<size_t>(index)]);
    // A record that is not a category leaves its slot empty; later tiles keep their positions.
    if (!category) continue;
    auto tile = XRBookCategoryItemView::create({gap + (gap + 148) * k, 10, 148, 106});
    tile->setCategoryName(category->categoryName(), category->categoryBookCount());
    // As for books, the tag is the index in the whole list.
    tile->setItemTag(static_cast<int>(index));
    tile->addTarget([weak](int tag) {
      auto cell = weak.lock();
      if (!cell) return;
      if (auto d = cell->delegate_.lock()) d->xrBookCategoryCellCategoryClickedAtIndex(*cell, tag);
    });
    contentView()->addSubview(tile);
    tiles_.push_back(tile);
  }
}
