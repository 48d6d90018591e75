#pragma once
// Reading a whole EPUB book the way the reader does: metadata, contents, every chapter (the
// first 64), jumps by percent. The parser's answers stay within the book.
#include <algorithm>
#include <filesystem>

#include "FuzzSupport.h"
#include "ReadCore/Parsers/JWEpubParser.h"

namespace fuzz {

inline void readEpub(const std::filesystem::path& book) {
  JWEpubParser parser;
  if (!parser.startParseFile(book.string())) return;
  parser.getTitle();
  parser.getCreator();
  parser.getCoverPath();
  parser.metadata();
  parser.makeEpubContents();
  const int64_t sections = parser.sectionNum();
  FUZZ_CHECK(sections >= 0);
  for (int64_t n = 0; n < std::min<int64_t>(sections, 64); ++n) {
    std::u16string title;
    FUZZ_CHECK(parser.readSectionDataBySectionNum(n, &title).has_value());
    parser.getTitleFromeSectionNum(n);
  }
  FUZZ_CHECK(!parser.readSectionDataBySectionNum(sections).has_value());
  FUZZ_CHECK(!parser.readSectionDataBySectionNum(-1).has_value());
  for (double percent : {0.0, 50.0, 99.99, 100.0}) {
    int64_t offset = -1;
    parser.readRandomSectionDataFromPercent(percent, &offset);
    const int64_t at = parser.getSectionNumAtPercent(percent);
    FUZZ_CHECK(at >= 0 && (sections == 0 || at < sections));
  }
}

}  // namespace fuzz
