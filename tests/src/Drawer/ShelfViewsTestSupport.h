#pragma once
// What the drawer shelf views' tests share: the stand-in fixture of the shell (registrations,
// the maker's server on loopback) on a screen of a chosen size, shelf records, an owner of
// the shelf view that hands out book tiles and records what it hears, and pixel helpers.
#include <memory>
#include <string>
#include <vector>

#include "Drawer/XRBookItemView.h"
#include "Drawer/XRBookShelfView.h"
#include "ReadCore/Library/XRBook.h"
#include "base/Notifications.h"
#include "gfx/Image.h"
#include "src/Shell/ShellTestSupport.h"

namespace shelfviews {

inline std::shared_ptr<XRBook> book(const std::string& name, double progress = 0, int64_t bookType = 0) {
  auto b = std::make_shared<XRBook>();
  b->setBookName(name);
  b->setBookPath("Documents/" + name + (bookType ? ".epub" : ".txt"));
  b->setExtType(1);
  b->setProgress(progress);
  return b;
}

inline std::shared_ptr<XRBook> adTile(int64_t adType, const std::string& name) {
  auto b = std::make_shared<XRBook>();
  b->setBookName(name);
  b->setExtType(0);
  b->setAdType(adType);
  return b;
}

// The shelf view's owner: a tile per record, and what the grid and the bar tell it.
class Owner : public XRBookShelfViewDelegate {
 public:
  std::vector<std::shared_ptr<XRBook>> records;
  std::vector<std::shared_ptr<XRBookItemView>> tiles;
  std::vector<std::string> log;
  int64_t numOfItems() override { return static_cast<int64_t>(records.size()); }
  std::shared_ptr<XRGridMoveItem> xrGridMoveViewItemAtIndex(XRGridMoveView&, int64_t index) override {
    auto tile = XRBookItemView::initWithSize({84, 150});
    tile->setBShowPoint(false);
    tile->requestLayoutWithBook(records[static_cast<size_t>(index)]);
    tiles.push_back(tile);
    return tile;
  }
  void xrGridMoveViewClickedItemAtIndex(XRGridMoveView&, int64_t i) override {
    log.push_back("click " + std::to_string(i));
  }
  bool xrGridMoveViewCanMoveItemAtIndex(XRGridMoveView&, int64_t) override { return true; }
  bool xrGridMoveViewCanDeleteItemAtIndex(XRGridMoveView&, int64_t) override { return true; }
  void xrGridMoveViewDeleteItemAtIndex(XRGridMoveView&, int64_t i) override {
    log.push_back("delete " + std::to_string(i));
    records.erase(records.begin() + i);
  }
  void xrGridMoveViewItemInsideDeleteRect(XRGridMoveView&, bool inside) override {
    log.push_back(inside ? "inside" : "outside");
  }
  void xrGridMoveViewInEditModeItemAtIndex(XRGridMoveView&, bool on, int64_t i) override {
    log.push_back(std::string(on ? "drag " : "drop ") + std::to_string(i));
  }
  void doDelete() override { log.push_back("doDelete"); }
  void doSwapDelete() override { log.push_back("doSwapDelete"); }
};

// Counts posts of the given notification names.
class PostCounter {
 public:
  explicit PostCounter(std::vector<std::string> names) {
    for (const auto& n : names)
      tokens_.push_back(base::NotificationCenter::defaultCenter().addObserver(
          n, nullptr, [this, n](const base::Notification&) { posts.push_back(n); }));
  }
  int count(const std::string& name) const { return static_cast<int>(std::count(posts.begin(), posts.end(), name)); }
  std::vector<std::string> posts;

 private:
  std::vector<base::Observation> tokens_;
};

// The colour at a point (in points) of a rendered picture.
inline gfx::Color at(const gfx::Image& img, double x, double y) {
  return img.pixelColor(static_cast<int>(x * img.scale()), static_cast<int>(y * img.scale()));
}
// Close to a colour given as 0xRRGGBB.
inline bool near(const gfx::Color& c, uint32_t rgb, double eps = 0.08) {
  return std::abs(c.r - ((rgb >> 16) & 0xff) / 255.0) < eps && std::abs(c.g - ((rgb >> 8) & 0xff) / 255.0) < eps &&
         std::abs(c.b - (rgb & 0xff) / 255.0) < eps;
}

// The stand-in fixture on a screen of the test's parameter.
class SizedTest : public shelltest::StandinTest, public ::testing::WithParamInterface<gfx::Size> {
 protected:
  SizedTest() { screenSize_ = GetParam(); }
  double W() const { return GetParam().width; }
  double H() const { return GetParam().height; }
  std::string sizeName() const {
    return std::to_string(static_cast<int>(W())) + "x" + std::to_string(static_cast<int>(H()));
  }
};

inline const std::vector<gfx::Size> kScreens = {{320, 568}, {375, 667}, {414, 736}};

}  // namespace shelfviews
