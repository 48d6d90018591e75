/*
 * Builds, fills and lays out one shelf grid cell. build() creates the subviews, reset() returns a
 * reused cell to a plain state, and requestLayoutWithBook records the ad type, badge or title and
 * sets cover, name and percent. update() then picks which subviews show from the group, mini and
 * edit state and calls layoutViews, which places them by fixed offsets from the bounds. adType_
 * and bMini_ are shared by setCover, update and layoutViews, so they must be set before those run.
 * Taps, selection and group-zone hovering give timed or animated visual feedback.
 */
#include "Drawer/XRGridCell.h"

#include <cstdio>

#include "Ads/BookTileContent.h"
#include "ReadCore/Library/XRBook.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/XRNewView.h"
#include "base/Bundle.h"
#include "base/RunLoop.h"
#include "base/Notifications.h"
#include "base/TextCodec.h"
#include "gfx/Font.h"
#include "Utilites/TextHelpers.h"
#include "Utilites/NotificationNames.h"

namespace {

// A book or a house-ad tile without its picture shows the TXT cover, whatever the book's kind, and
// downloads nothing; the dynamic ad shows no picture until its first image is cached.
constexpr BookTileStyle kTileStyle{
    .coverByKind = false, .dynamicPlaceholder = nullptr, .fetchAdThumb = false, .badgeOnAdTiles = true};

// Returns a clear-backed label with the given font, colour and alignment; all four of the cell's
// labels start from it.
std::shared_ptr<ui::Label> cellLabel(const gfx::Font& font, const gfx::Color& color, gfx::TextAlignment align) {
  auto l = std::make_shared<ui::Label>();
  l->setBackgroundColor(gfx::Color::clear());
  l->setTextAlignment(align);
  l->setTextColor(color);
  l->setFont(font);
  return l;
}

}  // namespace

XRGridCell::XRGridCell(const gfx::Rect& frame) : CustomGridViewCell(frame) {}

XRGridCell::~XRGridCell() = default;

// Clipping is turned off because layoutViews places the badge at a negative y, so it stands out
// past the cell's top edge.
void XRGridCell::build() {
  CustomGridViewCell::build();
  setClipsToBounds(false);
  auto root = rootView();
  // Twelve-point caps on every side let the folder frame stretch to any cell size without
  // distorting its corners.
  myMaskView_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("shelf_folder").resizable({12, 12, 12, 12}));
  myMaskView_->setClipsToBounds(true);
  myMaskView_->setHidden(true);
  coverView_ = std::make_shared<ui::ImageView>();
  coverView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  coverView_->setClipsToBounds(true);
  const gfx::Color grey = UIColorEx::colorFromHex("666666");
  bookNameLabel_ = cellLabel(gfx::Font::systemFont(12), grey, gfx::TextAlignment::Left);
  percentLabel_ = cellLabel(gfx::Font::systemFont(11), grey, gfx::TextAlignment::Left);
  clickBlackView_ = std::make_shared<ui::View>();
  clickBlackView_->setBackgroundColor(gfx::Color(0, 0, 0, 0.4));
  clickBlackView_->setHidden(true);
  selectedView_ = ui::Button::create();
  selectedView_->setBackgroundColor(gfx::Color::clear());
  selectedView_->setHidden(true);
  // The button's action holds only a weak pointer, so the cell does not own itself through a
  // button it owns, and a tap after the cell is gone does nothing.
  std::weak_ptr<XRGridCell> weak = std::static_pointer_cast<XRGridCell>(shared());
  selectedView_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->selectedClicked();
  });
  // Gives the button its unchecked image before the first selection.
  setCellSelected(false);
  updatedView_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("online_updated"));
  updatedView_->setHidden(true);
  titleLable_ = cellLabel(gfx::Font::boldSystemFont(13), gfx::Color::white(), gfx::TextAlignment::Center);
  titleLable_->setNumberOfLines(0);
  titleLable_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
  titleLable_->setAdjustsFontSizeToFitWidth(true);
  titleLable_->setMinimumFontSize(9);
  titleLable_->setHidden(true);
  timeLable_ = cellLabel(gfx::Font::boldSystemFont(8), gfx::Color::white(), gfx::TextAlignment::Center);
  timeLable_->setHidden(true);
  newView_ = XRNewView::create(gfx::Rect());
  newView_->setHidden(true);

  // The mask goes in at index 0, behind everything; the rest are added in order, so later views
  // draw on top and the badge lies uppermost.
  root->insertSubview(myMaskView_, 0);
  for (const auto& v :
       std::initializer_list<std::shared_ptr<ui::View>>{coverView_, bookNameLabel_, percentLabel_, clickBlackView_,
                                                        selectedView_, updatedView_, titleLable_, timeLable_, newView_})
    root->addSubview(v);
}

