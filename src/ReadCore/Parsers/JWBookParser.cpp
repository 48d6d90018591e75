#include "ReadCore/Parsers/JWBookParser.h"

#include <algorithm>
#include <cctype>

#include "ReadCore/Parsers/JWEpubParser.h"
#include "ReadCore/Parsers/JWOnlineBookParser.h"
#include "ReadCore/Parsers/JWTxtParser.h"

namespace {
bool endsWithLower(const std::string& path, std::string_view suffix) {
  if (path.size() < suffix.size()) return false;
  std::string tail = path.substr(path.size() - suffix.size());
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == suffix;
}
}  // namespace

JWBookKind JWBookParser::bookKindForPath(const std::string& path, bool isOnlineBook) {
  if (isOnlineBook) return JWBookKind::Online;
  if (endsWithLower(path, ".txt")) return JWBookKind::Text;
  if (endsWithLower(path, ".umd")) return JWBookKind::Umd;
  if (endsWithLower(path, ".epub")) return JWBookKind::Epub;
  return JWBookKind::Text;
}

std::shared_ptr<JWBookParser> JWBookParser::parserForKind(JWBookKind kind, bool isVQOnlineBook) {
  switch (kind) {
    case JWBookKind::Text:
      return JWTxtParser::txtParser();
    case JWBookKind::Epub:
      return JWEpubParser::epubParser();
    case JWBookKind::Online:
      return JWOnlineBookParser::onlineParserFor(isVQOnlineBook);
    case JWBookKind::Umd:
      break;
  }
  return nullptr;
}
