/*
 * Builds the bookmark popover's rows and panel. A row is a button holding an icon view and a title
 * label. requestLayoutWithTitle sets both, and layoutSubviews picks between two layouts by whether
 * the icon is empty. The panel creates the add row, the manage row and a divider. It caches two
 * flags read from the delegate in refreshFlags, and its layoutSubviews turns them into each row's
 * title, icon and enabled state. The manage row gets its tap action only in setDelegate; the add
 * row gets its action in build.
 */
#include "OlderPanels/Bookmarks/JWMarkSettingView.h"

#include "OlderPanels/Panels/OlderPanelLook.h"

// ---- Row.

JWMarkSettingCellButton::JWMarkSettingCellButton(const gfx::Rect& frame) : ui::Button(frame) {}

// create runs build after make_shared, so the row exists before anything else uses it.
std::shared_ptr<JWMarkSettingCellButton> JWMarkSettingCellButton::create(const gfx::Rect& frame) {
  auto row = std::make_shared<JWMarkSettingCellButton>(frame);
  row->build();
  return row;
}

void JWMarkSettingCellButton::build() {
  setBackgroundColor(gfx::Color::clear());
  logoView_ = std::make_shared<ui::ImageView>();
  logoView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  rowTitleLabel_ = std::make_shared<ui::Label>();
  rowTitleLabel_->setTextAlignment(gfx::TextAlignment::Left);
  rowTitleLabel_->setBackgroundColor(gfx::Color::clear());
  rowTitleLabel_->setFont(gfx::Font::systemFont(20));
  rowTitleLabel_->setTextColor(olderpanels::textColor());
  addSubview(logoView_);
  addSubview(rowTitleLabel_);
  // The pressed art is used only for the highlighted state, and is stretched only when it loaded.
  const gfx::Image pressed = readerpanel::nightImage("popover_item_pressed.png");
  setBackgroundImage(pressed.isEmpty() ? pressed : pressed.stretchable(0, 20), ui::ControlStateHighlighted);
}

void JWMarkSettingCellButton::requestLayoutWithTitle(const std::string& title, const gfx::Image& image) {
  rowTitleLabel_->setText(title);
  logoView_->setImage(image);
  // A relayout is requested because the choice of layout depends on whether the new image is
  // empty.
  setNeedsLayout();
}

void JWMarkSettingCellButton::layoutSubviews() {
  ui::Button::layoutSubviews();
  // Night mode only affects the hint layout's colours.
  const bool night = readerpanel::isNight();
  // Icon layout: a 20 by 20 icon at x 5 and the title at x 40. The font, colour and shadow are set
  // again because the same row may have been showing the hint before.
  if (!logoView_->image().isEmpty()) {
    logoView_->setHidden(false);
    logoView_->setFrame(gfx::Rect(5, 10, 20, 20));
    rowTitleLabel_->setFrame(gfx::Rect(40, 10, 120, 20));
    rowTitleLabel_->setFont(gfx::Font::systemFont(20));
    rowTitleLabel_->setTextColor(olderpanels::textColor());
    rowTitleLabel_->setShadowOffset({0, 0});
  } else {
    // Hint layout: the icon is hidden, the title takes 150 points from x 5 in size 16, and it gets
    // a one-point downward shadow with colours chosen by night mode.
    logoView_->setHidden(true);
    rowTitleLabel_->setFrame(gfx::Rect(5, 10, 150, 20));
    rowTitleLabel_->setFont(gfx::Font::systemFont(16));
    rowTitleLabel_->setShadowOffset({0, 1});
    rowTitleLabel_->setTextColor(night ? readerpanel::hexColor("d8d8d8") : gfx::Color::gray());
    rowTitleLabel_->setShadowColor(night ? gfx::Color::gray() : gfx::Color::white());
  }
}

// ---- Panel.

JWMarkSettingView::JWMarkSettingView(const gfx::Rect& frame) : JWBaseSettingView(frame) {}

