#pragma once
// The online parameters: the file "nokaru_rd1" (a JSON array of {"key", "value"} texts,
// possibly scrambled) fetched once per launch, kept in memory and announced with
// "onlineConfigFinishedNoti" (no object, no user info). Up to 7 attempts in all; unusable
// answers (not a list) and failures draw on the same count. Until a file arrives every
// getter answers as for a missing value, and the ad ids answer their remembered or
// built-in values. Main thread; the lock guards creation and destruction only.
//
// Elements whose "key" or "value" is not a text are skipped.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Utilites/Network/JWRequest.h"

class VQURLType;
class XRAdPercent;
class PZNQ_OnlineConfigRequest;

class XROnlineParmManager : public JWRequestDelegate, public std::enable_shared_from_this<XROnlineParmManager> {
 public:
  // The shared manager; creating it starts the fetch on the main loop's next turn.
  static XROnlineParmManager& shareManager();
  // Releases the shared manager (its fetch is cancelled); the next shareManager fetches anew.
  static void destroy();
  ~XROnlineParmManager() override;

  // Starts the fetch unless parameters are loaded.
  void getOnlineParm();
  bool bLoadConfig() const { return bLoadConfig_; }
  void setBLoadConfig(bool on) { bLoadConfig_ = on; }

  // The raw value of a key, nullopt when the table has none.
  std::optional<std::string> valueForKey(const std::string& key) const;

  // "mogo_keys": one element, picked at load, of the JSON array in the value (at least 9
  // characters); a text element as is, another element as its JSON text. nullopt when the
  // value is shorter, not a JSON array or an empty one.
  std::optional<std::string> getRandomMogoKey() const { return mogoKey_; }
  // "bmogoRandom": YES when it begins, after blanks, with Y, y, T, t or a digit other than 0.
  bool bRandomMogoMode() const;
  // "ad_ext": the jump target built at load from the JSON object in the value (>= 6 characters).
  std::shared_ptr<VQURLType> getURLType() const { return urlType_; }
  std::optional<std::string> getAdName() const;
  std::optional<std::string> getAdURL() const;  // at least 4 characters
  std::optional<std::string> getAdId() const;   // not empty
  std::optional<std::string> getLatestVersion() const;
  std::optional<std::string> getUpdateMessage() const;
  std::optional<std::string> getUpdateURL() const;
  bool bTailAdView() const;  // "1"
  // The store-review switch: the user default "vq_bOnAppStore", or the key
  // "vq_bOnAppStore_<short version>" with a non-zero integer value, which latches the
  // user default for good.
  bool bOnAppStore() const;
  // "second_click_rate": a random number below 100 is below the value.
  bool bSecondClick() const;
  // "ad_percent": a new record from the JSON object in the value (>= 2 characters).
  std::shared_ptr<XRAdPercent> getAdPercent() const;
  std::string getGDTAppId() const;
  std::string getGDTNativeId() const;
  std::string getGDTScreenId() const;
  std::string getBDAppId() const;
  std::string getBDNativeId() const;
  std::optional<std::string> getAppCenterIconURL() const;

  // The online value of `key` when longer than one character (remembered in the user
  // default `localKey`), else the remembered value when longer than one character, else
  // the setting "ad_default_<localKey>", else `defaultValue`.
  std::string setValueFromKey(const std::string& key, const std::string& localKey,
                              const std::string& defaultValue) const;
  // Uniform in 0..count-1; 0 for a count below 1.
  static int64_t randomFromCount(int64_t count);

  void requestCompleted(const std::shared_ptr<JWRequest>& request) override;
  void requestFailed(const std::shared_ptr<JWRequest>& request) override;

  // For tests: attempts left before giving up (starts at 5).
  int64_t retryCount() const { return retryCount_; }

  XROnlineParmManager();

 private:
  void init();
  void pickMogoKey();
  void retryOrStop();

  std::map<std::string, std::string> parmCenter_;
  int64_t retryCount_ = 5;
  std::shared_ptr<PZNQ_OnlineConfigRequest> onlineConfigRequest_;
  std::optional<std::string> mogoKey_;
  std::shared_ptr<VQURLType> urlType_;
  bool bLoadConfig_ = false;
};
