#pragma once
// The house ads the shelf hands over, kept by slot: picture ads and list ads by their key,
// the native list (slot 60) and the banner list (slot 10) without repeats and handed out in
// turn, and the dynamic shelf ad (slot 80). Which ads the user has clicked survives launches
// ("AdvertiseAppRecord/clickedRecord" in the data folder). It also keeps the maker's own app
// list (slot 0) and the house share of the native banners. Main thread.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ads/Records/VQAdvertiseApp.h"
#include "Utilites/Network/JWRequest.h"

class VQAdvertiseAppRequest;
namespace ui {
class ViewController;
}

class XRAdvertiseAppManage : public std::enable_shared_from_this<XRAdvertiseAppManage> {
 public:
  static XRAdvertiseAppManage& shareManager();
  static void destroy();
  static std::string clickFilePath();

  XRAdvertiseAppManage();
  ~XRAdvertiseAppManage();

  // Starts the app-list request; the shared instance does this when it is made.
  void start();

  // The shelves' house-ad request, first page of 100 of the web notices (type 20), the list and
  // picture ads (30, 40), the maker's apps (0), the native and banner lists (60, 10) and the
  // dynamic ad (80): started for `delegate` in place of `held` (cancelled first). Nothing
  // while the store is not online.
  static void requestShelfAdvertise(std::shared_ptr<VQAdvertiseAppRequest>& held,
                                    std::weak_ptr<JWRequestDelegate> delegate);
  // A tap on the dynamic shelf ad: its app's store sheet over `presenter` (an app of the store
  // with an id) or its link opened, marked clicked and reported. Nothing without the ad.
  void openDynamicAd(const std::shared_ptr<ui::ViewController>& presenter);

  void addAdvertiseApp(const std::shared_ptr<VQAdvertiseApp>& app);
  // A shelf's house-ad answer taken into the library and this register: the web notices (type
  // 20) replace the earlier ones, the dynamic ad (type 80) replaces its tile and is announced once
  // per shelf (`showedStatistics`), the others are added. False for an answer without "results".
  bool applyShelfAdvertise(const VQAdvertiseAppRequest& request, bool& showedStatistics);
  void setAppClicked(const VQAdvertiseApp& app);
  bool bClickedWithApp(const VQAdvertiseApp& app) const;
  int64_t unClickedNumWithType(int64_t type) const;
  // Drops the stored ads of `type` that are not among `apps` (their click marks stay).
  void updateAdvertiseApps(const std::vector<std::shared_ptr<VQAdvertiseApp>>& apps, int64_t type);
  void removeAdvertiseApp(const VQAdvertiseApp& app);

  // The native list, empty when there is none.
  const std::vector<std::shared_ptr<VQAdvertiseApp>>& getVQNativeAds() const { return nativeAds_; }
  bool bHaveNativeAd() const { return !nativeAds_.empty(); }
  const std::shared_ptr<VQAdvertiseApp>& getVQDynamicAd() const { return dynamicAd_; }
  // The image links of the dynamic shelf ad; nullopt without one.
  std::optional<std::vector<std::string>> getVQDynamicAdImages() const;
  // In turn over their lists; null when the list is empty.
  std::shared_ptr<VQAdvertiseApp> getVQNativeAd();
  std::shared_ptr<VQAdvertiseApp> getVQBannerAd();
  std::shared_ptr<VQAdvertiseApp> getVQListNativeAd() { return getVQBannerAd(); }
  // A banner from the house (source 1) or ad network B (source 2) by the house share; this
  // system has no network-B ads, so the house list answers.
  std::shared_ptr<VQAdvertiseApp> getBannerAd(int* source = nullptr);
  bool bHaveBannerAd() const { return !bannerAds_.empty(); }
  // The first app of the maker's list, or null.
  std::shared_ptr<VQAdvertiseApp> getApp() const { return apps_.empty() ? nullptr : apps_.front(); }
  const std::vector<std::shared_ptr<VQAdvertiseApp>>& apps() const { return apps_; }
  // The stored ad under a key, or null.
  std::shared_ptr<VQAdvertiseApp> storedApp(const std::string& strKey) const;

  // "nativeBannerPercent" of the analytics online parameters: {"vaquel": n, "baidu": m}; a
  // house share of 100 when it is not such an object.
  void setAdPercent();
  int64_t vaquelPercent() const { return vaquelPercent_; }
  int64_t baiduPercent() const { return baiduPercent_; }

  // The app list's answer (the request is sent with these two).
  void requestCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);

 private:
  void loadClicks();
  void saveClicks() const;
  static void addUnique(std::vector<std::shared_ptr<VQAdvertiseApp>>& list, const std::shared_ptr<VQAdvertiseApp>& app);
  static std::shared_ptr<VQAdvertiseApp> next(const std::vector<std::shared_ptr<VQAdvertiseApp>>& list, size_t& index);

  std::map<std::string, JWBaseDataObject::Json> stored_;  // strKey → the ad's dictionary
  std::map<std::string, bool> clicks_;
  std::vector<std::shared_ptr<VQAdvertiseApp>> apps_;
  std::vector<std::shared_ptr<VQAdvertiseApp>> nativeAds_;
  std::vector<std::shared_ptr<VQAdvertiseApp>> bannerAds_;
  size_t nativeIndex_ = 0;
  size_t bannerIndex_ = 0;
  std::shared_ptr<VQAdvertiseApp> dynamicAd_;
  std::shared_ptr<VQAdvertiseAppRequest> request_;
  int64_t vaquelPercent_ = 100;
  int64_t baiduPercent_ = 0;
};
