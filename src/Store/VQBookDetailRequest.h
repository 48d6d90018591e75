#pragma once
// The page of one downloadable book: GET <maker api base>/api/books/<id> with the common
// arguments. The answer is one object, read by VQBookDetail::initWithDictionary.
#include <cstdint>
#include <memory>

#include "Store/Records/VQBookDetail.h"
#include "Utilites/Network/VQBaseRequest.h"

class VQBookDetailRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQBookDetailRequest> initWithBookID(int64_t bookID);

  // The page of an object answer; nullptr for any other answer.
  std::shared_ptr<VQBookDetail> detail() const;

 protected:
  explicit VQBookDetailRequest(int64_t bookID);
};
