// The drawer edition's grid shelf in the drawer root, against the stand-in: what a tap on each
// kind of tile opens and how the library reorders, download tiles, editing and named shelves,
// the update check, house ads and files from outside with archive picking.
#include <filesystem>

#include "Ads/AppCenterViewController.h"
#include "Ads/XRAdvertiseAppManage.h"
#include "Ads/Records/VQAdvertiseApp.h"
#include "Drawer/CustomGridViewCell.h"
#include "Drawer/JWGridViewOperater.h"
#include "Drawer/Stores/TB/TBItemSummaryCell.h"
#include "Drawer/TutrialShelfView.h"
#include "Drawer/XRShelfHeaderView.h"
#include "ReadCore/Library/JWGridBookManager.h"
#include "Shell/TutoriaViewController.h"
#include "Drawer/RootViewController.h"
#include "Drawer/XRBookShelfViewController.h"
#include "OlderPanels/AppWall/GameCenterViewController.h"
#include "OlderPanels/Rewards/PointManageViewController.h"
#include "OnlineSources/Records/VQOLBookChapter.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "OnlineSources/Records/ZSBookChapter.h"
#include "OnlineSources/Records/ZSBookToc.h"
#include "ReadCore/Library/JWBookShelfManagement.h"
#include "Reader/XRReadingViewController.h"
#include "Shell/AppDelegate.h"
#include "Shell/OLWebViewController.h"
#include "base/Bundle.h"
#include "base/Clock.h"
#include "base/Sandbox.h"
#include "base/UserDefaults.h"
#include "src/Drawer/DrawerAppTestSupport.h"
#include "src/Drawer/StoredRar.h"
#include "src/Store/DownloadTestSupport.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/DrawerController.h"
#include "ui/NavigationController.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/NotificationNames.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/JWAnimationView.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string text(size_t bytes, char c = 'a') { return std::string(bytes, c); }

std::shared_ptr<XRBook> tile(int64_t adType, const std::string& name, const std::string& link = "") {
  auto t = std::make_shared<XRBook>();
  t->setExtType(0);
  t->setAdType(adType);
  t->setIsOnlineBook(true);
  t->setBookShelfFlag(3);
  t->setBookName(name);
  t->setBookPath(link);
  return t;
}

std::shared_ptr<XRBook> onlineBook(const std::string& id, const std::string& name, const std::string& source,
                                   const std::string& sourceId, bool vq = true) {
  auto b = std::make_shared<XRBook>();
  b->setBookName(name);
  b->setBookId(id);
  b->setBookPath(std::string(vq ? "Library/Application Support/VQOnlineReadData/"
                                : "Library/Application Support/ZSOnlineReadData/") +
                 id);
  b->setIsOnlineBook(true);
  b->setIsVQOnlineBook(vq);
  b->setBookSource(source);
  b->setBookSourceId(sourceId);
  b->setExtType(1);
  return b;
}

class GridShelf : public drawertest::DrawerApp {
 protected:
  void SetUp() override {
    DrawerApp::SetUp();
    base::Settings::set("zs_api_base", server.url("/zs"));
  }
  // The drawer edition launched, on its grid shelf.
  void launchDrawer() {
    DrawerApp::launchDrawer();
    if (HasFatalFailure()) return;
    shelf = std::dynamic_pointer_cast<XRBookShelfViewController>(root->shelfNavController()->viewControllers().front());
    ASSERT_TRUE(shelf);
    runUntilIdle();
  }
  // A named shelf of the user's, added to the shelves.
  static VQBookShelfItem addNamedShelf(const std::string& name) {
    auto& shelves = JWBookShelfManagement::shareManager();
    VQBookShelfItem shelf;
    shelf.setShelfName(name);
    shelf.setShelfFlag(shelves.getAvailableaShelfFlag());
    shelves.addBookShelf(shelf);
    return shelf;
  }
  // A TXT book in Documents, appended to the library.
  static std::string addLocal(const std::string& name, size_t bytes = 2000) {
    const fs::path file = base::Sandbox::documents() / (name + ".txt");
    base::writeFile(file, text(bytes));
    JWBookManager::manager().addBookItemAtPath(file.string());
    return file.string();
  }
  static std::vector<std::string> libraryNames() {
    std::vector<std::string> out;
    for (const auto& b : JWBookManager::manager().allBooks()) out.push_back(b->bookName());
    return out;
  }
  std::string openedBook() {
    auto reading = std::dynamic_pointer_cast<XRReadingViewController>(presentedTop());
    return reading && reading->book() ? reading->book()->bookName() : std::string();
  }
  void dismissPresented() {
    if (presented()) app->mmController()->dismissViewController(false);
    ui().advance(0.5);
  }
  void tapTile(int64_t index) {
    shelf->xrGridMoveViewClickedItemAtIndex(*shelf->shelfView()->gridMoveView(), index);
    ui().advance(0.3);
  }
  // Two book-file downloads, paused half way.
  void holdTwoDownloads() {
    server.setKnobs("/download/file/*", {.chunkSize = 200, .chunkDelay = 0.2});
    auto& m = JWDownloader::donwloader();
    for (int64_t id : {42, 43}) {
      auto book = detail(id);
      ASSERT_TRUE(m.downloadFileWithBook(book, book->bookName(), book->format()));
    }
    ASSERT_TRUE(runUntil([&] {
      return m.numberOfRequests() == 2 && m.downloadedSizeForRequest(m.requestAtIndex(0)) > 0 &&
             m.downloadedSizeForRequest(m.requestAtIndex(1)) > 0;
    }));
    for (int i = 0; i < 2; ++i) m.pauseRequest(m.requestAtIndex(i));
    server.clearKnobs();
    ASSERT_TRUE(runUntil([&] { return shelf->downloadingBookNum() == 2; }));
    ui().advance(0.6);
  }
  // Advances the virtual clock until `done` holds (at most `seconds`).
  bool advanceUntil(const std::function<bool()>& done, double seconds = 10) {
    for (double t = 0; t < seconds; t += 0.1) {
      if (done()) return true;
      ui().advance(0.1);
    }
    return done();
  }
  // Touches on the application's own window (the harness drives a window of its own).
  void touch(ui::TouchPhase phase, gfx::Point p) {
    app->window()->layoutIfNeeded();
    app->window()->handleTouch(1, phase, p, base::Clock::now());
  }
  void tapAt(gfx::Point p) {
    touch(ui::TouchPhase::Began, p);
    ui().advance(0.05);
    touch(ui::TouchPhase::Ended, p);
    ui().advance(0.05);
  }
  void tapOn(const ui::View& view) { tapAt(view.convertPointTo(view.bounds().center(), nullptr)); }
  static std::string frontAlertMessage() {
    auto alert = ui::AlertView::front();
    return alert ? alert->message() : std::string();
  }

