// The screen saver on a real X server (Xvfb, src/Reader/ReadingOnXTestSupport.h), its saver's
// timeout one second. The X server itself says (the MIT-SCREEN-SAVER extension's QueryInfo)
// whether its saver came on while the shelf, the reading screen with and without the screen-awake
// setting, the caching page and the window minimised and restored change what the application
// keeps awake. The session bus is named but cannot be reached, as on a plain X desktop without
// one. Skipped, saying why, where Xvfb is missing.
#include <functional>
#include <memory>
#include <vector>

#include "OnlineSources/OLSwapManageViewController.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "src/Reader/ReadingOnXTestSupport.h"

namespace screen_saver_on_x_test {

using namespace readertest;

constexpr int kSaverSeconds = 1;

class ScreenSaverOnX : public ReadingOnX {
 protected:
  void prepareServer() override {
    if (!server->hasSaverExtension()) GTEST_SKIP() << "this Xvfb has no MIT-SCREEN-SAVER extension";
    server->setSaverTimeout(kSaverSeconds);
  }
  void openReading(const XRBook& book, bool screenKeptOn) {
    ReadConfigManager::sharManager().setScreenNoFade(screenKeptOn);
    ASSERT_TRUE(open(book));
  }
};

// Each row: a step, and whether the X server's saver is held off after it. Rows come twice in a
// row where a count left behind would show the second time.
TEST_F(ScreenSaverOnX, TheSaverIsHeldOffOnlyWhileAPageKeepsTheScreenOnAndTheWindowIsShown) {
  auto book = addOnlineBook(kMakerBook);
  showShelf();
  ui::Application::shared().launch();
  std::shared_ptr<OLSwapManageViewController> caching;
  struct Row {
    const char* name;
    std::function<void()> step;
    bool heldOff;
  };
  const std::vector<Row> rows = {
      {"the shelf", [] {}, false},
      {"reading with the screen kept on", [&] { openReading(*book, true); }, true},
      {"back to the shelf", [&] { closeReading(); }, false},
      {"reading with the screen kept on, again", [&] { openReading(*book, true); }, true},
      {"back to the shelf, again", [&] { closeReading(); }, false},
      {"reading with the screen kept on, minimised",
       [&] {
         openReading(*book, true);
         ASSERT_TRUE(minimise()) << "SDL reported no minimising";
       },
       false},
      {"restored", [&] { ASSERT_TRUE(restore()) << "SDL reported no restoring"; }, true},
      {"minimised again", [&] { ASSERT_TRUE(minimise()); }, false},
      {"restored again", [&] { ASSERT_TRUE(restore()); }, true},
      {"back to the shelf from there", [&] { closeReading(); }, false},
      {"the caching page",
       [&] {
         caching = std::make_shared<OLSwapManageViewController>();
         caching->setBPush(true);
         shelf->navController()->pushViewController(caching, false);
         runFor(0.3);
       },
       true},
      {"the caching page keeping the screen on once more",
       [&] { ui::Application::shared().setIdleTimerDisabled(true); }, true},
      {"back from the caching page",
       [&] {
         shelf->navController()->popViewControllerAnimated(false);
         runFor(0.3);
       },
       false},
      {"reading with the screen-awake setting off", [&] { openReading(*book, false); }, false},
      {"back to the shelf at last", [&] { closeReading(); }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.step();
    if (HasFatalFailure()) return;
    EXPECT_EQ(host->screenSaverHeldOff(), row.heldOff) << "what the application asks for";
    EXPECT_EQ(server->saverComesOn(kSaverSeconds), !row.heldOff)
        << (row.heldOff ? "the saver came on" : "the saver is held off");
  }
}

}  // namespace screen_saver_on_x_test
