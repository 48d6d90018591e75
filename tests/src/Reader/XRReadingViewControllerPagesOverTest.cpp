// Every page the reading screen shows over itself (the chapter's web page, the font manager, the
// bookmark manager, the source page, the caching sheet and the gallery), opened and closed with
// the menu open and with it closed, on a small phone, a phone and the pad: the bars come back in
// the menu's state and move together afterwards. The older tool bar lies in the menu's tool bar
// as the older reader shows it; it has no text, so its frame tells where it is.
#include <gtest/gtest.h>
#include <ui/ActionSheet.h>
#include <ui/AlertView.h>
#include <ui/StatusBar.h>
#include <ui/WebView.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "OlderPanels/Bookmarks/JWBookMarkManageViewController.h"
#include "OlderPanels/Fonts/ResManagerViewController.h"
#include "OlderPanels/Panels/ASBaseSettingView.h"
#include "OnlineSources/OLBookSourceView.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "Shell/OLWebViewController.h"
#include "Shell/Registration.h"
#include "src/Reader/ReaderTestSupport.h"

namespace {

using namespace readertest;

// Takes the web page's requests and answers none: the page stays as it opened.
class PagesOverSilentFetcher : public ui::WebFetcher {
 public:
  int fetch(const ui::WebRequest&, std::function<void(ui::WebResponse)>) override { return ++fetches_; }
  void cancel(int) override {}
  void deleteCookiesForDomain(const std::string&) override {}

 private:
  int fetches_ = 0;
};

// A page over the reading screen: how it opens, whether it shows, and its own way out.
struct PageOverReader {
  const char* name;
  std::function<void()> show;
  std::function<bool()> shown;
  std::function<void()> close;
};

using PagesOverBarStates = std::vector<std::pair<std::string, std::string>>;

class ReaderPagesOver : public ReaderTest, public ::testing::WithParamInterface<gfx::Size> {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    size_ = GetParam();
    useScreen(size_.width, size_.height);
    registerImplementations();  // the application's own pages
    JWNetworkStatusManagement::setStatusReader([] { return 2u; });
    ui::WebView::setSharedFetcher(std::make_shared<PagesOverSilentFetcher>());
  }
  void TearDown() override {
    for (auto& a : ui::AlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(0, false);
    JWAnimationView::stopAnimation();
    ReaderTest::TearDown();
  }

  // The maker's book with one bookmark (the bookmark manager opens only then), the older tool
  // bar laid in the menu's tool bar as the older reader lays it.
  bool openWithOlderBar() {
    auto book = addOnlineBook(kMakerBook);
    auto mark = std::make_shared<JWBookMark>();
    mark->setPos(1);
    mark->setName("海风吹过");
    mark->setSection(chapterTitle(1));
    ReadBehaveManager::shareManager().saveBookMark(mark, book->bookPath(), true);
    if (!open(*book)) return false;
    reader->installOlderToolBar();
    auto older = reader->olderToolBar();
    auto menuBar = reader->oldToolBar();
    for (const auto& item : menuBar->subviews()) item->setHidden(true);
    older->removeFromSuperview();
    older->setBackgroundColor(gfx::Color::fromRGBA8(0x23, 0x27, 0x2e));
    older->setFrame(menuBar->bounds());
    older->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    menuBar->addSubview(older);
    ui().window()->layoutIfNeeded();
    return true;
  }

  // Each bar of the menu: "shown" whole on the screen, "hidden" off it, "partly" between.
  PagesOverBarStates bars() {
    const gfx::Rect screen = ui().window()->bounds();
    auto place = [&](const ui::View& v) -> std::string {
      const gfx::Rect r = v.convertRectTo(v.bounds(), ui().window().get());
      const bool overlaps =
          r.maxX() > screen.minX() && r.minX() < screen.maxX() && r.maxY() > screen.minY() && r.minY() < screen.maxY();
      if (!overlaps || v.isHidden()) return "hidden";
      return screen.contains(r) ? "shown" : "partly";
    };
    return {{"status bar", ui::StatusBar::shared().isHidden() ? "hidden" : "shown"},
            {"navigation bar", nav->isNavigationBarHidden() ? "hidden" : "shown"},
            {"web-address bar", place(*reader->oldOriginalReadView())},
            {"tool bar", place(*reader->oldToolBar())},
            {"older tool bar", place(*reader->olderToolBar())}};
  }
  static PagesOverBarStates all(bool shown) {
    const std::string state = shown ? "shown" : "hidden";
    return {{"status bar", state},
            {"navigation bar", state},
            {"web-address bar", state},
            {"tool bar", state},
            {"older tool bar", state}};
  }

  void tapMiddle() {
    ui().tap({size_.width / 2, size_.height / 2});
    runFor(0.6);
  }

  std::vector<PageOverReader> pages() {
    auto presented = [this] { return nav->presentedViewController(); };
    auto presentedRoot = [presented]() -> std::shared_ptr<ui::ViewController> {
      auto stack = std::dynamic_pointer_cast<ui::NavigationController>(presented());
      return stack && !stack->viewControllers().empty() ? stack->viewControllers().front() : nullptr;
    };
    return {
        {"web page",
         [this] {
           reader->oldOriginalReadView()->originalUrlReadBtn()->sendActionsForControlEvents(
               ui::ControlEventTouchUpInside);
           ASSERT_TRUE(ui::AlertView::front());
           ui::AlertView::front()->dismissWithClickedButtonIndex(1, false);  // 查看原网页
         },
         [presentedRoot] { return std::dynamic_pointer_cast<OLWebViewController>(presentedRoot()) != nullptr; },
         [presentedRoot] { std::dynamic_pointer_cast<OLWebViewController>(presentedRoot())->doBack(); }},
        {"font manager",
         [this] {
           reader->fontAction(*reader->olderToolBar()->fontButton());
           ASSERT_TRUE(reader->popupView());
           auto panel = std::dynamic_pointer_cast<ASFontSettingView>(reader->popupView()->contentView());
           ASSERT_TRUE(panel);
           reader->itemPickerItemClickedAtIndex(*panel->fontPicker(), reader->numberOfItem() - 1);  // 添加字体
         },
         [presentedRoot] { return std::dynamic_pointer_cast<ResManagerViewController>(presentedRoot()) != nullptr; },
         [presentedRoot] {
           // This stand-in lists no fonts: the page's alert says so first.
           for (auto& alert : ui::AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
           std::dynamic_pointer_cast<ResManagerViewController>(presentedRoot())->dismiss();
         }},
        {"bookmark manager", [this] { reader->manageBookMark(); },
         [presented] { return std::dynamic_pointer_cast<JWBookMarkManageViewController>(presented()) != nullptr; },
         [presented] {
           std::dynamic_pointer_cast<JWBookMarkManageViewController>(presented())
               ->manageView()
               ->backButton()
               ->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
         }},
        {"source page", [this] { reader->navRightItemClick(); },
         [this] { return reader->bookSourceView() && reader->bookSourceView()->superview(); },
         [this] { reader->bookSourceView()->doBack(); }},
        {"caching sheet", [this] { reader->oldReadingSwapClicked(); },
         [] { return ui::ActionSheet::front() && ui::ActionSheet::front()->isVisible(); },
         [] {
           auto sheet = ui::ActionSheet::front();
           sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), true);
         }},
        {"gallery", [this] { reader->gotoPhotoBlowser(); }, [this] { return nav->viewControllers().size() == 2; },
         [this] { nav->popViewControllerAnimated(true); }},
    };
  }

