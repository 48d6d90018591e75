// The source picker driven headless against the stand-in: listing, choosing, the alerts of a
// failed list and a failed source, cached first chapters, the back button during a choice,
// the current source's row and the automatic mode.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <atomic>

#include <base/Bundle.h>
#include <base/Dispatch.h>
#include <base/TextCodec.h>
#include <gtest/gtest.h>
#include <standin/MakerRoutes.h>
#include <standin/ZsRoutes.h>
#include <ui/AlertView.h>
#include <ui/Label.h>
#include <ui/TableViewCell.h>

#include "OnlineSources/OLBookSourceView.h"
#include "OnlineSources/OLOnlineParser.h"
#include "OnlineSources/VQOnlineParser.h"
#include "OnlineSources/ZSOnlineParser.h"
#include "OnlineSources/OLBookSwapManager.h"
#include "OnlineSources/Records/VQOLBookChapter.h"
#include "OnlineSources/Records/VQOLBookText.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "OnlineSources/Records/ZSBookChapter.h"
#include "OnlineSources/Records/ZSBookSource.h"
#include "OnlineSources/Records/ZSBookToc.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "src/Shell/ShellTestSupport.h"

namespace {

constexpr const char* kVQBook = "vq_9001";                   // two sites: 501 (3 chapters), 502 (2 chapters)
constexpr const char* kZSBook = "5a1b2c3d4e5f60718293a4b5";  // two sources
constexpr const char* kZSFirstSource = "5a1b2c3d4e5f60718293c001";

class Chooser : public OLBookSourceViewDelegate {
 public:
  void olBookSourceViewSourceDidSelected(OLBookSourceView& view, const std::shared_ptr<ZSBookSource>& source) override {
    ++calls;
    lastView = &view;
    lastSource = source;
    // What an owner sees at this moment.
    auto book = JWBookManager::manager().getBookFromBookId(view.bookId());
    sourceIdSeen = book ? book->bookSourceId() : "";
  }
  int calls = 0;
  OLBookSourceView* lastView = nullptr;
  std::shared_ptr<ZSBookSource> lastSource;
  std::string sourceIdSeen;
};

class SourcePickerTest : public shelltest::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    standin::installMakerRoutes(server);
    standin::installZsRoutes(server, "/zsvcbook");
    base::Settings::set("zs_api_base", server.url("/zsvcbook/api"));
    base::Settings::set("zs_chapter_base", server.url("/zsvcbook/chapter/"));
    JWOnlineBookParser::setParsers([] { return VQOnlineParser::onlineParser(); },
                                   [] { return ZSOnlineParser::onlineParser(); });
    JWNetworkStatusManagement::shareManager().setNetworkStatus(2);
    addBook(kVQBook, true);
    addBook(kZSBook, false);
  }
  void TearDown() override {
    for (auto& a : ui::AlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(0, false);
    JWAnimationView::stopAnimation();
    picker.reset();
    StandinTest::TearDown();
  }

  static void addBook(const std::string& id, bool vq) {
    auto book = std::make_shared<XRBook>();
    book->setBookId(id);
    book->setBookName(vq ? "山间灯火" : "星河旅店");
    book->setIsOnlineBook(true);
    book->setIsVQOnlineBook(vq);
    JWBookManager::manager().addBook(book);
  }

  // A picker over the window, loading its list; `settle` runs until the answer is in.
  void open(const std::string& bookId, bool vq, bool automatic = false, std::optional<std::string> current = {}) {
    picker = OLBookSourceView::initWithFrame(ui().window()->bounds(), bookId);
    picker->setAutoSelected(automatic);
    picker->setDelegate(chooser);
    picker->setSelectedSourceId(std::move(current));
    picker->setBVQOL(vq);
    picker->showInView(ui().window().get());
    ui().advance(0.5);
    ui().window()->layoutIfNeeded();
  }

  // Chooses a row as a tap does, without waiting for the requests it sends (a tap of the
  // harness waits until every transfer has ended).
  void selectRow(int row) { picker->tableViewDidSelectRowAtIndexPath(*picker->sourceTable(), ui::IndexPath{0, row}); }

  // Taps the row showing `text`.
  void tapRow(const std::string& text) {
    ui().window()->layoutIfNeeded();
    auto label = ui().findByText(text, picker.get());
    ASSERT_TRUE(label) << text;
    ui().tap(*label);
  }

  static std::string alertMessage() {
    auto a = ui::AlertView::front();
    return a ? a->message() : "";
  }

  std::string storedSourceId(const std::string& bookId) const {
    auto book = JWBookManager::manager().getBookFromBookId(bookId);
    return book ? book->bookSourceId() : "<none>";
  }

  std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>();
  std::shared_ptr<OLBookSourceView> picker;
};

