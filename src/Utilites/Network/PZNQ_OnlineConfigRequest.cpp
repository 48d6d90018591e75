/*
 * Builds the online-parameter request from a configurable base, and reads its answer as a table of
 * texts by key.
 */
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

std::optional<std::map<std::string, std::string>> PZNQ_OnlineConfigRequest::parameters() const {
  auto result = parseResult();
  if (!result || !result->is_array()) return std::nullopt;
  std::map<std::string, std::string> values;
  for (const auto& element : *result) {
    // Elements that are not objects are skipped rather than failing the whole list.
    if (!element.is_object()) continue;
    auto key = element.find("key");
    auto value = element.find("value");
    if (key == element.end() || value == element.end() || !key->is_string() || !value->is_string()) continue;
    values[key->get<std::string>()] = value->get<std::string>();
  }
  return values;
}
