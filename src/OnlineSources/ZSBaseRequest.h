#pragma once
// The base of the ZS service's requests: GET, no common arguments, the service's own client
// user agent (the sender then sends its ZS user agent and, for addresses holding the ZS
// domain word, the ZS headers), and plain JSON answers without any unscrambling.
//
// The three bases of the service are settings (no trailing "/" unless said):
//   "zs_api_base"      the API base        (default http://127.0.0.1:18080/zsvcbook/api)
//   "zs_chapter_base"  the chapter base, ending in "chapter/"
//                                          (default http://127.0.0.1:18080/zsvcbook/chapter/)
//   "zs_image_base"    the cover base      (default http://127.0.0.1:18080/zsvcbook/img)
// Main thread.
#include <memory>
#include <optional>
#include <string>

#include "Utilites/Network/JWRequest.h"

class ZSBaseRequest : public JWRequest {
 public:
  // The user agent every ZS request carries at creation.
  static constexpr const char* kDefaultUserAgent = "ZuvUzeZe/2.21.10 (iPhone; iOS 8.1.2; Scale/2.00)";

  static std::shared_ptr<ZSBaseRequest> create(std::string urlString);

  // The answer decoded as UTF-8 and read as lenient JSON; nullopt when either fails.
  std::optional<Json> parseBody(std::string_view body) const override;
  // "detail" of an object answer when it is a text.
  std::optional<std::string> errorText() const override;

  // "<product>/2.21.10 (iPhone; iOS <system version>; Scale/<screen scale, 2 decimals>)".
  static std::string initUserAgent();

  static std::string apiBase();
  static std::string chapterBase();
  static std::string imageBase();

 protected:
  explicit ZSBaseRequest(std::string urlString);
};
