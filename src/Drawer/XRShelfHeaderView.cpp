/*
 * Shows books at the top of the shelf. XRShelfHeaderItem is a single cover image with a shadow.
 * XRShelfHeaderView asks its delegate at each layout for up to four overlapping covers, or shows
 * an icon and a label when the count is zero. In edit mode it adds a close button to each cover
 * and ignores taps; otherwise a tap picks a cover, slides it right, then reports it. handleTap
 * reads the frames that itemFrameAtIndex stored during the last layout. XRShelfGroupHeaderView is
 * a stretchable folder image under a centred title field whose delegate the caller supplies.
 */
#include "Drawer/XRShelfHeaderView.h"

#include "ReadCore/Library/XRBook.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "gfx/Font.h"

// ---- One cover ----

std::shared_ptr<XRShelfHeaderItem> XRShelfHeaderItem::initWithBook(const XRBook& book) {
  auto item = create();
  // The book's cover is set after create has added the cover view.
  item->coverView_->setImage(book.coverImg());
  return item;
}

std::shared_ptr<XRShelfHeaderItem> XRShelfHeaderItem::create() {
  auto item = std::make_shared<XRShelfHeaderItem>();
  item->addSubview(item->coverView_);
  return item;
}

XRShelfHeaderItem::XRShelfHeaderItem() : ui::View(gfx::Rect()) {
  coverView_ = std::make_shared<ui::ImageView>();
  coverView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  coverView_->setClipsToBounds(true);
}

void XRShelfHeaderItem::layoutSubviews() {
  coverView_->setFrame(bounds());
  // The shadow is reapplied at every layout and falls 3 points to the right.
  layer().setShadowColor(gfx::Color::black());
  layer().setShadowOpacity(0.3);
  layer().setShadowOffset({3, 0});
}

// ---- The recently-read header ----

std::shared_ptr<XRShelfHeaderView> XRShelfHeaderView::initWithFrame(const gfx::Rect& frame) {
  auto v = std::make_shared<XRShelfHeaderView>(frame);
  v->build();
  return v;
}

XRShelfHeaderView::XRShelfHeaderView(const gfx::Rect& frame) : ui::View(frame) {}

void XRShelfHeaderView::build() {
  setBackgroundColor(gfx::Color::clear());
  setOpaque(false);
  setClipsToBounds(false);
  // The tap action captures the view weakly, so the recognizer the view owns does not keep it
  // alive.
  std::weak_ptr<XRShelfHeaderView> weak = std::static_pointer_cast<XRShelfHeaderView>(shared());
  tap_ = std::make_shared<ui::TapGestureRecognizer>();
  tap_->addAction([weak](ui::GestureRecognizer& r) {
    if (auto self = weak.lock()) self->handleTap(r.locationInView(self.get()));
  });
  addGestureRecognizer(tap_);
  // Kept but never shown.
  bgView_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("shelf_bg"));
  headIconView_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("noItem_book"));
  addSubview(headIconView_);
  headLabel_ = std::make_shared<ui::Label>();
  headLabel_->setText("最近阅读");
  headLabel_->setTextColor(UIColorEx::colorFromHex("000000").withAlpha(0.5));
  headLabel_->setFont(gfx::Font::systemFont(16));
  headLabel_->setBackgroundColor(gfx::Color::clear());
  headLabel_->setTextAlignment(gfx::TextAlignment::Center);
  addSubview(headLabel_);
}

void XRShelfHeaderView::setBEdit(bool on) {
  bEdit_ = on;
  setNeedsLayout();
}

void XRShelfHeaderView::reset() {
  // Iterates a copy because removal changes subviews(). Only close buttons and covers go; the
  // empty-state icon and label stay.
  for (const auto& v : std::vector<std::shared_ptr<ui::View>>(subviews())) {
    if (std::dynamic_pointer_cast<ui::Button>(v) || std::dynamic_pointer_cast<XRShelfHeaderItem>(v))
      v->removeFromSuperview();
  }
}

gfx::Rect XRShelfHeaderView::itemFrameAtIndex(int64_t index) {
  const double W = bounds().width(), H = bounds().height();
  // The four covers span 268 points, centred and bottom-aligned, and each overlaps the one before.
  // For W = 320, x0 = 26; cover 1 starts 67 points in while cover 0 is 85 wide, an overlap of 18.
  const double x0 = (W - 268) / 2;
  switch (index) {
    case 0:
      // Each case also stores its frame for handleTap. An index above 3 gets an empty rect and
      // stores nothing.
      return frame0_ = {x0, H - 113, 85, 113};
    case 1:
      return frame1_ = {x0 + 67, H - 100, 75, 100};
    case 2:
      return frame2_ = {x0 + 123, H - 113, 85, 113};
    case 3:
      return frame3_ = {x0 + 188, H - 107, 80, 107};
    default:
      return {};
  }
}

gfx::Rect XRShelfHeaderView::closeFrameAtIndex(int64_t index) {
  const gfx::Rect f = itemFrameAtIndex(index);
  // The 22-point close button is centred on the cover's top-right corner.
  return {f.maxX() - 11, f.y() - 11, 22, 22};
}

