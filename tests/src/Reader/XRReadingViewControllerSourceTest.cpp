// The online book's side of the reading screen against the stand-in: switching the open book
// to a source with fewer or more chapters, the caching sheet and its toasts, and the chapter's
// original web page with its notice, its bar and the addresses it refuses.
#include <base/Bundle.h>
#include <base/Files.h>
#include <base/TextCodec.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <standin/TextGenerator.h>
#include <ui/ActionSheet.h>
#include <ui/AlertView.h>
#include <ui/WebView.h>

#include "OnlineSources/OLBookSwapManager.h"
#include "OnlineSources/Records/VQOLBookText.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "Shell/OLWebViewController.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "src/Reader/ReaderTestSupport.h"

namespace {

using namespace readertest;
namespace fs = std::filesystem;

// Looks up the text for a key in the app's localization bundle.
std::string localized(const char* key) { return base::Bundle::localizedString(key); }

class ReaderOnlineSide : public ReaderTest {
 protected:
  // Dismisses leftover alerts and sheets before the base teardown. The sheet loop stops at the
  // first sheet that is not visible, so it ends even when such a sheet stays at the front.
  void TearDown() override {
    for (auto& a : ui::AlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(0, false);
    while (auto sheet = ui::ActionSheet::front()) {
      if (!sheet->isVisible()) break;
      sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    }
    JWAnimationView::stopAnimation();
    ReaderTest::TearDown();
    // Runs after the base teardown. The caching tests expect the queue to start with no books in
    // it.
    OLBookSwapManager::destroy();
  }
  // Returns an empty string when there is no current page or it has no lines, so comparisons fail
  // instead of dereferencing nothing.
  std::u16string firstLine() const {
    if (!reader->ring().current() || reader->ring().current()->customTextView()->lines().empty()) return {};
    return std::u16string(reader->ring().current()->customTextView()->lines().front()->lineText);
  }
  std::string toastText() const {
    auto panel = JWAnimationView::current();
    return panel ? panel->labelText() : std::string("<none>");
  }
};

// ---- Source change.

// A maker-server book whose three sites hold 130, 80 and 300 generated chapters.
struct Site {
  int id;
  const char* name;
  uint64_t seed;
  int chapters;
  std::string link;
  // Seed, chapter count, length 300 and link: the same values SetUp writes into the catalogue, so
  // titles and links generated here match what the reader fetches.
  standin::GeneratedBook generated() const { return {seed, chapters, 300, link}; }
};
const Site kSites[] = {{811, "长河书馆", 41, 130, "http://river.example.org/a/"},
                       {812, "长河书屋", 42, 80, "http://river.example.org/b/"},
                       {813, "长河文库", 43, 300, "http://river.example.org/c/"}};
constexpr const char* kRiverBook = "vq_9201";

class SourceChange : public ReaderOnlineSide {
 protected:
  // Appends book 9201, with one entry per site, to the maker catalogue file. The number is the one
  // that follows the prefix in kRiverBook.
  void SetUp() override {
    ReaderOnlineSide::SetUp();
    auto file = catalogue_ / "maker" / "online_books.json";
    auto data = nlohmann::json::parse(*base::readFile(file));
    nlohmann::json sites = nlohmann::json::array();
    for (const auto& s : kSites) {
      sites.push_back({{"id", s.id},
                       {"domain", s.name},
                       {"link", s.link},
                       {"gmt_modified", "2015-06-01T12:30:00+08:00"},
                       {"generated", {{"seed", s.seed}, {"chapters", s.chapters}, {"length", 300}}}});
    }
    data["books"].push_back({{"_id", 9201}, {"title", "长河"}, {"author", "河边人"}, {"booksites", sites}});
    base::writeFile(file, data.dump());
  }

