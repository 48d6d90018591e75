/*
 * Builds and drives the reading screen's side panel. The constructor makes every part and wires
 * the button, arrow, slider and swipe actions to the panel's own handlers. ensureSubviews adds
 * those parts the first time the panel is shared: when it is moved into a superview, given a
 * delegate, laid out, reloaded or animated. The slider handlers share bShouldScroll_ and
 * lastSliderValue_: while a drag is under way setSliderValue is ignored, and each change offsets
 * the table by a fraction of its content height. doAnimationToFull slides the frame and stores the
 * new mode only in its completion, which tap reads to pick a direction.
 */
#include "Reader/JWBookMarkView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ReadCore/Config/ReadThemeManager.h"
#include "Reader/JWBookMarkTitleCell.h"
#include "Reader/ReaderPanelLook.h"
#include "base/Bundle.h"
#include "Utilites/NotificationNames.h"

namespace {

// Height of the two-tab header; the table is this much shorter than the panel.
constexpr double kHeaderHeight = 50;
// Width of the strip at the panel's right edge where tap reacts; touches left of it are ignored.
constexpr double kTapStrip = 30;

}  // namespace

// The panel owns every control and recognizer it wires below, so their actions may refer
// to the panel directly. They join the panel once it is shared (ensureSubviews).
JWBookMarkView::JWBookMarkView(const gfx::Rect& frame) : ui::View(frame) {
  setBackgroundColor(gfx::Color::clear());

  // Filled with the day or night colour in layoutSubviews and inserted at index 0, so it stays
  // under every other part.
  bgView_ = std::make_shared<ui::View>(gfx::Rect());

  tapView_ = TitleTapView::create();

  titleTable_ = std::make_shared<ui::TableView>(gfx::Rect(), ui::TableViewStyle::Plain);
  titleTable_->setBackgroundColor(gfx::Color::clear());
  titleTable_->setSeparatorColor(gfx::Color::clear());
  titleTable_->setTag(kTableTag);

  // Hidden until showNoBookmark finds a single section without rows.
  noBookMarkView_ = std::make_shared<ui::ImageView>(readerpanel::image("tutrial_add_mark"));
  noBookMarkView_->setHidden(true);

  noBookMarkLabel_ = std::make_shared<ui::Label>(gfx::Rect());
  noBookMarkLabel_->setBackgroundColor(gfx::Color::clear());
  noBookMarkLabel_->setTextColor(readerpanel::hexColor("d5d5d5"));
  noBookMarkLabel_->setText(base::Bundle::localizedString("Pull down reading page to add mark"));
  // Zero lines lets the hint wrap over as many lines as its 60-point-high frame holds.
  noBookMarkLabel_->setNumberOfLines(0);
  noBookMarkLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
  noBookMarkLabel_->setFont(gfx::Font::systemFont(18));
  noBookMarkLabel_->setTextAlignment(gfx::TextAlignment::Center);
  noBookMarkLabel_->setHidden(true);

  // Hidden until the owner calls showNoTitleButton(true); a tap goes to the delegate's
  // createTxtTitles and is dropped when the delegate is gone.
  createTitleButton_ = ui::Button::create();
  // 6-point caps on every side keep the corners of both images unstretched when the button is
  // sized to 200 by 44.
  const gfx::EdgeInsets caps(6, 6, 6, 6);
  createTitleButton_->setBackgroundImage(readerpanel::image("glob_btn_n").resizable(caps));
  createTitleButton_->setBackgroundImage(readerpanel::image("glob_btn_p").resizable(caps), ui::ControlStateHighlighted);
  createTitleButton_->setTitle(base::Bundle::localizedString("Create contents"));
  createTitleButton_->setTitleColor(readerpanel::hexColor("ff6418"));
  createTitleButton_->setTitleColor(gfx::Color::white(), ui::ControlStateHighlighted);
  createTitleButton_->setTitleFont(gfx::Font::systemFont(18));
  createTitleButton_->setHidden(true);
  createTitleButton_->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&, const ui::Event*) {
    if (auto d = delegate()) d->createTxtTitles();
  });

  valueView_ = ValueView::create();

  // Starts hidden (1); only the completion of doAnimationToFull or setBookMarkViewMode changes it.
  mode_ = JWBookMarkViewHidden;

  // A left swipe anywhere on the panel closes it; it cancels the touches the views under it had
  // received, but does not hold back their touch-began.
  swipe_ = std::make_shared<ui::SwipeGestureRecognizer>();
  swipe_->addAction([this](ui::GestureRecognizer& r) { swipe(r); });
  swipe_->setDirection(ui::SwipeDirectionLeft);
  swipe_->setDelaysTouchesBegan(false);
  swipe_->setCancelsTouchesInView(true);

  // Builds one arrow with only a highlighted image (layoutSubviews sets the close arrow's normal
  // one) and a tag that arrowButtonClicked uses to pick open or close.
  auto arrow = [this](int tag, const char* highlighted) {
    auto button = ui::Button::create();
    button->setBackgroundImage(readerpanel::image(highlighted), ui::ControlStateHighlighted);
    button->setTag(tag);
    button->addAction(ui::ControlEventTouchUpInside,
                      [this](ui::Control& sender, const ui::Event*) { arrowButtonClicked(sender); });
    return button;
  };
  leftArrowButton_ = arrow(kCloseArrowTag, "arrow_left_p");
  // The open arrow shares the action but is never shown.
  rightArrowButton_ = arrow(kOpenArrowTag, "arrow_right_p");

  titleSlider_ = std::make_shared<ui::Slider>();
  // Three action sets: touch-down stops outside scrolling (sliderBegin), each value change scrolls
  // the table, and any lift, a cancel included, restores scrolling and stores the final value.
  titleSlider_->addAction(ui::ControlEventValueChanged,
                          [this](ui::Control& c, const ui::Event*) { sliderChanged(static_cast<ui::Slider&>(c)); });
  titleSlider_->addAction(ui::ControlEventTouchCancel | ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside,
                          [this](ui::Control&, const ui::Event*) { sliderEnd(); });
  titleSlider_->addAction(ui::ControlEventTouchDown, [this](ui::Control&, const ui::Event*) { sliderBegin(); });
  // A quarter turn: the minimum end at the top.
  titleSlider_->setTransform(gfx::AffineTransform::rotation(std::numbers::pi / 2));
  // The value is a fraction of the table's content height, 0 at the top and 1 at the bottom.
  titleSlider_->setMinimumValue(0);
  titleSlider_->setMaximumValue(1);
  titleSlider_->setValue(0);
  titleSlider_->setBackgroundColor(gfx::Color::clear());
  // Clear tracks leave only the thumb visible.
  titleSlider_->setMinimumTrackTintColor(gfx::Color::clear());
  titleSlider_->setMaximumTrackTintColor(gfx::Color::clear());
  titleSlider_->setThumbImage(readerpanel::nightImage("title_scroll_n"));
  titleSlider_->setThumbImage(readerpanel::image("title_scroll_p"), ui::ControlStateHighlighted);

  lastSliderValue_ = 0;
  bShouldScroll_ = true;
  isSliderTap_ = false;

  // The read-percent notification reaches readPercentChanged, whose body is empty; the destructor
  // releases this observation before anything else.
  percentObservation_ = base::NotificationCenter::defaultCenter().addObserver(
      notify::kPercentChanged, nullptr, [this](const base::Notification&) { readPercentChanged(); });
}

