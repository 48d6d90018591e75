/*
 * Keeps the online parameters as a key-to-text table and answers every getter from it.
 * shareManager builds the one shared instance in a slot, and init posts getOnlineParm to the main
 * loop; the request calls back requestCompleted or requestFailed. A failure or an unreadable
 * answer goes to retryOrStop, which starts the same request again after a growing pause until the
 * count drops below zero. A good answer is merged into the table, picks the mogo key, posts the
 * finished notification and rebuilds the URL type. The ad id getters fall back through the user
 * defaults and then the settings.
 */
#include "Utilites/Network/XROnlineParmManager.h"

#include <algorithm>
#include <cctype>
#include <random>

#include "Ads/Records/VQURLType.h"
#include "Ads/Records/XRAdPercent.h"
#include "Utilites/Network/PZNQ_OnlineConfigRequest.h"
#include "Utilites/ToolUtility.h"
#include "base/Dispatch.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Notifications.h"
#include "base/RunLoop.h"
#include "base/Settings.h"
#include "base/Shared.h"
#include "base/UserDefaults.h"
#include "Utilites/TextHelpers.h"
#include "Utilites/NotificationNames.h"

namespace {
// Created lazily by shareManager through the factory given to get; destroy empties it so the next
// call builds and fetches anew.
base::SharedSlot<XROnlineParmManager> gXROnlineParmManagerSlot;

// The lenient parse must also give the wanted kind: "[1]" asked for as an object, or "{}" asked
// for as an array, gives nullopt.
std::optional<nlohmann::json> parseKind(const std::string& text, bool wantArray) {
  auto j = base::parseJsonLenient(text);
  if (!j || (wantArray ? !j->is_array() : !j->is_object())) return std::nullopt;
  return j;
}

// The pause in seconds before the retry made with `retriesLeft` retries left (5 for the first).
double retryPause(int64_t retriesLeft) {
  // 2, 4, 8, 16, 32 and 60 s before the six retries: a server that never answers holds one
  // request slot for one time-out at a time, with the network free between the tries.
  const int64_t done = std::clamp<int64_t>(5 - retriesLeft, 0, 5);
  // The clamp keeps the shift in 0..5, so any count above 5 waits 2 s and any count below 0 waits
  // 60 s; at 0 left, 2 × 32 = 64 is capped to 60.
  return std::min(60.0, 2.0 * static_cast<double>(int64_t{1} << done));
}
}  // namespace

XROnlineParmManager& XROnlineParmManager::shareManager() {
  return *gXROnlineParmManagerSlot.get([] {
    auto manager = std::make_shared<XROnlineParmManager>();
    // init runs only after make_shared has handed ownership to a shared_ptr, because
    // weak_from_this is empty inside the constructor and the posted fetch would never run.
    manager->init();
    return manager;
  });
}

void XROnlineParmManager::destroy() { gXROnlineParmManagerSlot.reset(); }

XROnlineParmManager::XROnlineParmManager() = default;

// Cancelling here keeps a destroyed manager from being called back by its request.
XROnlineParmManager::~XROnlineParmManager() {
  if (onlineConfigRequest_) onlineConfigRequest_->cancel();
}

void XROnlineParmManager::init() {
  retryCount_ = 5;
  parmCenter_.clear();
  // The fetch starts on the loop's next turn: a screen that makes the manager while it lays out
  // draws its frame first, without the network's start-up (loading the HTTP library holds the
  // loader's lock, which the drawing's font threads wait for) on its way.
  std::weak_ptr<XROnlineParmManager> weak = weak_from_this();
  base::postOnMain([weak] {
    if (auto me = weak.lock()) me->getOnlineParm();
  });
  mogoKey_.reset();
  bLoadConfig_ = false;
}

void XROnlineParmManager::getOnlineParm() {
  // Once any answer has filled the table, later calls do nothing; otherwise a running request is
  // cancelled first, so only one request is ever outstanding.
  if (!parmCenter_.empty()) return;
  if (onlineConfigRequest_) onlineConfigRequest_->cancel();
  onlineConfigRequest_ = PZNQ_OnlineConfigRequest::create();
  onlineConfigRequest_->start(weak_from_this(), &XROnlineParmManager::requestCompleted,
                              &XROnlineParmManager::requestFailed);
}

