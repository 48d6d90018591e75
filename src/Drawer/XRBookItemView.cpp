/*
 * Builds and fills one shelf-grid tile. build() creates every subview once, with the optional ones
 * hidden. The two request methods turn a shelf record, through bookTileContent, into a cover,
 * texts, a badge and an ad type. setDownloadRequest hooks a request's progress into the bar, and
 * clicked, setEditMode and doSelected toggle the veils and the check mark. layoutSubviews places
 * every part from the tile's bounds and adType_, which is why each setter that changes what shows
 * also calls setNeedsLayout. XRTBCell is a separate two-label table row filled from the same kind
 * of record.
 */
#include "Drawer/XRBookItemView.h"

#include <cstdio>

#include "Ads/BookTileContent.h"
#include "Ads/XRPointsManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Store/Records/VQBookDetail.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/XRNewView.h"
#include "Utilites/UIColorEx.h"
#include "base/Bundle.h"
#include "base/RunLoop.h"
#include "base/TextCodec.h"
#include "gfx/Font.h"
#include "Utilites/TextHelpers.h"

namespace {

// Common setup for the tile's centred labels on a clear background. Callers change font, line and
// size settings afterwards where needed.
std::shared_ptr<ui::Label> tileLabel(const gfx::Font& font, const gfx::Color& color) {
  auto l = std::make_shared<ui::Label>();
  l->setBackgroundColor(gfx::Color::clear());
  l->setTextAlignment(gfx::TextAlignment::Center);
  l->setTextColor(color);
  l->setFont(font);
  return l;
}

}  // namespace

// Tiles are meant to come from here, which runs construction and then build(). A tile made by the
// constructor alone has none of its subviews, yet every other method dereferences them.
std::shared_ptr<XRBookItemView> XRBookItemView::initWithSize(gfx::Size size) {
  auto tile = std::make_shared<XRBookItemView>(size);
  tile->build();
  return tile;
}

XRBookItemView::XRBookItemView(gfx::Size size) : XRGridMoveItem(size) {}

// Unhooks the progress callback so the request stops calling into a tile that is going away.
XRBookItemView::~XRBookItemView() { detachDownload(); }

void XRBookItemView::build() {
  XRGridMoveItem::build();
  auto content = contentView();

  // The resizable caps keep the paper frame's edges unstretched when layoutSubviews sizes it to
  // the tile.
  bgView_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("clip_n").resizable({2, 1, 8, 6}));
  coverView_ = std::make_shared<ui::ImageView>();
  coverView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  coverView_->setClipsToBounds(true);
  // The cover download writes into coverView_, so this wiring must come after coverView_ exists
  // and before any downOnlineCover call.
  coverDownload_->setCover(coverView_);
  bookNameLabel_ = tileLabel(gfx::Font::systemFont(12), gfx::Color::black());
  percentLabel_ = tileLabel(gfx::Font::systemFont(11), gfx::Color::black());
  shadowView_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("clip_press").resizable({8, 8, 8, 8}));
  shadowView_->setHidden(true);

  progressView_ = std::make_shared<ui::RoundedProgressView>();
  progressView_->setOuterColor(UIColorEx::colorFromHex("ff6418"));
  progressView_->setInnerColor(UIColorEx::colorFromHex("ffffff"));
  progressView_->setProgress(0);
  progressView_->setHidden(true);

  clickBlackView_ = std::make_shared<ui::View>();
  clickBlackView_->setBackgroundColor(gfx::Color(0, 0, 0, 0.4));
  clickBlackView_->setHidden(true);
  topEditView_ = std::make_shared<ui::View>();
  topEditView_->setBackgroundColor(gfx::Color(1, 1, 1, 0.4));
  topEditView_->setHidden(true);
  selectedView_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("edit_selected"));
  selectedView_->setHidden(true);
  typeConerView_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("online_booktype"));
  typeConerView_->setHidden(true);
  updatedView_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("online_updated"));
  updatedView_->setHidden(true);

  titleLable_ = tileLabel(gfx::Font::boldSystemFont(13), gfx::Color::white());
  titleLable_->setNumberOfLines(0);
  titleLable_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
  titleLable_->setAdjustsFontSizeToFitWidth(true);
  titleLable_->setMinimumFontSize(9);
  titleLable_->setHidden(true);
  timeLable_ = tileLabel(gfx::Font::boldSystemFont(8), gfx::Color::white());
  timeLable_->setHidden(true);

  // Starts with an empty frame. layoutSubviews sizes and places the badge only while it is
  // visible.
  newView_ = XRNewView::create(gfx::Rect());
  newView_->setHidden(true);

  // The long-press frame lies behind everything; paper, cover, texts and marks live in the
  // content view; the bar, the veils, the check mark and the badge lie over it.
  content->addSubview(shadowView_);
  content->addSubview(bgView_);
  content->addSubview(coverView_);
  content->addSubview(bookNameLabel_);
  content->addSubview(percentLabel_);
  content->addSubview(typeConerView_);
  content->addSubview(updatedView_);
  content->addSubview(titleLable_);
  content->addSubview(timeLable_);
  addSubview(progressView_);
  addSubview(clickBlackView_);
  addSubview(topEditView_);
  addSubview(selectedView_);
  addSubview(newView_);
}