void JWBookMarkView::ensureSubviews() {
  // A panel held by no shared_ptr waits here, and once assembled_ is set every later call returns
  // at once, so parts are never added twice.
  if (assembled_ || !weak_from_this().lock()) return;
  assembled_ = true;
  // Index 0 keeps the background under any subview the owner added earlier.
  insertSubview(bgView_, 0);
  addSubview(tapView_);
  addSubview(titleTable_);
  addSubview(noBookMarkView_);
  addSubview(noBookMarkLabel_);
  addSubview(createTitleButton_);
  addSubview(valueView_);
  addGestureRecognizer(swipe_);
  // The arrow and slider, added last, draw above the table they overlap.
  addSubview(leftArrowButton_);
  addSubview(titleSlider_);
}

void JWBookMarkView::didMoveToSuperview() { ensureSubviews(); }

JWBookMarkView::~JWBookMarkView() {
  percentObservation_.reset();
  // The recognizer is detached before the members holding the parts are released.
  if (swipe_) removeGestureRecognizer(swipe_.get());
}

std::shared_ptr<JWBookMarkView> JWBookMarkView::create(const gfx::Rect& frame) {
  return std::make_shared<JWBookMarkView>(frame);
}

void JWBookMarkView::setDelegate(std::weak_ptr<JWBookMarkViewDelegate> delegate) {
  ensureSubviews();
  delegate_ = std::move(delegate);
  auto d = delegate_.lock();
  // Each interface is cast on its own: the table's source and delegate and the header's delegate
  // change only for those the delegate implements, and an expired delegate changes none of them.
  if (auto source = std::dynamic_pointer_cast<ui::TableViewDataSource>(d)) titleTable_->setDataSource(source);
  if (auto tableDelegate = std::dynamic_pointer_cast<ui::TableViewDelegate>(d)) titleTable_->setDelegate(tableDelegate);
  if (auto header = std::dynamic_pointer_cast<TitleTapViewDelegate>(d)) tapView_->setDelegate(header);
}