TEST_F(SourcePickerTest, MakerBookListsSitesAndChoosingStoresListSourceAndFirstChapters) {
  open(kVQBook, true);
  ASSERT_EQ(picker->numberOfSources(), 2u);
  EXPECT_TRUE(ui().findByText("溪声书馆", picker.get()));
  EXPECT_TRUE(ui().findByText("最新章节：第三章 来信", picker.get()));
  EXPECT_TRUE(ui().findByText("松风文库", picker.get()));
  EXPECT_TRUE(ui().findByText(base::Bundle::localizedString("Book Resource"), picker.get()));
  EXPECT_DOUBLE_EQ(picker->alpha(), 1.0);
  ui().screenshot("source-picker-maker");

  tapRow("溪声书馆");
  ASSERT_TRUE(runUntil([&] { return chooser->calls > 0; }, 10));
  EXPECT_EQ(chooser->calls, 1);
  EXPECT_EQ(chooser->lastView, picker.get());
  EXPECT_FALSE(chooser->lastSource);        // a maker-server book reports no ZS source
  EXPECT_EQ(chooser->sourceIdSeen, "501");  // the record names the source before the report
  auto book = JWBookManager::manager().getBookFromBookId(kVQBook);
  EXPECT_EQ(book->bookSourceName(), "溪声书馆");
  EXPECT_EQ(book->latestChapter(), "第三章 来信");
  auto toc = JWBookManager::manager().getVQOnlineBookChapterListWithBookId(kVQBook);
  ASSERT_EQ(toc->chapters().size(), 3u);
  EXPECT_EQ(toc->bookSiteId(), "501");
  EXPECT_EQ(server.journalFor("/t/parser/").size(), 3u);
  for (const auto& c : toc->chapters()) {
    auto text = JWBookManager::manager().getVQOnlineBookTextWithChapter(c.get(), kVQBook);
    ASSERT_TRUE(text) << c->chapterURL();
    EXPECT_EQ(text->title(), c->chapterName());
    EXPECT_FALSE(text->body().empty());
  }
  EXPECT_FALSE(JWAnimationView::current());
}

TEST_F(SourcePickerTest, ZSBookReportsTheChosenSource) {
  open(kZSBook, false);
  ASSERT_EQ(picker->numberOfSources(), 2u);
  EXPECT_TRUE(ui().findByText("最新章节：第三章 午夜的钟", picker.get()));
  tapRow("星河书屋");
  ASSERT_TRUE(runUntil([&] { return chooser->calls > 0; }, 10));
  ASSERT_TRUE(chooser->lastSource);
  EXPECT_EQ(chooser->lastSource->bookSourceId(), kZSFirstSource);
  EXPECT_EQ(storedSourceId(kZSBook), kZSFirstSource);
  auto toc = JWBookManager::manager().getOnlineBookChapterListWithBookId(kZSBook);
  ASSERT_EQ(toc->chapters().size(), 3u);
  for (const auto& c : toc->chapters())
    EXPECT_TRUE(JWBookManager::manager().isChapterTextExistWithBookId(c.get(), kZSBook)) << c->link();
}

TEST_F(SourcePickerTest, FailedListAsksToRetry) {
  for (bool retry : {false, true}) {
    SCOPED_TRACE(retry ? "retry" : "cancel");
    server.setKnobs("/t/book/9001", {.status = 500});
    open(kVQBook, true);
    EXPECT_EQ(picker->numberOfSources(), 0u);
    EXPECT_FALSE(JWAnimationView::current());
    auto alert = ui::AlertView::front();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Pelmaro");
    EXPECT_EQ(alert->message(), OLBookSourceView::kListFailedMessage);
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), base::Bundle::localizedString("Cancel"));
    EXPECT_EQ(alert->buttonTitleAtIndex(1), base::Bundle::localizedString("OK"));
    server.clearKnobs();
    server.clearJournal();
    alert->dismissWithClickedButtonIndex(retry ? 1 : 0, false);
    ui().advance(0.5);
    EXPECT_EQ(server.journalFor("/t/book/9001").size(), retry ? 1u : 0u);
    EXPECT_EQ(picker->numberOfSources(), retry ? 2u : 0u);
    EXPECT_EQ(picker->superview().get(), ui().window().get());  // the picker stays open
    EXPECT_FALSE(ui::AlertView::front());
    picker->removeFromSuperview();
  }
}

