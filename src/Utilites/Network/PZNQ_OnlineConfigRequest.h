#pragma once
// The online-parameter file: GET <online param base>/nokaru_rd1 with the common arguments.
// The base is the setting "online_param_base" (default "http://127.0.0.1:18080").
#include <memory>
#include <string>

#include "Utilites/Network/VQBaseRequest.h"

class PZNQ_OnlineConfigRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<PZNQ_OnlineConfigRequest> create();
  static std::string onlineParamBase();

 protected:
  PZNQ_OnlineConfigRequest();
};
