// The frames the older tool bar's actions open their panels at, on every screen kind and for an
// online and a local book, from the panels object alone over a stand-in for the reading screen.
#include <gtest/gtest.h>

#include <base/testing/TestEnvironment.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/OlderReadingPanels.h"
#include "Reader/PageRing.h"
#include "Reader/ReadingSession.h"
#include "ui/Device.h"
#include "ui/Screen.h"
#include "ui/View.h"

namespace older_reading_panels_test {

// The screen as the frames see it: a view of the screen's size.
class StubHost : public OlderReadingPanels::Host {
 public:
  explicit StubHost(gfx::Size size) : view_(std::make_shared<ui::View>(gfx::Rect(0, 0, size.width, size.height))) {}
  std::shared_ptr<ui::View> view() override { return view_; }
  std::shared_ptr<ui::NavigationController> navigation() override { return nullptr; }
  void popContentView(const std::shared_ptr<ui::View>&, const std::shared_ptr<ui::View>&) override {}
  void dismissPopView() override {}
  // The frames ask no look command.
  ReadingLook& look() override { std::abort(); }
  void followLook(const LookChange&) override {}
  void rebuild() override {}
  void relayoutLookViews() override {}
  void refreshMarkButton() override {}
  PageRing& ring() override { return ring_; }
  ui::View* pagesBelow() override { return nullptr; }
  int64_t chapterRow() override { return 0; }
  void startAnimation() override {}
  void stopAnimation() override {}
  std::shared_ptr<void> hold() override { return nullptr; }

 private:
  std::shared_ptr<ui::View> view_;
  PageRing ring_;
};

class OlderPanelFrames : public base::testing::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    ReadConfigManager::setPadIdiomReader(
        [] { return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad; });
  }
  void TearDown() override {
    ui::useScreenProfile(ui::ScreenProfile::Phone375x667);
    TestEnvironment::TearDown();
  }
};

TEST_F(OlderPanelFrames, FollowTheScreenKindAndTheBook) {
  using P = ui::ScreenProfile;
  using gfx::Rect;
  struct Case {
    P profile;
    gfx::Size size;
    bool online;
    Rect font, bright, more, mark;
  };
  // Screen classes: 320x480 at 2x is class 2, 375x667 at 2x class 6, 414x736 at 3x class 7, the
  // pad class 5 (no class step).
  const Case cases[] = {
      {P::Phone320x480,
       {320, 480},
       false,
       Rect(0, 293, 217, 139),
       Rect(68, 293, 217, 139),
       Rect(90, 243, 230, 189),
       Rect(65, 335, 200, 105)},
      {P::Phone375x667,
       {375, 667},
       false,
       Rect(6, 480, 217, 139),
       Rect(86, 480, 217, 139),
       Rect(123, 430, 230, 189),
       Rect(65, 522, 200, 105)},
      {P::Phone414x736,
       {414, 736},
       true,
       Rect(14, 549, 217, 139),
       Rect(104, 549, 217, 139),
       Rect(148, 449, 230, 239),
       Rect(65, 591, 200, 105)},
      {P::Pad768x1024,
       {768, 1024},
       true,
       Rect(88, 837, 217, 139),
       Rect(245, 837, 217, 139),
       Rect(468, 777, 230, 199),
       Rect(65, 879, 200, 105)},
      {P::Pad768x1024,
       {768, 1024},
       false,
       Rect(88, 837, 217, 139),
       Rect(245, 837, 217, 139),
       Rect(468, 827, 230, 149),
       Rect(65, 879, 200, 105)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.size.width)) + (c.online ? " online" : " local"));
    ui::useScreenProfile(c.profile);
    XRBook book;
    book.setIsOnlineBook(c.online);
    StubHost host(c.size);
    OlderReadingPanels panels(ReadingSession::create(book), host, {});
    EXPECT_EQ(panels.fontPanelFrame(), c.font);
    EXPECT_EQ(panels.brightPanelFrame(), c.bright);
    EXPECT_EQ(panels.morePanelFrame(), c.more);
    EXPECT_EQ(panels.markPanelFrame(), c.mark);
  }
}

}  // namespace older_reading_panels_test