  std::shared_ptr<XRBookShelfViewController> shelf;
};

TEST_F(GridShelf, TheDrawerRootShowsTheGridShelfAndItFollowsTheDrawersVisibleFraction) {
  launchDrawer();
  EXPECT_EQ(shelf->shelfView()->gridMoveView()->itemCount(), 0);
  // The container's hook reaches the shelf: the blur follows the visible fraction.
  auto drawer = app->mmController();
  drawer->openDrawerSide(ui::DrawerSide::Left, false);
  ui().advance(0.6);
  EXPECT_FALSE(shelf->shelfView()->topBlurView()->isHidden());
  drawer->closeDrawer(false);
  ui().advance(0.6);
  EXPECT_TRUE(shelf->shelfView()->topBlurView()->isHidden() || shelf->shelfView()->topBlurView()->alpha() == 0);
}

TEST_F(GridShelf, DownloadTilesComeFirstAndATappedBookMovesToTheFront) {
  launchDrawer();
  for (const char* name : {"甲", "乙", "丙"}) addLocal(name);
  shelf->reloadData();
  // Without downloads the first tile opens and stays first; a later one moves to the front.
  tapTile(0);
  EXPECT_EQ(openedBook(), "甲");
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"甲", "乙", "丙"}));
  std::weak_ptr<ui::ViewController> first = shelf->readingVC();
  tapTile(2);
  EXPECT_EQ(openedBook(), "丙");
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"丙", "甲", "乙"}));
  ui().advance(1.0);
  EXPECT_TRUE(first.expired()) << "a second open releases the first reading screen";
  dismissPresented();

  holdTwoDownloads();
  EXPECT_EQ(shelf->numOfItems(), 5);
  tapTile(1);
  EXPECT_EQ(frontAlertMessage(), base::Bundle::localizedString("Please read after downloaded"));
  ui::AlertView::front()->dismissWithClickedButtonIndex(0, false);
  EXPECT_FALSE(presented());
  // Tile 2 is library book 0; tile 3 library book 1, which then moves to the front.
  tapTile(2);
  EXPECT_EQ(openedBook(), "丙");
  dismissPresented();
  tapTile(3);
  EXPECT_EQ(openedBook(), "甲");
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"甲", "丙", "乙"}));
  dismissPresented();

  // Dragged to the bin, a download tile cancels its transfer and leaves no partial file.
  auto& downloads = JWDownloader::donwloader();
  auto partials = [&] {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(downloading())) n += entry.path().extension() == ".download";
    return n;
  };
  ASSERT_EQ(partials(), 2u);
  shelf->xrGridMoveViewDeleteItemAtIndex(*shelf->shelfView()->gridMoveView(), 0);
  EXPECT_EQ(downloads.numberOfRequests(), 1u);
  runFor(0.2);
  EXPECT_EQ(partials(), 1u);
  EXPECT_EQ(libraryNames().size(), 3u);
}

