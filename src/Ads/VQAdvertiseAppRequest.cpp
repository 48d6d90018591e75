#include "Ads/VQAdvertiseAppRequest.h"

#include "Utilites/ToolUtility.h"

VQAdvertiseAppRequest::VQAdvertiseAppRequest(int64_t pageNum, int64_t pageSize, std::string type)
    : VQBaseRequest(ToolUtility::makerApiBase() + "/api/generalize") {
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
    if (i) joined += ",";
    joined += std::to_string(typeArray[i]);
  }
  return std::shared_ptr<VQAdvertiseAppRequest>(new VQAdvertiseAppRequest(pageNum, pageSize, std::move(joined)));
}

std::vector<std::shared_ptr<VQAdvertiseApp>> VQAdvertiseAppRequest::advertiseApps() const {
  std::vector<std::shared_ptr<VQAdvertiseApp>> out;
  auto result = parseResult();
  if (!result || !result->is_object()) return out;
  auto it = result->find("results");
  if (it == result->end() || !it->is_array()) return out;
  for (const auto& e : *it) {
    if (e.is_object()) out.push_back(JWBaseDataObject::withDictionary<VQAdvertiseApp>(e));
  }
  return out;
}
