#include <atomic>
#include <chrono>
#include <functional>

#include <base/Clock.h>
#include <base/Dispatch.h>
#include <base/TextCodec.h>

#include "OnlineSources/VQOLBookRequests.h"
#include "OnlineSources/ZSBookRequests.h"
#include "src/OnlineSources/OnlineTestSupport.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Utilites/Network/JWServer.h"

using onlinetest::OnlineTest;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;  // name, link

// One of the two parsers with a book of the stand-in's catalogue.
struct Kind {
  const char* name;
  // Picks the parser returned by onlineParserFor and which store calls the helpers use.
  bool vq;
  std::string bookId;
  std::string chapterPath;  // the path prefix of its chapter requests
  Entries entries;
  std::string fetched1;  // what reading entry 1 answers once fetched
};

// In both kinds, fetched1 has the form every read answers: the title, a newline, then the body.
const Kind kMaker{"maker",
                  true,
                  "vq_9001",
                  "/t/parser/",
                  {{"第一章 灯笼", "http://books.example.org/lamp/1.html"},
                   {"第二章 山路", "http://books.example.org/lamp/2.html"},
                   {"第三章 来信", "http://books.example.org/lamp/3.html"},
                   {"第四章 未写", "http://books.example.org/lamp/99.html"}},
                  "第二章 山路\n山路弯弯曲曲，石阶上长满青苔。\n阿照每天傍晚都沿着这条路走到山口，把灯挂在老松树上。"};
const Kind kZS{"zs",
               false,
               "5a1b2c3d4e5f60718293a4b5",
               "/zsvcbook/chapter/",
               {{"第一章 迷路的旅人", "http://shu.example.com/star-inn/1.html"},
                {"第二章 没有名字的房间", "http://shu.example.com/star-inn/2.html?from=list&id=2"},
                {"第三章 午夜的钟", "http://shu.example.com/star-inn/3.html"},
                {"第四章 未写", "http://shu.example.com/star-inn/99.html"}},
               "第二章 没有名字的房间\n老板递给他一把钥匙，钥匙上没有门牌号。\n“你会找到它的。”老板说。"};
// Most tests loop over both kinds under SCOPED_TRACE, so a failure names the parser.
const std::vector<Kind> kKinds = {kMaker, kZS};

// Answered by every failed read, whatever the cause; kNoContent is answered instead for a maker
// chapter whose link is too short to fetch.
const std::u16string kFailed = u"内容获取失败,请在目录中点击该章节重新获取!";
const std::u16string kNoContent = u"该章节无内容，请切换书源。";

// The worker writes text and title first and sets done last; the main thread reads them only after
// done is true, and the title's default shows whether the parser wrote it.
struct Read {
  std::atomic<bool> done{false};
  std::optional<std::u16string> text;
  std::u16string title = u"(untouched)";
};

class OnlineParsers : public OnlineTest {
 protected:
  // A book built like this binds; the local book in the binding test, which has a path and no
  // online flags, is refused.
  static std::shared_ptr<XRBook> bookOf(const Kind& kind) {
    auto book = std::make_shared<XRBook>();
    book->setBookId(kind.bookId);
    book->setBookName(std::string("书名 ") + kind.name);
    book->setIsOnlineBook(true);
    book->setIsVQOnlineBook(kind.vq);
    return book;
  }

  // Replaces the list in the store that the kind reads; binding reads the list from there, so a
  // changed list reaches a bound parser only after binding again.
  static void storeList(const Kind& kind, const Entries& entries) {
    if (kind.vq) {
      VQOLBookToc toc;
      toc.setBookSiteId("501");
      for (const auto& [name, link] : entries) {
        auto c = std::make_shared<VQOLBookChapter>();
        c->setChapterName(name);
        c->setChapterURL(link);
        toc.chapters().push_back(c);
      }
      JWBookManager::manager().saveVQOnlineBookChapterList(toc, kind.bookId);
    } else {
      ZSBookToc toc;
      toc.setBookTocId("5a1b2c3d4e5f60718293c001");
      for (const auto& [name, link] : entries) {
        auto c = std::make_shared<ZSBookChapter>();
        c->setTitle(name);
        c->setLink(link);
        toc.chapters().push_back(c);
      }
      JWBookManager::manager().saveOnlineBookChapterListWithBookId(toc, kind.bookId);
    }
  }

