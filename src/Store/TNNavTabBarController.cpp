/*
 * Pairs a horizontal strip of title buttons (TNNavTabBar) with a paging scroll view that holds one
 * page per view controller. The controller acts as the delegate of both the strip and the scroll
 * view. A tap on a button calls itemDidSelectedWithIndex, which scrolls the pages. Scrolling in
 * turn moves the strip's selection and arrow through scrollViewDidScroll. Pages become child
 * controllers only when first shown, and red dots on the buttons come from the outer delegate's
 * bFocusAtIndex.
 */
#include "Store/TNNavTabBarController.h"

#include <cmath>

#include "Store/StoreLook.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/UIImageEx.h"
#include "gfx/Font.h"

// ------------------------------------------------------------------------ strip

std::shared_ptr<TNNavTabBar> TNNavTabBar::create(const gfx::Rect& frame) {
  std::shared_ptr<TNNavTabBar> bar(new TNNavTabBar(frame));
  // The strip spans the screen width, so the titles scroll when their widths add up to more than
  // the screen.
  bar->strip_ = std::make_shared<ui::ScrollView>(gfx::Rect(0, 0, mainScreenWidth(), kHeight));
  bar->strip_->setShowsHorizontalScrollIndicator(false);
  bar->strip_->setBackgroundColor(gfx::Color::clear());
  bar->addSubview(bar->strip_);
  return bar;
}

std::vector<double> TNNavTabBar::getButtonsWidthWithTitles(const std::vector<std::string>& titles) {
  const gfx::Font font = gfx::Font::systemFont(15);
  std::vector<double> widths;
  double sum = 0;
  for (const auto& t : titles) {
    // Each button is its title width in a 15-point system font plus 40 points of padding.
    widths.push_back(font.sizeWithinWidth(t, 1e6).width + 40);
    sum += std::trunc(widths.back());
  }
  const double screen = std::trunc(mainScreenWidth());
  // Short title sets are stretched to fill the screen. On a 375-point screen, titles measuring 60
  // and 80 give 100 and 120, a sum of 220, and an extra 77.5 each, so 177.5 and 197.5.
  if (!widths.empty() && sum < screen) {
    const double extra = (mainScreenWidth() - sum) / static_cast<double>(widths.size());
    for (auto& w : widths) w += extra;
  }
  return widths;
}

void TNNavTabBar::updateData() {
  itemsWidth_ = getButtonsWidthWithTitles(itemTitles_);
  // With no titles the old buttons and dots stay as they are.
  if (itemsWidth_.empty()) return;
  for (auto& b : items_) b->removeFromSuperview();
  items_.clear();
  for (auto& d : dots_) d->removeFromSuperview();
  dots_.clear();
  auto d = delegate_.lock();
  double x = 0;
  // The button actions hold only a weak reference, so the buttons do not keep the bar alive.
  std::weak_ptr<TNNavTabBar> weak = std::static_pointer_cast<TNNavTabBar>(shared());
  for (size_t i = 0; i < itemTitles_.size(); ++i) {
    auto b = std::make_shared<ui::Button>(gfx::Rect(x, 0, itemsWidth_[i], kHeight));
    b->setTitle(itemTitles_[i]);
    b->setTitleColor(storeHex("959595"));
    b->setTitleColor(storeHex("46befa"), ui::ControlStateSelected);
    b->setTitleFont(gfx::Font::systemFont(15));
    b->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& c, const ui::Event*) {
      if (auto s = weak.lock()) s->itemPressed(static_cast<ui::Button&>(c));
    });
    if (i == 0) b->setSelected(true);
    strip_->addSubview(b);
    items_.push_back(b);
    // The dot sits 20 points in from the button's right edge and is added to the bar itself, with
    // its tag set to the item index.
    if (d && d->itemForcesAtIndex(static_cast<int64_t>(i))) {
      auto dot = std::make_shared<ui::View>(gfx::Rect(x + itemsWidth_[i] - 20, 0, 6, 6));
      dot->setBackgroundColor(gfx::Color::red());
      dot->layer().setCornerRadius(3);
      dot->setTag(static_cast<int>(i));
      addSubview(dot);
      dots_.push_back(dot);
    }
    x += itemsWidth_[i];
  }
  // The arrow is made only once, under item 0, so later rebuilds keep its current position. If the
  // image has no size, 12×6 is used.
  if (!lineView_) {
    gfx::Image arrow = UIImageEx::imageNamed("hzv_ranks_arrow_icon");
    gfx::Size size = arrow.size();
    if (size.width <= 0) size = {12, 6};
    lineView_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, size.width, size.height));
    lineView_->setImage(arrow);
    lineView_->setCenter({itemsWidth_[0] / 2, kHeight - size.height / 2});
    strip_->addSubview(lineView_);
  }
  // The content width is the sum of the button widths, which is what lets the strip scroll
  // sideways.
  strip_->setContentSize({x, 0});
  setNeedsDisplay();
}