// Only stores the value. layoutSubviews switches on it to decide which title texts and badge show.
void XRBookItemView::setAdType(int64_t type) {
  adType_ = type;
  setNeedsLayout();
}

// A null record leaves the tile untouched. In this method the updated ribbon is only ever shown,
// never hidden.
void XRBookItemView::requestLayoutWithBook(const std::shared_ptr<XRBook>& book) {
  if (!book) return;
  if (book->isOnlineBook() && book->bUpdated()) showUpdatedInfo();
  bOnline_ = book->isOnlineBook();

  // Only records with extType 0 set the ad type. Any other record keeps the current adType_, which
  // is -1 on a fresh tile. Type 80 starts the rotating cover on coverView_.
  if (book->extType() == 0) {
    setAdType(book->adType());
    if (adType_ == 80) dynamicCover_.start(coverView_);
  }
  // bookTileContent derives the cover image, the badge, the cover address and whether the record
  // has its own cover, using the default style.
  const BookTileContent content = bookTileContent(*book, dynamicCover_, BookTileStyle{});
  // For a badge tile, a present count shows the badge and an absent count hides it. Tiles that are
  // not badge tiles leave the badge as it was.
  if (content.badgeTile) {
    if (content.badge)
      setUpdateNum(*content.badge);
    else
      newView_->setHidden(true);
  }
  // The remote cover starts loading here; setCover below still puts content.cover on the view in
  // the meantime.
  if (content.coverURL) downOnlineCover(*content.coverURL);
  setCover(content.cover, book->bookName(), book->progress());
}

void XRBookItemView::requestLayoutOnNamedShelf(const std::shared_ptr<XRBook>& book) {
  if (!book) return;
  static constexpr BookTileStyle kNamedShelfStyle{
      .adPlaceholder = nullptr, .serviceCovers = true, .dynamicPlaceholder = nullptr, .fetchAdThumb = false};
  const BookTileContent content = bookTileContent(*book, dynamicCover_, kNamedShelfStyle);
  // Only extType-0 records without their own cover are handled here. Type 20 shows the record's
  // name and creation date as title and time, 40 shows a localized help title, and any other type
  // leaves adType_ unchanged. Every such record also turns on bShowPoint_, which must happen
  // before setCover reads it.
  if (book->extType() == 0 && !content.ownCover) {
    switch (book->adType()) {
      case 0:
        setAdType(0);
        break;
      case 20:
        setAdType(20);
        showTitle(book->bookName(), book->createdDate());
        break;
      case 40:
        setAdType(40);
        showTitle(base::Bundle::localizedString("Help"), std::nullopt);
        break;
      default:
        break;
    }
    setBShowPoint(true);
  }
  setCover(content.cover, book->bookName(), book->progress());
  if (book->isOnlineBook() && book->bUpdated()) showUpdatedInfo();
  bOnline_ = book->isOnlineBook();
}

// With bShowPoint_ off, the percent label shows the read percent. With it on, the label shows the
// remaining points balance, and only the tile whose name equals the localized "Point Manager"
// string leaves it visible.
void XRBookItemView::setCover(const gfx::Image& cover, const std::string& bookName, double readPercent) {
  coverView_->setImage(cover);
  bookNameLabel_->setText(bookName);
  if (!bShowPoint_) {
    percentLabel_->setText(textutil::percentText(readPercent));
    percentLabel_->setHidden(false);
  } else {
    percentLabel_->setText("总积分:" + std::to_string(XRPointsManager::shareManager().pointsRemained()));
    percentLabel_->setHidden(bookName != base::Bundle::localizedString("Point Manager"));
  }
  setNeedsLayout();
  setNeedsDisplay();
}