TEST_F(GridShelf, EachKindOfEntryOpensItsScreen) {
  launchDrawer();
  auto& library = JWBookManager::manager();
  library.insertBook(onlineBook("vq_7", "有源", "site", "501"), 0);
  library.insertBook(onlineBook("vq_8", "无源", "", "502"), 1);
  const std::string broken = addLocal("坏书", 500);
  shelf->reloadData();

  struct Row {
    std::shared_ptr<XRBook> entry;
    std::function<bool()> opened;
  };
  auto top = [this](auto* probe) {
    return std::dynamic_pointer_cast<std::remove_pointer_t<decltype(probe)>>(presentedTop()) != nullptr;
  };
  const std::vector<Row> rows = {
      {library.bookAtIndex(0), [&] { return openedBook() == "有源"; }},
      {library.bookAtIndex(1), [&] { return shelf->bookSourceView() && !presented(); }},
      {tile(0, "推荐"), [&] { return top((AppCenterViewController*)nullptr); }},
      {tile(20, "公告", "https://ads.example.org/n"), [&] { return top((OLWebViewController*)nullptr); }},
      {tile(40, "帮助", "https://ads.example.org/h"), [&] { return top((OLWebViewController*)nullptr); }},
      {tile(30, "游戏"), [&] { return top((GameCenterViewController*)nullptr); }},
      {tile(500, "积分"),
       [&] {
         auto nav = std::dynamic_pointer_cast<ui::NavigationController>(app->mmController()->presentedViewController());
         return nav && std::dynamic_pointer_cast<PointManageViewController>(nav->topViewController());
       }},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    shelf->prepareForReading(rows[i].entry, int64_t(i < 2 ? i : 0));
    ui().advance(0.6);
    EXPECT_TRUE(rows[i].opened());
    dismissPresented();
    if (app->mmController()->presentedViewController()) app->mmController()->dismissViewController(false);
    ui().advance(0.5);
  }
  // The dynamic ad's tile opens its link, counts as clicked and sends its click statistics.
  auto dynamicAd = JWBaseDataObject::withDictionary<VQAdvertiseApp>(
      json{{"id", 4}, {"name", "动态"}, {"gen_type", 80}, {"app_id", "4"}, {"link", "https://ads.example.org/d"}});
  XRAdvertiseAppManage::shareManager().addAdvertiseApp(dynamicAd);
  server.clearJournal();
  shelf->prepareForReading(tile(80, "动态"), 0);
  ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
  EXPECT_EQ(ui::Application::shared().openedURLs().back(), "https://ads.example.org/d");
  EXPECT_TRUE(XRAdvertiseAppManage::shareManager().bClickedWithApp(*dynamicAd));
  ASSERT_TRUE(runUntil([&] { return server.hits("/api/advertise_statistics") == 1; }));
  EXPECT_EQ(server.journalFor("/api/advertise_statistics")[0].param("gid"), std::optional<std::string>("4"));
  EXPECT_FALSE(presented());
  // A broken local file only explains itself.
  shelf->prepareForReading(library.getBookFromPath(broken), 2);
  EXPECT_EQ(frontAlertMessage(), base::Bundle::localizedString("This book is broken, Please remove it"));
  EXPECT_FALSE(presented());
}

TEST_F(GridShelf, NamedShelvesMoveAndDeleteExactlyTheChosenBooks) {
  launchDrawer();
  for (const char* name : {"一", "二", "三", "四"}) addLocal(name);
  auto& library = JWBookManager::manager();
  auto& shelves = JWBookShelfManagement::shareManager();
  const VQBookShelfItem mine = addNamedShelf("我的");
  library.insertBook(tile(0, "推荐"), 0);  // a tile on every shelf
  auto panel = XRBookShelfListView::initWithFrame({0, 0, 375, 667});

  // Selected on the all-books shelf: "三" and "四" (library positions 3 and 4), moved to "我的".
  auto grid = shelf->shelfView()->gridMoveView();
  grid->setEditMode(true);
  shelf->reloadData();
  for (int64_t tileIndex : {3, 4}) {
    grid->itemAtIndex(tileIndex)->doSelected();
    shelf->xrGridMoveViewClickedItemAtIndex(*grid, tileIndex);
  }
  EXPECT_EQ(shelf->selection(), (std::vector<int64_t>{3, 4}));
  panel->setBMoveToMode(true);
  shelf->xrBookShelfListViewShelfSelected(*panel, mine);
  auto flagOf = [&](const std::string& name) -> int64_t {
    for (const auto& b : library.allBooks())
      if (b->bookName() == name) return b->bookShelfFlag();
    return -1;
  };
  EXPECT_EQ(flagOf("三"), mine.shelfFlag());
  EXPECT_EQ(flagOf("四"), mine.shelfFlag());
  EXPECT_EQ(flagOf("一"), 0);
  EXPECT_EQ(flagOf("二"), 0);
  EXPECT_EQ(library.bookAtIndex(0)->bookShelfFlag(), 3);
  base::NotificationCenter::defaultCenter().post(notify::kExitShelfEditMode);

  // On the named shelf: the tile, then "三" and "四"; deleting the selection of "四" deletes it alone.
  panel->setBMoveToMode(false);
  shelf->xrBookShelfListViewShelfSelected(*panel, mine);
  EXPECT_EQ(shelf->shelfFlag(), mine.shelfFlag());
  EXPECT_EQ(shelf->numOfItems(), 3);
  auto fourth = shelf->bookAtTile(2);
  ASSERT_TRUE(fourth);
  grid->setEditMode(true);
  shelf->reloadData();
  grid->itemAtIndex(2)->doSelected();
  shelf->xrGridMoveViewClickedItemAtIndex(*grid, 2);
  shelf->doDelete();
  ASSERT_TRUE(ui::AlertView::front());
  ui::AlertView::front()->dismissWithClickedButtonIndex(1, false);
  ui().advance(0.5);
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"推荐", "一", "二", fourth->bookName() == "四" ? "三" : "四"}));

  // "Only Delete Category": the shelf goes, its books return to the all-books shelf, the tile keeps its flag.
  shelf->xrBookShelfListViewShelfRemoved(*panel, mine);
  ASSERT_TRUE(ui::ActionSheet::front());
  ui::ActionSheet::front()->dismissWithClickedButtonIndex(1, false);
  ui().advance(0.5);
  EXPECT_EQ(shelf->shelfFlag(), 0);
  EXPECT_EQ(shelves.getAllBookShelfItems().size(), 3u);
  for (const auto& book : library.allBooks())
    EXPECT_EQ(book->bookShelfFlag(), book->extType() == 0 ? 3 : 0) << book->bookName();
}