void TNNavTabBar::setCurrentItemIndex(int64_t index) {
  // Out-of-range indexes are ignored. The button at lastItemIndex_ is deselected, so the caller
  // must set that index first.
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return;
  if (lastItemIndex_ >= 0 && static_cast<size_t>(lastItemIndex_) < items_.size())
    items_[static_cast<size_t>(lastItemIndex_)]->setSelected(false);
  currentItemIndex_ = index;
  auto& button = items_[static_cast<size_t>(index)];
  button->setSelected(true);
  const double visible = mainScreenWidth();
  const gfx::Rect f = button->frame();
  const double right = f.origin.x + f.size.width;
  if (right > visible) {
    double offset = right - visible;
    // The strip scrolls just far enough to show the button's right edge, plus 40 points to reveal
    // part of the next button. For a right edge of 420 on a 375-point screen this gives an offset
    // of 85; for the last button it gives 45.
    if (static_cast<size_t>(index) + 1 < items_.size()) offset += 40;
    strip_->setContentOffset({offset, 0}, true);
  } else {
    strip_->setContentOffset({0, 0}, true);
  }
  auto line = lineView_;
  const double centerX = f.origin.x + f.size.width / 2;
  // The arrow slides over 0.2 seconds to the centre of the selected button and keeps its height.
  ui::View::animate(0.2, [line, centerX] {
    if (line) line->setCenter({centerX, line->center().y});
  });
}

void TNNavTabBar::itemPressed(ui::Button& button) {
  for (size_t i = 0; i < items_.size(); ++i) {
    // The tapped button is found by identity, and the current index is passed along as the
    // previous one.
    if (items_[i].get() != &button) continue;
    if (auto d = delegate_.lock()) d->itemDidSelectedWithIndex(static_cast<int64_t>(i), currentItemIndex_);
    return;
  }
}

// ------------------------------------------------------------------------ container

std::shared_ptr<TNNavTabBarController> TNNavTabBarController::create(
    std::vector<std::shared_ptr<ui::ViewController>> pages, const std::shared_ptr<ui::ViewController>& parent,
    const gfx::Rect& frame) {
  auto c = std::make_shared<TNNavTabBarController>();
  c->pages_ = std::move(pages);
  c->frame_ = frame;
  if (parent) {
    // The usual containment order: add as child, add the view, then tell the child it has moved.
    parent->addChildViewController(c);
    auto v = c->view();
    parent->view()->addSubview(v);
    c->didMoveToParentViewController(parent.get());
  }
  return c;
}

void TNNavTabBarController::viewDidLoad() {
  // Set-up: the titles, the strip, the page scroll view, page 0.
  if (frame_) view()->setFrame(*frame_);
  // currentIndex_ is set again by scrollViewDidScroll once the pages scroll.
  currentIndex_ = 1;
  titles_.clear();
  for (const auto& page : pages_) titles_.push_back(page->title());
  const double w = mainScreenWidth();
  navTabBar_ = TNNavTabBar::create({0, 0, w, TNNavTabBar::kHeight});
  navTabBar_->setDelegate(std::static_pointer_cast<TNNavTabBarController>(sharedController()));
  navTabBar_->setBackgroundColor(navTabBarColor_);
  navTabBar_->setItemTitles(titles_);
  navTabBar_->updateData();

  // The page area fills the rest of the view below the bar, and its content is one screen width
  // per page.
  const double height = view()->bounds().height() - TNNavTabBar::kHeight;
  mainView_ = std::make_shared<ui::ScrollView>(gfx::Rect(0, TNNavTabBar::kHeight, w, height));
  mainView_->setDelegate(std::static_pointer_cast<TNNavTabBarController>(sharedController()));
  mainView_->setClipsToBounds(false);
  mainView_->setPagingEnabled(true);
  mainView_->setBounces(mainViewBounces_);
  mainView_->setShowsHorizontalScrollIndicator(false);
  mainView_->setContentSize({w * static_cast<double>(pages_.size()), 0});
  view()->addSubview(mainView_);
  // The bar is added after the page area, so it is drawn above it.
  view()->addSubview(navTabBar_);
  addSubViewVCWithIndex(0);
}

