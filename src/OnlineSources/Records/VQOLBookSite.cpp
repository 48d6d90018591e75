/*
 * Reads one source site of a book from its dictionary and writes it back, deriving display and
 * numeric forms of its modification time.
 */
#include "OnlineSources/Records/VQOLBookSite.h"

#include <vector>

#include "base/Dates.h"

void VQOLBookSite::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  readString(dict, "gmt_modified", modifiedDate_);
  if (dict.is_object()) {
    // Numbers as the checked readers take them: a float beyond the 64-bit range is no number.
    if (auto it = dict.find("id"); it != dict.end() && it->is_number()) {
      int64_t n = 0;
      if (it->is_number_unsigned())
        sId_ = std::to_string(it->get<uint64_t>());
      else if (readInt(dict, "id", n))
        sId_ = std::to_string(n);
    }
    if (auto it = dict.find("chapter_count"); it != dict.end() && it->is_number())
      readUInt64(dict, "chapter_count", chapterCount_);
  }
  readString(dict, "link", link_);
  readString(dict, "last_chapter_link", lastChapterLink_);
  readString(dict, "last_chapter_name", lastChapterName_);
  readString(dict, "domain", domain_);
}

std::optional<JWBaseDataObject::Json> VQOLBookSite::proxyForJson() const {
  Json out = Json::object();
  out["gmt_modified"] = modifiedDate_;
  char* end = nullptr;
  // "id" is written as a number only when strtoll reads the whole text: "42" writes 42, while ""
  // or "4a" are written as text.
  long long n = sId_.empty() ? 0 : std::strtoll(sId_.c_str(), &end, 10);
  if (!sId_.empty() && end && *end == '\0')
    out["id"] = static_cast<int64_t>(n);
  else
    out["id"] = sId_;
  out["link"] = link_;
  out["last_chapter_link"] = lastChapterLink_;
  out["last_chapter_name"] = lastChapterName_;
  out["domain"] = domain_;
  out["chapter_count"] = chapterCount_;
  return out;
}

std::string VQOLBookSite::getFormattedDateString() const {
  // For example, "2015-06-01T10:20:30+08:00" becomes "2015-06-01 10:20:30".
  std::string s = modifiedDate_;
  for (auto& c : s)
    if (c == 'T') c = ' ';
  if (auto plus = s.find('+'); plus != std::string::npos) s.resize(plus);
  return s;
}

std::string VQOLBookSite::getCalendarFormattedDateString() const {
  auto t = modifiedDate_.find('T');
  if (t == std::string::npos) return getFormattedDateString();
  std::string date = modifiedDate_.substr(0, t);
  std::vector<std::string> parts;
  size_t start = 0;
  // Splits on every dash and keeps empty pieces: "2015-06-" gives three parts, the last one empty.
  while (true) {
    auto dash = date.find('-', start);
    parts.push_back(date.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
    if (dash == std::string::npos) break;
    start = dash + 1;
  }
  if (parts.size() == 3) return parts[0] + "年" + parts[1] + "月" + parts[2] + "日";
  if (parts.size() == 2) {
    // With two parts, a four-character first part is taken as the year, so "2015-06" gives year
    // and month while "06-01" gives month and day.
    if (parts[0].size() == 4) return parts[0] + "年" + parts[1] + "月";
    return parts[0] + "月" + parts[1] + "日";
  }
  return getFormattedDateString();
}

std::optional<int64_t> VQOLBookSite::getUpdateDate() const {
  // Parses the formatted form, so any zone suffix from "+" onward is dropped before parsing.
  auto t = base::parseDate(getFormattedDateString(), "yyyy-MM-dd T HH:mm:ss");
  if (!t) return std::nullopt;
  return static_cast<int64_t>(*t);
}