void XRGridCell::layoutWithSize(gfx::Size size) {
  selfSize_ = size;
  // Only an empty frame is replaced, so a cell the grid has already placed keeps its origin; for
  // example, an empty frame and size 84×150 give the frame {0, 0, 84, 150}.
  if (frame().size.isEmpty()) setFrame({0, 0, size.width, size.height});
  layoutViews();
}

// -1 means not an ad tile. The percent label is shown again because mini or group use may have
// hidden it.
void XRGridCell::reset() {
  adType_ = -1;
  bMini_ = false;
  clickBlackView_->setHidden(true);
  selectedView_->setHidden(true);
  updatedView_->setHidden(true);
  myMaskView_->setHidden(true);
  newView_->setHidden(true);
  titleLable_->setHidden(true);
  timeLable_->setHidden(true);
  percentLabel_->setHidden(false);
  bSelected_ = false;
  setCellSelected(false);
  selfSize_ = {};
  if (indexPath_) indexPath_->resetIndex();
  dynamicCover_.reset();
}

// With a null book (a group) there is no content and adType_ is left as reset made it. Only books
// of extType 0 get ad handling, and an unlisted adType leaves adType_ unchanged.
void XRGridCell::requestLayoutWithBook(const std::shared_ptr<XRBook>& book,
                                       const std::optional<std::string>& groupName) {
  bMini_ = false;
  // The cover is chosen before the dynamic ad's turn starts: a reset cell shows no picture until
  // its first step.
  std::optional<BookTileContent> content;
  // Content exists only when a book does, which is why the 0/30 case can read content->badge
  // inside the book branch.
  if (book) content = bookTileContent(*book, dynamicCover_, kTileStyle);
  if (book && book->extType() == 0) {
    switch (book->adType()) {
      case 0:
      case 30:
        adType_ = book->adType();
        // A badge shows the number badge; a tile without one hides it, so a reused cell shows no
        // old count.
        if (content->badge)
          setUpdateNum(*content->badge);
        else
          newView_->setHidden(true);
        break;
      case 20:
        adType_ = 20;
        showTitle(book->bookName(), book->createdDate());
        break;
      case 40:
        adType_ = 40;
        showTitle(base::Bundle::localizedString("Help"), std::nullopt);
        break;
      case 80:
        adType_ = 80;
        dynamicCover_.start(coverView_);
        break;
      case 500:
        adType_ = 500;
        break;
      default:
        break;
    }
  }
  std::string name;
  // The group's name wins over the book's.
  if (groupName)
    name = *groupName;
  else if (book)
    name = book->bookName();
  // Without content an empty image is passed rather than nullopt, so setCover clears the old
  // cover. Without a book the progress is 0.
  setCover(content ? content->cover : gfx::Image(), name, book ? book->progress() : 0);
}

void XRGridCell::setCover(const std::optional<gfx::Image>& cover, const std::string& bookName, double readPercent) {
  // An empty picture clears the last use's cover (the dynamic ad's timer fills it in).
  if (cover) coverView_->setImage(*cover);
  bookNameLabel_->setText(bookName);
  // The rotating dynamic ad shows no percent text.
  if (adType_ == 80) {
    percentLabel_->setText("");
  } else {
    percentLabel_->setText(textutil::percentText(readPercent));
  }
}