  // The registered parser of the kind, bound to its book with the kind's chapter list.
  std::shared_ptr<OLOnlineParser> bind(const Kind& kind) {
    storeList(kind, kind.entries);
    auto parser = std::dynamic_pointer_cast<OLOnlineParser>(JWOnlineBookParser::onlineParserFor(kind.vq));
    // EXPECT rather than ASSERT lets the helper still return; callers ASSERT on the result.
    EXPECT_TRUE(parser);
    if (parser) {
      EXPECT_TRUE(parser->startParseFileWithBook(bookOf(kind)));
    }
    return parser;
  }

  // Keys the text by the entry's link, the same link isStored looks up, so the text is found under
  // that chapter only.
  static void storeText(const Kind& kind, size_t index, const std::string& title, const std::string& body) {
    if (kind.vq) {
      auto text = std::make_shared<VQOLBookText>();
      text->setTitle(title);
      text->setBody(body);
      text->setSourceURL(kind.entries[index].second);
      JWBookManager::manager().saveVQOnlineBookText(text, kind.bookId);
    } else {
      auto text = std::make_shared<ZSBookText>();
      text->setTitle(title);
      text->setBody(body);
      text->setSourceURL(kind.entries[index].second);
      JWBookManager::manager().saveOnlineBookTextWithbookId(text, kind.bookId);
    }
  }

  static bool isStored(const Kind& kind, size_t index) {
    if (kind.vq) {
      VQOLBookChapter c;
      c.setChapterURL(kind.entries[index].second);
      return JWBookManager::manager().isVQChapterTextExist(&c, kind.bookId);
    }
    ZSBookChapter c;
    c.setLink(kind.entries[index].second);
    return JWBookManager::manager().isChapterTextExistWithBookId(&c, kind.bookId);
  }

  int chapterHits(const Kind& kind) const {
    int n = 0;
    // rfind at position 0 matches only at the start, so this counts journal entries whose path
    // begins with the prefix.
    for (const auto& e : server.journal()) n += e.path.rfind(kind.chapterPath, 0) == 0 ? 1 : 0;
    return n;
  }

  // Reads entry n on a worker of the global queue.
  static std::shared_ptr<Read> startRead(const std::shared_ptr<OLOnlineParser>& parser, int64_t n) {
    auto read = std::make_shared<Read>();
    // The lambda holds its own shared pointers, so the parser and the Read stay alive until the
    // worker ends, even if the test drops its copies.
    base::async(base::Queue::Default, [parser, n, read] {
      read->text = parser->readSectionDataBySectionNum(n, &read->title);
      read->done = true;
    });
    return read;
  }
  // Reads entry n on a worker while the main loop runs; the read's result.
  std::shared_ptr<Read> readOnWorker(const std::shared_ptr<OLOnlineParser>& parser, int64_t n) {
    auto read = startRead(parser, n);
    // The main loop has to run while the worker waits for an uncached fetch; the limit is 20
    // seconds.
    EXPECT_TRUE(runUntil([&] { return read->done.load(); }, 20));
    // Drains what the main loop still has queued before the test checks the store.
    runUntilIdle();
    return read;
  }
};

// Expected strings are written as UTF-8 and converted to compare with the parser's UTF-16 answers.
std::u16string u16(const std::string& s) { return base::utf8ToUtf16(s); }

TEST_F(OnlineParsers, AnUncachedChapterIsFetchedWhileTheWorkerWaitsThenServedFromTheStore) {
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    server.clearJournal();
    auto parser = bind(kind);
    ASSERT_TRUE(parser);
    EXPECT_FALSE(isStored(kind, 1));

    auto read = readOnWorker(parser, 1);
    EXPECT_EQ(read->text, u16(kind.fetched1));
    EXPECT_EQ(read->title, u16(kind.entries[1].first));
    // Exactly one request went to the kind's chapter path.
    EXPECT_EQ(chapterHits(kind), 1);
    EXPECT_TRUE(isStored(kind, 1));  // under the link it was fetched for

    // From now on the store answers, also on the main thread, without a request.
    std::u16string title;
    EXPECT_EQ(parser->readSectionDataBySectionNum(1, &title), u16(kind.fetched1));
    EXPECT_EQ(title, u16(kind.entries[1].first));
    EXPECT_EQ(chapterHits(kind), 1);
  }
}