// retryCount_ counts 5 down to 0, giving six retries after the first attempt; once it reaches -1
// the next failure only logs.
void XROnlineParmManager::retryOrStop() {
  if (retryCount_ >= 0) {
    const double pause = retryPause(retryCount_);
    --retryCount_;
    std::weak_ptr<XROnlineParmManager> weak = weak_from_this();
    base::RunLoop::main().performAfter(this, pause, [weak] {
      auto me = weak.lock();
      // The delayed start is dropped when the manager is gone, the request was cleared, or a table
      // arrived in the meantime; the same request object is started again, not a new one.
      if (!me || !me->onlineConfigRequest_ || !me->parmCenter_.empty()) return;
      me->onlineConfigRequest_->start(weak, &XROnlineParmManager::requestCompleted,
                                      &XROnlineParmManager::requestFailed);
    });
    return;
  }
  // A negative code stands for an answer that arrived but could not be read; the table stays as it
  // was, so the getters keep their missing-value answers.
  const int64_t code = onlineConfigRequest_->errCode();
  base::logInfo("online parameters: no usable answer from " + onlineConfigRequest_->urlString() +
                (code < 0 ? std::string(" (the answer could not be read)") : " (error " + std::to_string(code) + ")") +
                "; the built-in values stay");
}

// The answers of the request held: one replaced or withdrawn hands nothing over.
void XROnlineParmManager::requestCompleted(const std::shared_ptr<JWRequest>&) {
  // An answer that gives no parameters counts against the same retry count as a network failure.
  auto values = onlineConfigRequest_->parameters();
  if (!values) {
    retryOrStop();
    return;
  }
  // Keys already present are overwritten and keys absent from the answer are kept.
  for (auto& [key, value] : *values) parmCenter_[key] = std::move(value);
  pickMogoKey();
  base::NotificationCenter::defaultCenter().post(notify::kOnlineConfigFinished);
  // Reset first, so an "ad_ext" that is missing, shorter than 6 characters or not a JSON object
  // leaves no URL type from an earlier answer.
  urlType_.reset();
  if (auto ext = valueForKey("ad_ext"); ext && ext->size() >= 6) {
    if (auto j = parseKind(*ext, false)) urlType_ = JWBaseDataObject::withDictionary<VQURLType>(*j);
  }
  bLoadConfig_ = true;
}

void XROnlineParmManager::requestFailed(const std::shared_ptr<JWRequest>&) { retryOrStop(); }

void XROnlineParmManager::pickMogoKey() {
  mogoKey_.reset();
  auto value = valueForKey("mogo_keys");
  if (!value || value->size() < 9) return;
  auto keys = parseKind(*value, true);
  if (!keys || keys->empty()) return;
  // With three keys the index is 0, 1 or 2, chosen uniformly.
  const auto& picked = (*keys)[static_cast<size_t>(randomFromCount(static_cast<int64_t>(keys->size())))];
  // A non-text element is written back as JSON, so the number 42 gives "42".
  mogoKey_ = picked.is_string() ? picked.get<std::string>() : base::writeJson(picked);
}

int64_t XROnlineParmManager::randomFromCount(int64_t count) {
  if (count < 1) return 0;
  // One engine per thread, seeded once from the device's random source.
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  return std::uniform_int_distribution<int64_t>(0, count - 1)(engine);
}

std::optional<std::string> XROnlineParmManager::valueForKey(const std::string& key) const {
  auto it = parmCenter_.find(key);
  if (it == parmCenter_.end()) return std::nullopt;
  return it->second;
}

