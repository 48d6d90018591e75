/*
 * Maps the older catalogue's categories and pages to and from JSON. Optional texts are set only
 * when their key reads as text, and the page template is instantiated here for books and
 * categories only.
 */
#include "Drawer/Stores/Records/VQBookList.h"

#include "Store/Records/VQBook.h"

namespace {
// Returns nullopt when readString fails, so callers leave their optional unset rather than storing
// an empty string.
std::optional<std::string> catalogueOptionalText(const JWBaseDataObject::Json& dict, const char* key) {
  std::string text;
  if (!JWBaseDataObject::readString(dict, key, text)) return std::nullopt;
  return text;
}
}  // namespace

void VQCategory::initWithDictionary(const Json& dict) {
  int64_t id = 0;
  // The id is read into a 64-bit value first and stored only when the read succeeds.
  if (readInt(dict, "id", id)) categoryID_ = static_cast<int32_t>(id);
  readString(dict, "name", categoryName_);
  if (auto t = catalogueOptionalText(dict, "gmt_create")) categoryCreateTime_ = t;
  readInt(dict, "book_count", categoryBookCount_);
}

std::optional<JWBaseDataObject::Json> VQCategory::proxyForJson() const {
  Json out = Json::object();
  out["id"] = categoryID_;
  out["name"] = categoryName_;
  // An unset creation time is written as JSON null, so every key is always present in the output.
  out["gmt_create"] = categoryCreateTime_ ? Json(*categoryCreateTime_) : Json();
  out["book_count"] = categoryBookCount_;
  return out;
}

template <class T>
void VQPagedList<T>::initWithDictionary(const Json& dict) {
  readInt(dict, "count", count_);
  if (auto t = catalogueOptionalText(dict, "next")) next_ = t;
  if (auto t = catalogueOptionalText(dict, "previous")) previous_ = t;
  Json rows;
  // Without a "results" array the rows stay as they were. The count and links read above are kept.
  if (!readArray(dict, "results", rows)) return;
  for (const auto& row : rows)
    if (row.is_object()) result_.push_back(withDictionary<T>(row));
}

template <class T>
std::optional<JWBaseDataObject::Json> VQPagedList<T>::proxyForJson() const {
  Json rows = Json::array();
  for (const auto& r : result_)
    if (auto form = r->proxyForJson()) rows.push_back(*form);
  Json out = Json::object();
  out["count"] = count_;
  out["next"] = next_ ? Json(*next_) : Json();
  out["previous"] = previous_ ? Json(*previous_) : Json();
  out["result"] = rows;
  return out;
}

// These explicit instantiations back the extern template declarations, letting other code use both
// page types without instantiating them itself.
template class VQPagedList<VQBook>;
template class VQPagedList<VQCategory>;
