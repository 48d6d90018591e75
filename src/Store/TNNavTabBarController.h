#pragma once
// A paged tab control of our own: a horizontal strip of title buttons (TNNavTabBar) over a
// paging scroll view that holds one child controller per page. Pages are added the first time
// they are shown. The selected title shows in 46befa with an indicator image under it. The
// strip's drop-down menu of all titles is not built: no screen asks for it. Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"

class TNNavTabBarDelegate {
 public:
  virtual ~TNNavTabBarDelegate() = default;
  virtual void itemDidSelectedWithIndex(int64_t index, int64_t oldIndex) = 0;
  virtual bool itemForcesAtIndex(int64_t /*index*/) { return false; }
};

class TNNavTabBarControllerDelegate {
 public:
  virtual ~TNNavTabBarControllerDelegate() = default;
  // Whether the title at the index carries the red dot.
  virtual bool bFocusAtIndex(int64_t index) = 0;
};

class TNNavTabBar : public ui::View {
 public:
  static constexpr double kHeight = 30;
  static std::shared_ptr<TNNavTabBar> create(const gfx::Rect& frame);

  void setDelegate(std::weak_ptr<TNNavTabBarDelegate> d) { delegate_ = std::move(d); }
  void setItemTitles(std::vector<std::string> titles) { itemTitles_ = std::move(titles); }
  const std::vector<std::string>& itemTitles() const { return itemTitles_; }
  void setLineColor(const gfx::Color& c) { lineColor_ = c; }
  // Rebuilds the title buttons and the red dots.
  void updateData();
  void setCurrentItemIndex(int64_t index);
  int64_t currentItemIndex() const { return currentItemIndex_; }
  void setLastItemIndex(int64_t index) { lastItemIndex_ = index; }
  int64_t lastItemIndex() const { return lastItemIndex_; }
  void itemPressed(ui::Button& button);
  // Each title's text width in the system font of 15 plus 40; spread to fill the screen when
  // they are narrower together.
  static std::vector<double> getButtonsWidthWithTitles(const std::vector<std::string>& titles);

  const std::vector<std::shared_ptr<ui::Button>>& items() const { return items_; }
  const std::shared_ptr<ui::ScrollView>& navgationTabBar() const { return strip_; }
  const std::shared_ptr<ui::ImageView>& lineView() const { return lineView_; }
  const std::vector<std::shared_ptr<ui::View>>& dots() const { return dots_; }

 protected:
  explicit TNNavTabBar(const gfx::Rect& frame) : View(frame) {}

 private:
  std::shared_ptr<ui::ScrollView> strip_;
  std::vector<std::shared_ptr<ui::Button>> items_;
  std::vector<double> itemsWidth_;
  std::vector<std::shared_ptr<ui::View>> dots_;
  std::shared_ptr<ui::ImageView> lineView_;
  std::weak_ptr<TNNavTabBarDelegate> delegate_;
  int64_t lastItemIndex_ = 0;
  int64_t currentItemIndex_ = 0;
  std::vector<std::string> itemTitles_;
  gfx::Color lineColor_ = gfx::Color::clear();
};

class TNNavTabBarController : public ui::ViewController, public ui::ScrollViewDelegate, public TNNavTabBarDelegate {
 public:
  // The pages and a parent: the container becomes the parent's child, its view the parent's
  // subview (so it loads at once), `frame` its frame in the parent's view.
  static std::shared_ptr<TNNavTabBarController> create(std::vector<std::shared_ptr<ui::ViewController>> pages,
                                                       const std::shared_ptr<ui::ViewController>& parent,
                                                       const gfx::Rect& frame);

  void viewDidLoad() override;
  void addSubViewVCWithIndex(int64_t index);
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void itemDidSelectedWithIndex(int64_t index, int64_t oldIndex) override;
  bool itemForcesAtIndex(int64_t index) override;

  void setDelegate(std::weak_ptr<TNNavTabBarControllerDelegate> d);
  // A colour with red, green, blue and alpha all 0 gives the default F0E6E6.
  void setNavTabBarColor(const gfx::Color& color);
  gfx::Color navTabBarColor() const { return navTabBarColor_; }
  void setScrollAnimation(bool on) { scrollAnimation_ = on; }

  int64_t currentIndex() const { return currentIndex_; }
  const std::vector<std::string>& titles() const { return titles_; }
  const std::shared_ptr<TNNavTabBar>& navTabBar() const { return navTabBar_; }
  const std::shared_ptr<ui::ScrollView>& mainView() const { return mainView_; }
  const std::vector<std::shared_ptr<ui::ViewController>>& subViewControllers() const { return pages_; }

  static gfx::Color defaultBarColor() { return gfx::Color::fromRGBA8(240, 230, 230); }

 private:
  int64_t currentIndex_ = 1;
  std::vector<std::string> titles_;
  std::shared_ptr<TNNavTabBar> navTabBar_;
  std::shared_ptr<ui::ScrollView> mainView_;
  bool scrollAnimation_ = false;
  bool mainViewBounces_ = false;
  gfx::Color navTabBarColor_ = defaultBarColor();
  std::weak_ptr<TNNavTabBarControllerDelegate> delegate_;
  std::vector<std::shared_ptr<ui::ViewController>> pages_;
  std::optional<gfx::Rect> frame_;
};
