#pragma once
// What opening a library entry means, the one rule every shelf acts on: the drawer edition's
// grid shelf (every kind of entry) and the tab shelf and the drawer's list form (online books
// and house-ad tiles only). The shelves differ only in what they do with the answer (which
// page a house ad opens, where the picker shows); which answer an entry gets is decided here.
// No view; any thread.
#include <cstdint>

#include "ReadCore/Library/XRBook.h"
#include "Utilites/TextHelpers.h"
#include "base/Files.h"

enum class BookOpening {
  Nothing,        // this shelf opens no such entry
  ArchivePicker,  // a RAR archive: extracted, then one of its books is picked
  SourcePicker,   // an online book without a source yet: a source is picked first
  ReadOnline,     // an online book with its source: the reading screen; its new-chapters mark goes
  ReadFile,       // a local TXT or EPUB file: the reading screen
  HouseAd,        // a house-ad tile ("extType" 0): the page of its ad type
  BrokenFile,     // a local file too small to be a book: the user is told to remove it
};

// The entries a shelf opens.
enum class ShelfEntries {
  All,         // every kind (the drawer's grid)
  OnlineOnly,  // online books and house-ad tiles (the tab shelf, the drawer's list)
};

// A local book file of this size or less is broken.
inline constexpr uint64_t kBrokenBookFileSize = 1000;

// The answer for `book` on a shelf that opens `entries`. Only a local file's answer looks at
// the disk (its size).
inline BookOpening bookOpening(const XRBook& book, ShelfEntries entries) {
  const bool all = entries == ShelfEntries::All;
  // An archive is known by its name alone, whatever else its record says.
  if (all && textutil::endsWithNoCase(book.bookPath(), ".rar")) return BookOpening::ArchivePicker;
  if (book.extType() == 0) return BookOpening::HouseAd;
  if (book.isOnlineBook()) {
    const bool hasSource = !book.bookSourceId().empty() && !book.bookSource().empty();
    return hasSource ? BookOpening::ReadOnline : BookOpening::SourcePicker;
  }
  if (!all) return BookOpening::Nothing;
  if (base::fileSize(book.bookFullPath()) <= kBrokenBookFileSize) return BookOpening::BrokenFile;
  return BookOpening::ReadFile;
}