// A null request detaches the old request and clears downloadRequest_, but leaves the bar's
// visibility as it was.
void XRBookItemView::setDownloadRequest(const std::shared_ptr<net::HttpRequest>& request) {
  // The downloader owns its transfers: a tile only stops listening to the one it showed.
  detachDownload();
  downloadRequest_ = request;
  if (!request) return;

  std::shared_ptr<VQBookDetail> book;
  // The book detail is carried in the user info under "book". A missing key, or a value of another
  // type (any_cast on a pointer then yields null), leaves the current cover and texts unchanged.
  auto it = request->userInfo().find("book");
  if (it != request->userInfo().end()) {
    if (auto p = std::any_cast<std::shared_ptr<VQBookDetail>>(&it->second)) book = *p;
  }
  if (book) {
    setCover(JWImageCacheManager::manager().imageWithName(book->coverName()), book->bookName(), 0);
  }
  showProgressView(true);
  // Seeds the bar from the fraction stored on the request, so a tile bound mid-download starts at
  // the right place before the next callback arrives.
  progressView_->setProgress(static_cast<float>(request->progressValue()));
  setNeedsLayout();

  // The hook holds the tile weakly, so the request never keeps it alive.
  std::weak_ptr<XRBookItemView> weak = std::static_pointer_cast<XRBookItemView>(shared());
  request->onProgress([weak](net::HttpRequest& r, uint64_t, uint64_t) {
    auto tile = weak.lock();
    // Ignores a callback from a request this tile no longer shows, for example after the tile was
    // rebound to another download.
    if (!tile || tile->downloadRequest_.get() != &r) return;
    const double fraction = tile->updateProgress();
    // Until the server's range support is known the stored value stands.
    if (r.isSupportResumeDownload() == 0) return;
    // Writes the fraction back into the request, so a tile bound to it later seeds its bar from
    // this value.
    r.setProgressValue(fraction);
    tile->progressView_->setProgress(fraction);
  });
}

// Clears the hook before dropping the pointer. Runs from the destructor and before every rebind.
void XRBookItemView::detachDownload() {
  if (downloadRequest_) downloadRequest_->onProgress(nullptr);
  downloadRequest_.reset();
}

uint64_t XRBookItemView::getDownloadedSize() const { return downloadRequest_ ? downloadRequest_->bytesReceived() : 0; }

uint64_t XRBookItemView::getTotalSize() const { return downloadRequest_ ? downloadRequest_->bytesExpected() : 0; }

// For example, 300 of 1200 bytes gives 0.25. With no request, or while the total is 0, it returns
// 0 rather than dividing by zero.
double XRBookItemView::updateProgress() const {
  const uint64_t total = getTotalSize();
  if (total == 0) return 0;
  return static_cast<double>(getDownloadedSize()) / static_cast<double>(total);
}

void XRBookItemView::showTitle(const std::optional<std::string>& title, const std::optional<std::string>& time) {
  if (title) titleLable_->setText(*title);
  if (time) timeLable_->setText(*time);
}

// layoutSubviews widens the badge from 24 to 32 once num exceeds 9.
void XRBookItemView::setUpdateNum(long num) {
  newView_->setNum(num);
  newView_->setHidden(false);
  setNeedsLayout();
}

void XRBookItemView::showUpdatedInfo() { updatedView_->setHidden(false); }

void XRBookItemView::showProgressView(bool show) { progressView_->setHidden(!show); }

void XRBookItemView::setLongPressed(bool pressed) {
  shadowView_->setHidden(!pressed);
  setNeedsLayout();
}

void XRBookItemView::setLabelHidded() {
  bookNameLabel_->setHidden(true);
  percentLabel_->setHidden(true);
}

void XRBookItemView::initDefaultCover() { coverView_->setImage(UIImageEx::imageNamed("defaultBookcover")); }

// Does nothing in edit mode. Otherwise the dark veil shows for half a second. The delayed hide
// holds the tile weakly, so a tile freed before then is not touched.
void XRBookItemView::clicked() {
  if (editMode()) return;
  clickBlackView_->setHidden(false);
  std::weak_ptr<XRBookItemView> weak = std::static_pointer_cast<XRBookItemView>(shared());
  base::RunLoop::main().performAfter(this, 0.5, [weak] {
    if (auto tile = weak.lock()) tile->unClicked();
  });
}

void XRBookItemView::unClicked() { clickBlackView_->setHidden(true); }

// Turning edit mode off also clears the selection and hides its check mark. Turning it on only
// shows the veil and leaves the selection state as it was.
void XRBookItemView::setEditMode(bool on) {
  XRGridMoveItem::setEditMode(on);
  if (on) {
    topEditView_->setHidden(false);
    return;
  }
  topEditView_->setHidden(true);
  setSelected(false);
  selectedView_->setHidden(true);
}

// After the base class updates the selection, in edit mode the check mark follows it and a
// selected tile's veil drops to half opacity.
void XRBookItemView::doSelected() {
  XRGridMoveItem::doSelected();
  if (!editMode()) return;
  selectedView_->setHidden(!isSelected());
  topEditView_->setAlpha(isSelected() ? 0.5 : 1.0);
}

void XRBookItemView::downOnlineCover(const std::string& url) { coverDownload_->start(url); }

void XRBookItemView::cancelTimer() { dynamicCover_.stop(); }

