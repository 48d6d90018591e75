// The reading menu against a stand-in for the screen, without a book or a window: what opening
// and then closing it moves, and when it tells the screen.
#include <gtest/gtest.h>

#include <base/testing/TestEnvironment.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ReadCore/Library/XRBook.h"
#include "Reader/JWBookMarkView.h"
#include "Reader/JWPercentView.h"
#include "Reader/OldReadingToolBar.h"
#include "Reader/ReadingMenu.h"
#include "Reader/ReadingSession.h"
#include "ui/StatusBar.h"
#include "ui/ViewController.h"

namespace reading_menu_test {

constexpr double kW = 320, kH = 568;

// The screen as the menu sees it; it notes what it is told, in order.
class StubHost : public ReadingMenu::Host {
 public:
  explicit StubHost(std::vector<std::string>& told) : told_(told) {
    controller_->setView(std::make_shared<ui::View>(gfx::Rect(0, 0, kW, kH)));
    // Starts at x = −37 − 320 = −357 in the hidden mode, wholly off the left edge; this matches
    // the side panel's closed frame below.
    panel_ = JWBookMarkView::create(gfx::Rect(-37 - kW, 20, kW, kH - 20));
    panel_->setBookMarkViewMode(JWBookMarkViewHidden);
  }
  ui::ViewController& controller() override { return *controller_; }
  // No page tap is offered, so the menu runs without a page gesture.
  std::shared_ptr<ui::GestureRecognizer> pageTap() override { return nullptr; }
  std::shared_ptr<JWBookMarkView> sidePanel() override { return panel_; }
  void placeMarkControls(bool open) override { told_.push_back(open ? "marks open" : "marks closed"); }
  void followMenu(bool open) override { told_.push_back(open ? "turn open" : "turn closed"); }
  void menuSettled(bool open) override { told_.push_back(open ? "settled open" : "settled closed"); }
  void goBack() override {}
  void changeSource() override {}
  void refreshOriginalUrl() override { told_.push_back("address"); }
  void contentsRowChosen() override {}
  void jumpToChapter(const std::shared_ptr<JWBookTitle>&, int64_t) override {}
  void chapterNotCached() override {}

 private:
  // The vector belongs to the test and outlives this host, which moves into the menu.
  std::vector<std::string>& told_;
  std::shared_ptr<ui::ViewController> controller_ = std::make_shared<ui::ViewController>();
  std::shared_ptr<JWBookMarkView> panel_;
};

class MenuAlone : public base::testing::TestEnvironment {};

TEST_F(MenuAlone, OpeningMovesEveryPartInAndClosingPutsEachBack) {
  XRBook book;
  book.setBookPath("book.txt");
  std::vector<std::string> told;
  auto host = std::make_unique<StubHost>(told);
  // The reference is taken before the unique_ptr moves into the menu; after that, the menu owns
  // the host.
  auto& stub = *host;
  auto menu = std::make_shared<ReadingMenu>(ReadingSession::create(book), std::move(host), ReadingMenu::Delegates{});
  menu->installBars();
  // The status bar is hidden first, so opening the menu must show it and closing it must hide it
  // again.
  ui::StatusBar::shared().setHidden(true, ui::StatusBarAnimation::None);
  const auto panel = stub.sidePanel();
  const struct Part {
    const char* what;
    std::function<gfx::Rect()> frame;
    gfx::Rect open, closed;
  } parts[] = {
      {"tool bar", [&] { return menu->toolBar()->frame(); }, {0, kH - 57, kW, 57}, {0, kH, kW, 57}},
      {"side panel", [&] { return panel->frame(); }, {-kW, 20, kW, kH - 20}, {-37 - kW, 20, kW, kH - 20}},
  };
  // The same menu is toggled twice: open first, then closed, each pass starting from the state the
  // previous one left.
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "opened" : "closed");
    told.clear();
    menu->toggle();
    EXPECT_EQ(menu->isOpen(), open);
    EXPECT_EQ(ui::StatusBar::shared().isHidden(), !open);
    // Runs a tenth of a second past the menu's animation, so the frames are read at rest.
    runFor(ReadingMenu::kMenuSeconds + 0.1);
    for (const auto& part : parts) EXPECT_EQ(part.frame(), open ? part.open : part.closed) << part.what;
    EXPECT_EQ(menu->slider()->alpha(), open ? 1 : 0);
    EXPECT_EQ(panel->bookMarkViewMode(), open ? JWBookMarkViewShrunk : JWBookMarkViewHidden);
    // The turn follows before the animation, the screen's swipes after it.
    const std::string state = open ? " open" : " closed";
    EXPECT_EQ(told, (std::vector<std::string>{"turn" + state, "address", "marks" + state, "settled" + state}));
  }
}

}  // namespace reading_menu_test
