#pragma once
// One page of the maker's font catalogue ("api/res"): {"count", "next", "previous",
// "results": [resource objects]}. `result` is never null after reading: an answer without
// "results", or whose "results" is not a list, gives an empty list; entries that are not
// objects are skipped. A value of the wrong kind leaves its field at the default.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OlderPanels/Records/VQResource.h"
#include "Utilites/JWBaseDataObject.h"

class VQResourceList : public JWBaseDataObject {
 public:
  void initWithDictionary(const Json& dict) override;
  // {"count", "next", "previous", "results": [records]}.
  std::optional<Json> proxyForJson() const override;

  int64_t count() const { return count_; }
  void setCount(int64_t v) { count_ = v; }
  // nullopt: absent or null in the answer.
  const std::optional<std::string>& next() const { return next_; }
  void setNext(std::optional<std::string> v) { next_ = std::move(v); }
  const std::optional<std::string>& previous() const { return previous_; }
  void setPrevious(std::optional<std::string> v) { previous_ = std::move(v); }
  const std::vector<std::shared_ptr<VQResource>>& result() const { return result_; }
  void setResult(std::vector<std::shared_ptr<VQResource>> v) { result_ = std::move(v); }

 private:
  int64_t count_ = 0;
  std::optional<std::string> next_;
  std::optional<std::string> previous_;
  std::vector<std::shared_ptr<VQResource>> result_;
};
