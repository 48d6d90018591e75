/*
 * Builds a table row view with three fixed subviews (a default selection background, a content
 * view and a bottom separator) and creates optional ones on demand: labels, an image view, an
 * accessory glyph or custom accessory, an edit control and a delete button. ensureSubviews
 * attaches the fixed subviews lazily, and every public accessor and setter calls it first, because
 * attaching needs the cell to be owned by a shared_ptr. Setters record state and mark layout
 * dirty, and layoutSubviews places everything from the style, the editing flag and the accessory.
 * Selection and highlight both go through updateSelectionViews.
 */
#include "ui/TableViewCell.h"

#include <algorithm>

#include "gfx/Canvas.h"
#include "ui/Button.h"

namespace ui {

namespace {

// The chevron of a disclosure accessory and the tick of a checkmark.
class AccessoryGlyph : public View {
 public:
  // A checkmark is 14 points wide and a chevron 8, both 13 tall. The cell's layout reads this size
  // to place the glyph. Touches are disabled so taps reach the cell.
  explicit AccessoryGlyph(TableViewCellAccessoryType type) : type_(type) {
    setFrame({0, 0, type == TableViewCellAccessoryType::Checkmark ? 14.0 : 8.0, 13});
    setBackgroundColor(gfx::Color::clear());
    setOpaque(false);
    setUserInteractionEnabled(false);
  }
  bool drawsContent() const override { return true; }
  void draw(gfx::Canvas& canvas, const gfx::Rect&) override {
    const gfx::Rect b = bounds();
    canvas.setLineWidth(2);
    canvas.setLineJoin(gfx::LineJoin::Round);
    canvas.setLineCap(gfx::LineCap::Round);
    gfx::Path p;
    // Both paths are inset one point from the edges so the round 2-point stroke is not clipped.
    if (type_ == TableViewCellAccessoryType::Checkmark) {
      canvas.setStrokeColor(gfx::Color(0, 0.48, 1));
      p.moveTo({b.x() + 1, b.midY()});
      p.lineTo({b.x() + b.width() * 0.4, b.maxY() - 1});
      p.lineTo({b.maxX() - 1, b.y() + 1});
    } else {
      canvas.setStrokeColor(gfx::Color::fromRGBA8(199, 199, 204));
      p.moveTo({b.x() + 1, b.y() + 1});
      p.lineTo({b.maxX() - 1, b.midY()});
      p.lineTo({b.x() + 1, b.maxY() - 1});
    }
    canvas.strokePath(p);
  }

 private:
  TableViewCellAccessoryType type_;
};

}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
  setBackgroundColor(gfx::Color::white());
  setClipsToBounds(true);
  contentView_ = std::make_shared<View>();
  contentView_->setBackgroundColor(gfx::Color::clear());
  contentView_->setOpaque(false);
  separator_ = std::make_shared<View>();
  separator_->setUserInteractionEnabled(false);
  separator_->setBackgroundColor(gfx::Color::fromRGBA8(200, 199, 204));
  separator_->setHidden(true);
  defaultSelectedBackground_ = std::make_shared<View>();
  defaultSelectedBackground_->setBackgroundColor(gfx::Color::fromRGBA8(217, 217, 217));
  defaultSelectedBackground_->setHidden(true);
}

TableViewCell::~TableViewCell() = default;

void TableViewCell::ensureSubviews() {
  // Returns early once the content view has a parent, so the fixed subviews are added only once.
  // It also returns early while no shared_ptr owns the cell, such as during construction, when
  // weak_from_this() is empty. The insertion order puts the selection background beneath the
  // content view and the separator above it.
  if (contentView_->superview() || !weak_from_this().lock()) return;
  addSubview(defaultSelectedBackground_);
  addSubview(contentView_);
  addSubview(separator_);
  setNeedsLayout();
}

// Joining a parent is the first point where the cell is sure to be shared-owned.
void TableViewCell::didMoveToSuperview() { ensureSubviews(); }

std::shared_ptr<View> TableViewCell::contentView() {
  ensureSubviews();
  return contentView_;
}

