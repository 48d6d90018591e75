#pragma once
// The online-parameter file: GET <online param base>/nokaru_rd1 with the common arguments.
// The base is the setting "online_param_base" (default "http://127.0.0.1:18080"). The answer
// is a list of {"key", "value"} objects.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Utilites/Network/VQBaseRequest.h"

class PZNQ_OnlineConfigRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<PZNQ_OnlineConfigRequest> create();
  static std::string onlineParamBase();

  // The values by key of the elements whose "key" and "value" are texts (the others skipped;
  // a later key wins); nullopt when the answer is no list.
  std::optional<std::map<std::string, std::string>> parameters() const;

 protected:
  PZNQ_OnlineConfigRequest();
};