std::shared_ptr<JWMarkSettingView> JWMarkSettingView::create(const gfx::Rect& frame) {
  auto panel = std::make_shared<JWMarkSettingView>(frame);
  // build calls shared(), so the panel must already be owned by a shared_ptr; that is why build
  // runs from create.
  panel->build();
  return panel;
}

void JWMarkSettingView::build() {
  buildBase();
  addMarkButton_ = JWMarkSettingCellButton::create(gfx::Rect(20, 10, 160, 35));
  manageMarkButton_ = JWMarkSettingCellButton::create(gfx::Rect(20, 45, 160, 35));
  const gfx::Image divider = readerpanel::image("segment_divider_landscape.png");
  dividerView_ = std::make_shared<ui::ImageView>(divider.isEmpty() ? divider : divider.stretchable(5, 0));
  addSubview(addMarkButton_);
  addSubview(manageMarkButton_);
  addSubview(dividerView_);
  // The add row holds the panel weakly, so a tap after the panel is gone does nothing.
  std::weak_ptr<JWMarkSettingView> weak = std::static_pointer_cast<JWMarkSettingView>(shared());
  addMarkButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto me = weak.lock()) me->markButtonClicked();
  });
}

void JWMarkSettingView::setDelegate(std::weak_ptr<JWMarkSettingViewDelegate> delegate) {
  delegate_ = std::move(delegate);
  // The previous manage action is removed first, so a second setDelegate call does not make one
  // tap call manageBookMark twice.
  if (manageAction_) manageMarkButton_->removeAction(manageAction_);
  auto weak = delegate_;
  manageAction_ = manageMarkButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto d = weak.lock()) d->manageBookMark();
  });
  // The flags are read at once, so the first layout already reflects the new delegate.
  refreshFlags();
  setNeedsLayout();
}

void JWMarkSettingView::refreshFlags() {
  // An empty answer leaves a flag as it was. Until the delegate says otherwise, the book counts as
  // having marks and the page as having none.
  auto delegate = delegate_.lock();
  if (!delegate) return;
  if (auto page = delegate->markPanelCurPageHaveBookMark()) isCurPageHaveMark_ = *page;
  if (auto book = delegate->markPanelCurBookHaveBookMark()) isHaveMark_ = *book;
}

void JWMarkSettingView::markButtonClicked() {
  if (auto delegate = delegate_.lock()) delegate->makeMarkButtonClicked();
  // The flags are read again after the delegate handles the tap, so on the next layout the add row
  // flips between add and remove.
  refreshFlags();
  setNeedsLayout();
}

void JWMarkSettingView::layoutSubviews() {
  JWBaseSettingView::layoutSubviews();
  addMarkButton_->setFrame(gfx::Rect(20, 10, 160, 35));
  // A page that carries a mark shows the remove title and icon; otherwise the add title and icon.
  if (isCurPageHaveMark_)
    addMarkButton_->requestLayoutWithTitle(kRemoveTitle, readerpanel::nightImage("btn_remove_bookmark"));
  else
    addMarkButton_->requestLayoutWithTitle(kAddTitle, readerpanel::nightImage("btn_add_bookmark"));
  manageMarkButton_->setFrame(gfx::Rect(20, 45, 160, 35));
  // The manage row is enabled only while the book has marks. Otherwise it shows the hint with an
  // empty image, which selects the hint layout.
  if (isHaveMark_) {
    manageMarkButton_->requestLayoutWithTitle(kManageTitle, readerpanel::nightImage("bookmarks"));
    manageMarkButton_->setEnabled(true);
  } else {
    manageMarkButton_->requestLayoutWithTitle(kNoMarkHint, gfx::Image());
    manageMarkButton_->setEnabled(false);
  }
  // The divider is a one-point line along the manage row's top edge at y 45.
  dividerView_->setFrame(gfx::Rect(20, 45, 160, 1));
}
