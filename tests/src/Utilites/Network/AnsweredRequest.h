#pragma once
// For the tests of what a request reads from its answer: the request as if its answer had
// arrived with `body`.
#include <memory>
#include <string>

namespace requesttest {

template <class Request>
std::shared_ptr<Request> answered(std::shared_ptr<Request> request, const std::string& body) {
  request->setReceiveData(body);
  return request;
}

}  // namespace requesttest