void XRShelfHeaderView::layoutSubviews() {
  const double W = bounds().width(), H = bounds().height();
  bgView_->setFrame({0, -180, W, H + 180});
  auto d = delegate();
  // The count is reread at every layout; without a delegate the previous count stays.
  if (d) itemNum_ = d->itemNumOfHeaderView();
  reset();
  if (itemNum_ > 0) {
    headIconView_->setHidden(true);
    headLabel_->setHidden(true);
    if (!d) return;
    items_.clear();
    // Adding from the last index down puts cover 0 on top. Inserting at the front keeps items_ in
    // index order.
    for (int64_t i = itemNum_ - 1; i >= 0; --i) {
      auto item = d->shelfHeaderViewItemAtIndex(*this, i);
      if (!item) continue;
      item->setFrame(itemFrameAtIndex(i));
      addSubview(item);
      items_.insert(items_.begin(), item);
      if (bEdit_) {
        auto close = ui::Button::create();
        close->setFrame(closeFrameAtIndex(i));
        close->setImage(UIImageEx::imageNamed("close"), ui::ControlStateNormal);
        close->setImage(UIImageEx::imageNamed("close"), ui::ControlStateHighlighted);
        // The tag and the captured i both carry the cover's index to closeClicked.
        close->setTag(static_cast<int>(i));
        std::weak_ptr<XRShelfHeaderView> weak = std::static_pointer_cast<XRShelfHeaderView>(shared());
        close->addAction(ui::ControlEventTouchUpInside, [weak, i](ui::Control&, const ui::Event*) {
          if (auto self = weak.lock()) self->closeClicked(i);
        });
        addSubview(close);
      }
    }
    return;
  }
  headIconView_->setHidden(false);
  headLabel_->setHidden(false);
  headIconView_->setFrame({(W - 63) / 2, 40, 63, 52});
  headLabel_->setFrame({0, headIconView_->frame().maxY() + 10, W, 20});
}

void XRShelfHeaderView::handleTap(gfx::Point p) {
  if (bEdit_) return;
  auto d = delegate();
  if (!d) return;
  // The part of a cover that shows right of the one in front of it.
  auto uncovered = [](const gfx::Rect& f, const gfx::Rect& front) {
    // The strip runs from the front cover's right edge to this cover's right edge. For cover 1,
    // front maxX is x0 + 85 and the cover is x0 + 67 wide 75, so the strip starts at x0 + 85 with
    // width 57.
    return gfx::Rect(front.maxX(), f.y(), f.width() - (front.maxX() - f.x()), f.height());
  };
  const gfx::Rect zones[4] = {frame0_, uncovered(frame1_, frame0_), uncovered(frame2_, frame1_),
                              uncovered(frame3_, frame2_)};
  // A cover counts only if it was both reported by the delegate and built.
  const int64_t shown = std::min<int64_t>(itemNum_, static_cast<int64_t>(items_.size()));
  int64_t index = -1;
  for (int64_t i = 0; i < std::min<int64_t>(shown, 4); ++i) {
    if (zones[i].contains(p)) {
      index = i;
      break;
    }
  }
  if (index < 0) return;
  const gfx::Rect frames[4] = {frame0_, frame1_, frame2_, frame3_};
  gfx::Rect target = frames[index];
  // The cover keeps its frame but moves to 2 points past the previous cover. Cover 1 moves from x0
  // + 67 to x0 + 87.
  if (index > 0) target.origin.x = frames[index - 1].maxX() + 2;
  auto item = items_[static_cast<size_t>(index)];
  std::weak_ptr<XRShelfHeaderView> weak = std::static_pointer_cast<XRShelfHeaderView>(shared());
  // The delegate hears of the tap only after the slide ends, along with the cover's new frame.
  ui::View::animate(
      kSlide, [item, target] { item->setFrame(target); },
      [weak, index, target](bool) {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate()) d->shelfHeaderViewItemClickedAtIndex(*self, index, target);
      });
}

void XRShelfHeaderView::closeClicked(int64_t index) {
  if (auto d = delegate()) d->shelfHeaderViewCloseClickedAtIndex(*this, index);
}

// ---- The group header ----

std::shared_ptr<XRShelfGroupHeaderView> XRShelfGroupHeaderView::initWithFrame(const gfx::Rect& frame) {
  auto v = std::make_shared<XRShelfGroupHeaderView>(frame);
  v->build();
  return v;
}

XRShelfGroupHeaderView::XRShelfGroupHeaderView(const gfx::Rect& frame) : ui::View(frame) {}

void XRShelfGroupHeaderView::build() {
  setBackgroundColor(gfx::Color::clear());
  setOpaque(false);
  // The image stretches, keeping 7-point caps on each side.
  fieldBGView_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("shelf_group_folder").resizable({7, 7, 7, 7}));
  fieldBGView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  fieldBGView_->setClipsToBounds(true);
  textField_ = std::make_shared<ui::TextField>();
  textField_->setBackgroundColor(gfx::Color::clear());
  textField_->setTextColor(gfx::Color::white());
  textField_->setTextAlignment(gfx::TextAlignment::Center);
  textField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
  textField_->setReturnKeyType(ui::ReturnKeyType::Done);
  addSubview(fieldBGView_);
  addSubview(textField_);
}

void XRShelfGroupHeaderView::setDelegate(std::weak_ptr<ui::TextFieldDelegate> d) {
  // The text field gets the caller's delegate; this view keeps no delegate of its own.
  textField_->setDelegate(std::move(d));
}

void XRShelfGroupHeaderView::setTitle(const std::string& title) { textField_->setText(title); }

void XRShelfGroupHeaderView::layoutSubviews() {
  const double W = bounds().width();
  fieldBGView_->setFrame({0, 0, W, 35});
  textField_->setFrame({10, 0, W - 20, 35});
  // The first Button inside the text field gets the edit_cancel background, reapplied at each
  // layout.
  for (const auto& v : textField_->subviews()) {
    if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) {
      b->setBackgroundImage(UIImageEx::imageNamed("edit_cancel"), ui::ControlStateNormal);
      break;
    }
  }
}
