#include "Utilites/Network/PZNQ_OnlineConfigRequest.h"

#include "base/Settings.h"

std::string PZNQ_OnlineConfigRequest::onlineParamBase() {
  std::string base = base::Settings::string("online_param_base", "http://127.0.0.1:18080");
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

PZNQ_OnlineConfigRequest::PZNQ_OnlineConfigRequest() : VQBaseRequest(onlineParamBase() + "/" + VQBaseRequest::kAppId) {}

std::shared_ptr<PZNQ_OnlineConfigRequest> PZNQ_OnlineConfigRequest::create() {
  return std::shared_ptr<PZNQ_OnlineConfigRequest>(new PZNQ_OnlineConfigRequest());
}
