// The kill-loop driver: writes one kind of record through the system's own code, and reads
// it back in a fresh process, for tests/killloop/kill_loops.sh.
//
//   pelmaro-record-writer --kinds              the kinds, one a line
//   pelmaro-record-writer write KIND HOME V    brings the record to variant V (0 or 1), once
//   pelmaro-record-writer state KIND HOME      fails when a JSON file under HOME does not parse
//                                              (strictly); else prints what the system reads
//                                              back, one line per file of the record
//   pelmaro-record-writer loop KIND HOME       does what state does, then writes variant 0, 1,
//                                              0, ... without end; prints "ready" once the first
//                                              write is done
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Ads/AdShowObject.h"
#include "Ads/XRAdShowManage.h"
#include "Ads/XRPointsManager.h"
#include "OnlineSources/Records/VQOLBookChapter.h"
#include "OnlineSources/Records/VQOLBookText.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/JWBookShelfManagement.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "ReadCore/Library/VQBookShelfItem.h"
#include "ReadCore/Library/XRBook.h"
#include "Shell/Registration.h"
#include "Store/JWDownloader.h"
#include "Store/Records/VQBookDetail.h"
#include "base/Bundle.h"
#include "base/Clock.h"
#include "base/Dispatch.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Sandbox.h"

namespace {
namespace fs = std::filesystem;

// One record kind: write brings the record to variant 0 or 1, and state returns what the system
// reads back, one string per file of the record, which main prints one per line.
struct Kind {
  const char* name;
  std::function<void(int variant)> write;
  std::function<std::vector<std::string>()> state;
};

// The book whose per-book records are written.
std::string bookPath() { return (base::Sandbox::home() / "Documents" / "kill-loop.txt").string(); }
// The book id under which the online chapter list and chapter text are both saved and read back.
const char* const kOnlineBook = "vq_1001";

// A local book of the library, with its file (a start drops an entry whose file is gone).
std::shared_ptr<XRBook> localBook(int i, const std::string& name) {
  auto book = std::make_shared<XRBook>();
  book->setBookName(name);
  book->setBookPath("Documents/book-" + std::to_string(i) + ".txt");
  // The file is written only when missing, so later calls for the same index leave its content
  // alone.
  if (!base::fileExists(book->bookFullPath())) base::writeFile(book->bookFullPath(), "x");
  return book;
}

// For example, variantName(1, 7) is "第二稿7" and variantName(0, 7) is "初稿7".
std::string variantName(int variant, int i) { return (variant ? "第二稿" : "初稿") + std::to_string(i); }

// The balance, without the shared instance's rules request.
XRPointsManager& points() {
  // Built once per process; every write and state in that process uses this one manager.
  static auto manager = std::make_shared<XRPointsManager>();
  return *manager;
}

// The downloaded list is written when a transfer finishes; the driver puts finished records in
// place and saves them the way a finished transfer does.
class FinishedRecordWriter : public JWDownloader {
 public:
  // Each write rebuilds the 300 finished records: only record 7's name follows the variant, and
  // every size gains 77 in variant 1 (record 7 in variant 1: 7 * 1024 + 77 = 7245).
  void write(int variant) {
    // Without the clear, each write in a loop would append another 300 records.
    finished_.clear();
    for (int i = 0; i < 300; ++i) {
      VQBookDetail book;
      book.setBookName(variantName(i == 7 ? variant : 0, i));
      book.setFormat("txt");
      book.setBookSize(static_cast<uint64_t>(i) * 1024 + (variant ? 77 : 0));
      finished_.push_back(*book.proxyForJson());
    }
    // A failed save is only reported; the driver goes on writing.
    if (!saveFinishedRecord()) std::fprintf(stderr, "record-writer: the downloaded list was not written\n");
  }
};

// The order here is the order --kinds prints; main finds a kind by its name.
std::vector<Kind> kinds() {
  return {
      {"library",
       [](int v) {
         auto& m = JWBookManager::manager();
         // Tops the library up to 150 books; once it holds 150, nothing is inserted and a write is
         // the single update of entry 0 below.
         for (int i = static_cast<int>(m.bookCount()); i < 150; ++i) m.insertBook(localBook(i, variantName(0, i)), i);
         // Entry 0's name flips between "初稿0" and "第二稿0".
         m.updateBookInfoAtIndex(*localBook(0, variantName(v, 0)), 0);
       },
       [] {
         std::string s;
         // The whole library is one line, names joined by "|".
         for (const auto& b : JWBookManager::manager().allBooks()) s += b->bookName() + "|";
         return std::vector<std::string>{s};
       }},
      {"reading-position",
       [](int v) {
         auto mark = std::make_shared<JWBookMark>();
         mark->setName(variantName(v, 7));
         // Position, percent and section length all differ between the variants, so the JSON read
         // back shows which variant was stored.
         mark->setPos(v ? 123456 : 42);
         mark->setPercent(v ? 61.5f : 2.25f);
         mark->setSection(std::string(v ? 3000 : 2000, 'x'));
         ReadBehaveManager::shareManager().saveReadEnv(mark, bookPath(), false);
       },
       [] {
         auto mark = ReadBehaveManager::shareManager().getReadEnv(bookPath(), false);
         // "none" when no position is stored for the book.
         return std::vector<std::string>{mark ? base::writeJson(*mark->proxyForJson()) : "none"};
       }},
      {"reading-place",
       [](int v) {
         // What the reading screen writes when it saves its place (on leaving, in the background,
         // at the program's end), in its order: the position, the library's percent, the
         // recently-read list. The book has its file: a start drops an entry whose file is gone.
         if (!base::fileExists(bookPath())) base::writeFile(bookPath(), "x");
         auto& m = JWBookManager::manager();
         // Tops the library up to 40 books, then adds books 3, 2, 1 to the recently-read list only
         // while it holds fewer than three.
         for (int i = static_cast<int>(m.bookCount()); i < 40; ++i) m.insertBook(localBook(i, variantName(0, i)), i);
         for (int i = 3; m.latestReadBooks().size() < 3 && i > 0; --i)
           m.addLatestReadBook(*localBook(i, variantName(0, i)));
         auto mark = std::make_shared<JWBookMark>();
         mark->setName(variantName(v, 0));
         mark->setPos(v ? 123456 : 42);
         mark->setPercent(v ? 61.5f : 2.25f);
         ReadBehaveManager::shareManager().saveReadEnv(mark, bookPath(), false);
         // localBook(0, ...) also keeps book-0.txt in place; its path is then pointed at the file
         // of bookPath().
         auto book = localBook(0, "kill-loop");
         book->setBookPath("Documents/kill-loop.txt");
         book->setProgress(v ? 61.5f : 2.25f);
         m.updateBookInfoAtIndex(*book, 0);
         // Added to the recently-read list last, after the position and the library's percent.
         m.addLatestReadBook(*book);
       },
       [] {
         auto mark = ReadBehaveManager::shareManager().getReadEnv(bookPath(), false);
         auto& m = JWBookManager::manager();
         auto first = m.bookAtIndex(0);
         std::string recent;
         for (const auto& b : m.latestReadBooks()) recent += b->bookName() + " " + std::to_string(b->progress()) + "|";
         return std::vector<std::string>{mark ? base::writeJson(*mark->proxyForJson()) : "none",
                                         first ? first->bookName() + " " + std::to_string(first->progress()) : "none",
                                         recent};
       }},
      {"bookmarks",
       [](int v) {
         auto& r = ReadBehaveManager::shareManager();
         // An empty list when no marks are stored yet.
         auto marks = r.getMarkArray(bookPath(), false).value_or(ReadBehaveManager::MarkArray{});
         // The first write saves 200 marks, one save each; later writes start at the stored count
         // and add none (mark 5 sits at position 500).
         for (size_t i = marks.size(); i < 200; ++i) {
           auto mark = std::make_shared<JWBookMark>();
           mark->setName(variantName(0, static_cast<int>(i)));
           mark->setPos(i * 100);
           r.saveBookMark(mark, bookPath(), false);
           marks.push_back(mark);
         }
         // Variant 1 adds a 201st mark only when there are exactly 200, and variant 0 deletes
         // index 200 only when there are 201; alternating writes toggle that one mark, and
         // repeating a variant changes nothing.
         if (v == 1 && marks.size() == 200) {
           auto mark = std::make_shared<JWBookMark>();
           mark->setName("新书签");
           r.saveBookMark(mark, bookPath(), false);
         } else if (v == 0 && marks.size() == 201) {
           r.deleteMarkMarkIndexIsOnline(bookPath(), 200, false);
         }
       },
       [] {
         std::string s;
         for (const auto& m : ReadBehaveManager::shareManager()
                                  .getMarkArray(bookPath(), false)
                                  .value_or(ReadBehaveManager::MarkArray{}))
           s += m->name() + "|";
         return std::vector<std::string>{s};
       }},
      {"contents",
       [](int v) {
         ReadBehaveManager::TitleArray titles;
         // All 3000 titles are rebuilt and saved in one call each write; title 2 sits at 2 * 977 =
         // 1954.
         for (int i = 0; i < 3000; ++i) {
           auto t = std::make_shared<JWBookTitle>();
           t->setName(variantName(v, i));
           t->setPos(static_cast<uint64_t>(i) * 977);
           titles.push_back(t);
         }
         ReadBehaveManager::shareManager().saveBookTitleFilePathIsOnline(titles, bookPath(), false);
       },
       [] {
         std::string s;
         for (const auto& t : ReadBehaveManager::shareManager()
                                  .getTitleArray(bookPath(), false)
                                  .value_or(ReadBehaveManager::TitleArray{}))
           s += t->name() + "|";
         return std::vector<std::string>{s};
       }},
      {"reader-settings",
       [](int v) {
         // One change, one write: the font size.
         ReadConfigManager::sharManager().setFontSizeTo(v ? 22 : 18);
       },
       [] {
         auto& c = ReadConfigManager::sharManager();
         // The brightness is never written here, so it shows whatever the manager holds.
         return std::vector<std::string>{std::to_string(c.pageMetrics().fontSize) + " " +
                                         std::to_string(c.getBrightPercent())};
       }},
      {"grouped-shelf",
       [](int v) {
         auto& s = JWBookShelfManagement::shareManager();
         // Adds shelves until there are 60, each named after the flag the manager offers it.
         while (s.getAllBookShelfItems().size() < 60) {
           int64_t flag = s.getAvailableaShelfFlag();
           s.addBookShelf(VQBookShelfItem(variantName(0, static_cast<int>(flag)), flag));
         }
         // Only the shelf addressed by 11 is renamed, to "初稿11" or "第二稿11".
         s.editBookShelfToName(11, variantName(v, 11));
       },
       [] {
         std::string s;
         for (const auto& item : JWBookShelfManagement::shareManager().getAllBookShelfItems())
           s += item->shelfName() + "|";
         return std::vector<std::string>{s};
       }},
      {"online-chapters",
       [](int v) {
         VQOLBookToc toc;
         toc.setBookSiteId("site-1");
         // 3000 chapters whose names follow the variant and whose URLs end in their index.
         for (int i = 0; i < 3000; ++i) {
           auto c = std::make_shared<VQOLBookChapter>();
           c->setChapterName(variantName(v, i));
           c->setChapterURL("http://127.0.0.1/book/1/" + std::to_string(i) + ".html");
           toc.chapters().push_back(c);
         }
         auto& m = JWBookManager::manager();
         // The chapter list is saved before the text of chapter 0.
         m.saveVQOnlineBookChapterList(toc, kOnlineBook);
         auto text = std::make_shared<VQOLBookText>();
         text->setTitle(variantName(v, 0));
         // The body length, 40000 or 30000, shows which variant's text was stored.
         text->setBody(std::string(v ? 40000 : 30000, 'y'));
         text->setSourceURL("http://127.0.0.1/book/1/0.html");
         m.saveVQOnlineBookText(text, kOnlineBook);
       },
       [] {
         auto& m = JWBookManager::manager();
         std::string list;
         if (auto toc = m.getVQOnlineBookChapterListWithBookId(kOnlineBook))
           for (const auto& c : toc->chapters()) list += c->chapterName() + "|";
         // A chapter carrying only chapter 0's URL serves as the key for reading its text back.
         VQOLBookChapter first;
         first.setChapterURL("http://127.0.0.1/book/1/0.html");
         auto text = m.getVQOnlineBookTextWithChapter(&first, kOnlineBook);
         // For example "第二稿0 40000" after a variant-1 write.
         return std::vector<std::string>{list,
                                         text ? text->title() + " " + std::to_string(text->body().size()) : "none"};
       }},
      {"points",
       [](int v) {
         auto& p = points();
         // The balance is moved to 120 or 20; from 20 toward 120 it rewards 100, and when already
         // at the target neither branch runs, so the unsigned difference is never negative.
         const uint64_t now = p.pointsRemained(), target = v ? 120 : 20;
         if (now < target) p.rewardPoints(target - now);
         if (now > target) p.spendPoints(now - target);
       },
       [] { return std::vector<std::string>{std::to_string(points().pointsRemained())}; }},
      {"ad-free",
       [](int v) {
         // A running period stored over one whose time is up: each write replaces the record.
         auto& m = XRAdShowManage::shareManage();
         for (int i = 0; i < 40; ++i) {
           const std::string key = "kill-loop-" + std::to_string(i);
           // Keys already stored are skipped, so only the first write stores these 40 default
           // records.
           if (m.adShowForKey(key)) continue;
           AdShowObject permanent;
           m.setAdShow(permanent, key);
         }
         AdShowObject record;
         // Start time and duration both differ between the variants, and the state line shows
         // both.
         record.setBSHow(true);
         record.setStartTime(v ? 1700000000 : 1600000000);
         record.setDurationTime(v ? 86400 * 7 : 86400 * 4);
         m.setAdShow(record, XRAdShowManage::kReadingKey);
       },
       [] {
         auto& m = XRAdShowManage::shareManage();
         std::string s;
         // One character per key: "k" when a record is stored, "-" when not.
         for (int i = 0; i < 40; ++i) s += m.adShowForKey("kill-loop-" + std::to_string(i)) ? "k" : "-";
         auto reading = m.adShowForKey(XRAdShowManage::kReadingKey);
         s += reading ? " " + std::to_string(static_cast<int64_t>(reading->startTime())) + " " +
                            std::to_string(static_cast<int64_t>(reading->durationTime()))
                      : " none";
         return std::vector<std::string>{s};
       }},
      {"downloaded-list",
       [](int v) {
         // The download directory is prepared and the writer built once per process; later writes
         // reuse it.
         static auto writer = [] {
           JWDownloader::prepareDownloadDirectory();
           return std::make_shared<FinishedRecordWriter>();
         }();
         writer->write(v);
       },
       [] {
         // A fresh manager reads the list as a start does (a torn file is set aside, and reads
         // back empty).
         auto manager = std::make_shared<JWDownloader>();
         std::string s;
         for (size_t i = 0; i < manager->numberOfFinishedBooks(); ++i) {
           auto book = manager->finishedBookAtIndex(static_cast<int64_t>(i));
           // Each finished book reads back as name:size.
           s += book->bookName() + ":" + std::to_string(book->bookSize()) + "|";
         }
         return std::vector<std::string>{s};
       }},
  };
}

// Every JSON file under the home, and the ad-free records (JSON without the extension), parse
// strictly (temporaries of atomic writes, named with a leading dot, are not records).
bool jsonFilesParse() {
  bool ok = true;
  // Walks the home recursively, so files in subfolders are checked too.
  for (const auto& entry : fs::recursive_directory_iterator(base::Sandbox::home())) {
    const auto name = entry.path().filename().string();
    // Records are files ending in .json, plus any file named adShowRecord.
    const bool record = entry.path().extension() == ".json" || name == "adShowRecord";
    if (!entry.is_regular_file() || name.empty() || name[0] == '.' || !record) continue;
    auto text = base::readFile(entry.path());
    // A file that cannot be read counts as a failure just as one that does not parse.
    if (!text || !base::parseJsonStrict(*text)) {
      std::fprintf(stderr, "record-writer: %s does not parse\n", entry.path().c_str());
      ok = false;
    }
  }
  return ok;
}

// Exit status 2 keeps usage errors apart from the failed parse check, which returns 1.
int usage() {
  std::fprintf(stderr, "usage: pelmaro-record-writer --kinds | write KIND HOME V | loop KIND HOME | state KIND HOME\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  // Built before the arguments are checked, so --kinds needs no home.
  auto all = kinds();
  if (argc == 2 && std::string(argv[1]) == "--kinds") {
    for (const auto& k : all) std::printf("%s\n", k.name);
    return 0;
  }
  // Every other mode needs at least a mode, a kind and a home.
  if (argc < 4) return usage();
  const std::string mode = argv[1], name = argv[2];
  const Kind* kind = nullptr;
  for (const auto& k : all)
    if (name == k.name) kind = &k;
  if (!kind) return usage();

  // The home is set before registration and before any kind reads or writes files under it; the
  // clock is switched to virtual time first.
  base::setMainThread();
  base::Sandbox::setHome(argv[3]);
  base::Bundle::setResourcePath(fs::path(PELMARO_SOURCE_DIR) / "Resources");
  base::Clock::useVirtual(true);
  fs::create_directories(base::Sandbox::home() / "Documents");
  registerImplementations();

  if (mode == "write" && argc == 5) {
    // Any nonzero V selects variant 1; std::stoi throws on a V that is not a number.
    kind->write(std::stoi(argv[4]) ? 1 : 0);
    return 0;
  }
  if (mode == "loop") {
    // The parse check and the state come before the first write, so they show what the previous
    // process left.
    if (!jsonFilesParse()) return 1;
    for (const auto& line : kind->state()) std::printf("%s\n", line.c_str());
    kind->write(0);
    std::printf("ready\n");
    std::fflush(stdout);
    // Writes 1, 0, 1, ... after the first write of 0, until the process is killed; this branch
    // never returns.
    for (int i = 1;; ++i) kind->write(i % 2);
  }
  if (mode == "state") {
    if (!jsonFilesParse()) return 1;
    for (const auto& line : kind->state()) std::printf("%s\n", line.c_str());
    return 0;
  }
  // Reached for an unknown mode or a write without its V.
  return usage();
}