// A group shows its folder mask instead of a cover. Its name hides while the group is open, and
// its check button shows only when the group is closed and edit mode is on.
void XRGridCell::update() {
  const bool edit = bEditMode();
  if (isGroup()) {
    myMaskView_->setHidden(false);
    coverView_->setHidden(true);
    percentLabel_->setHidden(true);
    bookNameLabel_->setHidden(isGroupOpen());
    selectedView_->setHidden(isGroupOpen() || !edit);
  } else {
    myMaskView_->setHidden(true);
    coverView_->setHidden(false);
    bookNameLabel_->setHidden(bMini_);
    percentLabel_->setHidden(bMini_);
    selectedView_->setHidden(!edit);
    // Title and time are unhidden for any ad tile here; layoutViews hides them again for types 80,
    // 0 and 30.
    if (adType_ != -1) {
      titleLable_->setHidden(bMini_);
      timeLable_->setHidden(bMini_);
    }
  }
  layoutViews();
  reloadData();
}

// Positions come from the bounds alone, so this can run again after any size or state change.
void XRGridCell::layoutViews() {
  const double W = bounds().width(), H = bounds().height();
  if (bMini_) {
    coverView_->setFrame(bounds());
    clickBlackView_->setFrame({});
    // A cover in a closed folder shows neither name nor percent, whether or not it is updated.
    bookNameLabel_->setFrame({});
    bookNameLabel_->setHidden(true);
    percentLabel_->setFrame({});
    percentLabel_->setHidden(true);
    selectedView_->setFrame({});
    // Mini example: with W = 36, the updated marker is 22 wide at x 7, four points above the
    // bottom.
    updatedView_->setFrame({(W - 22) / 2, H - 14, 22, 10});
    if ((adType_ == 0 || adType_ == 30) && !newView_->isHidden()) {
      // The badge is 12 wide for one digit and 16 for more. With W = 36 and num 5, the frame is x
      // 28, y -4.
      const double w = newView_->num() > 9 ? 16 : 12;
      newView_->setFrame({W - w / 2 - 2, -4, w, 12});
    }
    titleLable_->setHidden(true);
    timeLable_->setHidden(true);
    return;
  }
  // The bottom 30 points hold two labels. For 84×150 the cover is 84×120, the name sits at y 124
  // and the percent at y 138.
  const gfx::Rect cover(0, 0, W, H - 30);
  coverView_->setFrame(cover);
  clickBlackView_->setFrame(cover);
  // An open group's folder starts 49 points down; otherwise it covers the picture area.
  myMaskView_->setFrame(isGroupOpen() ? gfx::Rect(0, 49, W, H - 49) : cover);
  bookNameLabel_->setFrame({0, H - 26, W, 14});
  percentLabel_->setFrame({0, H - 12, W, 12});
  selectedView_->setFrame({W - 27, 5, 22, 22});
  updatedView_->setFrame({(W - 40) / 2, H - 58.5, 40, 18.5});
  switch (adType_) {
    case 80:
    case -1:
      titleLable_->setHidden(true);
      timeLable_->setHidden(true);
      break;
    case 40:
      titleLable_->setFont(gfx::Font::boldSystemFont(13));
      titleLable_->setFrame({2, 91, W - 4, 15});
      timeLable_->setHidden(true);
      break;
    case 20:
      // A title of seven or more UTF-16 units drops to 9 pt in a 22-high frame at y 86; a shorter
      // one stays 13 pt at y 91. The time label sits 1 point below either.
      if (base::utf8ToUtf16(titleLable_->text()).size() >= 7) {
        titleLable_->setFont(gfx::Font::boldSystemFont(9));
        titleLable_->setFrame({2, 86, W - 4, 22});
      } else {
        titleLable_->setFont(gfx::Font::boldSystemFont(13));
        titleLable_->setFrame({2, 91, W - 4, 15});
      }
      timeLable_->setFrame({0, titleLable_->frame().maxY() + 1, W, 11});
      break;
    case 0:
    case 30:
      if (!newView_->isHidden()) {
        // With W = 84 and num 12, w = 32 and x = 84 - 16 - 4 = 64, so 12 points of the badge
        // overhang the right edge.
        const double w = newView_->num() > 9 ? 32 : 24;
        newView_->setFrame({W - w / 2 - 4, -8, w, 24});
      }
      titleLable_->setHidden(true);
      timeLable_->setHidden(true);
      break;
    default:
      break;
  }
}

