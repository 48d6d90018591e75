/*
 * Reads a page of resources: a count, optional next and previous links, and the results as
 * VQResource records. proxyForJson writes null for a link that was never read.
 */
#include "OlderPanels/Records/VQResourceList.h"

void VQResourceList::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  if (!dict.is_object()) return;
  // count is read only when it is a number.
  if (auto it = dict.find("count"); it != dict.end() && it->is_number()) readInt(dict, "count", count_);
  std::string text;
  if (readString(dict, "next", text)) next_ = text;
  if (readString(dict, "previous", text)) previous_ = text;
  // The list is emptied first, so a dictionary without "results" leaves none; entries that are not
  // objects are skipped.
  result_.clear();
  Json results;
  if (!readArray(dict, "results", results)) return;
  for (const auto& entry : results) {
    if (entry.is_object()) result_.push_back(withDictionary<VQResource>(entry));
  }
}

std::optional<JWBaseDataObject::Json> VQResourceList::proxyForJson() const {
  Json results = Json::array();
  for (const auto& r : result_) {
    // Null records and records without JSON are left out.
    if (auto j = r ? r->proxyForJson() : std::nullopt) results.push_back(*j);
  }
  return Json{{"count", count_},
              {"next", next_ ? Json(*next_) : Json(nullptr)},
              {"previous", previous_ ? Json(*previous_) : Json(nullptr)},
              {"results", results}};
}