  // The book in the library, reading the first site.
  std::shared_ptr<XRBook> addRiverBook() {
    auto& library = JWBookManager::manager();
    auto folder = library.createVQBookPathWithBookid(kRiverBook);
    auto book = std::make_shared<XRBook>();
    book->setBookId(kRiverBook);
    book->setBookName("长河");
    book->setIsOnlineBook(true);
    book->setIsVQOnlineBook(true);
    book->setBookPath(ToolUtility::getBookRelativePath(folder.value_or("")).value_or(""));
    const Site& site = kSites[0];
    book->setBookSource(site.link);
    book->setBookSourceId(std::to_string(site.id));
    book->setBookSourceName(site.name);
    VQOLBookToc toc;
    toc.setBookSiteId(std::to_string(site.id));
    for (int i = 1; i <= site.chapters; ++i) {
      auto c = std::make_shared<VQOLBookChapter>();
      c->setChapterName(standin::generatedChapterTitle(site.seed, i));
      c->setChapterURL(standin::generatedChapterLink(site.generated(), i));
      toc.chapters().push_back(c);
    }
    library.saveVQOnlineBookChapterList(toc, kRiverBook);
    library.addBook(book);
    return book;
  }

  // Opens the picker from the reader and taps the site's row.
  void switchTo(const Site& site) {
    // Waits until the picker lists all three sites and has faded in before tapping. It then waits
    // for the picker to close, the source name to change and the reader to stop working.
    reader->navRightItemClick();
    auto picker = reader->bookSourceView();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(runUntil([&] { return picker->numberOfSources() == 3; }, 20));
    runFor(0.5);  // the picker has faded in
    ui().window()->layoutIfNeeded();
    auto row = ui().findByText(site.name, picker.get());
    ASSERT_TRUE(row) << site.name;
    ui().tap(*row);
    ASSERT_TRUE(
        runUntil([&] { return !reader->bookSourceView() && reader->book()->bookSourceName() == site.name; }, 30));
    ASSERT_TRUE(runUntil([&] { return !reader->isWorking(); }, 30));
    runFor(0.5);
  }
};

TEST_F(SourceChange, ReadingChapter120LandsOnTheSameChapterOrOnTheFirstPageOfTheBook) {
  struct Case {
    const Site& to;
    int64_t section;  // where the reader lands
  };
  // Site 1 has only 80 chapters, so there is no section 120 and the reader lands on section 0.
  // Site 2 has 300, so it keeps section 120.
  const Case cases[] = {{kSites[1], 0}, {kSites[2], 120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to.name);
    auto book = addRiverBook();
    savePosition(*book, 120);
    ASSERT_TRUE(open(*book));
    ASSERT_EQ(reader->textReader()->getVisiableSection(), 120);
    ASSERT_EQ(firstLine(), base::utf8ToUtf16(standin::generatedChapterTitle(kSites[0].seed, 121)));

    switchTo(c.to);
    EXPECT_EQ(reader->book()->bookSourceId(), std::to_string(c.to.id));
    EXPECT_EQ(reader->titleArray().size(), static_cast<size_t>(c.to.chapters));
    EXPECT_EQ(reader->textReader()->getVisiableSection(), c.section);
    // The reader is at the head of the book only in the case that fell back to section 0.
    EXPECT_EQ(reader->textReader()->isHead(), c.section == 0);
    // The start of that chapter of the new source.
    EXPECT_EQ(firstLine(),
              base::utf8ToUtf16(standin::generatedChapterTitle(c.to.seed, static_cast<int>(c.section) + 1)));
    // Either way the new place starts at offset 0 of its chapter; the old offset is not carried
    // over.
    EXPECT_EQ(reader->textReader()->saveBookMark()->offset(), 0);
    // The bar, refreshed as the menu does, names the new source's address of the chapter.
    reader->refreshOrignalUrl();
    EXPECT_EQ(reader->oldOriginalReadView()->originalUrlLabel()->text(),
              standin::generatedChapterLink(c.to.generated(), static_cast<int>(c.section) + 1));
    EXPECT_FALSE(JWAnimationView::current());

    // Same steps as closing in the other reader tests: back, run the loop, then drop the
    // references.
    reader->doBack();
    runFor(0.2);
    reader.reset();
    nav.reset();
    runFor(0.1);
    JWBookManager::manager().deleteBookByBook(*book);
  }
}

// ---- Chapter caching.

class Caching : public ReaderOnlineSide {};

// Each of the three sheet buttons is pressed twice. The first press shows "Already add in swap
// management", the second "Already added in swap management", and the queue still holds one job.
TEST_F(Caching, EachEntryQueuesItsChaptersAndASecondQueueingSaysAlreadyAdded) {
  auto book = addOnlineBook(kMakerBook);
  savePosition(*book, 3);
  ASSERT_TRUE(open(*book));
  // The number of sections the reader has visible. Buttons 1 and 2 queue from that index onward:
  // button 1 takes the next 50 chapters and button 2 takes length 0.
  const int64_t window = reader->textReader()->getVisiableSectionNum();
  ASSERT_GE(window, 3);
  struct Case {
    int button;
    int64_t from, length;
  };
  // Button 0 queues from index 0 with length 0. The other two start at the window.
  const Case cases[] = {{0, 0, 0}, {1, window, 50}, {2, window, 0}};
  auto& queue = OLBookSwapManager::manager();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    for (int round = 0; round < 2; ++round) {
      reader->oldReadingSwapClicked();
      auto sheet = ui::ActionSheet::front();
      ASSERT_TRUE(sheet && sheet->isVisible());
      EXPECT_EQ(sheet->title(), localized("Swap chapters"));
      ASSERT_EQ(sheet->numberOfButtons(), 4);
      EXPECT_EQ(sheet->buttonTitleAtIndex(0), localized("Swap all"));
      EXPECT_EQ(sheet->buttonTitleAtIndex(1), localized("Swap back 50"));
      EXPECT_EQ(sheet->buttonTitleAtIndex(2), localized("Swap all back"));
      EXPECT_EQ(sheet->buttonTitleAtIndex(3), localized("Cancel"));
      sheet->dismissWithClickedButtonIndex(c.button, false);
      EXPECT_EQ(toastText(),
                localized(round == 0 ? "Already add in swap management" : "Already added in swap management"));
      EXPECT_TRUE(ui().findByText(toastText()));
      auto job = queue.swapStatusWithBookId(kMakerBook.bookId);
      ASSERT_TRUE(job);
      EXPECT_EQ(job->swapIndex, c.from);
      EXPECT_EQ(job->swapLength, c.length);
      EXPECT_EQ(queue.numOfSwappingBook(), 1u);
    }
    // Removes the job and stops the toast, so the next case starts on an empty queue and sees the
    // first-round toast again.
    queue.removeSwapBook(kMakerBook.bookId, false);
    JWAnimationView::stopAnimation();
  }
  // The two keys must give different texts. Otherwise the per-round toast check above would pass
  // either way.
  EXPECT_NE(localized("Already add in swap management"), localized("Already added in swap management"));
}

TEST_F(Caching, CancelQueuesNothingAndLeavesTheIndicator) {
  auto book = addOnlineBook(kMakerBook);
  ASSERT_TRUE(open(*book));
  reader->oldReadingSwapClicked();
  auto sheet = ui::ActionSheet::front();
  ASSERT_TRUE(sheet);
  // An indicator is shown while the sheet is up, to check that Cancel leaves that same panel in
  // front and queues no job.
  JWAnimationView::animationWithMessage(std::string("稍等"), *reader->view(), false, false, 0);
  auto panel = JWAnimationView::current();
  sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
  EXPECT_EQ(JWAnimationView::current(), panel);
  EXPECT_EQ(OLBookSwapManager::manager().numOfSwappingBook(), 0u);
}

// A plain text file in Documents is not an online book. Neither the sheet entry nor doSwapChapter
// shows a sheet or queues a job.
TEST_F(Caching, ALocalBookGetsNoCachingSheet) {
  fs::create_directories(home() / "Documents");
  fs::copy_file(fixture("text/sunzi-bingfa-simplified-utf-8.txt"), home() / "Documents" / "sunzi.txt");
  auto book = std::make_shared<XRBook>();
  book->setBookName("sunzi.txt");
  book->setBookPath("Documents/sunzi.txt");
  JWBookManager::manager().addBook(book);
  ASSERT_TRUE(open(*book));
  reader->oldReadingSwapClicked();
  reader->doSwapChapter();
  auto sheet = ui::ActionSheet::front();
  EXPECT_FALSE(sheet && sheet->isVisible());
  EXPECT_EQ(OLBookSwapManager::manager().numOfSwappingBook(), 0u);
}

// ---- The original web page.

// Records the addresses web views ask for and answers none of them.
class RecordingFetcher : public ui::WebFetcher {
 public:
  // Records the address and returns the count so far as its handle, starting at 1. The response
  // callback is never called, so no page ever loads.
  int fetch(const ui::WebRequest& request, std::function<void(ui::WebResponse)>) override {
    urls.push_back(request.url);
    return static_cast<int>(urls.size());
  }
  void cancel(int) override {}
  void deleteCookiesForDomain(const std::string&) override {}
  std::vector<std::string> urls;
};

class OriginalPage : public ReaderOnlineSide {
 protected:
  // Installs the recording fetcher for every web view. The page factory sets the given title as
  // the page's nav title, which the notice test checks against the source name.
  void SetUp() override {
    ReaderOnlineSide::SetUp();
    ui::WebView::setSharedFetcher(fetcher);
    XRReadingViewController::setWebPageFactory([](const std::string& url, const std::string& title) {
      auto page = std::make_shared<OLWebViewController>(url);
      page->setNavTitle(title);
      return std::static_pointer_cast<ui::ViewController>(page);
    });
  }
  std::shared_ptr<RecordingFetcher> fetcher = std::make_shared<RecordingFetcher>();
  // The maker book with its chapters' texts cached and these addresses as their links.
  std::shared_ptr<XRBook> addBookWithLinks(const std::vector<std::string>& links) {
    auto book = addOnlineBook(kMakerBook);
    VQOLBookToc toc;
    toc.setBookSiteId(kMakerBook.sourceId);
    for (size_t i = 0; i < links.size(); ++i) {
      auto c = std::make_shared<VQOLBookChapter>();
      c->setChapterName(chapterTitle(static_cast<int>(i)));
      c->setChapterURL(links[i]);
      toc.chapters().push_back(c);
      auto text = std::make_shared<VQOLBookText>();
      text->setTitle(chapterTitle(static_cast<int>(i)));
      text->setBody(chapterBody(static_cast<int>(i)));
      text->setSourceURL(links[i]);
      JWBookManager::manager().saveVQOnlineBookText(text, kMakerBook.bookId);
    }
    JWBookManager::manager().saveVQOnlineBookChapterList(toc, kMakerBook.bookId);
    return book;
  }
  // Moves the reader with a mark holding only the chapter. It waits until work ends and asserts
  // that section is now visible.
  void goTo(int64_t chapter) {
    auto mark = std::make_shared<JWBookMark>();
    mark->setPos(static_cast<uint64_t>(chapter));
    reader->updateWithMark(mark);
    ASSERT_TRUE(runUntil([&] { return !reader->isWorking(); }, 20));
    runFor(0.1);
    ASSERT_EQ(reader->textReader()->getVisiableSection(), chapter);
  }
  void tapBarButton() {
    reader->oldOriginalReadView()->originalUrlReadBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  }
  // Null when nothing is presented, when what is presented is not a navigation controller, or when
  // its stack is empty.
  std::shared_ptr<OLWebViewController> presentedPage() const {
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController());
    if (!presented || presented->viewControllers().empty()) return nullptr;
    return std::dynamic_pointer_cast<OLWebViewController>(presented->viewControllers().front());
  }
};

