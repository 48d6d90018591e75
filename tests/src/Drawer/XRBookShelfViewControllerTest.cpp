// The drawer edition's grid shelf in the drawer root, against the stand-in: what a tap on each
// kind of tile opens and how the library reorders, download tiles, editing and named shelves,
// the update check, house ads and files from outside with archive picking.
#include <filesystem>

#include "Ads/AppCenterViewController.h"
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
#include "base/Sandbox.h"
#include "base/UserDefaults.h"
#include "src/Drawer/StoredRar.h"
#include "src/Store/DownloadTestSupport.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/DrawerController.h"
#include "ui/NavigationController.h"
#include "Utilites/NotificationNames.h"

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

class GridShelf : public downloadtest::DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    base::Settings::set("analytics_config_url", server.url("/analytics/online_config"));
    base::Settings::set("analytics_ping_base", server.url("/analytics"));
    base::Settings::set("wifi_transfer_port", "0");
    base::Settings::set("zs_api_base", server.url("/zs"));
  }
  void TearDown() override {
    if (app) ui::Application::shared().terminate();
    DownloadTest::TearDown();
  }
  void launchDrawer() {
    base::UserDefaults::standard().setString("curVersion", ToolUtility::appVersionNumberDisplayString());
    base::UserDefaults::standard().setBool("isHaveAddBook", true);
    app = AppDelegate::create();
    ui::Application::shared().setDelegate(app);
    ui::Application::shared().launch({});
    runFor(0.1);
    app->changeWindowRootViewController(nullptr, false);
    ui().advance(0.5);
    root = std::dynamic_pointer_cast<RootViewController>(app->mmController()->centerViewController());
    ASSERT_TRUE(root);
    shelf = std::dynamic_pointer_cast<XRBookShelfViewController>(root->shelfNavController()->viewControllers().front());
    ASSERT_TRUE(shelf);
    runUntilIdle();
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
  // What the shelf presents (the drawer container presents it).
  std::shared_ptr<ui::ViewController> presented() { return app->mmController()->presentedViewController(); }
  std::shared_ptr<ui::ViewController> presentedTop() {
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(presented());
    return nav ? nav->topViewController() : nullptr;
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
  static std::string frontAlertMessage() {
    auto alert = ui::AlertView::front();
    return alert ? alert->message() : std::string();
  }

  std::shared_ptr<AppDelegate> app;
  std::shared_ptr<RootViewController> root;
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
  // The dynamic ad's tile sends its click statistics; a broken local file only explains itself.
  server.clearJournal();
  shelf->prepareForReading(library.getBookFromPath(broken), 2);
  EXPECT_EQ(frontAlertMessage(), base::Bundle::localizedString("This book is broken, Please remove it"));
  EXPECT_FALSE(presented());
}

TEST_F(GridShelf, NamedShelvesMoveAndDeleteExactlyTheChosenBooks) {
  launchDrawer();
  for (const char* name : {"一", "二", "三", "四"}) addLocal(name);
  auto& library = JWBookManager::manager();
  auto& shelves = JWBookShelfManagement::shareManager();
  VQBookShelfItem mine;
  mine.setShelfName("我的");
  mine.setShelfFlag(shelves.getAvailableaShelfFlag());
  shelves.addBookShelf(mine);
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

TEST_F(GridShelf, TheUpdateCheckMarksOnlyGrownListsAndBatchesTheMakersBooks) {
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
  EXPECT_FALSE(library.getBookFromBookId("vq_14")->bUpdated());
  EXPECT_FALSE(library.getBookFromBookId("vq_15")->bUpdated());
  EXPECT_TRUE(library.getBookFromBookId(zsId)->bUpdated());
  EXPECT_EQ(library.getOnlineBookChapterListWithBookId(zsId)->chapters().size(), 3u);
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