// A named shelf fills its tiles by the tiles' own cover rules: an entry's cached cover (a house ad's
// under its address's cache name), else its kind's or its service's picture.
TEST_F(GridShelf, ANamedShelfsTilesShowTheCachedCoversOfBooksAndHouseAds) {
  launchDrawer();
  auto& library = JWBookManager::manager();
  const VQBookShelfItem mine = addNamedShelf("我的");
  auto& cache = JWImageCacheManager::manager();
  const std::string adThumb = server.url("/thumbs/notice.png");
  cache.cacheImage(gfx::Image::withColor(gfx::Color::red(), {8, 8}, 1), JWImageCacheManager::imageNameForURL(adThumb));
  cache.cacheImage(gfx::Image::withColor(gfx::Color::blue(), {8, 8}, 1), "blue-cover");
  auto cachedNotice = tile(20, "有图公告");
  cachedNotice->setBookThumb(adThumb);
  auto bareNotice = tile(20, "无图公告");
  bareNotice->setBookThumb(server.url("/thumbs/none.png"));
  auto onShelf = [&](std::shared_ptr<XRBook> b) {
    b->setBookShelfFlag(mine.shelfFlag());
    return b;
  };
  auto coveredBook = onShelf(onlineBook("vq_8", "有封面", "site", "501"));
  coveredBook->setBookThumb("blue-cover");
  auto epub = onShelf(std::make_shared<XRBook>());
  epub->setBookName("无封面");
  epub->setBookPath("Documents/无封面.epub");
  for (const auto& b : {cachedNotice, bareNotice, coveredBook, epub}) library.addBook(b);
  shelf->xrBookShelfListViewShelfSelected(*XRBookShelfListView::initWithFrame({0, 0, 375, 667}), mine);
  ASSERT_EQ(shelf->numOfItems(), 4);

  struct Case {
    const char* name;
    char colour;  // the cached cover's colour ('r' red, 'b' blue), or '-' for a picture of the bundle
    const char* picture;
    const char* title;  // over the cover, with the point balance in place of the percent
  };
  const Case cases[] = {
      {"有图公告", 'r', nullptr, nullptr},
      {"无图公告", '-', "notice_center", "无图公告"},
      {"有封面", 'b', nullptr, nullptr},
      {"无封面", '-', "epubCover", nullptr},
  };
  std::map<std::string, std::shared_ptr<XRBookItemView>> tiles;
  for (int64_t i = 0; i < shelf->numOfItems(); ++i) {
    auto t = std::dynamic_pointer_cast<XRBookItemView>(
        shelf->xrGridMoveViewItemAtIndex(*shelf->shelfView()->gridMoveView(), i));
    ASSERT_TRUE(t);
    tiles[t->bookNameLabel()->text()] = t;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(tiles.count(c.name));
    const auto& t = tiles[c.name];
    const gfx::Image cover = t->coverView()->image();
    ASSERT_FALSE(cover.isEmpty());
    if (c.colour != '-') {
      const gfx::Color px = cover.pixelColor(4, 4);
      EXPECT_EQ(px.r > 0.5 ? 'r' : px.b > 0.5 ? 'b' : '?', c.colour);
    } else {
      EXPECT_EQ(cover.pngData(), UIImageEx::imageNamed(c.picture).pngData());
    }
    EXPECT_EQ(t->titleLable()->text(), c.title ? c.title : "");
    EXPECT_EQ(t->bShowPoint(), c.title != nullptr);
    EXPECT_FALSE(t->imgRequest()) << "a named shelf downloads no thumbnail";
  }
}