std::shared_ptr<Label> TableViewCell::textLabel() {
  ensureSubviews();
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    textLabel_->setFont(gfx::Font::systemFont(18));
    contentView_->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
  // The Default style has no detail label, so callers must handle null.
  if (style_ == TableViewCellStyle::Default) return nullptr;
  ensureSubviews();
  if (!detailTextLabel_) {
    detailTextLabel_ = std::make_shared<Label>();
    detailTextLabel_->setFont(gfx::Font::systemFont(12));
    detailTextLabel_->setTextColor(style_ == TableViewCellStyle::Subtitle ? gfx::Color::black()
                                                                          : gfx::Color::fromRGBA8(142, 142, 147));
    contentView_->addSubview(detailTextLabel_);
    setNeedsLayout();
  }
  return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
  ensureSubviews();
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    // Index 0 keeps the image beneath any labels already in the content view.
    contentView_->insertSubview(imageView_, 0);
    setNeedsLayout();
  }
  return imageView_;
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
  ensureSubviews();
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  // Index 0 puts the custom background below every other subview, including the selection
  // backgrounds.
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
  ensureSubviews();
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  if (selectedBackgroundView_) {
    // It sits just under the content view, so it covers the custom background but not the labels.
    // It starts hidden, and updateSelectionViews shows it if the cell is already selected or
    // highlighted.
    insertSubviewBelow(selectedBackgroundView_, contentView_.get());
    selectedBackgroundView_->setHidden(true);
  }
  updateSelectionViews(false);
  setNeedsLayout();
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
  ensureSubviews();
  accessoryType_ = type;
  if (typeAccessory_) typeAccessory_->removeFromSuperview();
  typeAccessory_.reset();
  if (type != TableViewCellAccessoryType::None && !accessoryView_) {
    typeAccessory_ = std::make_shared<AccessoryGlyph>(type);
    addSubview(typeAccessory_);
  }
  setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
  ensureSubviews();
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  if (accessoryView_) {
    if (typeAccessory_) typeAccessory_->removeFromSuperview();
    typeAccessory_.reset();
    addSubview(accessoryView_);
  } else {
    setAccessoryType(accessoryType_);
  }
  setNeedsLayout();
}

void TableViewCell::updateSelectionViews(bool animated) {
  // A custom selected background replaces the default one. Showing happens at once; when animated,
  // hiding fades alpha to 0 over 0.3 s.
  const bool show = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
  auto bg = selectedBackgroundView_ ? selectedBackgroundView_ : defaultSelectedBackground_;
  if (!bg) return;
  if (show) {
    bg->setHidden(false);
    bg->setAlpha(1);
    return;
  }
  if (bg->isHidden()) return;
  if (!animated) {
    bg->setHidden(true);
    return;
  }
  std::weak_ptr<View> weakBg = bg;
  std::weak_ptr<View> weakSelf = weak_from_this().lock() ? shared() : nullptr;
  View::animate(
      0.3, [bg] { bg->setAlpha(0); },
      [weakBg, weakSelf](bool) {
        auto b = weakBg.lock();
        auto self = std::static_pointer_cast<TableViewCell>(weakSelf.lock());
        if (!b || !self) return;
        if (!self->selected_ && !self->highlighted_) b->setHidden(true);
        b->setAlpha(1);
      });
}

void TableViewCell::setSelected(bool selected, bool animated) {
  selected_ = selected;
  if (textLabel_) textLabel_->setHighlighted(selected && selectionStyle_ != TableViewCellSelectionStyle::None);
  updateSelectionViews(animated);
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
  highlighted_ = highlighted;
  updateSelectionViews(animated);
}

void TableViewCell::setEditing(bool editing, bool animated) {
  // Repeating the same value does nothing, so an existing edit control is not rebuilt.
  if (editing_ == editing) return;
  editing_ = editing;
  ensureSubviews();
  if (!editing) hideDeleteConfirmation();
  if (editing && !editControl_) {
    auto minus = std::make_shared<Button>(gfx::Rect(0, 0, 22, 22));
    minus->setBackgroundColor(gfx::Color::fromRGBA8(255, 59, 48));
    minus->layer().setCornerRadius(11);
    minus->setTitle("\xE2\x88\x92");  // minus sign
    minus->setAccessibilityLabel("Delete control");
    editControl_ = minus;
    addSubview(editControl_);
  } else if (!editing && editControl_) {
    editControl_->removeFromSuperview();
    editControl_.reset();
  }
  if (animated) {
    // Laying out inside the animation block animates the shift by kEditingIndent instead of
    // jumping at the next pass.
    View::animate(0.3, [this] { layoutSubviews(); });
  } else {
    setNeedsLayout();
  }
}

void TableViewCell::showDeleteConfirmation(const std::string& title, std::function<void()> onDelete) {
  ensureSubviews();
  hideDeleteConfirmation();
  auto button = std::make_shared<Button>();
  button->setTitle(title);
  button->setBackgroundColor(gfx::Color::fromRGBA8(255, 59, 48));
  button->setTitleColor(gfx::Color::white());
  const gfx::Size s = button->sizeThatFits({0, 0});
  // The width is the fitted title width plus 30, with a minimum of 74: a 40-point title gives 74,
  // and a 100-point title gives 130.
  const double w = std::max(74.0, s.width + 30);
  button->setFrame({bounds().width() - w, 0, w, bounds().height()});
  button->addAction(ControlEventTouchUpInside, [onDelete](Control&, const Event*) {
    if (onDelete) onDelete();
  });
  deleteButton_ = button;
  addSubview(deleteButton_);
  setNeedsLayout();
}