// The bar names chapter 1's link. The notice is titled with the app's display name and has two
// buttons: button 0 keeps reading and button 1 opens the page.
TEST_F(OriginalPage, NoticeThenTheChaptersPageTitledWithTheSourceName) {
  auto book = addOnlineBook(kMakerBook);
  savePosition(*book, 1);
  ASSERT_TRUE(open(*book));
  reader->refreshOrignalUrl();
  EXPECT_EQ(reader->oldOriginalReadView()->originalUrlLabel()->text(), chapterLink(kMakerBook, 1));

  // "继续阅读" leaves the reader as it was.
  tapBarButton();
  auto alert = ui::AlertView::front();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), base::Bundle::infoString("CFBundleDisplayName"));
  EXPECT_EQ(alert->message(), localized("Encode right declear"));
  ASSERT_EQ(alert->numberOfButtons(), 2);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "继续阅读");
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "查看原网页");
  alert->dismissWithClickedButtonIndex(0, false);
  runFor(0.5);
  EXPECT_FALSE(nav->presentedViewController());

  // "查看原网页" presents the page in a navigation controller of its own.
  tapBarButton();
  ui::AlertView::front()->dismissWithClickedButtonIndex(1, false);
  runFor(0.5);
  auto page = presentedPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->requestURL(), chapterLink(kMakerBook, 1));
  EXPECT_EQ(fetcher->urls, std::vector<std::string>{chapterLink(kMakerBook, 1)});
  EXPECT_EQ(page->navTitle(), "潮声书馆");
  EXPECT_TRUE(std::dynamic_pointer_cast<MCNavigationController>(nav->presentedViewController()));
  nav->presentedViewController()->dismissViewController(false);
  runFor(0.5);

  // The older panel's entry asks the same way.
  reader->showRight();
  ASSERT_TRUE(ui::AlertView::front());
  EXPECT_EQ(ui::AlertView::front()->message(), localized("Encode right declear"));
  ui::AlertView::front()->dismissWithClickedButtonIndex(0, false);
  runFor(0.5);
  EXPECT_FALSE(nav->presentedViewController());
}

