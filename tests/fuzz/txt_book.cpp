// A plain-text book of any bytes: encoding detection, blocks read forward, backward, from jumps
// and by the window's growth, and the contents scan. Every block boundary lies inside the file and the window's
// boundaries ascend; reading ends.
// libFuzzer: -max_len=1048576
#include <algorithm>

#include "FuzzSupport.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Parsers/JWTxtParser.h"

namespace {
void checkWindow(JWTxtParser& parser, uint64_t size) {
  auto positions = parser.visiblePositions();
  FUZZ_CHECK(positions.size() <= 4);
  FUZZ_CHECK(std::is_sorted(positions.begin(), positions.end()));
  for (auto p : positions) {
    if (p > size) std::fprintf(stderr, "position %llu of %llu\n", (unsigned long long)p, (unsigned long long)size);
    FUZZ_CHECK(p <= size);
  }
  float percent = parser.getPercent();
  FUZZ_CHECK(percent >= 0 && percent <= 100);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes = fuzz::text(data, size);
  auto detection = JWTxtParser::checkFileEncodeType(bytes.substr(0, JWTxtParser::kDetectSampleSize),
                                                    bytes.size() <= JWTxtParser::kDetectSampleSize);
  FUZZ_CHECK(detection.bomLength >= 0 && static_cast<size_t>(detection.bomLength) <= size);

  auto path = fuzz::writeInput("book.txt", bytes);
  JWTxtParser parser;
  FUZZ_CHECK(parser.startParseFile(path.string()));
  FUZZ_CHECK(parser.fileSize() == static_cast<int64_t>(size));
  // Each block moves the window on by at least one character: never more blocks than bytes.
  const uint64_t most = size / 2 + 8;
  uint64_t blocks = 0;
  while (parser.readNextSectionData()) {
    FUZZ_CHECK(++blocks <= most);
    checkWindow(parser, size);
  }
  blocks = 0;
  while (parser.readPrevSectionData()) {
    FUZZ_CHECK(++blocks <= most);
    checkWindow(parser, size);
  }
  for (float percent : {0.f, 33.3f, 99.9f, 100.f}) {
    parser.readRandomSectionData(percent);
    checkWindow(parser, size);
    parser.readNextSectionData();
    parser.readPrevSectionData();
    checkWindow(parser, size);
  }
  // Growing past blocks that show nothing (here: blocks without an "x"), joined or not, from the
  // middle to both ends: the window keeps its boundaries and reading ends.
  const auto noX = [](std::u16string_view text) { return text.find(u'x') == std::u16string_view::npos; };
  using Join = JWBlockBookParser::Join;
  for (Join join : {Join::No, Join::UnlessBlank, Join::Always}) {
    parser.readRandomSectionData(50.f);
    blocks = 0;
    while (parser.growForward(join, noX, 20000)) {
      FUZZ_CHECK(++blocks <= most);
      checkWindow(parser, size);
    }
    blocks = 0;
    while (parser.growBackward(join, noX, 20000)) {
      FUZZ_CHECK(++blocks <= most);
      checkWindow(parser, size);
    }
    FUZZ_CHECK(parser.isAtBeginPos());
  }
  for (uint64_t pos : {uint64_t{1}, uint64_t{size / 2}, uint64_t{size}, uint64_t{size + 7}}) {
    parser.readRandomSectionDataFromPos(pos);
    checkWindow(parser, size);
  }
  if (size > 4) parser.readCustomFromPos(2, size - 2);

  auto contents = parser.makeTxtContents();
  if (contents) {
    uint64_t last = 0;
    for (const auto& title : *contents) {
      FUZZ_CHECK(title->pos() <= size);
      FUZZ_CHECK(title->pos() >= last);
      last = title->pos();
    }
  }
  return 0;
}
