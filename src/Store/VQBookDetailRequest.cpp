/*
 * Builds the GET request for one book's detail from its ID and reads the answer as a VQBookDetail,
 * but only when the parsed result is a JSON object.
 */
#include "Store/VQBookDetailRequest.h"

#include "Utilites/ToolUtility.h"

VQBookDetailRequest::VQBookDetailRequest(int64_t bookID)
    : VQBaseRequest(ToolUtility::makerApiBase() + "/api/books/" + std::to_string(bookID)) {
  setRequestMethod("GET");
}

std::shared_ptr<VQBookDetailRequest> VQBookDetailRequest::initWithBookID(int64_t bookID) {
  return std::shared_ptr<VQBookDetailRequest>(new VQBookDetailRequest(bookID));
}

std::shared_ptr<VQBookDetail> VQBookDetailRequest::detail() const {
  auto result = parseResult();
  if (!result || !result->is_object()) return nullptr;
  return JWBaseDataObject::withDictionary<VQBookDetail>(*result);
}
