/*
 * Lays a full-size background image view, a scroll view and a status line on top of each other, in
 * that order, so the background draws beneath the pages and the status line. The scroll view fills
 * all but the bottom kInfoHeight points and the status line takes that strip. The content size,
 * offset and inset calls go straight to the inner scroll view. The delegate is held weakly here
 * and is also handed to the scroll view.
 */
#include "Reader/ScrollTextView.h"

#include <cstdio>

#include "ReadCore/Config/JWReadTheme.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Config/ReadThemeManager.h"
#include "Reader/XRReadingView.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "base/Notifications.h"
#include "Utilites/TextHelpers.h"
#include "Utilites/NotificationNames.h"

ScrollTextView::ScrollTextView(const gfx::Rect& frame) : ui::View(frame) {}

std::shared_ptr<ScrollTextView> ScrollTextView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<ScrollTextView>(frame);
  // The subviews exist only after build, so a view made with the constructor alone has null
  // members, and layoutSubviews would dereference them.
  view->build();
  return view;
}

void ScrollTextView::build() {
  bgView_ = std::make_shared<ui::ImageView>(gfx::Rect());
  bgView_->setContentMode(ui::ContentMode::ScaleToFill);
  addSubview(bgView_);
  scrollView_ = std::make_shared<ui::ScrollView>(gfx::Rect());
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setAlwaysBounceVertical(false);
  scrollView_->setBackgroundColor(gfx::Color::clear());
  scrollView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  addSubview(scrollView_);
  readingInfoView_ = XRReadingInfoView::create(gfx::Rect());
  addSubview(readingInfoView_);
  updateView();
}

void ScrollTextView::layoutSubviews() {
  const double w = bounds().width(), h = bounds().height();
  bgView_->setFrame(bounds());
  // Frames are set on every layout, so for bounds 375×667 the scroll view is 375×645 and the
  // status line sits at y 645, 22 high.
  scrollView_->setFrame(gfx::Rect(0, 0, w, h - kInfoHeight));
  readingInfoView_->setFrame(gfx::Rect(0, h - kInfoHeight, w, kInfoHeight));
}

void ScrollTextView::updateView() {
  updateTextColor();
  auto& config = ReadConfigManager::sharManager();
  // Parses the theme's hex background colour; a missing theme or an unparsable string gives the
  // fallback.
  auto colour = [](const std::shared_ptr<JWReadTheme>& theme, gfx::Color fallback) {
    return theme ? UIColorEx::colorWithHexString(theme->backGroundColor()).value_or(fallback) : fallback;
  };
  // Night mode returns here, so the current theme is not consulted at all.
  if (config.isNeightMode()) {
    bgView_->setHidden(true);
    setBackgroundColor(colour(ReadThemeManager::shareManager().getNeightTheme(), gfx::Color::black()));
    return;
  }
  auto theme = config.getCurTheme();
  if (!theme || theme->useBgColor()) {
    bgView_->setHidden(true);
    setBackgroundColor(colour(theme, gfx::Color::white()));
  } else {
    bgView_->setHidden(false);
    bgView_->setImage(UIImageEx::imageNamed(theme->backImage()));
  }
}

void ScrollTextView::updateTextColor() { readingInfoView_->updateColor(); }

void ScrollTextView::setContentSize(gfx::Size size) { scrollView_->setContentSize(size); }

gfx::Size ScrollTextView::contentSize() const { return scrollView_->contentSize(); }

void ScrollTextView::setContentOffset(gfx::Point offset) { scrollView_->setContentOffsetKeepingMotion(offset); }

gfx::Point ScrollTextView::contentOffset() const { return scrollView_->contentOffset(); }

void ScrollTextView::setContentInset(const gfx::EdgeInsets& insets) { scrollView_->setContentInset(insets); }

gfx::EdgeInsets ScrollTextView::contentInset() const { return scrollView_->contentInset(); }

void ScrollTextView::addTextView(const std::shared_ptr<XRReadingView>& page) {
  // A null page is ignored.
  if (page) scrollView_->addSubview(page);
}

void ScrollTextView::removeAllTextView() {
  // The subviews list is copied first because each removeFromSuperview shrinks the list being
  // walked. Every subview of the scroll view goes, not only the pages added through addTextView.
  for (auto& sub : std::vector<std::shared_ptr<ui::View>>(scrollView_->subviews())) sub->removeFromSuperview();
}

void ScrollTextView::setDelegate(std::weak_ptr<ui::ScrollViewDelegate> delegate) {
  delegate_ = delegate;
  scrollView_->setDelegate(std::move(delegate));
}

void ScrollTextView::setSectionStr(const std::string& section, float percent) {
  (void)section;
  // The notification carries no payload and goes out before the status line changes.
  base::NotificationCenter::defaultCenter().post(notify::kPercentChanged);
  readingInfoView_->setPercent(textutil::spacedPercentText(static_cast<double>(percent)));
}

void ScrollTextView::setCurTime(const std::optional<std::string>& time) {
  // An empty time leaves the previous text in place.
  if (time) readingInfoView_->setTime(*time);
}