TEST_F(OnlineParsers, ACachedChapterIsAnsweredAsStoredWithoutTheNetwork) {
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    auto parser = bind(kind);
    storeText(kind, 2, "旧的标题", "存下的正文");
    // Status 0 cuts the network off, as in the network-off test; the empty journal at the end
    // proves that the cached reads sent nothing.
    JWNetworkStatusManagement::shareManager().setNetworkStatus(0);
    std::u16string title;
    EXPECT_EQ(parser->readSectionDataBySectionNum(2, &title), u"旧的标题\n存下的正文");
    EXPECT_EQ(title, u16(kind.entries[2].first));
    // Set back to 2 before the next kind.
    JWNetworkStatusManagement::shareManager().setNetworkStatus(2);
  }
  EXPECT_TRUE(server.journal().empty());
}

TEST_F(OnlineParsers, AFailedFetchAnswersTheFailureTextStoresNothingAndIsTriedAgainAfterAPause) {
  struct Row {
    const char* what;
    const Kind* kind;
    size_t index;
    std::function<void(standin::StandinServer&)> setUp;
  };
  // Each row fails a fetch in a different way, and every row must give the same result.
  std::vector<Row> rows = {
      {"maker 500", &kMaker, 0, [](auto& s) { s.setKnobs("/t/parser/", {.status = 500}); }},
      {"maker unknown link (404)", &kMaker, 3, [](auto&) {}},
      {"maker connection dropped", &kMaker, 0,
       [](auto& s) { s.setKnobs("/t/parser/", {.failFirst = 9, .failStatus = 0}); }},
      {"zs ok false", &kZS, 3, [](auto&) {}},
      {"zs 500", &kZS, 0, [](auto& s) { s.setKnobs("/zsvcbook/chapter/*", {.status = 500}); }},
      {"zs not json", &kZS, 0,
       [](auto& s) { s.setBody("/zsvcbook/chapter/http://shu.example.com/star-inn/1.html", "<html>", "text/html"); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Knobs and journal start fresh for each row, so the hit counts refer only to that row.
    server.clearKnobs();
    server.clearJournal();
    row.setUp(server);
    auto parser = bind(*row.kind);
    auto read = readOnWorker(parser, static_cast<int64_t>(row.index));
    EXPECT_EQ(read->text, kFailed);
    EXPECT_EQ(read->title, u16(row.kind->entries[row.index].first));
    EXPECT_FALSE(isStored(*row.kind, row.index));
    EXPECT_EQ(chapterHits(*row.kind), 1);
    // Within the pause the failure is answered at once; after it the chapter is asked again,
    // and a second failure doubles the pause.
    EXPECT_EQ(readOnWorker(parser, static_cast<int64_t>(row.index))->text, kFailed);
    EXPECT_EQ(chapterHits(*row.kind), 1);
    // After the first advance, kFirst+1 seconds have passed since the first failure, past the
    // pause, so a second request goes out and fails. After the next advance, only kFirst+1 have
    // passed since that failure, short of the doubled pause of 2×kFirst, so nothing is sent. After
    // +5 more, 2×kFirst+6 have passed and the third request goes out.
    base::Clock::advanceVirtual(OLOnlineParser::kFirstRetryPauseSeconds + 1);
    readOnWorker(parser, static_cast<int64_t>(row.index));
    EXPECT_EQ(chapterHits(*row.kind), 2);
    base::Clock::advanceVirtual(OLOnlineParser::kFirstRetryPauseSeconds + 1);
    readOnWorker(parser, static_cast<int64_t>(row.index));
    EXPECT_EQ(chapterHits(*row.kind), 2);
    base::Clock::advanceVirtual(OLOnlineParser::kFirstRetryPauseSeconds + 5);
    readOnWorker(parser, static_cast<int64_t>(row.index));
    EXPECT_EQ(chapterHits(*row.kind), 3);
    // Unbinds the shared parser, so the next row starts from its own bind.
    parser->resetParser();
  }
}

TEST_F(OnlineParsers, WithTheNetworkOffAnUncachedChapterFailsAtOnceAndSendsNothing) {
  // Set once for the whole test; both kinds must fail without touching the server.
  JWNetworkStatusManagement::shareManager().setNetworkStatus(0);
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    auto parser = bind(kind);
    auto read = readOnWorker(parser, 0);
    EXPECT_EQ(read->text, kFailed);
    EXPECT_EQ(read->title, u16(kind.entries[0].first));
  }
  EXPECT_TRUE(server.journal().empty());
}

TEST_F(OnlineParsers, AnUncachedReadOnTheMainThreadFailsAtOnceInsteadOfWaiting) {
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    auto parser = bind(kind);
    // The read must log this error; the empty store and journal after runUntilIdle show that no
    // fetch was left queued either.
    expectErrorLog("cannot be fetched while the main thread waits");
    EXPECT_EQ(parser->readSectionDataBySectionNum(0), kFailed);
    runUntilIdle();
    EXPECT_FALSE(isStored(kind, 0));
  }
  EXPECT_TRUE(server.journal().empty());
}