  gfx::Size size_;
};

TEST_P(ReaderPagesOver, APageClosedOverTheScreenLeavesEveryBarInTheMenusState) {
  ASSERT_TRUE(openWithOlderBar());
  ASSERT_EQ(bars(), all(false));
  const std::string screenName = std::to_string(int(size_.width)) + "x" + std::to_string(int(size_.height));
  for (const auto& page : pages()) {
    for (const bool menuOpen : {true, false}) {
      SCOPED_TRACE(std::string(page.name) + (menuOpen ? ", menu open" : ", menu closed"));
      if (reader->isManueMode() != menuOpen) tapMiddle();
      ASSERT_EQ(reader->isManueMode(), menuOpen);
      ASSERT_EQ(bars(), all(menuOpen));

      page.show();
      if (HasFatalFailure()) return;
      runFor(0.6);
      ASSERT_TRUE(page.shown());
      page.close();
      runFor(1.0);
      ASSERT_FALSE(page.shown());
      EXPECT_EQ(reader->isManueMode(), menuOpen);
      EXPECT_EQ(bars(), all(menuOpen));
      if (menuOpen && std::string(page.name) == "web page") ui().screenshot("reader-after-web-page-" + screenName);

      // Each tap in the middle moves every bar of the menu, together.
      for (const bool open : {!menuOpen, menuOpen}) {
        tapMiddle();
        EXPECT_EQ(reader->isManueMode(), open);
        EXPECT_EQ(bars(), all(open)) << (open ? "opened" : "closed");
      }
    }
    // A turn with the menu closed shows no bar.
    if (reader->isManueMode()) tapMiddle();
    const std::u16string before = pageText();
    ui().tap({size_.width - 20, size_.height / 2});
    ASSERT_TRUE(settle());
    runFor(0.5);
    EXPECT_NE(pageText(), before) << page.name;
    EXPECT_EQ(bars(), all(false)) << page.name << ", after a turn";
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ReaderPagesOver,
                         ::testing::Values(gfx::Size{320, 480}, gfx::Size{375, 667}, gfx::Size{768, 1024}),
                         [](const ::testing::TestParamInfo<gfx::Size>& info) {
                           return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
                         });

}  // namespace