bool XROnlineParmManager::bRandomMogoMode() const {
  auto value = valueForKey("bmogoRandom");
  if (!value) return false;
  size_t i = 0;
  while (i < value->size() && std::isspace(static_cast<unsigned char>((*value)[i]))) ++i;
  // An empty or all-blank value counts as NO; "-1" is also NO, since '-' is not one of the
  // accepted first characters.
  if (i == value->size()) return false;
  char c = (*value)[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::optional<std::string> XROnlineParmManager::getAdName() const { return valueForKey("ad_name"); }

std::optional<std::string> XROnlineParmManager::getAdURL() const {
  auto v = valueForKey("ad_url");
  if (!v || v->size() < 4) return std::nullopt;
  return v;
}

std::optional<std::string> XROnlineParmManager::getAdId() const {
  auto v = valueForKey("ad_id");
  if (!v || v->empty()) return std::nullopt;
  return v;
}

std::optional<std::string> XROnlineParmManager::getLatestVersion() const { return valueForKey("latest_version"); }
std::optional<std::string> XROnlineParmManager::getUpdateMessage() const { return valueForKey("update_message"); }
std::optional<std::string> XROnlineParmManager::getUpdateURL() const { return valueForKey("update_url"); }
std::optional<std::string> XROnlineParmManager::getAppCenterIconURL() const { return valueForKey("appCenterIconURL"); }

// Only the exact text "1" counts; "01" and "1 " give NO.
bool XROnlineParmManager::bTailAdView() const { return valueForKey("bTailAdView") == std::optional<std::string>("1"); }

bool XROnlineParmManager::bOnAppStore() const {
  auto& defaults = base::UserDefaults::standard();
  // Once latched, the online value is never consulted again; with version "2.3" the key read is
  // "vq_bOnAppStore_2.3".
  if (defaults.boolForKey("vq_bOnAppStore")) return true;
  auto value = valueForKey(std::string("vq_bOnAppStore") + "_" + ToolUtility::appVersionNumberDisplayString());
  if (!value || textutil::integerValue(*value) == 0) return false;
  defaults.setBool("vq_bOnAppStore", true);
  return true;
}

bool XROnlineParmManager::bSecondClick() const {
  auto value = valueForKey("second_click_rate");
  if (!value) return false;
  // With "30" the draw is 0..99 and YES comes when it is below 30, so about 30 calls in 100; a
  // value of 0 or less never passes, 100 or more always passes.
  return randomFromCount(100) < textutil::integerValue(*value);
}

std::shared_ptr<XRAdPercent> XROnlineParmManager::getAdPercent() const {
  auto value = valueForKey("ad_percent");
  if (!value || value->size() < 2) return nullptr;
  auto j = parseKind(*value, false);
  if (!j) return nullptr;
  return JWBaseDataObject::withDictionary<XRAdPercent>(*j);
}

std::string XROnlineParmManager::setValueFromKey(const std::string& key, const std::string& localKey,
                                                 const std::string& defaultValue) const {
  auto& defaults = base::UserDefaults::standard();
  auto remembered = defaults.stringForKey(localKey);
  auto online = valueForKey(key);
  // A one-character online value is ignored just as a missing one is.
  if (online && online->size() > 1) {
    // The user default is written only when it differs from the online value, so a repeated value
    // costs no write.
    if (remembered && remembered->size() >= 2 && *remembered == *online) return *online;
    defaults.setString(localKey, *online);
    return *online;
  }
  if (remembered && remembered->size() > 1) return *remembered;
  // The settings key is built from the local key, for example "ad_default_gdtAppid", and the
  // built-in value is used only when the settings have none.
  return base::Settings::string("ad_default_" + localKey, defaultValue);
}

// Each id getter passes the same name as both online key and remembered key, with its own built-in
// value.
std::string XROnlineParmManager::getGDTAppId() const { return setValueFromKey("gdtAppid", "gdtAppid", "2097648253"); }
std::string XROnlineParmManager::getGDTNativeId() const {
  return setValueFromKey("gdtNativePosid", "gdtNativePosid", "7261840956372815");
}
std::string XROnlineParmManager::getGDTScreenId() const {
  return setValueFromKey("gdtInterstitialPosid", "gdtInterstitialPosid", "4917352806183647");
}
std::string XROnlineParmManager::getBDAppId() const { return setValueFromKey("baiduAppid", "baiduAppid", "9158304"); }
std::string XROnlineParmManager::getBDNativeId() const {
  return setValueFromKey("baiduNativePosid", "baiduNativePosid", "9d4a2c61");
}