TEST_F(OnlineParsers, ReadsOutsideTheListOrWithoutAListGiveNothing) {
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    // Taken before binding; the later bind(kind) sets up this same registered instance, as
    // sectionNum then shows.
    auto parser = std::dynamic_pointer_cast<OLOnlineParser>(JWOnlineBookParser::onlineParserFor(kind.vq));
    ASSERT_TRUE(parser);
    EXPECT_EQ(parser->sectionNum(), 0);  // unbound
    EXPECT_EQ(parser->readSectionDataBySectionNum(0), std::nullopt);

    // A book whose list was never stored binds with no chapters.
    EXPECT_TRUE(parser->startParseFileWithBook(bookOf(kind)));
    EXPECT_EQ(parser->sectionNum(), 0);
    EXPECT_EQ(parser->readSectionDataBySectionNum(0), std::nullopt);

    bind(kind);
    const int64_t count = static_cast<int64_t>(kind.entries.size());
    EXPECT_EQ(parser->sectionNum(), count);
    // Each of count, count+1, −1 and INT64_MIN lies outside 0..count−1; none of them touches the
    // title or yields an entry.
    for (int64_t n : {count, count + 1, int64_t{-1}, INT64_MIN}) {
      SCOPED_TRACE(n);
      std::u16string title = u"(untouched)";
      EXPECT_EQ(parser->readSectionDataBySectionNum(n, &title), std::nullopt);
      EXPECT_EQ(title, u"(untouched)");
      EXPECT_EQ(parser->chapterAtIndex(n), nullptr);
    }
    auto entry = parser->chapterAtIndex(1);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->chapterTitle(), kind.entries[1].first);
    EXPECT_EQ(entry->chapterLink(), kind.entries[1].second);
    EXPECT_EQ(parser->getTitle(), std::string("书名 ") + kind.name);
    EXPECT_EQ(parser->getCreator(), "");
  }
  EXPECT_TRUE(server.journal().empty());
}

TEST_F(OnlineParsers, BindingKeepsToOnlineBooksAndTakesTheListAsStored) {
  auto parser = bind(kMaker);
  auto local = std::make_shared<XRBook>();
  local->setBookId("vq_9002");
  local->setBookPath("a.txt");
  // Both refusals leave the earlier binding in place, as the next two checks show.
  EXPECT_FALSE(parser->startParseFileWithBook(local));
  EXPECT_FALSE(parser->startParseFileWithBook(nullptr));
  EXPECT_EQ(parser->sectionNum(), 4);
  EXPECT_EQ(parser->book()->bookId(), "vq_9001");

  // A new source's list is in the contents at once; the bound list only after binding again.
  storeList(kMaker, {{"一", "http://x/1"}, {"二", "http://x/2"}});
  // makeVQContents reads the store at call time, so it sees the new two-entry list while
  // sectionNum still reports the bound four.
  auto contents = parser->makeVQContents();
  ASSERT_TRUE(contents);
  ASSERT_EQ(contents->size(), 2u);
  EXPECT_EQ((*contents)[1]->chapterLink(), "http://x/2");
  // A parser bound to a maker book has no ZS contents, and the ZS parser likewise has no maker
  // contents.
  EXPECT_EQ(parser->makeZSContents(), std::nullopt);
  EXPECT_EQ(parser->sectionNum(), 4);
  EXPECT_TRUE(parser->startParseFileWithBook(bookOf(kMaker)));
  EXPECT_EQ(parser->sectionNum(), 2);

  auto zs = bind(kZS);
  storeList(kZS, {{"一", "http://y/1"}});
  ASSERT_TRUE(zs->makeZSContents());
  EXPECT_EQ(zs->makeZSContents()->size(), 1u);
  EXPECT_EQ(zs->makeVQContents(), std::nullopt);
}

