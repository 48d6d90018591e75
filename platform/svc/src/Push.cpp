/*
 * Keeps push state in one lazily made PushState: the registered types, the set-up options, the
 * token the application hands back, the alias and a count of handled payloads. The device token
 * comes from a file in the data folder and is made from random hexadecimal digits when that file
 * is missing or invalid. Token and alias callbacks reach the caller on a later turn of the main
 * loop.
 */
#include "svc/Push.h"

#include <random>

#include <nlohmann/json.hpp>

#include "base/Files.h"
#include "base/Log.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/Shared.h"

namespace svc {
namespace {

struct PushState {
  unsigned types = 0;
  bool setUp = false;
  std::optional<std::string> appKey;
  std::string channel;
  bool production = false;
  std::string token;
  std::string alias;
  size_t handled = 0;
};

base::SharedSlot<PushState> pushSlot;
PushState& pushState() {
  return *pushSlot.get([] { return std::make_shared<PushState>(); });
}

// Only exactly 64 lower-case hexadecimal characters pass; upper-case digits are refused.
bool isHexToken(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

std::filesystem::path Push::tokenPath() { return base::Sandbox::applicationSupport() / "Push" / "device_token"; }

std::string Push::deviceToken() {
  auto path = tokenPath();
  // A kept file whose text fails isHexToken is replaced by a new token.
  if (auto text = base::readFile(path); text && isHexToken(*text)) return *text;
  std::random_device rd;
  static const char* hex = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 64; ++i) token += hex[rd() % 16];
  base::createDirectories(path.parent_path());
  // When the write fails the token is still returned, but the next call makes a different one.
  if (!base::writeFileAtomically(path, token)) base::logError("push: cannot keep the device token");
  return token;
}

void Push::registerForRemoteNotificationTypes(unsigned types, std::function<void(const std::string&)> onToken) {
  pushState().types = types;
  // The token is fixed now; only the callback waits for a later turn.
  std::string token = deviceToken();
  base::RunLoop::main().post([onToken = std::move(onToken), token] {
    if (onToken) onToken(token);
  });
}

unsigned Push::registeredTypes() { return pushState().types; }

void Push::setupWithOption(const base::Json* launchPayload, const std::optional<std::string>& appKey,
                           const std::string& channel, bool production) {
  auto& s = pushState();
  s.setUp = true;
  s.appKey = appKey;
  s.channel = channel;
  s.production = production;
  // A launch payload counts as one handled notification only when it is a JSON object.
  if (launchPayload && launchPayload->is_object()) ++s.handled;
  if (!appKey) base::logInfo("push: set up without an app key");
}

bool Push::isSetUp() { return pushState().setUp; }
const std::optional<std::string>& Push::appKey() { return pushState().appKey; }
const std::string& Push::channel() { return pushState().channel; }
bool Push::isProduction() { return pushState().production; }

void Push::registerDeviceToken(const std::string& token) {
  // Any valid token replaces the one held; the log line leaves the token out.
  if (!isHexToken(token)) {
    base::logError("push: refused a device token that is not 64 hexadecimal characters");
    return;
  }
  pushState().token = token;
}

bool Push::hasDeviceToken() { return !pushState().token.empty(); }

void Push::setAlias(const std::string& alias, std::function<void(int, const std::string&)> callback) {
  int result = 0;
  // The limit counts bytes; a refused alias leaves the previous one in place, and the callback
  // gets the alias asked for either way.
  if (alias.empty() || alias.size() > 40)
    result = 6002;
  else
    pushState().alias = alias;
  base::RunLoop::main().post([callback = std::move(callback), result, alias] {
    if (callback) callback(result, alias);
  });
}

const std::string& Push::alias() { return pushState().alias; }

void Push::handleRemoteNotification(const base::Json&) { ++pushState().handled; }
size_t Push::handledNotificationCount() { return pushState().handled; }

std::optional<Push::Delivery> Push::deliveryNamed(std::string_view name) {
  // Names match exactly, case included.
  if (name == "launch") return Delivery::Launch;
  if (name == "active") return Delivery::Active;
  if (name == "background") return Delivery::Background;
  return std::nullopt;
}

std::optional<base::Json> Push::readPayloadFile(const std::filesystem::path& path) {
  auto text = base::readFile(path);
  if (!text) {
    base::logError("push: cannot read the payload file " + path.string());
    return std::nullopt;
  }
  auto json = base::parseJsonLenient(*text);
  if (!json || !json->is_object()) {
    base::logError("push: the payload file " + path.string() + " holds no JSON object");
    return std::nullopt;
  }
  return json;
}

}  // namespace svc
