#pragma once
// The house-ad list: GET <maker api base>/api/generalize with the common arguments and
// "page", "psize", "type" (decimal; a list of types joined by ","). The answer is an object
// whose "results" is a list of house-ad objects (VQAdvertiseApp).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Ads/Records/VQAdvertiseApp.h"
#include "Utilites/Network/VQBaseRequest.h"

class VQAdvertiseAppRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQAdvertiseAppRequest> create(int64_t pageNum, int64_t pageSize, int64_t type);
  // An empty list sends an empty "type".
  static std::shared_ptr<VQAdvertiseAppRequest> create(int64_t pageNum, int64_t pageSize,
                                                       const std::vector<int64_t>& typeArray);

  using Apps = std::vector<std::shared_ptr<VQAdvertiseApp>>;
  // The records of "results" (non-object elements skipped); empty for any other answer.
  Apps advertiseApps() const;
  // The same, but nullopt unless the answer is an object whose "results" is a list: for the
  // pages that keep what they show when the answer is no list.
  std::optional<Apps> listedApps() const;
  // The "link" of the first element of "results" when that element is an object (empty when
  // the link is no text); nullopt without such a first element.
  std::optional<std::string> firstLink() const;

 protected:
  VQAdvertiseAppRequest(int64_t pageNum, int64_t pageSize, std::string type);
};