void TableViewCell::hideDeleteConfirmation() {
  if (!deleteButton_) return;
  deleteButton_->removeFromSuperview();
  deleteButton_.reset();
  setNeedsLayout();
}

void TableViewCell::setSeparator(TableViewCellSeparatorStyle style, gfx::Color color, double leftInset) {
  ensureSubviews();
  separator_->setHidden(style == TableViewCellSeparatorStyle::None);
  separator_->setBackgroundColor(color);
  separatorInset_ = leftInset;
  // The tag is 2 for etched and 1 otherwise, including None, which only hides the line.
  separator_->setTag(style == TableViewCellSeparatorStyle::SingleLineEtched ? 2 : 1);
  setNeedsLayout();
}

void TableViewCell::layoutSubviews() {
  ensureSubviews();
  const gfx::Rect b = bounds();
  if (backgroundView_) backgroundView_->setFrame(b);
  if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
  defaultSelectedBackground_->setFrame(b);
  // For a 320×44 cell with an 8×13 chevron, not editing, the glyph goes to x = 320 − 15 − 8 = 297
  // and y = 15.5. trail is then 15 + 8 + 5 = 28, so the content view is 292 wide. In edit mode the
  // accessory is hidden.
  const double lead = editing_ ? kEditingIndent : 0;
  double trail = 0;
  View* accessory = accessoryView_ ? accessoryView_.get() : typeAccessory_.get();
  if (accessory && !editing_) {
    const gfx::Size s = accessory->bounds().size;
    const double right = accessoryView_ ? 15 : 15;
    accessory->setFrame({b.width() - right - s.width, (b.height() - s.height) / 2, s.width, s.height});
    trail = right + s.width + 5;
    accessory->setHidden(false);
  } else if (accessory) {
    accessory->setHidden(true);
  }
  if (editControl_) editControl_->setFrame({8, (b.height() - 22) / 2, 22, 22});
  double deleteWidth = 0;
  if (deleteButton_) {
    deleteWidth = deleteButton_->bounds().width();
    deleteButton_->setFrame({b.width() - deleteWidth, 0, deleteWidth, b.height()});
  }
  // A delete button keeps the content width but starts it deleteWidth further left, sliding the
  // contents under the button.
  contentView_->setFrame({lead - deleteWidth, 0, b.width() - lead - trail, b.height()});
  const gfx::Rect c = contentView_->bounds();
  double x = 15;
  // The image is scaled to at most the content height, keeping its aspect ratio. A 40×40 image in
  // 44-point-tall content gets {15, 2, 40, 40}, and the text starts at x = 70. A zero-height image
  // gets width 0, and an empty image view collapses to zero size.
  if (imageView_ && !imageView_->image().isEmpty()) {
    const gfx::Size is = imageView_->image().size();
    const double h = std::min(is.height, c.height());
    const double w = is.height > 0 ? is.width * h / is.height : 0;
    imageView_->setFrame({x, (c.height() - h) / 2, w, h});
    x += w + 15;
  } else if (imageView_) {
    imageView_->setFrame({x, c.height() / 2, 0, 0});
  }
  const double w = std::max(0.0, c.width() - x - 15);
  const bool hasDetail = detailTextLabel_ && !detailTextLabel_->text().empty();
  // Subtitle stacks the two one-line labels and centres them as a pair. Value1 right-aligns the
  // detail at its fitted width and narrows the title by that width plus 10. Without detail text
  // the title spans the full width and the detail collapses to zero height.
  if (style_ == TableViewCellStyle::Subtitle && hasDetail) {
    const double th = textLabel_ ? textLabel_->font().lineHeight() : 0;
    const double dh = detailTextLabel_->font().lineHeight();
    const double top = (c.height() - th - dh) / 2;
    if (textLabel_) textLabel_->setFrame({x, top, w, th});
    detailTextLabel_->setFrame({x, top + th, w, dh});
  } else if (style_ == TableViewCellStyle::Value1 && hasDetail) {
    const gfx::Size ds = detailTextLabel_->sizeThatFits({w, 0});
    detailTextLabel_->setFrame({c.width() - 15 - ds.width, 0, ds.width, c.height()});
    if (textLabel_) textLabel_->setFrame({x, 0, std::max(0.0, w - ds.width - 10), c.height()});
  } else {
    if (textLabel_) textLabel_->setFrame({x, 0, w, c.height()});
    if (detailTextLabel_) detailTextLabel_->setFrame({x, c.height(), w, 0});
  }
  const double line = 0.5;
  separator_->setFrame({separatorInset_, b.height() - line, std::max(0.0, b.width() - separatorInset_), line});
  // These are raised in this order on every pass, so the delete button is frontmost.
  bringSubviewToFront(separator_.get());
  if (accessory) bringSubviewToFront(accessory);
  if (deleteButton_) bringSubviewToFront(deleteButton_.get());
}

}  // namespace ui
