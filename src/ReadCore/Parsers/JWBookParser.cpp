#include "ReadCore/Parsers/JWBookParser.h"

#include <algorithm>
#include <cctype>
#include <string_view>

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

std::shared_ptr<const std::u16string> JWSectionBookParser::readSectionText(int64_t n) {
  auto text = readSectionDataBySectionNum(n);
  return text ? std::make_shared<const std::u16string>(std::move(*text)) : nullptr;
}