void TNNavTabBarController::addSubViewVCWithIndex(int64_t index) {
  if (index < 0 || static_cast<size_t>(index) >= pages_.size()) return;
  auto& page = pages_[static_cast<size_t>(index)];
  // A page already attached here is skipped, so repeated scrolls and taps add each page only once.
  if (page->parentViewController().get() == this) return;
  const double w = mainScreenWidth();
  addChildViewController(page);
  auto v = page->view();
  // Page i sits at x = i × screen width. On a 375-point screen, page 2 is at 750.
  v->setFrame({static_cast<double>(index) * w, 0, w, mainView_->bounds().height()});
  mainView_->addSubview(v);
  page->didMoveToParentViewController(this);
}

void TNNavTabBarController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (&scrollView != mainView_.get()) return;
  // The page index is the offset divided by the width, truncated. An offset of 500 on 375 points
  // gives page 1, so the switch happens only once a page is fully reached.
  const auto page = static_cast<int64_t>(std::trunc(scrollView.contentOffset().x / mainScreenWidth()));
  currentIndex_ = page;
  // Nothing happens while the strip already shows this page, which stops repeated appear and
  // disappear calls during a scroll.
  if (navTabBar_->currentItemIndex() == page) return;
  const int64_t current = navTabBar_->currentItemIndex();
  if (current >= 0 && static_cast<size_t>(current) < pages_.size())
    pages_[static_cast<size_t>(current)]->viewWillDisappear(true);
  if (page >= 0 && static_cast<size_t>(page) < pages_.size()) pages_[static_cast<size_t>(page)]->viewWillAppear(true);
  // The last index is set before the current one, so setCurrentItemIndex deselects the right
  // button.
  navTabBar_->setLastItemIndex(current);
  navTabBar_->setCurrentItemIndex(page);
  addSubViewVCWithIndex(page);
}

void TNNavTabBarController::itemDidSelectedWithIndex(int64_t index, int64_t) {
  // The second argument is not used. The strip's selection is changed only in scrollViewDidScroll.
  mainView_->setContentOffset({static_cast<double>(index) * mainScreenWidth(), 0}, scrollAnimation_);
  addSubViewVCWithIndex(index);
  const int64_t current = navTabBar_->currentItemIndex();
  if (current >= 0 && static_cast<size_t>(current) < pages_.size())
    pages_[static_cast<size_t>(current)]->viewWillDisappear(true);
  if (index >= 0 && static_cast<size_t>(index) < pages_.size())
    pages_[static_cast<size_t>(index)]->viewWillAppear(true);
}

bool TNNavTabBarController::itemForcesAtIndex(int64_t index) {
  auto d = delegate_.lock();
  // With no delegate set, no item gets a dot.
  return d && d->bFocusAtIndex(index);
}

void TNNavTabBarController::setDelegate(std::weak_ptr<TNNavTabBarControllerDelegate> d) {
  delegate_ = std::move(d);
  // The strip is rebuilt so its dots follow the new delegate's answers.
  if (navTabBar_) navTabBar_->updateData();
}

void TNNavTabBarController::setNavTabBarColor(const gfx::Color& color) {
  // Fully transparent black, with all four parts 0, is replaced by defaultBarColor().
  navTabBarColor_ = (color.r == 0 && color.g == 0 && color.b == 0 && color.a == 0) ? defaultBarColor() : color;
  if (navTabBar_) navTabBar_->setBackgroundColor(navTabBarColor_);
}