TEST_F(OnlineParsers, PercentsDivideTheBookEvenlyByChapters) {
  struct Row {
    size_t count;
    int64_t index;
    double percent;     // getPercent(index)
    double sub;         // getSubPercent()
    double at;          // a percent...
    int64_t atSection;  // ...and getSectionNumAtPercent of it
  };
  // The rows fit getPercent = index·100/count and getSubPercent = 100/count, for example 2·100/8 =
  // 25 and 100/8 = 12.5. The section at a percent rounds down: 37.4/12.5 = 2.99 gives 2, and
  // 33.3/(100/3) = 0.999 gives 0. The sub percent for three chapters is expected at float
  // precision.
  std::vector<Row> rows = {
      {8, 2, 25.0, 12.5, 0.0, 0},
      {8, 8, 100.0, 12.5, 100.0, 8},  // not clamped: one past the last index
      {8, 0, 0.0, 12.5, 37.4, 2},
      {3, 1, 100.0 / 3, static_cast<float>(100.0 / 3), 66.7, 2},
      {3, 1, 100.0 / 3, static_cast<float>(100.0 / 3), 33.3, 0},
      {0, 1, 0.0, 0.0, 50.0, 0},  // an empty list divides nothing
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.count);
    Entries entries;
    for (size_t i = 0; i < row.count; ++i)
      entries.push_back({"第" + std::to_string(i) + "章", "http://z/" + std::to_string(i)});
    storeList(kZS, entries);
    // The same shared ZS parser is rebound on each row to the list just stored.
    auto parser = std::dynamic_pointer_cast<OLOnlineParser>(JWOnlineBookParser::onlineParserFor(false));
    ASSERT_TRUE(parser);
    ASSERT_TRUE(parser->startParseFileWithBook(bookOf(kZS)));
    EXPECT_DOUBLE_EQ(parser->getPercent(row.index), row.percent);
    EXPECT_DOUBLE_EQ(parser->getSubPercent(), row.sub);
    EXPECT_EQ(parser->getSectionNumAtPercent(row.at), row.atSection);
  }
}

TEST_F(OnlineParsers, AFetchThatNeverEndsIsGivenUpAfterTheWaitLimitAndCancelled) {
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    server.setKnobs(kind.chapterPath + "*", {.delay = 60});
    auto parser = bind(kind);
    // A wait limit of 0.3 s against a 60 s delay makes the reader give up long before any answer.
    parser->setWaitLimitSeconds(0.3);
    expectErrorLog("no answer for " + kind.entries[1].second);
    auto read = readOnWorker(parser, 1);
    EXPECT_EQ(read->text, kFailed);
    // The abandoned request is cancelled, so the server's open request count drops back to 0.
    EXPECT_TRUE(runUntil([] { return JWServer::server().requestCount() == 0; }, 30));
    EXPECT_FALSE(isStored(kind, 1));
  }
}