void XRGridCell::updateMaskImg(bool group) {
  // The image swaps at once while alpha drops to 0.2 and fades back to 1 over half a second.
  myMaskView_->setImage(
      UIImageEx::imageNamed(group ? "shelf_group_folder" : "shelf_folder").resizable({12, 12, 12, 12}));
  myMaskView_->setAlpha(0.2);
  auto mask = myMaskView_;
  ui::View::animate(0.5, [mask] { mask->setAlpha(1.0); });
}

void XRGridCell::hideDetailLabelInfo(bool hide) {
  percentLabel_->setHidden(hide);
  bookNameLabel_->setHidden(hide);
}

void XRGridCell::setCellSelected(bool selected) {
  const gfx::Image img = UIImageEx::imageNamed(selected ? "book_check_s" : "book_check_n");
  // The same image for both states keeps a press from changing the look.
  selectedView_->setBackgroundImage(img, ui::ControlStateNormal);
  selectedView_->setBackgroundImage(img, ui::ControlStateHighlighted);
}

void XRGridCell::setSelected() {
  // Outside edit mode nothing toggles, though selectedClicked still tells the delegate.
  if (!bEditMode()) return;
  bSelected_ = !bSelected_;
  setCellSelected(bSelected_);
}

void XRGridCell::selectedClicked() {
  setSelected();
  if (auto d = selectedDelegate_.lock()) d->xrGridCellSelected(*this);
}

void XRGridCell::clicked() {
  if (bEditMode()) return;
  // The dark overlay shows for half a second; a cell freed before then skips the hide.
  clickBlackView_->setHidden(false);
  std::weak_ptr<XRGridCell> weak = std::static_pointer_cast<XRGridCell>(shared());
  base::RunLoop::main().performAfter(this, 0.5, [weak] {
    if (auto self = weak.lock()) self->unClicked();
  });
}

void XRGridCell::unClicked() { clickBlackView_->setHidden(true); }

void XRGridCell::showUpdatedInfo() {
  // Group cells never show the updated marker.
  if (!isGroup()) updatedView_->setHidden(false);
}

void XRGridCell::showTitle(const std::optional<std::string>& title, const std::optional<std::string>& time) {
  // A nullopt argument keeps that label's earlier text.
  if (title) titleLable_->setText(*title);
  if (time) timeLable_->setText(*time);
}

void XRGridCell::setUpdateNum(long num) {
  newView_->setNum(num);
  newView_->setHidden(false);
}

void XRGridCell::cancelTimer() { dynamicCover_.stop(); }

void XRGridCell::hoverOverGroupZone() {
  // Entering the zone sets an absolute scale of 0.9.
  base::NotificationCenter::defaultCenter().post(notify::kCellMoveInGroupArea, nullptr);
  auto self = shared();
  ui::View::animate(0.15, [self] { self->setTransform(gfx::AffineTransform::scale(0.9, 0.9)); });
}

void XRGridCell::hoverOutGroupZone() {
  // Leaving sets an absolute scale of 1.1, not identity.
  base::NotificationCenter::defaultCenter().post(notify::kCellMoveOutGroupArea, nullptr);
  auto self = shared();
  ui::View::animate(0.15, [self] { self->setTransform(gfx::AffineTransform::scale(1.1, 1.1)); });
}