TEST_F(GridShelf, TheUpdateCheckMarksEveryMakerBookAnsweredAndGrownZsListsAndBatchesTheMakersBooks) {
  launchDrawer();
  auto& library = JWBookManager::manager();
  library.insertBook(onlineBook("vq_12", "灯下", "site", "501"), 0);
  library.insertBook(onlineBook("vq_14", "旧书", "site", "601"), 1);
  const std::string zsId = "5a1b2c3d4e5f60718293a4b5";
  library.insertBook(onlineBook(zsId, "追书", "src", "5a1b2c3d4e5f60718293a4b6", false), 2);
  library.insertBook(onlineBook("vq_15", "短号", "site", "5"), 3);  // a source id below 2 characters
  auto storeVQ = [&](const std::string& id, const std::string& site, int n) {
    VQOLBookToc toc;
    toc.setBookSiteId(site);
    for (int i = 0; i < n; ++i)
      toc.chapters().push_back(JWBaseDataObject::withDictionary<VQOLBookChapter>(
          json{{"title", std::to_string(i)}, {"link", "http://x/" + std::to_string(i)}}));
    library.saveVQOnlineBookChapterList(toc, id);
  };
  storeVQ("vq_12", "501", 1);
  storeVQ("vq_14", "601", 2);
  ZSBookToc zsToc;
  for (int i = 0; i < 2; ++i)
    zsToc.chapters().push_back(JWBaseDataObject::withDictionary<ZSBookChapter>(
        json{{"title", std::to_string(i)}, {"link", "http://z/" + std::to_string(i)}}));
  library.saveOnlineBookChapterListWithBookId(zsToc, zsId);
  server.setJson("/t/check_site_update/", R"([
      {"id": 501, "chapter_count": 3, "chapter_infos": [{"title": "一", "link": "http://x/1"},
          {"title": "二", "link": "http://x/2"}, {"title": "三", "link": "http://x/3"}]},
      {"id": 601, "chapter_count": 2, "chapter_infos": [{"title": "一", "link": "http://x/1"},
          {"title": "二", "link": "http://x/2"}]}])");
  server.setJson("/zs/toc/5a1b2c3d4e5f60718293a4b6",
                 json{{"_id", "5a1b2c3d4e5f60718293a4b6"},
                      {"chapters", json::array({{{"title", "1"}, {"link", "http://z/1"}},
                                                {{"title", "2"}, {"link", "http://z/2"}},
                                                {{"title", "3"}, {"link", "http://z/3"}}})}}
                     .dump());
  server.clearJournal();
  int finished = 0;
  auto watch = base::NotificationCenter::defaultCenter().addObserver("checkOnlineBookUpdatedFinished", nullptr,
                                                                     [&](const base::Notification&) { ++finished; });
  shelf->checkOnlineBookUpdated();
  ASSERT_TRUE(runUntil([&] { return finished == 2; }));

  ASSERT_EQ(server.hits("/t/check_site_update/"), 1);
  EXPECT_EQ(json::parse(server.journalFor("/t/check_site_update/")[0].body),
            json::parse(R"([{"id": 501, "chapter_count": 1}, {"id": 601, "chapter_count": 2}])"));
  EXPECT_TRUE(library.getBookFromBookId("vq_12")->bUpdated());
  // Answered with as many chapters as it has stored: marked all the same, as the tab shelf does.
  EXPECT_TRUE(library.getBookFromBookId("vq_14")->bUpdated());
  EXPECT_FALSE(library.getBookFromBookId("vq_15")->bUpdated());
  EXPECT_TRUE(library.getBookFromBookId(zsId)->bUpdated());
  EXPECT_EQ(library.getOnlineBookChapterListWithBookId(zsId)->chapters().size(), 3u);
}

// Each upload and deletion over Wi-Fi posts "bookUploadNotification": the shelf reloads half a
// second after the first, showing the library as it is then, and a notification that finds that
// reload still to come schedules no other, so that a batch rebuilds the tiles once.
TEST_F(GridShelf, TransferNotificationsReloadTheTilesOnceHalfASecondAfterTheFirst) {
  launchDrawer();
  auto grid = shelf->shelfView()->gridMoveView();
  const int64_t count = grid->itemCount();
  auto& center = base::NotificationCenter::defaultCenter();
  addLocal("第一本");
  center.post(notify::kBookUpload);
  ui().advance(0.3);
  EXPECT_EQ(grid->itemCount(), count) << "reloaded before its time";
  addLocal("第二本");
  center.post(notify::kBookUpload);
  ui().advance(0.3);
  EXPECT_EQ(grid->itemCount(), count + 2);
  const auto tile = grid->itemAtIndex(0);
  ui().advance(1);
  EXPECT_EQ(grid->itemAtIndex(0), tile) << "the second notification rebuilt the tiles again";
  // Once the reload ran, the next notification has one of its own.
  center.post(notify::kBookUpload);
  ui().advance(0.6);
  EXPECT_NE(grid->itemAtIndex(0), tile);
}

