#pragma once
// The section parsers of online books (the maker's server and the ZS service), as the reading
// core sees them. The implementations live with the online book sources; the application (and
// each test) registers them here, so the reading core never includes those sources.
//
// readSectionDataBySectionNum blocks its caller while the main thread fetches a missing
// chapter: never call it on the main thread. Inside the range it never answers nullopt (a
// failed fetch answers a fixed message in place of the chapter).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ReadCore/Parsers/JWBookParser.h"

class XRBook;

// One entry of an online book's table of contents. The maker server's chapter record names
// these `chapterName` / `chapterURL`, the ZS service's `title` / `link`; both answer here.
class JWOnlineChapter {
 public:
  virtual ~JWOnlineChapter() = default;
  virtual std::string chapterTitle() const = 0;
  virtual std::string chapterLink() const = 0;
};

class JWOnlineBookParser : public JWSectionBookParser {
 public:
  // Binds the parser to an online book and loads its stored table of contents; false for a
  // book that is not online.
  virtual bool startParseFileWithBook(const std::shared_ptr<XRBook>& book) = 0;
  int64_t sectionNum() override = 0;
  // The chapter title, "\n" and the chapter body; nullopt when n is outside the table.
  std::optional<std::u16string> readSectionDataBySectionNum(int64_t n, std::u16string* title = nullptr) override = 0;
  // n * 100 / count.
  double getPercent(int64_t n) override = 0;
  // 100 / count, computed in single precision.
  double getSubPercent() override = 0;

  // The table-of-contents entry n, or nullptr outside the table.
  virtual std::shared_ptr<const JWOnlineChapter> chapterAtIndex(int64_t n) = 0;
  // The bound book's stored table of contents: the maker server's parser answers
  // makeVQContents, the ZS parser makeZSContents; the other one answers nullopt.
  virtual std::optional<std::vector<std::shared_ptr<const JWOnlineChapter>>> makeVQContents() { return std::nullopt; }
  virtual std::optional<std::vector<std::shared_ptr<const JWOnlineChapter>>> makeZSContents() { return std::nullopt; }

  // ---- Registration of the implementations (the shared instances of their `onlineParser`).
  using Provider = std::function<std::shared_ptr<JWOnlineBookParser>()>;
  // The maker server's parser (VQOnlineParser) and the ZS service's (ZSOnlineParser).
  static void setParsers(Provider vqOnlineParser, Provider zsOnlineParser);
  // The end of the second outside service's parser (YSOnlineParser::destroy), sent when the
  // reader closes.
  static void setYSDestroy(std::function<void()> destroy);
  // The second outside service's parser (YSOnlineParser's shared instance), which the reader
  // asks whether a YS chapter's text is stored.
  static void setYSParser(Provider ysOnlineParser);
  // The registered YS parser; nullptr when none is registered.
  static std::shared_ptr<JWOnlineBookParser> ysOnlineParser();
  // The registered parser for a book: the maker server's when isVQOnlineBook, else the ZS
  // service's; nullptr when none is registered.
  static std::shared_ptr<JWOnlineBookParser> onlineParserFor(bool isVQOnlineBook);
  // Ends the YS parser's shared instance, when one is registered.
  static void destroyYSParser();
  // Forgets every registration.
  static void resetRegistrations();

 protected:
  // 100 / count, computed in single precision; 0 for a book without sections.
  static double subPercentOf(int64_t count);
  // The section a percent falls in, for sections of `sub` percent each: 0 when there are none or
  // the percent is not a number, held within the 32-bit range.
  static int64_t sectionAtPercent(double percent, double sub);
};
