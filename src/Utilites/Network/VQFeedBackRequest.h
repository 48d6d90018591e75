#pragma once
// A feedback or wished-book report: POST <maker api base>/api/user_report/ with the common
// arguments, "type" (decimal), "content" and "username" (the given name, or the setting
// "feedback_default_user_name", default "uKlmsz905168071454qrvzy").
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Utilites/Network/VQBaseRequest.h"

class VQFeedBackRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQFeedBackRequest> create(int64_t type, const std::string& content,
                                                   const std::optional<std::string>& userName);
  static std::string defaultUserName();

 protected:
  VQFeedBackRequest(int64_t type, const std::string& content, const std::optional<std::string>& userName);
};