TEST_F(GridShelf, AFailedDownloadSaysSoAndTheTilesRefresh) {
  launchDrawer();
  base::NotificationCenter::defaultCenter().post(notify::kDownloadStateChanged, &JWDownloader::failedStatusObject());
  EXPECT_EQ(frontAlertMessage(), base::Bundle::localizedString("Download failed"));
  ui::AlertView::front()->dismissWithClickedButtonIndex(0, false);
  // Without the failure object: no alert.
  base::NotificationCenter::defaultCenter().post(notify::kDownloadStateChanged);
  EXPECT_FALSE(ui::AlertView::front());
}

TEST_F(GridShelf, TheFirstUseTutorialIsPresentedAndItsEnterButtonClosesIt) {
  // A first launch: start-up shows its own welcome pages; the drawer shelf then presents its
  // tutorial over the shelf, at once, and the page's enter button takes it away again.
  base::UserDefaults::standard().setBool("isHaveAddBook", true);
  app = AppDelegate::create();
  ui::Application::shared().setDelegate(app);
  ui::Application::shared().launch({});
  runFor(0.1);
  ASSERT_TRUE(app->bFirstInstall());
  app->changeWindowRootViewController(nullptr, false);
  ui().advance(0.1);
  auto tutorial = std::dynamic_pointer_cast<TutoriaViewController>(presented());
  ASSERT_TRUE(tutorial) << "presented, not wrapped in a stack whose bar it hides";
  EXPECT_TRUE(base::UserDefaults::standard().boolForKey("firshRead"));
  tutorial->exitTutoria();
  ui().advance(1.0);
  EXPECT_FALSE(presented());
  EXPECT_TRUE(ui().find<TutrialShelfView>(app->window().get())) << "the shelf's own hint shows under it";
}

TEST_F(GridShelf, TheGroupedShelfMakesAFolderByDraggingAndOpensABookWithTheAnimation) {
  launchDrawer();
  for (const char* name : {"甲", "乙", "丙"}) addLocal(name);
  JWGridBookManager::destory();
  auto& model = JWGridBookManager::shareManager();
  ASSERT_EQ(model.itemCount(), 3);
  model.insertLatestReadBook(model.itemAtIndex(2)->book().get(), 0);
  shelf->showGroupedShelf();
  ui().advance(0.5);
  auto view = shelf->shelfView();
  auto grid = view->jwGridView();
  ASSERT_TRUE(grid);
  EXPECT_FALSE(view->gridMoveView());
  EXPECT_EQ(grid->frame(), gfx::Rect(0, 64, view->bounds().width(), view->bounds().height() - 64));
  auto centre = [&](uint64_t i) {
    auto cell = grid->cellAtIndex(i);
    return cell ? cell->convertPointTo(cell->bounds().center(), nullptr) : gfx::Point{-1, -1};
  };
  const gfx::Point first = centre(0), second = centre(1);
  ASSERT_GT(first.x, 0);
  ASSERT_GT(second.x, first.x);

  // Held, "乙" lifts; laid on "甲" until it lights up and let go, the two make a folder.
  touch(ui::TouchPhase::Began, second);
  ui().advance(1.0);
  for (int i = 1; i <= 10; ++i) {
    touch(ui::TouchPhase::Moved, {second.x + (first.x - second.x) * i / 10, second.y + (first.y - second.y) * i / 10});
    ui().advance(0.03);
  }
  ui().advance(0.6);
  touch(ui::TouchPhase::Ended, first);
  ui().advance(1.5);
  ASSERT_EQ(model.itemCount(), 2);
  ASSERT_TRUE(model.itemAtIndex(0)->bGroup());
  ASSERT_EQ(model.itemAtIndex(0)->groupItems().size(), 2u);
  EXPECT_EQ(model.itemAtIndex(1)->book()->bookName(), "丙");

  // A tap on the folder opens it over the shelf, the bars moved away.
  tapAt(centre(0));
  ui().advance(1.0);
  EXPECT_EQ(grid->groupOpenIndex(), 0u);
  EXPECT_TRUE(shelf->bGroupOpen());
  grid->groupCloseAnimated(false);
  ui().advance(1.0);
  EXPECT_FALSE(shelf->bGroupOpen());

  // The long press started edit mode, where a tap selects: "Done" ends it. Then a tap on a
  // book plays the opening animation and shows the book; the end of reading plays it back.
  EXPECT_TRUE(view->getShelfEditMode());
  tapOn(*view->editDontButton());
  ui().advance(0.5);
  EXPECT_FALSE(view->getShelfEditMode());
  tapAt(centre(1));
  EXPECT_TRUE(shelf->bOpen());
  EXPECT_FALSE(presented()) << "the reading screen waits for the animation";
  ASSERT_TRUE(advanceUntil([&] { return openedBook() == "丙"; }, 5));
  shelf->readExited();
  EXPECT_FALSE(shelf->bOpen());
  ASSERT_TRUE(advanceUntil([&] { return !shelf->readingVC(); }, 5)) << "the closing animation lets the screen go";

  // The recently-read header's cover opens its book the same way.
  dismissPresented();
  auto header = ui().find<XRShelfHeaderView>(app->window().get());
  ASSERT_TRUE(header);
  EXPECT_EQ(header->convertRectTo(header->itemFrameAtIndex(0), nullptr), shelf->gridOperater()->headerFirstItemFrame());
  tapAt(header->convertPointTo(header->itemFrameAtIndex(0).center(), nullptr));
  EXPECT_TRUE(advanceUntil([&] { return shelf->bOpen(); }, 2)) << "the cover slides into place first";
  ASSERT_TRUE(advanceUntil([&] { return openedBook() == "丙"; }, 5));
}

