/*
 * A POST request that carries a user report's type, content and user name in the form arguments;
 * it is made only through create.
 */
#include "Utilites/Network/VQFeedBackRequest.h"

#include "Utilites/ToolUtility.h"
#include "base/Settings.h"

std::string VQFeedBackRequest::defaultUserName() {
  return base::Settings::string("feedback_default_user_name", "uKlmsz905168071454qrvzy");
}

VQFeedBackRequest::VQFeedBackRequest(int64_t type, const std::string& content,
                                     const std::optional<std::string>& userName)
    : VQBaseRequest(ToolUtility::makerApiBase() + "/api/user_report/") {
  setRequestMethod("POST");
  postArguments()["type"] = std::to_string(type);
  postArguments()["content"] = content;
  // Only a missing name uses the setting; an empty string that is given is sent as it is.
  postArguments()["username"] = userName ? *userName : defaultUserName();
}

std::shared_ptr<VQFeedBackRequest> VQFeedBackRequest::create(int64_t type, const std::string& content,
                                                             const std::optional<std::string>& userName) {
  return std::shared_ptr<VQFeedBackRequest>(new VQFeedBackRequest(type, content, userName));
}
