/*
 * Builds the arguments that every request to the maker's server carries, and turns its answers
 * into JSON. The constructor resets both argument tables to "format" and then calls each setter.
 * Each setter writes its key through setCommonArgument into both tables, so GET and POST send the
 * same common set. parseBody tries the text as plain JSON first and falls back to ASEncrpy
 * unscrambling.
 */
#include "Utilites/Network/VQBaseRequest.h"

#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/Network/ASEncrpy.h"
#include "base/DeviceIdentity.h"
#include "base/Json.h"
#include "base/UserDefaults.h"

VQBaseRequest::VQBaseRequest(std::string urlString) : JWRequest(std::move(urlString)) {
  // Assignment replaces anything the tables held, so every table starts from "format" alone.
  getArguments() = {{"format", "json"}};
  postArguments() = {{"format", "json"}};
  setDeviceType("IOS");
  setVer("1.0");
  setAppid(kAppId);
  setNetworkStatus();
  setAppType();
  setSysVersion();
  setUUID();
}

std::shared_ptr<VQBaseRequest> VQBaseRequest::create(std::string urlString) {
  return std::shared_ptr<VQBaseRequest>(new VQBaseRequest(std::move(urlString)));
}

void VQBaseRequest::setCommonArgument(const std::string& key, const std::string& value) {
  getArguments()[key] = value;
  postArguments()[key] = value;
}

void VQBaseRequest::setDeviceType(std::string value) {
  deviceType_ = std::move(value);
  setCommonArgument("devicetype", deviceType_);
}

void VQBaseRequest::setVer(std::string value) {
  ver_ = std::move(value);
  setCommonArgument("ver", ver_);
}

void VQBaseRequest::setAppid(std::string value) {
  appid_ = std::move(value);
  setCommonArgument("appid", appid_);
}

void VQBaseRequest::setNetworkStatus() {
  // The status is read once here, when the request is built, not when it is sent.
  setCommonArgument("net_status", JWNetworkStatusManagement::shareManager().networkStatus() == 2 ? "1" : "0");
}

void VQBaseRequest::setAppType() { setCommonArgument("apptype", "xs"); }
void VQBaseRequest::setSysVersion() { setCommonArgument("sversion", getSysVersion()); }
void VQBaseRequest::setUUID() { setCommonArgument("uuid", getOpenUdid()); }

std::string VQBaseRequest::getOpenUdid() {
  auto stored = base::UserDefaults::standard().stringForKey("AdvertiseIdentifier");
  // A stored value of zero or one character falls through to the platform identifier.
  if (stored && stored->size() > 1) return *stored;
  return base::DeviceIdentity::advertisingIdentifier();
}

std::string VQBaseRequest::getSysVersion() { return base::DeviceIdentity::systemVersion(); }

std::optional<nlohmann::json> VQBaseRequest::parseBody(std::string_view body) const {
  // A body that does not decode as UTF-8 gives nullopt without trying to unscramble it.
  auto text = base::decodeToUtf8(body, base::TextEncoding::Utf8);
  if (!text) return std::nullopt;
  const base::JsonLimits limits = answerLimits();
  auto plain = base::parseJsonLenient(*text, limits);
  // For example, "[1]" returns at once. "42" parses as a number, so the unscrambled text is tried;
  // an object or list from it wins, otherwise 42 is returned.
  if (plain && (plain->is_object() || plain->is_array())) return plain;
  std::optional<Json> unscrambled;
  if (auto clear = ASEncrpy::deStrEncrypt(*text)) unscrambled = base::parseJsonLenient(*clear, limits);
  if (plain) {
    if (unscrambled && (unscrambled->is_object() || unscrambled->is_array())) return unscrambled;
    return plain;
  }
  return unscrambled;
}

std::optional<std::string> VQBaseRequest::errorText() const {
  auto result = parseResult();
  // Only an object answer can carry "detail"; list answers and answers that fail to parse give
  // nullopt.
  if (!result || !result->is_object()) return std::nullopt;
  auto it = result->find("detail");
  if (it == result->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}