TEST_F(GridShelf, TheListFormShowsTheWholeLibraryInSummaryRows) {
  launchDrawer();
  auto& library = JWBookManager::manager();
  for (const char* name : {"甲", "乙", "丙", "丁"}) addLocal(name);
  library.insertBook(onlineBook("vq_7", "有源", "site", "501"), 4);
  // A named shelf selected for the grid changes nothing in the list.
  const VQBookShelfItem mine = addNamedShelf("我的");
  shelf->xrBookShelfListViewShelfSelected(*XRBookShelfListView::initWithFrame({0, 0, 375, 667}), mine);
  ASSERT_EQ(shelf->shelfFlag(), mine.shelfFlag());
  base::UserDefaults::standard().setBool("MutiColorMode", true);
  shelf->showListMode();
  ui().advance(0.5);
  auto table = shelf->shelfView()->tbTableView();
  ASSERT_TRUE(table);
  EXPECT_FALSE(shelf->shelfView()->gridMoveView());
  ASSERT_EQ(table->numberOfRowsInSection(0), 5);
  std::vector<std::string> titles;
  std::optional<gfx::Color> previous;
  for (int row = 0; row < 5; ++row) {
    auto cell = std::dynamic_pointer_cast<TBItemSummaryCell>(table->cellForRowAtIndexPath({0, row}));
    ASSERT_TRUE(cell) << row;
    EXPECT_EQ(cell->reuseIdentifier(), "tbCell");
    EXPECT_EQ(cell->bounds().height(), 80);
    titles.push_back(cell->titleLabel()->text());
    // Coloured rows: no two neighbours share a colour.
    if (previous) {
      EXPECT_NE(cell->backgroundColor(), *previous) << row;
    }
    previous = cell->backgroundColor();
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"甲", "乙", "丙", "丁", "有源"}));

  // A local book's row only moves it to the front; an online book with its source opens.
  tapOn(*table->cellForRowAtIndexPath({0, 2}));
  EXPECT_FALSE(presented());
  EXPECT_EQ(libraryNames().front(), "丙");
  tapOn(*table->cellForRowAtIndexPath({0, 4}));
  ui().advance(0.5);
  EXPECT_EQ(openedBook(), "有源");
  EXPECT_EQ(libraryNames().front(), "有源");
  dismissPresented();

  // Swiped and deleted, a row takes its book with it.
  ASSERT_TRUE(table->showDeleteConfirmationForRowAtIndexPath({0, 1}));
  shelf->tableViewCommitEditingStyleForRowAtIndexPath(*table, ui::TableViewCellEditingStyle::Delete, {0, 1});
  ui().advance(0.5);
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"有源", "甲", "乙", "丁"}));
  EXPECT_EQ(table->numberOfRowsInSection(0), 4);
}

TEST_F(GridShelf, TheShelfTakesAnotherFormOnceAndMakesNothingForARefusedOne) {
  launchDrawer();
  shelf->showListMode();
  ui().advance(0.5);
  auto view = shelf->shelfView();
  auto table = view->tbTableView();
  ASSERT_TRUE(table);
  EXPECT_EQ(view->shelfBody(), table);
  shelf->showGroupedShelf();
  shelf->showListMode();
  ui().advance(0.5);
  EXPECT_EQ(view->tbTableView(), table);
  EXPECT_EQ(view->shelfBody(), table);
  EXPECT_FALSE(view->jwGridView());
  EXPECT_FALSE(view->gridMoveView());
  EXPECT_FALSE(shelf->gridOperater()) << "no grouped grid's owner is made for a refused form";
}