// ---- Contents.

void JWBookMarkView::reloadData() {
  ensureSubviews();
  // Counts only this method's reloads, not those inside scrollToIndex or layoutSubviews.
  ++reloads_;
  titleTable_->reloadData();
  showNoBookmark();
}

void JWBookMarkView::showNoBookmark() {
  // Example: one section with 0 rows shows both the picture and the label; with 3 rows both hide;
  // two sections (the chapters) or none hide both.
  if (titleTable_->numberOfSections() == 1) {
    const int rows = titleTable_->numberOfRowsInSection(0);
    noBookMarkView_->setHidden(rows >= 1);
    noBookMarkLabel_->setHidden(rows > 0);
  } else {
    noBookMarkView_->setHidden(true);
    noBookMarkLabel_->setHidden(true);
  }
}

void JWBookMarkView::showNoTitleButton(bool show) { createTitleButton_->setHidden(!show); }

void JWBookMarkView::showSlider(bool show) { titleSlider_->setHidden(!show); }

void JWBookMarkView::scrollToIndex(int64_t index) {
  ensureSubviews();
  // Reloads first so row `index` of section 1 exists before the scroll.
  titleTable_->reloadData();
  const ui::IndexPath path{1, static_cast<int>(index)};
  titleTable_->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Middle, true);
  // A cell is returned only for a row the table has loaded, so a row still off screen stays
  // unhighlighted.
  if (auto cell = std::dynamic_pointer_cast<JWBookMarkTitleCell>(titleTable_->cellForRowAtIndexPath(path))) {
    cell->setHeighLight(true);
  }
}

void JWBookMarkView::simpleScrollToIndex(int64_t index) {
  ensureSubviews();
  // Neither reloads nor highlights, so the table must already hold the row.
  titleTable_->scrollToRowAtIndexPath(ui::IndexPath{1, static_cast<int>(index)}, ui::TableViewScrollPosition::Middle,
                                      false);
}

// ---- Slider.

void JWBookMarkView::setSliderValue(double value) {
  // During a drag (after sliderBegin) outside updates are dropped so they do not fight the finger.
  if (!bShouldScroll_) return;
  titleSlider_->setValue(value, true);
  // Becomes the reference for the dead zone in sliderChanged.
  lastSliderValue_ = value;
}

void JWBookMarkView::sliderBegin() { bShouldScroll_ = false; }

void JWBookMarkView::sliderChanged(ui::Slider& slider) {
  // Example: a drag starting at 0.40 scrolls only once the value leaves 0.35 to 0.45.
  const double v = slider.value();
  // Measured from the value the drag started at: the last value is not moved here.
  if (std::fabs(v - lastSliderValue_) < kSliderDeadZone) return;
  // Example: content 2000 high, panel 600: v 0.5 gives min(1000, 1400) = 1000; v 0.9 gives
  // min(1800, 1400) = 1400.
  const double contentHeight = titleTable_->contentSize().height;
  // The panel's height, not the table's: a list shorter than the panel is pushed down.
  const double y = std::min(contentHeight * v, contentHeight - bounds().height());
  titleTable_->setContentOffset(gfx::Point(0, y), false);
}

void JWBookMarkView::sliderEnd() {
  bShouldScroll_ = true;
  // The next drag's dead zone is measured from this release value.
  lastSliderValue_ = titleSlider_->value();
}

void JWBookMarkView::sliderTouchDown() {
  // Nothing in the panel calls this; while isSliderTap_ is set, tap ignores touches.
  valueView_->setHidden(false);
  isSliderTap_ = true;
}

void JWBookMarkView::sliderTouchUp() {
  // Also runs at the start of every slide, so a visible tip is hidden as the panel moves.
  valueView_->setHidden(true);
  isSliderTap_ = false;
}

// ---- Opening and closing.

void JWBookMarkView::moveTo(double x) {
  gfx::Rect f = frame();
  // Only the origin changes, so inside an animation block the panel slides without resizing.
  f.origin.x = x;
  setFrame(f);
}

