/*
 * Picks a book's kind, checking the online flag first and then the path ending. Also supplies the
 * default shared read for section parsers.
 */
#include "ReadCore/Parsers/JWBookParser.h"
#include "Utilites/TextHelpers.h"

#include <algorithm>
#include <cctype>
#include <string_view>

JWBookKind JWBookParser::bookKindForPath(const std::string& path, bool isOnlineBook) {
  if (isOnlineBook) return JWBookKind::Online;
  if (textutil::endsWithNoCase(path, ".txt")) return JWBookKind::Text;
  if (textutil::endsWithNoCase(path, ".umd")) return JWBookKind::Umd;
  if (textutil::endsWithNoCase(path, ".epub")) return JWBookKind::Epub;
  return JWBookKind::Text;
}

std::shared_ptr<const std::u16string> JWSectionBookParser::readSectionText(int64_t n) {
  auto text = readSectionDataBySectionNum(n);
  // The section text is moved into a new shared string on each call. Nothing is kept between
  // calls, so repeated calls read the section again.
  return text ? std::make_shared<const std::u16string>(std::move(*text)) : nullptr;
}
