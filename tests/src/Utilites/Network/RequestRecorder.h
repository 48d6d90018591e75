/*
 * Collects delegate callbacks in the order they arrive. Each success or failure appends one Call
 * holding the request, its body and its error code as read at callback time. completedCount
 * tallies the successes.
 */
#pragma once
// A request delegate for tests: records every callback with the request it named.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Utilites/Network/JWRequest.h"

namespace requesttest {

struct Recorder : JWRequestDelegate {
  struct Call {
    bool completed;
    std::shared_ptr<JWRequest> request;
    std::string body;
    int64_t errCode;
  };
  std::vector<Call> calls;
  void requestCompleted(const std::shared_ptr<JWRequest>& r) override {
    calls.push_back({true, r, r->receiveData(), r->errCode()});
  }
  void requestFailed(const std::shared_ptr<JWRequest>& r) override {
    calls.push_back({false, r, r->receiveData(), r->errCode()});
  }
  size_t completedCount() const {
    size_t n = 0;
    // Failed calls add zero, so this equals calls.size() only when no request failed.
    for (const auto& c : calls) n += c.completed ? 1 : 0;
    return n;
  }
};

}  // namespace requesttest
