#pragma once
// What the reading screen's tests share: a loopback stand-in whose catalogue (written into the
// test's home) holds one online book of the maker's server and one of the ZS service, each with
// chapters of a few thousand characters of generated text; both online parsers registered; the
// network on; and helpers that put a book in the library, cache its chapters, save and read
// back its position, and open the reading screen on it.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <base/Files.h>
#include <base/Settings.h>
#include <base/testing/TestEnvironment.h>
#include <gfx/FontRegistry.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <standin/MakerRoutes.h>
#include <standin/StandinServer.h>
#include <standin/ZsRoutes.h>
#include <ui/NavigationController.h>
#include <ui/Screen.h>
#include <ui/Window.h>
#include <ui/testing/Harness.h>

#include "OnlineSources/Records/VQOLBookChapter.h"
#include "OnlineSources/Records/VQOLBookText.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "OnlineSources/VQOnlineParser.h"
#include "OnlineSources/Records/ZSBookChapter.h"
#include "OnlineSources/Records/ZSBookText.h"
#include "OnlineSources/Records/ZSBookToc.h"
#include "OnlineSources/ZSOnlineParser.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/XRReadingView.h"
#include "Reader/XRReadingViewController.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/Widgets/JWAnimationView.h"

namespace readertest {

inline const bool kIsolatedFonts = [] {
  base::testing::addSetUpHook([] { gfx::FontRegistry::useIsolatedFontSet(); });
  return true;
}();

// One online book of the catalogue.
struct OnlineKind {
  const char* name;
  bool vq;
  std::string bookId;
  std::string sourceId;
  std::string linkBase;  // chapter i links to linkBase + (i + 1) + ".html"
};

inline const OnlineKind kMakerBook{"maker", true, "vq_9101", "701", "http://books.example.org/tide/"};
inline const OnlineKind kZSBook{"zs", false, "5b00000000000000000000a1", "5b00000000000000000000c1",
                                "http://shu.example.com/tide/"};
inline const std::vector<OnlineKind> kOnlineKinds = {kMakerBook, kZSBook};

constexpr int kChapters = 6;

inline const char* const kChineseDigits[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};

inline std::string chapterTitle(int i) { return std::string("第") + kChineseDigits[i] + "章 潮声"; }

// About three thousand characters of plain text of our own, different for each chapter.
inline std::string chapterBody(int chapter) {
  static const char* const kWords[] = {"海风", "吹过", "小镇", "的",   "石桥",   "，",  "灯塔",
                                       "守望", "远方", "渔船", "归来", "。",     "她",  "记得",
                                       "那年", "夏天", "潮水", "很高", "孩子们", "奔跑"};
  std::string body;
  uint32_t seed = 2166136261u ^ static_cast<uint32_t>(chapter * 7919);
  for (int p = 0; p < 30; ++p) {
    for (int w = 0; w < 45; ++w) {
      seed = seed * 1103515245u + 12345u;
      body += kWords[(seed >> 16) % 20];
    }
    body += "。\n";
  }
  return body;
}

inline std::string chapterLink(const OnlineKind& kind, int i) {
  return kind.linkBase + std::to_string(i + 1) + ".html";
}

// Writes the stand-in catalogue for both books into `folder`.
inline void writeCatalogue(const std::filesystem::path& folder) {
  using nlohmann::json;
  json makerChapters = json::array(), makerTexts = json::object();
  json zsChapters = json::array(), zsTexts = json::object();
  for (int i = 0; i < kChapters; ++i) {
    makerChapters.push_back({{"title", chapterTitle(i)}, {"link", chapterLink(kMakerBook, i)}});
    makerTexts[chapterLink(kMakerBook, i)] = chapterBody(i);
    zsChapters.push_back({{"title", chapterTitle(i)}, {"link", chapterLink(kZSBook, i)}, {"unreadble", false}});
    zsTexts[chapterLink(kZSBook, i)] = {{"title", chapterTitle(i)}, {"body", chapterBody(i)}};
  }
  json maker = {{"books", json::array({{{"_id", 9101},
                                        {"title", "潮声"},
                                        {"author", "海边人"},
                                        {"shortIntro", "小镇的故事"},
                                        {"booksites", json::array({{{"id", 701},
                                                                    {"domain", "潮声书馆"},
                                                                    {"link", kMakerBook.linkBase},
                                                                    {"gmt_modified", "2015-06-01T12:30:00+08:00"},
                                                                    {"chapters", makerChapters}}})}}})},
                {"chapters", makerTexts}};
  json zs = {{"books", json::array({{{"_id", kZSBook.bookId},
                                     {"title", "潮声"},
                                     {"author", "海边人"},
                                     {"sources", json::array({{{"_id", kZSBook.sourceId},
                                                               {"host", "shu.example.com"},
                                                               {"link", kZSBook.linkBase},
                                                               {"name", "潮声书屋"},
                                                               {"source", "shuwu"},
                                                               {"chapters", zsChapters}}})}}})},
             {"chapters", zsTexts}};
  base::writeFile(folder / "maker" / "online_books.json", maker.dump());
  base::writeFile(folder / "zs" / "books.json", zs.dump());
}

class ReaderTest : public ui::testing::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    catalogue_ = home() / "standin-catalogue";
    std::filesystem::create_directories(catalogue_ / "maker");
    std::filesystem::create_directories(catalogue_ / "zs");
    writeCatalogue(catalogue_);
    server = std::make_unique<standin::StandinServer>(catalogue_);
    ASSERT_GT(server->start(), 0);
    standin::installMakerRoutes(*server);
    standin::installZsRoutes(*server, "/zsvcbook");
    base::Settings::set("maker_api_base", server->baseUrl());
    base::Settings::set("zs_domain_word", "zsvcbook");
    base::Settings::set("zs_api_base", server->url("/zsvcbook/api"));
    base::Settings::set("zs_chapter_base", server->url("/zsvcbook/chapter/"));
    base::Settings::set("zs_image_base", server->url("/zsvcbook/img"));
    JWNetworkStatusManagement::setStatusReader([] { return 2u; });
    JWNetworkStatusManagement::shareManager().setNetworkStatus(2);
    XRBook::setImageLookup([](const std::string& name) { return JWImageCacheManager::manager().imageWithName(name); });
    JWOnlineBookParser::setParsers([] { return VQOnlineParser::onlineParser(); },
                                   [] { return ZSOnlineParser::onlineParser(); });
  }
  void TearDown() override {
    if (reader) {
      runUntil([&] { return !reader->isWorking(); }, 20);
      reader.reset();
    }
    nav.reset();
    root.reset();
    runFor(0.1);
    UITest::TearDown();
    server->stop();
  }

  // The library record of an online book with its source chosen and its chapter list stored.
  static std::shared_ptr<XRBook> addOnlineBook(const OnlineKind& kind) {
    auto& library = JWBookManager::manager();
    auto folder =
        kind.vq ? library.createVQBookPathWithBookid(kind.bookId) : library.createZSBookPathWithBookid(kind.bookId);
    auto book = std::make_shared<XRBook>();
    book->setBookId(kind.bookId);
    book->setBookName(std::string("潮声 ") + kind.name);
    book->setIsOnlineBook(true);
    book->setIsVQOnlineBook(kind.vq);
    book->setBookPath(ToolUtility::getBookRelativePath(folder.value_or("")).value_or(""));
    book->setBookSource(kind.linkBase);
    book->setBookSourceId(kind.sourceId);
    book->setBookSourceName(kind.vq ? "潮声书馆" : "潮声书屋");
    if (kind.vq) {
      VQOLBookToc toc;
      toc.setBookSiteId(kind.sourceId);
      for (int i = 0; i < kChapters; ++i) {
        auto c = std::make_shared<VQOLBookChapter>();
        c->setChapterName(chapterTitle(i));
        c->setChapterURL(chapterLink(kind, i));
        toc.chapters().push_back(c);
      }
      library.saveVQOnlineBookChapterList(toc, kind.bookId);
    } else {
      ZSBookToc toc;
      toc.setBookTocId(kind.sourceId);
      for (int i = 0; i < kChapters; ++i) {
        auto c = std::make_shared<ZSBookChapter>();
        c->setTitle(chapterTitle(i));
        c->setLink(chapterLink(kind, i));
        toc.chapters().push_back(c);
      }
      library.saveOnlineBookChapterListWithBookId(toc, kind.bookId);
    }
    library.addBook(book);
    return book;
  }

  // Chapter i's text kept in the library, as if it had been fetched.
  static void cacheChapter(const OnlineKind& kind, int i) {
    if (kind.vq) {
      auto text = std::make_shared<VQOLBookText>();
      text->setTitle(chapterTitle(i));
      text->setBody(chapterBody(i));
      text->setSourceURL(chapterLink(kind, i));
      JWBookManager::manager().saveVQOnlineBookText(text, kind.bookId);
    } else {
      auto text = std::make_shared<ZSBookText>();
      text->setTitle(chapterTitle(i));
      text->setBody(chapterBody(i));
      text->setSourceURL(chapterLink(kind, i));
      JWBookManager::manager().saveOnlineBookTextWithbookId(text, kind.bookId);
    }
  }
  // The book's reading position, saved as the reading screen saves it.
  static void savePosition(const XRBook& book, int64_t pos, int64_t offset = 0, float percent = 0) {
    auto mark = std::make_shared<JWBookMark>();
    mark->setPos(static_cast<uint64_t>(pos));
    mark->setOffset(offset);
    mark->setPercent(percent);
    ReadBehaveManager::shareManager().saveReadEnv(mark, book.bookPath(), book.isOnlineBook());
  }
  // The stored position, read from the file.
  static std::shared_ptr<JWBookMark> storedPosition(const XRBook& book) {
    ReadBehaveManager::destory();
    return ReadBehaveManager::shareManager().getReadEnv(book.bookPath(), book.isOnlineBook());
  }

  // Requests the stand-in saw for chapter i's text.
  int chapterHits(const OnlineKind& kind, int i) const {
    int hits = 0;
    for (const auto& entry : server->journal()) {
      if (entry.path.find("/t/parser") != std::string::npos ||
          entry.path.find("/zsvcbook/chapter/") != std::string::npos) {
        const std::string link = chapterLink(kind, i);
        if (entry.path.find(link) != std::string::npos || entry.param("url").value_or("") == link) {
          ++hits;
        }
      }
    }
    return hits;
  }

  // Presents the reading screen for a book, as the shelf does, without waiting for the opening.
  void present(const XRBook& book) {
    if (!root) {
      root = std::make_shared<ui::ViewController>();
      ui::setRootViewController(*ui().window(), root);
    }
    reader = XRReadingViewController::create(book);
    reader->setBPush(false);
    nav = ui::NavigationController::create(reader);
    root->presentViewController(nav, false);
    ui().window()->layoutIfNeeded();
  }
  // A book of the fixtures copied into Documents as `name`, added to the library.
  std::shared_ptr<XRBook> addLocal(const std::string& fixtureName, const std::string& name) {
    std::filesystem::create_directories(home() / "Documents");
    std::filesystem::copy_file(fixture(fixtureName), home() / "Documents" / name);
    return addDocument(name);
  }
  // The file `name` of Documents added to the library.
  static std::shared_ptr<XRBook> addDocument(const std::string& name) {
    auto book = std::make_shared<XRBook>();
    book->setBookName(name);
    book->setBookPath("Documents/" + name);
    JWBookManager::manager().addBook(book);
    return book;
  }
  // The same, and waits until the book is open.
  bool open(const XRBook& book) {
    present(book);
    return runUntil([&] { return reader->textReader() && !reader->isWorking(); }, 30);
  }
  // Waits until no worker of the screen runs and the turn's animation has ended.
  bool settle() {
    runFor(0.05);
    bool done = runUntil([&] { return !reader->isWorking(); }, 30);
    runFor(0.05);
    return done;
  }
  void tapNext() {
    ui().tap({340, 600});
    settle();
  }
  void tapPrev() {
    ui().tap({30, 300});
    settle();
  }
  // The text of the page on screen.
  std::u16string pageText() const {
    std::u16string text;
    if (!reader->ring().current()) return text;
    for (const auto& line : reader->ring().current()->customTextView()->lines()) text += line->lineText;
    return text;
  }

  // Makes the screen (and the window) w by h points; call before presenting.
  void useScreen(double w, double h) {
    ui::Screen::main().configure({w, h}, 2);
    ui().window()->setFrame(gfx::Rect(0, 0, w, h));
  }
  // One finger: down at `from`, through each point of `path` (0.02 s apart), up at the last.
  void stroke(gfx::Point from, const std::vector<gfx::Point>& path) {
    ui().touchDown(from);
    for (const auto& p : path) {
      ui().advance(0.02);
      ui().touchMove(p);
    }
    ui().advance(0.02);
    ui().touchUp(path.empty() ? from : path.back());
  }
  // The page views in the controller's view, bottom to top.
  std::vector<std::shared_ptr<XRReadingView>> pageViews() const {
    std::vector<std::shared_ptr<XRReadingView>> pages;
    for (const auto& sub : reader->view()->subviews()) {
      if (auto page = std::dynamic_pointer_cast<XRReadingView>(sub)) pages.push_back(page);
    }
    return pages;
  }

  std::filesystem::path catalogue_;
  std::unique_ptr<standin::StandinServer> server;
  std::shared_ptr<XRReadingViewController> reader;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ui::ViewController> root;
};

}  // namespace readertest
