#pragma once
// The reader of local TXT books. A TXT book is addressed by byte position: the parser detects
// the file's encoding once, then hands out blocks of decoded text of at most 6144 bytes, read
// forward from the end of the window the reader holds, backward from its start, or anew from a
// byte position or a percent of the file. Block boundaries always fall between characters, in
// every encoding, so a character cut by the 6144-byte grid is decoded whole in the block that
// starts with it; a surrogate pair is never split.
//
// The parser keeps the byte boundaries of the blocks the reader holds (the position list: at
// most 4 ascending positions for 3 blocks). Every read and the whole contents scan hold the
// parser's lock, so the reader's worker and the contents builder may use it at the same time.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ReadCore/Parsers/JWBookParser.h"
#include "base/TextCodec.h"

class JWTxtParser : public JWBlockBookParser {
 public:
  static constexpr uint64_t kBlockSize = 6144;
  // Bytes scanned for the encoding, and the bytes in which a UTF-16 file shows its NULs.
  static constexpr uint64_t kDetectSampleSize = 64 * 1024;
  static constexpr uint64_t kUtf16SampleSize = 4 * 1024;

  // The encoding kinds: -1 before the first open; 0 the GB family; 1 UTF-8 with its mark;
  // 2 UTF-8 without a mark; 3 UTF-16 little-endian; 4 UTF-16 big-endian.
  enum EncodeType : int {
    kEncodeUnknown = -1,
    kEncodeGB = 0,
    kEncodeUtf8Bom = 1,
    kEncodeUtf8 = 2,
    kEncodeUtf16LE = 3,
    kEncodeUtf16BE = 4
  };

  // The result of the encoding detection on the first bytes of a file.
  struct Detection {
    int encodeType = kEncodeUnknown;
    int bomLength = 0;
    // For the GB family: the one 7-bit member (HZ-GB-2312, ISO-2022-CN) a file announces by
    // its escapes; unset for 8-bit GB files, whose blocks are decoded by trying the family.
    std::optional<base::TextEncoding> sevenBit;
  };
  // `sample` is the start of the file; `wholeFile` says it is the entire file.
  static Detection checkFileEncodeType(std::string_view sample, bool wholeFile);

  // The chapter-title pattern (ICU syntax, as a search from the text's start), shared with the
  // line layout, and its matcher: what the pattern matches in `text`, as its length (the text
  // less one final line terminator, or a final "\r\n"), nullopt when it does not match.
  // `whole` asks for a match of the whole text, final terminator included (ICU's matches()).
  static const char* const kChapterTitlePattern;
  static std::optional<std::size_t> matchChapterTitle(std::u16string_view text, bool whole);
  // The chapter-title test applied to one line (without its "\n"): a line of 4 to 127
  // characters matching the chapter pattern. `name` receives the entry's name.
  static bool isChapterTitleLine(std::u16string_view line, std::string* name);

  // The text of an undecodable block.
  static const std::u16string& failedBlockText();

  // The shared parser, created on first use; destroy() ends it (the next txtParser() is fresh).
  static std::shared_ptr<JWTxtParser> txtParser();
  static void destroy();

  JWTxtParser();
  ~JWTxtParser() override;
  JWTxtParser(const JWTxtParser&) = delete;
  JWTxtParser& operator=(const JWTxtParser&) = delete;

  // Opens the file, detects its encoding and sets the window at the start of the text.
  // False when the file cannot be opened for reading.
  bool startParseFile(const std::string& path) override;

  std::optional<std::u16string> readNextSectionData() override;
  std::optional<std::u16string> readPrevSectionData() override;
  std::optional<Growth> growForward(Join join, const ShowsNothing& showsNothing, uint64_t limit) override;
  std::optional<Growth> growBackward(Join join, const ShowsNothing& showsNothing, uint64_t limit) override;
  // Percent from 0 to 100; a jump keeps at least 400 bytes to read before the end.
  std::optional<std::u16string> readRandomSectionData(float percent) override;
  std::optional<std::u16string> readRandomSectionDataFromPos(uint64_t pos) override;
  // The text between two byte positions, without alignment; the window is left alone.
  std::optional<std::u16string> readCustomFromPos(uint64_t from, uint64_t to);

  // Percent of the window's first boundary; 0 for an empty file.
  float getPercent() override;
  // Percent span of the window; 0 for an empty file.
  double getSubPercent() override;
  uint64_t getVisibleFirstPos() override;

  std::optional<std::vector<std::shared_ptr<JWBookTitle>>> makeTxtContents() override;

  int64_t fileSize() override;
  uint64_t fileContentSize();
  bool isFileEof();
  bool isFileBegin();
  bool isAtBeginPos() override;
  int encodeType();
  // Length of the leading mark (0, 2 or 3); -1 before the first open.
  int fileBomPos();
  // The position list, first to last.
  std::vector<uint64_t> visiblePositions() override;
  void restoreVisiblePositions(const std::vector<uint64_t>& positions) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::recursive_mutex mutex_;
};
