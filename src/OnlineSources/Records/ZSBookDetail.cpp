/*
 * Extends the ZS book with fields found only on its page, reading and writing the base keys first,
 * and reformats the "updated" stamp for display.
 */
#include "OnlineSources/Records/ZSBookDetail.h"

void ZSBookDetail::initWithDictionary(const Json& dict) {
  ZSBook::initWithDictionary(dict);
  readBool(dict, "isSerial", isSerial_);
  readString(dict, "longIntro", longIntro_);
  readString(dict, "updated", updated_);
  readString(dict, "lastChapter", lastChapter_);
  readString(dict, "type", type_);
}

std::optional<JWBaseDataObject::Json> ZSBookDetail::proxyForJson() const {
  Json out = *ZSBook::proxyForJson();
  out["longIntro"] = longIntro_;
  out["type"] = type_;
  out["updated"] = updated_;
  out["lastChapter"] = lastChapter_;
  out["isSerial"] = isSerial_;
  return out;
}

std::optional<std::string> ZSBookDetail::getFormatUpdated() const {
  auto t = updated_.find('T');
  if (t == std::string::npos) return std::nullopt;
  auto dot = updated_.find('.', t + 1);
  if (dot == std::string::npos) return std::nullopt;
  // For example, "DTH.Z" gives "D H"; a stamp with no "." after the "T" gives nullopt, unlike
  // ZSBookSource.
  return updated_.substr(0, t) + " " + updated_.substr(t + 1, dot - t - 1);
}