class GridShelfArchive : public GridShelf {
 protected:
  // A handed-over archive, as the application object posts it.
  void handOver(const fs::path& file) {
    base::NotificationCenter::defaultCenter().post("outFIleURLNotification", nullptr,
                                                   json{{"url", "file://" + file.string()}});
    ASSERT_TRUE(advanceUntil([&] { return shelf->fileListView() || ui::AlertView::front(); }));
    ui().advance(0.5);
  }
  fs::path makeArchive(const std::string& name) {
    const fs::path outside = home() / "outside";
    fs::create_directories(outside);
    const fs::path rar = outside / name;
    drawer_testing::writeStoredRar(rar, {{"a.b.txt", text(1500, 'b')},
                                         {"Upper.TXT", text(1500, 'u')},
                                         {"story.epub", text(1500, 'e')},
                                         {"notes.pdf", text(1500, 'p')},
                                         {"deep/inner.txt", text(1500, 'i')}});
    return rar;
  }
};

TEST_F(GridShelfArchive, AHandedOverArchiveOffersItsTopLevelBooksAndIsExtractedOnce) {
  launchDrawer();
  addLocal("早书");
  holdTwoDownloads();  // the chosen book opens by its path, not by a tile position
  base::writeFile(base::Sandbox::documents() / "Inbox" / "left.txt", text(10));
  handOver(makeArchive("合集.rar"));
  ASSERT_TRUE(shelf->fileListView());
  auto names = shelf->archiveFileArray();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Upper.TXT", "a.b.txt", "story.epub"}));
  EXPECT_EQ(RARFileListView::displayName("a.b.txt"), "a.b");
  EXPECT_EQ(RARFileListView::displayName("deep/inner.txt"), "inner");
  EXPECT_TRUE(fs::is_directory(base::Sandbox::tmp() / "合集"));
  EXPECT_FALSE(fs::exists(base::Sandbox::documents() / "Inbox" / "left.txt"));

  // Choosing "a.b.txt" copies it into Documents and opens that book half a second later.
  const auto& files = shelf->archiveFileArray();
  const int64_t chosen = std::find(files.begin(), files.end(), "a.b.txt") - files.begin();
  shelf->fileClickedAtIndex(chosen);
  shelf->fileListView()->hide();
  ui().advance(0.8);
  EXPECT_TRUE(fs::exists(base::Sandbox::documents() / "a.b.txt"));
  EXPECT_EQ(openedBook(), "a.b");
  dismissPresented();

  // The archive opened again: no second extraction (the archive itself may be gone by now).
  fs::remove(base::Sandbox::documents() / "合集.rar");
  base::writeFile(base::Sandbox::tmp() / "合集" / "marker.txt", text(10));
  auto archive = std::make_shared<XRBook>();
  archive->setBookName("合集");
  archive->setBookPath("Documents/合集.rar");
  archive->setExtType(1);
  shelf->prepareForReading(archive, 0);
  ASSERT_TRUE(advanceUntil([&] { return shelf->archiveFileArray().size() == 4; }));
}

TEST_F(GridShelfArchive, AHandedOverBookIsCopiedOnAWorkerUnderTheBusyIndicator) {
  launchDrawer();
  const fs::path outside = home() / "outside";
  fs::create_directories(outside);
  std::string book;
  for (int i = 0; book.size() < (3u << 20); ++i) book += "第" + std::to_string(i) + "行，长篇的一行文字。\n";
  base::writeFile(outside / "长篇.txt", book);
  base::NotificationCenter::defaultCenter().post("outFIleURLNotification", nullptr,
                                                 json{{"url", "file://" + (outside / "长篇.txt").string()}});
  // The main thread went on at once: the busy indicator shows and the library waits for the copy.
  EXPECT_TRUE(JWAnimationView::current());
  auto probe = std::make_shared<XRBook>();
  probe->setBookName("长篇");
  EXPECT_FALSE(JWBookManager::manager().isBookExist(*probe));
  ASSERT_TRUE(advanceUntil([&] { return openedBook() == "长篇"; }));
  EXPECT_FALSE(JWAnimationView::current());
  EXPECT_EQ(base::readFile(base::Sandbox::documents() / "长篇.txt"), book);
  for (const auto& entry : fs::directory_iterator(base::Sandbox::documents()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

TEST_F(GridShelfArchive, ADamagedArchiveShowsAMessageAndLeavesNoFolder) {
  launchDrawer();
  const fs::path outside = home() / "outside";
  fs::create_directories(outside);
  std::string bytes;
  {
    const fs::path good = outside / "good.rar";
    drawer_testing::writeStoredRar(good, {{"one.txt", text(3000)}, {"two.txt", text(3000)}});
    bytes = *base::readFile(good);
  }
  bytes.resize(bytes.size() - 2000);  // cut off inside the second entry
  base::writeFile(outside / "坏档.rar", bytes);
  expectErrorLog("data error in entry \"two.txt\"");
  handOver(outside / "坏档.rar");
  EXPECT_FALSE(shelf->fileListView());
  EXPECT_EQ(frontAlertMessage(), base::Bundle::localizedString("Archive extraction failed"));
  EXPECT_FALSE(fs::exists(base::Sandbox::tmp() / "坏档"));
  for (const auto& entry : fs::directory_iterator(base::Sandbox::tmp()))
    EXPECT_EQ(entry.path().filename().string().find("坏档"), std::string::npos) << entry.path();
}

}  // namespace
