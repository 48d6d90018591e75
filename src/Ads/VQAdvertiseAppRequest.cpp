/*
 * Builds the house-ad list request, with paging and the type filter as GET arguments. Its answer
 * can be read three ways: all records, records only when the list is present, or just the first
 * link. Each reader parses the result again through parseResult, so they can be called in any
 * order once the request has ended.
 */
#include "Ads/VQAdvertiseAppRequest.h"

#include "Utilites/ToolUtility.h"

VQAdvertiseAppRequest::VQAdvertiseAppRequest(int64_t pageNum, int64_t pageSize, std::string type)
    : VQBaseRequest(ToolUtility::makerApiBase() + "/api/generalize") {
  // The page, the page size and the type all go into the GET arguments as decimal strings.
  getArguments()["page"] = std::to_string(pageNum);
  getArguments()["psize"] = std::to_string(pageSize);
  getArguments()["type"] = std::move(type);
}

std::shared_ptr<VQAdvertiseAppRequest> VQAdvertiseAppRequest::create(int64_t pageNum, int64_t pageSize, int64_t type) {
  return std::shared_ptr<VQAdvertiseAppRequest>(new VQAdvertiseAppRequest(pageNum, pageSize, std::to_string(type)));
}

std::shared_ptr<VQAdvertiseAppRequest> VQAdvertiseAppRequest::create(int64_t pageNum, int64_t pageSize,
                                                                     const std::vector<int64_t>& typeArray) {
  std::string joined;
  for (size_t i = 0; i < typeArray.size(); ++i) {
    // A comma goes before every element but the first: {3, 7, 9} gives "3,7,9", {5} gives "5", and
    // an empty list leaves "" as the type.
    if (i) joined += ",";
    joined += std::to_string(typeArray[i]);
  }
  return std::shared_ptr<VQAdvertiseAppRequest>(new VQAdvertiseAppRequest(pageNum, pageSize, std::move(joined)));
}

// nullopt collapses to an empty list here, so a caller of this method cannot tell a missing list
// from an empty one.
VQAdvertiseAppRequest::Apps VQAdvertiseAppRequest::advertiseApps() const { return listedApps().value_or(Apps{}); }

std::optional<VQAdvertiseAppRequest::Apps> VQAdvertiseAppRequest::listedApps() const {
  auto result = parseResult();
  if (!result || !result->is_object()) return std::nullopt;
  auto it = result->find("results");
  if (it == result->end() || !it->is_array()) return std::nullopt;
  Apps out;
  for (const auto& e : *it) {
    // Elements that are not objects are dropped, so the result can be shorter than "results".
    if (e.is_object()) out.push_back(JWBaseDataObject::withDictionary<VQAdvertiseApp>(e));
  }
  return out;
}

std::optional<std::string> VQAdvertiseAppRequest::firstLink() const {
  auto result = parseResult();
  if (!result || !result->is_object()) return std::nullopt;
  auto results = result->find("results");
  if (results == result->end() || !results->is_array() || results->empty() || !results->front().is_object())
    return std::nullopt;
  const auto& first = results->front();
  auto link = first.find("link");
  // A first object whose "link" is absent or not a string gives an empty string, not nullopt.
  return link != first.end() && link->is_string() ? link->get<std::string>() : std::string();
}
