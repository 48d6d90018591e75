// What opening an entry means on each shelf: one row per kind of library entry, one column per
// shelf that acts on the rule. The drawer's grid opens every kind; the tab shelf (and the
// drawer's list form) opens online books and house-ad tiles only.
#include "ReadCore/Library/BookOpening.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ReadCore/Library/XRBook.h"
#include "base/Files.h"
#include "base/Sandbox.h"
#include "base/testing/TestEnvironment.h"

namespace {

// An empty fixture, so each case runs with base::testing::TestEnvironment's setup and teardown
// around it.
class BookOpeningRule : public base::testing::TestEnvironment {};

// Builds a local-file entry whose path is relative to base::Sandbox::home(). With a size, it first
// writes that many 'x' bytes to the file. With std::nullopt it writes nothing, so the entry points
// at a file that does not exist. A failed write is reported through EXPECT_TRUE without stopping
// the test, and the entry is still returned.
std::shared_ptr<XRBook> fileEntry(const std::string& relativePath, std::optional<size_t> size) {
  auto book = std::make_shared<XRBook>();
  book->setBookName("书");
  book->setBookPath(relativePath);
  // This tests whether the optional holds a value, not whether the size is nonzero. A size of 0
  // still writes an empty file, which is what separates the "empty file" row from the "missing
  // file" row.
  if (size) {
    const auto full = base::Sandbox::home() / relativePath;
    EXPECT_TRUE(base::writeFile(full, std::string(*size, 'x')));
  }
  return book;
}

// `vq` picks the id and the VQ flag. Source name and source id are set exactly as given, so a row
// can leave either one empty. Path, extension type 1 and the online flag are the same for every
// online entry.
std::shared_ptr<XRBook> onlineEntry(bool vq, const std::string& source, const std::string& sourceId) {
  auto book = std::make_shared<XRBook>();
  book->setBookName("连载");
  book->setBookId(vq ? "vq_1" : "zs_1");
  book->setBookPath("Library/Application Support/VQOnlineReadData/1");
  book->setIsOnlineBook(true);
  book->setIsVQOnlineBook(vq);
  book->setBookSource(source);
  book->setBookSourceId(sourceId);
  book->setExtType(1);
  return book;
}

// The path is a web address, the extension type is 0 and the ad type is set as given. `online`
// lets a row mark the record as not online while still expecting the house-ad opening.
std::shared_ptr<XRBook> houseAdTile(int64_t adType, bool online) {
  auto tile = std::make_shared<XRBook>();
  tile->setBookName("推广");
  tile->setBookPath("https://ads.example.org/app");
  tile->setExtType(0);
  tile->setIsOnlineBook(online);
  tile->setAdType(adType);
  return tile;
}

TEST_F(BookOpeningRule, EveryKindOfEntryOnBothShelves) {
  using B = BookOpening;
  // Each row holds a label for the trace, a factory for the entry, and the expected opening with
  // ShelfEntries::All and with ShelfEntries::OnlineOnly.
  struct Row {
    const char* kind;
    // A factory rather than a built entry, so each row's file is written inside the loop just
    // before that row is checked.
    std::function<std::shared_ptr<XRBook>()> entry;
    BookOpening drawer;  // ShelfEntries::All
    BookOpening tab;     // ShelfEntries::OnlineOnly
  };
  // Every file kind opens nothing on the tab shelf, while online and house-ad entries open the
  // same way on both shelves. An online book reads only when both its source name and source id
  // are non-empty; if either is empty it goes to the source picker. The ".EPUB" and ".RAR" rows
  // expect extensions to match without regard to case.
  const Row rows[] = {
      {"TXT file", [] { return fileEntry("Documents/a.txt", 4096); }, B::ReadFile, B::Nothing},
      {"EPUB file", [] { return fileEntry("Documents/b.EPUB", 1001); }, B::ReadFile, B::Nothing},
      {"file of the broken size", [] { return fileEntry("Documents/c.txt", kBrokenBookFileSize); }, B::BrokenFile,
       B::Nothing},
      {"empty file", [] { return fileEntry("Documents/d.txt", 0); }, B::BrokenFile, B::Nothing},
      {"missing file", [] { return fileEntry("Documents/gone.txt", std::nullopt); }, B::BrokenFile, B::Nothing},
      {"archive", [] { return fileEntry("Documents/e.rar", 4096); }, B::ArchivePicker, B::Nothing},
      {"archive, upper case", [] { return fileEntry("Documents/f.RAR", 10); }, B::ArchivePicker, B::Nothing},
      {"maker-server book with its source", [] { return onlineEntry(true, "溪声", "7"); }, B::ReadOnline,
       B::ReadOnline},
      {"ZS book with its source", [] { return onlineEntry(false, "zs", "abc"); }, B::ReadOnline, B::ReadOnline},
      {"online book without a source", [] { return onlineEntry(true, "", ""); }, B::SourcePicker, B::SourcePicker},
      {"online book with a source name only", [] { return onlineEntry(false, "zs", ""); }, B::SourcePicker,
       B::SourcePicker},
      {"online book with a source id only", [] { return onlineEntry(true, "", "7"); }, B::SourcePicker,
       B::SourcePicker},
      {"house-ad tile", [] { return houseAdTile(30, true); }, B::HouseAd, B::HouseAd},
      {"house-ad tile of the points page", [] { return houseAdTile(500, true); }, B::HouseAd, B::HouseAd},
      {"house-ad record not marked online", [] { return houseAdTile(20, false); }, B::HouseAd, B::HouseAd},
  };
  for (const auto& row : rows) {
    // Attaches the row's label to any failure below, since this one test checks all fifteen rows.
    SCOPED_TRACE(row.kind);
    const auto book = row.entry();
    // The same entry is checked in both modes, so the two columns differ only in the ShelfEntries
    // argument.
    EXPECT_EQ(bookOpening(*book, ShelfEntries::All), row.drawer);
    EXPECT_EQ(bookOpening(*book, ShelfEntries::OnlineOnly), row.tab);
  }
}

}  // namespace
