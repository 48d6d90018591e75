/*
 * Reads and writes one ZS source record, and reformats its "updated" stamp, allowing the time to
 * have no fractional part.
 */
#include "OnlineSources/Records/ZSBookSource.h"

void ZSBookSource::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  readString(dict, "_id", bookSourceId_);
  readString(dict, "host", host_);
  readString(dict, "link", link_);
  readString(dict, "name", name_);
  // Read only when the value is a JSON number, so a string or null leaves chapterCount_ as it was.
  if (dict.is_object() && dict.contains("chaptersCount") && dict["chaptersCount"].is_number())
    readInt(dict, "chaptersCount", chapterCount_);
  readString(dict, "lastChapter", lastChapter_);
  readString(dict, "updated", updated_);
  readString(dict, "source", source_);
}

std::optional<JWBaseDataObject::Json> ZSBookSource::proxyForJson() const {
  Json out = Json::object();
  out["_id"] = bookSourceId_;
  out["host"] = host_;
  out["link"] = link_;
  out["name"] = name_;
  out["source"] = source_;
  out["updated"] = updated_;
  out["lastChapter"] = lastChapter_;
  out["chaptersCount"] = chapterCount_;
  return out;
}

std::optional<std::string> ZSBookSource::getFormatUpdated() const {
  auto t = updated_.find('T');
  if (t == std::string::npos) return std::nullopt;
  auto dot = updated_.find('.', t + 1);
  // When there is no ".", everything after the "T" is the time: "DTH" gives "D H", and "DTH.Z"
  // gives "D H" too.
  std::string time = dot == std::string::npos ? updated_.substr(t + 1) : updated_.substr(t + 1, dot - t - 1);
  return updated_.substr(0, t) + " " + time;
}