// Each chapter's link decides whether confirming the notice opens a page. Only http and https, in
// any letter case, open one. The "httpx" link shows that merely beginning with "http" is not
// enough.
TEST_F(OriginalPage, OnlyWebAddressesAreOpened) {
  const std::vector<std::pair<std::string, bool>> links = {{"http://books.example.org/x/1.html", true},
                                                           {"HTTPS://books.example.org/x/2.html", true},
                                                           {"file:///etc/passwd", false},
                                                           {"javascript:alert(1)", false},
                                                           {"ftp://books.example.org/x/5.html", false},
                                                           {"httpx://books.example.org/x/6.html", false}};
  std::vector<std::string> addresses;
  for (const auto& [link, opened] : links) addresses.push_back(link);
  JWNetworkStatusManagement::setStatusReader([] { return 0u; });
  JWNetworkStatusManagement::shareManager().setNetworkStatus(0);
  auto book = addBookWithLinks(addresses);
  ASSERT_TRUE(open(*book));
  for (size_t i = 0; i < links.size(); ++i) {
    SCOPED_TRACE(links[i].first);
    goTo(static_cast<int64_t>(i));
    reader->refreshOrignalUrl();
    EXPECT_EQ(reader->oldOriginalReadView()->originalUrlLabel()->text(), links[i].first);
    tapBarButton();
    ASSERT_TRUE(ui::AlertView::front());
    ui::AlertView::front()->dismissWithClickedButtonIndex(1, false);
    runFor(0.5);
    auto page = presentedPage();
    EXPECT_EQ(page != nullptr, links[i].second);
    // For a refused link the fetcher must not have been asked for it: either nothing has been
    // fetched yet or the last address is an earlier chapter's.
    EXPECT_EQ(!fetcher->urls.empty() && fetcher->urls.back() == links[i].first, links[i].second);
    if (page) {
      EXPECT_EQ(page->requestURL(), links[i].first);
      nav->presentedViewController()->dismissViewController(false);
      runFor(0.5);
    }
  }
}

