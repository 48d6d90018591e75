#pragma once
// One page of the maker's font catalogue: GET <maker API base>/api/res with "page", "psize"
// and "type" (decimal) beside the common arguments. The answer reads as a VQResourceList.
#include <memory>

#include "Utilites/Network/VQBaseRequest.h"

class VQResourceList;

class VQResourceListRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQResourceListRequest> create(int64_t page, int64_t pageSize, int64_t type);
  // The page of the answer when it is a JSON object; null otherwise.
  std::shared_ptr<VQResourceList> resourceList() const;

 protected:
  VQResourceListRequest(int64_t page, int64_t pageSize, int64_t type);
};