void XRBookItemView::willMoveToSuperview(ui::View* newSuperview) {
  // A tile taken off its grid (a reload makes new ones) stops turning its pictures.
  if (!newSuperview) cancelTimer();
  XRGridMoveItem::willMoveToSuperview(newSuperview);
}

// Every frame derives from the bounds. For an 84 x 150 tile the cover is (1, 2, 80, 118), the
// paper is 84 x 124, the bar sits at y 88, the name at y 124 and the percent at y 138.
void XRBookItemView::layoutSubviews() {
  XRGridMoveItem::layoutSubviews();
  const double W = bounds().width(), H = bounds().height();
  const gfx::Rect cover(1, 2, W - 4, H - 32);
  const double cw = contentView()->bounds().width();
  bgView_->setFrame({0, 0, W, H - 26});
  shadowView_->setFrame({-3, -3, W + 3, H - 23});
  coverView_->setFrame(cover);
  clickBlackView_->setFrame(cover);
  topEditView_->setFrame(cover);
  progressView_->setFrame({10, H - 62, W - 20, 22});
  bookNameLabel_->setFrame({0, H - 26, W, 14});
  percentLabel_->setFrame({0, H - 12, W, 12});
  selectedView_->setFrame({(W - 32) / 2, (H - 32) / 2, 32, 32});
  updatedView_->setFrame({(W - 40) / 2, cover.maxY() - 28.5, 40, 18.5});
  typeConerView_->setFrame({cover.maxX() - 29, cover.y(), 29, 32.5});
  // Hidden on every layout pass, so anything that shows the type corner lasts only until the next
  // pass.
  typeConerView_->setHidden(true);

  // The badge straddles the top-right corner. For W 84 and num 12 the width is 32, x is 84 - 16 -
  // 4 = 64 and y is -8.
  auto placeBadge = [&] {
    if (newView_->isHidden()) return;
    const double width = newView_->num() > 9 ? 32 : 24;
    newView_->setFrame({W - width / 2 - 4, -8, width, 24});
  };
  // A one-line title at y 91 that spans the content width less 2 on each side. It resets the font
  // that the notice branch may have shrunk.
  auto shortTitle = [&] {
    titleLable_->setFont(gfx::Font::boldSystemFont(13));
    titleLable_->setFrame({2, 91, cw - 4, 15});
  };
  // The default branch, taken for 80 and any unlisted type, changes neither label's visibility.
  // Type 30 touches only the badge.
  switch (adType_) {
    case -1:
      titleLable_->setHidden(true);
      timeLable_->setHidden(true);
      break;
    case 0:
    case 40:
      titleLable_->setHidden(false);
      shortTitle();
      placeBadge();
      break;
    case 30:
      placeBadge();
      break;
    case 20: {
      titleLable_->setHidden(false);
      timeLable_->setHidden(false);
      // A notice title of seven or more UTF-16 units drops to 9 pt in a taller 22 pt box at y 86.
      // Either way, the time label sits 1 pt under the title frame that was set.
      if (base::utf8ToUtf16(titleLable_->text()).size() >= 7) {
        titleLable_->setFont(gfx::Font::boldSystemFont(9));
        titleLable_->setFrame({2, 86, cw - 4, 22});
      } else {
        shortTitle();
      }
      timeLable_->setFrame({0, titleLable_->frame().maxY() + 1, cw, 11});
      break;
    }
    default:
      break;
  }
}

// Builds the two labels once. requestWithBook fills them and layoutSubviews places them.
XRTBCell::XRTBCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setBackgroundColor(gfx::Color::clear());
  titleLabel_->setFont(gfx::Font::systemFont(18));
  titleLabel_->setTextColor(gfx::Color::black());
  titleLabel_->setTextAlignment(gfx::TextAlignment::Left);
  progressLabel_ = std::make_shared<ui::Label>();
  progressLabel_->setBackgroundColor(gfx::Color::clear());
  progressLabel_->setFont(gfx::Font::systemFont(14));
  progressLabel_->setTextColor(gfx::Color::black());
  progressLabel_->setTextAlignment(gfx::TextAlignment::Right);
  contentView()->addSubview(titleLabel_);
  contentView()->addSubview(progressLabel_);
}

void XRTBCell::requestWithBook(const XRBook& book) {
  titleLabel_->setText(book.bookName());
  progressLabel_->setText(textutil::percentText(book.progress()));
  setNeedsDisplay();
}

// The title is 22 pt tall at the top with 10 pt margins. The percent sits 5 pt below it, at y 10 +
// 22 + 5 = 37.
void XRTBCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = contentView()->bounds().width();
  titleLabel_->setFrame({10, 10, w - 20, 22});
  progressLabel_->setFrame({10, titleLabel_->frame().maxY() + 5, w - 20, 18});
}