TEST_F(SourcePickerTest, ZSListFailureAndWrongShapes) {
  // A failed ZS list asks as a failed maker list does.
  server.setKnobs("/zsvcbook/api/toc", {.status = 500});
  open(kZSBook, false);
  EXPECT_EQ(alertMessage(), OLBookSourceView::kListFailedMessage);
  ui::AlertView::front()->dismissWithClickedButtonIndex(0, false);
  picker->removeFromSuperview();
  server.clearKnobs();

  // A list of the wrong kind, or a page without sites: an empty list and no message.
  server.setJson("/t/book/9001", R"([{"id": 501}])");
  open(kVQBook, true);
  EXPECT_EQ(picker->numberOfSources(), 0u);
  EXPECT_FALSE(ui::AlertView::front());
  EXPECT_FALSE(JWAnimationView::current());
  picker->removeFromSuperview();
  server.setJson("/t/book/9001", R"({"_id": 9001, "title": "山间灯火"})");
  open(kVQBook, true);
  EXPECT_EQ(picker->numberOfSources(), 0u);
  EXPECT_FALSE(ui::AlertView::front());
}

TEST_F(SourcePickerTest, FailedSourceAlertsAndLeavesTheLibraryAlone) {
  struct Case {
    const char* name;
    std::function<void(standin::StandinServer&)> breakIt;
  };
  const Case cases[] = {
      {"status", [](standin::StandinServer& s) { s.setKnobs("/t/booksite/501", {.status = 404}); }},
      {"object for array", [](standin::StandinServer& s) { s.setJson("/t/booksite/501", R"({"title": "x"})"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.breakIt(server);
    open(kVQBook, true);
    tapRow("溪声书馆");
    ui().advance(0.5);
    ASSERT_EQ(alertMessage(), OLBookSourceView::kSourceFailedMessage);
    auto alert = ui::AlertView::front();
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), base::Bundle::localizedString("OK"));
    EXPECT_FALSE(JWAnimationView::current());
    EXPECT_EQ(storedSourceId(kVQBook), "");
    EXPECT_TRUE(JWBookManager::manager().getVQOnlineBookChapterListWithBookId(kVQBook)->chapters().empty());
    EXPECT_EQ(chooser->calls, 0);
    alert->dismissWithClickedButtonIndex(0, false);

    // The picker stays: another source can be chosen.
    tapRow("松风文库");
    ASSERT_TRUE(runUntil([&] { return chooser->calls == 1; }, 10));
    EXPECT_EQ(storedSourceId(kVQBook), "502");
    server.clearKnobs();
    picker->removeFromSuperview();
    chooser->calls = 0;
    // Start the next case from a book without a source.
    JWBookManager::manager().deleteBookByBook(*JWBookManager::manager().getBookFromBookId(kVQBook));
    addBook(kVQBook, true);
  }
}

TEST_F(SourcePickerTest, CachedFirstChaptersReportAtOnce) {
  // The first three chapters of site 501 are in the chapter store already.
  const char* links[] = {"http://books.example.org/lamp/1.html", "http://books.example.org/lamp/2.html",
                         "http://books.example.org/lamp/3.html"};
  for (const char* link : links) {
    auto text = std::make_shared<VQOLBookText>();
    text->setTitle("cached");
    text->setBody("正文");
    text->setSourceURL(link);
    JWBookManager::manager().saveVQOnlineBookText(text, kVQBook);
  }
  open(kVQBook, true);
  server.clearJournal();
  tapRow("溪声书馆");
  ASSERT_TRUE(runUntil([&] { return chooser->calls > 0; }, 10));
  EXPECT_EQ(server.journalFor("/t/booksite/501").size(), 1u);
  EXPECT_TRUE(server.journalFor("/t/parser/").empty());
  EXPECT_EQ(picker->pendingChapterDownloads(), 0u);
  EXPECT_FALSE(JWAnimationView::current());
  // The stored texts were not fetched again.
  auto toc = JWBookManager::manager().getVQOnlineBookChapterListWithBookId(kVQBook);
  EXPECT_EQ(JWBookManager::manager().getVQOnlineBookTextWithChapter(toc->chapters()[0].get(), kVQBook)->title(),
            "cached");
}

TEST_F(SourcePickerTest, FailedFirstChaptersAreSkippedAndStillReport) {
  server.setKnobs("/t/parser/", {.status = 500});
  open(kVQBook, true);
  tapRow("溪声书馆");
  ASSERT_TRUE(runUntil([&] { return chooser->calls > 0; }, 10));
  EXPECT_EQ(server.journalFor("/t/parser/").size(), 3u);
  EXPECT_FALSE(ui::AlertView::front());
  EXPECT_EQ(storedSourceId(kVQBook), "501");
}

TEST_F(SourcePickerTest, BackHidesThePickerWhileAChoiceGoesOn) {
  open(kVQBook, true);
  server.setKnobs("/t/parser/", {.delay = 2});  // still asking when the wait below sees all three
  selectRow(0);
  ASSERT_TRUE(runUntil([&] { return picker->pendingChapterDownloads() == 3; }, 10));
  ASSERT_TRUE(JWAnimationView::current());  // the choice covers the list
  picker->doBack();
  EXPECT_DOUBLE_EQ(picker->alpha(), 0.0);  // fading out at once
  EXPECT_EQ(chooser->calls, 0);
  EXPECT_EQ(storedSourceId(kVQBook), "501");  // the list is stored, the chapters are coming

  ASSERT_TRUE(runUntil([&] { return chooser->calls > 0; }, 10));
  EXPECT_EQ(chooser->calls, 1);
  EXPECT_EQ(server.journalFor("/t/parser/").size(), 3u);
  ui().advance(OLBookSourceView::kFadeSeconds + 0.1);
  EXPECT_FALSE(picker->superview());  // out of sight and out of the window
}

TEST_F(SourcePickerTest, BackWithoutAChoiceReportsNothing) {
  open(kVQBook, true);
  ui().tap(gfx::Point{20, 20 + 15});  // the back button at the bar's left
  ui().advance(1.0);
  EXPECT_DOUBLE_EQ(picker->alpha(), 0.0);
  EXPECT_EQ(chooser->calls, 0);
  EXPECT_EQ(storedSourceId(kVQBook), "");
}

TEST_F(SourcePickerTest, TheCurrentSourceIsMarkedAndChoosingItDoesNothing) {
  // The book has a paused caching job.
  VQOLBookToc list;
  auto chapter = std::make_shared<VQOLBookChapter>();
  chapter->setChapterName("第一章 灯笼");
  chapter->setChapterURL("http://read.example.net/b/9001/c1?p=1&q=a b");
  list.chapters().push_back(chapter);
  JWBookManager::manager().saveVQOnlineBookChapterList(list, kVQBook);
  auto& queue = OLBookSwapManager::manager();
  server.setKnobs("/t/parser/", {.delay = 0.5});
  ASSERT_TRUE(queue.addSwapBook(JWBookManager::manager().getBookFromBookId(kVQBook), 0, 0));
  queue.pauseSwapingBook(kVQBook);
  server.clearKnobs();
  ASSERT_TRUE(queue.swapStatusWithBookId(kVQBook));

  open(kVQBook, true, false, std::string("502"));
  auto cells = ui().findAll<ui::TableViewCell>(picker.get());
  ASSERT_EQ(cells.size(), 2u);
  for (const auto& cell : cells) {
    const bool current = cell->textLabel()->text() == "松风文库";
    EXPECT_EQ(cell->accessoryType(),
              current ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::DisclosureIndicator)
        << cell->textLabel()->text();
  }
  server.clearJournal();
  tapRow("松风文库");
  ui().advance(0.5);
  EXPECT_FALSE(JWAnimationView::current());
  EXPECT_TRUE(server.journalFor("/t/booksite/502").empty());
  EXPECT_TRUE(queue.swapStatusWithBookId(kVQBook));  // the caching job stays

  // Another row takes the book out of the caching queue.
  tapRow("溪声书馆");
  ASSERT_TRUE(runUntil([&] { return chooser->calls > 0; }, 10));
  EXPECT_FALSE(queue.swapStatusWithBookId(kVQBook));
  // The checkmark stays with the source it was given until the picker is opened again.
  ui().window()->layoutIfNeeded();
  for (const auto& cell : ui().findAll<ui::TableViewCell>(picker.get())) {
    if (cell->textLabel()->text() == "溪声书馆") {
      EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
    }
  }
}

TEST_F(SourcePickerTest, AutomaticModeTakesTheFirstSourceUnseen) {
  open(kZSBook, false, true);
  EXPECT_DOUBLE_EQ(picker->alpha(), 0.0);
  ASSERT_TRUE(runUntil([&] { return chooser->calls > 0; }, 10));
  EXPECT_FALSE(JWAnimationView::current());
  ASSERT_TRUE(chooser->lastSource);
  EXPECT_EQ(chooser->lastSource->bookSourceId(), kZSFirstSource);
  picker->dismiss();
  EXPECT_FALSE(picker->superview());

  // Without any source nothing further happens.
  chooser->calls = 0;
  server.setJson("/zsvcbook/api/toc", "[]");
  open(kZSBook, false, true);
  ui().advance(1.0);
  EXPECT_EQ(chooser->calls, 0);
}

TEST_F(SourcePickerTest, ReleasingThePickerCancelsItsRequests) {
  open(kVQBook, true);
  server.setKnobs("/t/parser/", {.delay = 2});  // still asking when the wait below sees all three
  selectRow(0);
  ASSERT_TRUE(runUntil([&] { return picker->pendingChapterDownloads() == 3; }, 10));
  picker->removeFromSuperview();
  picker.reset();
  JWAnimationView::stopAnimation();
  ui().advance(2.0);
  EXPECT_EQ(chooser->calls, 0);
  EXPECT_LE(server.journalFor("/t/parser/").size(), 1u);  // no further chapter was asked for
}

// The starter books of the maker's server and a ZS book of the catalogue have sources with
// tens of chapters of a few thousand characters: chosen through the picker, any chapter reads
// through the book's parser, the same text every time.
TEST_F(SourcePickerTest, CatalogueBooksWithLongChaptersReadAfterTheirSourceIsChosen) {
  struct Kind {
    const char* bookId;
    bool vq;
    const char* row;
    size_t chapters;
  };
  for (const Kind& kind :
       {Kind{"vq_1001", true, "溪声书馆", 40}, Kind{"5a1b2c3d4e5f60718293a4c6", false, "星河书屋", 30}}) {
    SCOPED_TRACE(kind.bookId);
    addBook(kind.bookId, kind.vq);
    chooser->calls = 0;
    open(kind.bookId, kind.vq);
    tapRow(kind.row);
    ASSERT_TRUE(runUntil([&] { return chooser->calls > 0; }, 10));
    picker->removeFromSuperview();

    auto parser = std::dynamic_pointer_cast<OLOnlineParser>(JWOnlineBookParser::onlineParserFor(kind.vq));
    ASSERT_TRUE(parser);
    ASSERT_TRUE(parser->startParseFileWithBook(JWBookManager::manager().getBookFromBookId(kind.bookId)));
    ASSERT_EQ(static_cast<size_t>(parser->sectionNum()), kind.chapters);

    // A chapter far from the first ones, fetched while a worker waits.
    auto readChapter = [&](int64_t n) {
      struct Result {
        std::atomic<bool> done{false};
        std::optional<std::u16string> text;
        std::u16string title;
      };
      auto result = std::make_shared<Result>();
      base::async(base::Queue::Default, [parser, n, result] {
        result->text = parser->readSectionDataBySectionNum(n, &result->title);
        result->done = true;
      });
      EXPECT_TRUE(runUntil([&] { return result->done.load(); }, 20));
      return result;
    };
    auto first = readChapter(20);
    ASSERT_TRUE(first->text);
    EXPECT_GE(first->text->size(), 3000u);
    EXPECT_EQ(first->title.substr(0, 4), u"第二十一");
    const std::string utf8 = base::utf16ToUtf8(*first->text);
    EXPECT_NE(utf8.find("　　"), std::string::npos);  // paragraphs of prose
    EXPECT_EQ(utf8.find("内容获取失败"), std::string::npos);

    // The server gives the same text again: drop the stored chapter and read once more.
    if (kind.vq)
      JWBookManager::manager().clearVQChaptersWithBookId(kind.bookId);
    else
      JWBookManager::manager().clearChaptersWithBookId(kind.bookId);
    auto again = readChapter(20);
    EXPECT_EQ(again->text, first->text);
    // Neighbouring chapters differ.
    auto next = readChapter(21);
    ASSERT_TRUE(next->text);
    EXPECT_NE(next->text, first->text);
    parser->resetParser();
  }
}

}  // namespace