TEST_F(OnlineParsers, ResetAndDestroyWakeAWaitingReaderAndCancelItsRequest) {
  struct Row {
    const char* what;
    const Kind* kind;
    std::function<void()> end;
  };
  std::vector<Row> rows = {
      {"maker reset", &kMaker, [] { VQOnlineParser::onlineParser()->resetParser(); }},
      {"maker destroy", &kMaker, [] { VQOnlineParser::destroy(); }},
      {"zs reset", &kZS, [] { ZSOnlineParser::onlineParser()->resetParser(); }},
      {"zs destroy", &kZS, [] { ZSOnlineParser::destroy(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    server.setKnobs(row.kind->chapterPath + "*", {.delay = 60});
    auto parser = bind(*row.kind);
    auto read = startRead(parser, 1);
    // Waits until the fetch is in flight before ending the parser, so the end meets a reader that
    // is really waiting.
    ASSERT_TRUE(runUntil([] { return JWServer::server().requestCount() == 1; }, 30));
    row.end();
    EXPECT_TRUE(runUntil([&] { return read->done.load(); }, 30));
    EXPECT_EQ(read->text, kFailed);
    EXPECT_EQ(JWServer::server().requestCount(), 0u);
    // The shared parser is unbound: the same one reset, or a new one after destroy.
    auto current = JWOnlineBookParser::onlineParserFor(row.kind->vq);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->sectionNum(), 0);
    EXPECT_EQ(current->readSectionDataBySectionNum(0), std::nullopt);
  }
  // A destroyed instance is replaced by a new one on the next use.
  auto before = VQOnlineParser::onlineParser();
  VQOnlineParser::destroy();
  EXPECT_NE(VQOnlineParser::onlineParser(), before);
}

TEST_F(OnlineParsers, TheProgramsEndLetsGoOfAReaderWaitingForAFetch) {
  // The workers are joined at the end: a reader waiting for a server that never answers held
  // the end for its whole wait limit (45 s).
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    server.setKnobs(kind.chapterPath + "*", {.delay = 60});
    auto parser = bind(kind);
    auto read = startRead(parser, 1);
    ASSERT_TRUE(runUntil([] { return JWServer::server().requestCount() == 1; }, 30));
    // Drops the test's reference, so only the worker's copy keeps the parser while base::shutdown
    // runs.
    parser.reset();
    const auto from = std::chrono::steady_clock::now();
    base::shutdown();
    // Well under the 45-second wait limit.
    EXPECT_LT(std::chrono::steady_clock::now() - from, std::chrono::seconds(10));
    EXPECT_TRUE(read->done.load());
    EXPECT_EQ(read->text, kFailed);
  }
}

TEST_F(OnlineParsers, TwoReadersOfOneParserBothWakeWhenTheNewerFetchEnds) {
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    // A 0.3 s delay keeps the fetches in flight, so the two reads overlap.
    server.setKnobs(kind.chapterPath + "*", {.delay = 0.3});
    auto parser = bind(kind);
    auto first = startRead(parser, 0);
    auto second = startRead(parser, 2);
    ASSERT_TRUE(runUntil([&] { return first->done.load() && second->done.load(); }, 20));
    runUntilIdle();
    // Each answers its own chapter or, when the other's fetch replaced its own, the failure text.
    for (auto [read, index] : {std::pair{first, 0}, std::pair{second, 2}}) {
      EXPECT_EQ(read->title, u16(kind.entries[index].first));
      if (isStored(kind, index)) {
        EXPECT_NE(read->text, kFailed);
      } else {
        EXPECT_EQ(read->text, kFailed);
      }
    }
    // At least one of the two chapters ends up stored.
    EXPECT_TRUE(isStored(kind, 0) || isStored(kind, 2));
  }
}

TEST_F(OnlineParsers, MakerChapterLinksOfTwoCharactersOrFewerAreNotFetched) {
  struct Row {
    std::string link;
    bool fetched;
  };
  // The length is counted in characters: "章节" is two characters but six UTF-8 bytes, and it is
  // still not fetched.
  for (const auto& row : {Row{"", false}, Row{"ab", false}, Row{"章节", false}, Row{"abc", true}}) {
    SCOPED_TRACE(row.link);
    server.clearJournal();
    storeList(kMaker, {{"第一章", row.link}});
    auto parser = VQOnlineParser::onlineParser();
    ASSERT_TRUE(parser->startParseFileWithBook(bookOf(kMaker)));
    auto read = readOnWorker(parser, 0);
    EXPECT_EQ(read->text, row.fetched ? kFailed : kNoContent);  // the stand-in knows no "abc"
    EXPECT_EQ(chapterHits(kMaker), row.fetched ? 1 : 0);
  }
}

TEST_F(OnlineParsers, MakerTextIsStoredWithTheListsNameAndTheBodyAsAnswered) {
  struct Row {
    std::string answer;
    std::u16string read;
  };
  std::vector<Row> rows = {
      {"", u"第二章 山路\n"},
      {"\xff\xfe", u"第二章 山路\n"},  // not UTF-8: an empty body, never a missing one
      {"正文", u"第二章 山路\n正文"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.answer);
    // Clears the maker's stored texts, so every row fetches anew.
    JWBookManager::manager().clearVQChaptersWithBookId(kMaker.bookId);
    // Every maker chapter request is answered with this body.
    server.setBody("/t/parser/", row.answer, "text/plain");
    auto parser = bind(kMaker);
    EXPECT_EQ(readOnWorker(parser, 1)->text, row.read);
    // The title is the list's name for the entry, whatever the body holds.
    EXPECT_EQ(VQOnlineParser::onlineParser()->curTitle(), "第二章 山路");
    VQOLBookChapter entry;
    entry.setChapterURL(kMaker.entries[1].second);
    auto stored = JWBookManager::manager().getVQOnlineBookTextWithChapter(&entry, kMaker.bookId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->sourceURL(), kMaker.entries[1].second);
  }
}