void JWBookMarkView::doAnimationToFull(bool full) {
  ensureSubviews();
  // The completion holds the panel weakly, so a panel released mid-slide skips the mode change and
  // the delegate call.
  std::weak_ptr<JWBookMarkView> weak = std::static_pointer_cast<JWBookMarkView>(shared());
  if (full) {
    ui::View::animate(
        kAnimationSeconds,
        [this] {
          // Called inside the animation block so the delegate's view changes animate along with
          // the slide.
          if (auto d = delegate()) d->bookMarkViewWillToFull();
          moveTo(0);
        },
        [weak](bool) {
          auto self = weak.lock();
          if (!self) return;
          // The mode changes only here, so during the 0.3 s slide tap still sees the old mode.
          self->mode_ = JWBookMarkViewFull;
          if (auto d = self->delegate()) d->bookMarkViewToFull();
        });
  } else {
    ui::View::animate(
        kAnimationSeconds,
        [this] {
          if (auto d = delegate()) d->bookMarkViewWillToShrink();
          // Example: a 320-wide panel ends at x = -320, wholly left of the page.
          moveTo(-frame().width());
        },
        [weak](bool) {
          auto self = weak.lock();
          if (!self) return;
          self->mode_ = JWBookMarkViewShrunk;
          if (auto d = self->delegate()) d->bookMarkViewToShrink();
        });
  }
  // Runs as soon as the animation starts, not when it ends.
  sliderTouchUp();
}

void JWBookMarkView::arrowButtonClicked(ui::Control& button) {
  // Any other tag does nothing.
  if (button.tag() == kOpenArrowTag) {
    doAnimationToFull(true);
  } else if (button.tag() == kCloseArrowTag) {
    doAnimationToFull(false);
  }
}

// Closes in any mode; from hidden (x = -(w + 37)) it slides to x = -w and ends in mode 2.
void JWBookMarkView::swipe(ui::GestureRecognizer&) { doAnimationToFull(false); }

void JWBookMarkView::tap(ui::GestureRecognizer& recognizer) {
  if (isSliderTap_) return;
  const gfx::Point p = recognizer.locationInView(this);
  // Example: on a 320-wide panel only touches with x of 290 or more get past this.
  if (p.x < bounds().width() - kTapStrip) return;
  // Mode 1 (hidden) does nothing.
  if (mode_ == JWBookMarkViewFull) {
    doAnimationToFull(false);
  } else if (mode_ == JWBookMarkViewShrunk) {
    doAnimationToFull(true);
  }
}

// ---- Layout.

void JWBookMarkView::layoutSubviews() {
  ensureSubviews();
  const double w = bounds().width();
  const double h = bounds().height();

  bgView_->setFrame(gfx::Rect(0, 0, w, h));
  if (readerpanel::isNight()) {
    // Black is used when the theme manager returns no night theme.
    auto night = ReadThemeManager::shareManager().getNeightTheme();
    bgView_->setBackgroundColor(readerpanel::hexColor(night ? night->backGroundColor() : "000000"));
  } else {
    bgView_->setBackgroundColor(readerpanel::hexColor("e9e9e9"));
  }

  tapView_->setFrame(gfx::Rect(0, 0, w, kHeaderHeight));
  // The header lays itself out again for the new width.
  tapView_->setNeedsLayout();

  // The bookmarks start 20 points lower; the height stays, so their bottom runs past the panel.
  const double tableY = tapView_->curType() == 2 ? 70 : kHeaderHeight;
  // Example: a 600-high panel gives a 550-high table at y 50, or at y 70 when the header's type is
  // 2, ending at 620.
  titleTable_->setFrame(gfx::Rect(10, tableY, w - 20, h - kHeaderHeight));
  // Reloads on every layout so the rows are rebuilt for the new frame.
  titleTable_->reloadData();

  // Centres the 37 by 48 picture at y 110; the label sits 20 points under it, 40 in from each
  // side.
  noBookMarkView_->setFrame(gfx::Rect((w - 37) / 2, 110, 37, 48));
  noBookMarkLabel_->setFrame(gfx::Rect(40, noBookMarkView_->frame().maxY() + 20, w - 80, 60));
  // Fixed at x 60, y 320, whatever the panel's size.
  createTitleButton_->setFrame(gfx::Rect(60, 320, 200, 44));

  leftArrowButton_->setBackgroundImage(readerpanel::nightImage("arrow_left_n"));
  // 37 wide and 74 high, centred vertically on the right edge, overlapping the 30-point tap strip.
  leftArrowButton_->setFrame(gfx::Rect(w - kArrowWidth, (h - 74) / 2, kArrowWidth, 74));

  // The slider is turned a quarter: its own length runs down the panel.
  const gfx::Rect slider(10, tableY + 10, 39, h - 76);
  // Bounds swap width and height because of the rotation; example: panel 600 high with the table
  // at 50 gives a 524-long, 39-thick slider centred at (29.5, 322).
  titleSlider_->setBounds(gfx::Rect(0, 0, slider.height(), slider.width()));
  titleSlider_->setCenter(gfx::Point(slider.x() + slider.width() / 2, slider.y() + slider.height() / 2));
  // Set again at each layout so the normal thumb follows day and night; the highlighted thumb
  // keeps the image from construction.
  titleSlider_->setThumbImage(readerpanel::nightImage("title_scroll_n"));
}
