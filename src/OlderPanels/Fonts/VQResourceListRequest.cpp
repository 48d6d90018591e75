/*
 * Builds the GET request for one page of the maker's font catalogue and turns its JSON answer into
 * a VQResourceList.
 */
#include "OlderPanels/Fonts/VQResourceListRequest.h"

#include "OlderPanels/Records/VQResourceList.h"
#include "Utilites/ToolUtility.h"

VQResourceListRequest::VQResourceListRequest(int64_t page, int64_t pageSize, int64_t type)
    : VQBaseRequest(ToolUtility::makerApiBase() + "/" + "api/res") {
  // Each value is sent as decimal text; page 2 with pageSize 30 sends "2" and "30".
  getArguments()["page"] = std::to_string(page);
  getArguments()["psize"] = std::to_string(pageSize);
  getArguments()["type"] = std::to_string(type);
}

std::shared_ptr<VQResourceListRequest> VQResourceListRequest::create(int64_t page, int64_t pageSize, int64_t type) {
  // The constructor is protected, so std::make_shared cannot reach it.
  return std::shared_ptr<VQResourceListRequest>(new VQResourceListRequest(page, pageSize, type));
}

std::shared_ptr<VQResourceList> VQResourceListRequest::resourceList() const {
  auto answer = parseResult();
  // No parsed answer, or an answer that is not an object (such as an array), gives null.
  if (!answer || !answer->is_object()) return nullptr;
  return JWBaseDataObject::withDictionary<VQResourceList>(*answer);
}