TEST_F(OnlineParsers, ZSTextIsStoredWithTheServicesTitle) {
  server.setBody("/zsvcbook/chapter/" + kZS.entries[0].second,
                 R"({"ok": true, "chapter": {"title": "服务端标题", "body": "b"}})", "application/json");
  auto parser = bind(kZS);
  // The service's title replaces the list's name in the answer.
  EXPECT_EQ(readOnWorker(parser, 0)->text, u"服务端标题\nb");
}

TEST_F(OnlineParsers, ReadChapterWithLinkOnTheMainThreadStoresForTheBoundBook) {
  auto parser = bind(kZS);
  // On the main thread this only starts the fetch; runUntil then waits for the store.
  parser->readChapterWithLink(kZS.entries[2].second);
  auto request = std::dynamic_pointer_cast<ZSBookChapterRequest>(parser->currentChapterRequest());
  ASSERT_TRUE(request);
  EXPECT_EQ(request->getChapterURL(), kZS.entries[2].second);
  ASSERT_TRUE(runUntil([&] { return isStored(kZS, 2); }, 10));

  // A newer fetch replaces the current one: the older request is cancelled.
  server.setKnobs("/zsvcbook/chapter/*", {.delay = 0.5});
  parser->readChapterWithLink(kZS.entries[0].second);
  auto older = parser->currentChapterRequest();
  parser->readChapterWithLink(kZS.entries[1].second);
  EXPECT_NE(parser->currentChapterRequest(), older);
  // The replaced request's delegate is cleared and its answer is not stored: entry 0 stays missing
  // even after the loop drains.
  EXPECT_EQ(older->delegate(), nullptr);
  ASSERT_TRUE(runUntil([&] { return isStored(kZS, 1); }, 10));
  runUntilIdle();
  EXPECT_FALSE(isStored(kZS, 0));
}

TEST_F(OnlineParsers, AFetchedTextIsStoredForTheBookItWasFetchedForEvenAfterARebinding) {
  Kind other = kZS;
  other.bookId = "5a1b2c3d4e5f60718293a4b6";
  other.name = "other";
  server.setKnobs("/zsvcbook/chapter/*", {.delay = 0.5});
  auto parser = bind(kZS);
  auto read = startRead(parser, 1);
  ASSERT_TRUE(runUntil([] { return JWServer::server().requestCount() == 1; }, 30));
  bind(other);  // a source change or another book while the worker waits
  ASSERT_TRUE(runUntil([&] { return read->done.load(); }, 10));
  runUntilIdle();
  EXPECT_EQ(read->text, u16(kZS.fetched1));
  // The text goes to the book the read was started for, not to the book bound when the answer
  // arrived.
  EXPECT_TRUE(isStored(kZS, 1));
  EXPECT_FALSE(isStored(other, 1));
  EXPECT_EQ(parser->book()->bookId(), other.bookId);
}

TEST_F(OnlineParsers, AReaderOpenedOnAWorkerShowsTheChaptersItFetchedMeanwhile) {
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    server.clearJournal();
    storeList(kind, kind.entries);
    auto book = bookOf(kind);
    std::unique_ptr<TextReader> reader;
    std::atomic<bool> opened{false};
    base::async(base::Queue::Default, [&] {
      // Built on a worker, so the reader can wait for its first chapter's fetch while the main
      // loop runs.
      reader = std::make_unique<TextReader>("online/" + kind.bookId, gfx::Rect(0, 0, 375, 667), true, book);
      opened = true;
    });
    ASSERT_TRUE(runUntil([&] { return opened.load(); }, 20));
    runUntilIdle();
    EXPECT_GE(chapterHits(kind), 1);
    EXPECT_TRUE(isStored(kind, 0));
    std::u16string shown;
    for (const auto& line : reader->textLayout().lines()) shown += line->lineText;
    EXPECT_NE(shown.find(u16(kind.entries[0].first)), std::u16string::npos);
    // Percent 0 falls in chapter 0, whose link the reader reports.
    EXPECT_EQ(reader->getCurChapterSourceURLWithPercent(0), std::optional<std::string>(kind.entries[0].second));
    // Destroyed before the next kind stores its list.
    reader.reset();
  }
}

}  // namespace