// In a 375-wide bar the label starts at x 15 and is 375 − 102 = 273 wide, so it ends at 288. The
// button starts at 375 − 87 = 288, is 72 wide and 50 tall, which is taller than the 30-high bar.
TEST_F(OriginalPage, BarLaysOutTheAddressAndARightAlignedButton) {
  auto holder = std::make_shared<ui::View>(gfx::Rect(0, 0, 375, 100));
  auto barView = std::make_shared<OldReadingOriginalUrlReadView>(gfx::Rect(0, 0, 375, 30));
  holder->addSubview(barView);
  auto& bar = *barView;
  EXPECT_EQ(bar.originalUrlReadBtn()->superview(), barView);
  bar.configOriginalUrlLabel("http://books.example.org/tide/1.html");
  bar.layoutIfNeeded();
  EXPECT_EQ(bar.originalUrlLabel()->text(), "http://books.example.org/tide/1.html");
  EXPECT_EQ(bar.originalUrlLabel()->frame(), gfx::Rect(15, 0, 375 - 102, 30));
  EXPECT_EQ(bar.originalUrlReadBtn()->frame(), gfx::Rect(375 - 87, 0, 72, 50));
  EXPECT_EQ(bar.originalUrlReadBtn()->currentTitle(), "原网页阅读");
  bar.originalUrlReadBtn()->layoutIfNeeded();
  auto title = bar.originalUrlReadBtn()->titleLabel()->frame();
  // The button's title sits 7 points from its top and ends within half a point of the button's
  // 72-point width, so it is right-aligned.
  EXPECT_DOUBLE_EQ(title.y(), 7);
  EXPECT_NEAR(title.maxX(), 72, 0.5);
  // Without a delegate a tap does nothing.
  bar.originalUrlReadBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
}

}  // namespace
