/*
 * Keeps the house-ad register. Shelf answers go through applyShelfAdvertise into the library and
 * into addAdvertiseApp, which sorts each ad by its type: native and banner ads go to rotating
 * lists, type 80 becomes the single dynamic ad, and every other ad is stored as a dictionary keyed
 * by strKey. Click marks live in clicks_ and the whole map is rewritten to the click file whenever
 * a mark is added, set or removed; stored_ and the lists stay in memory only. The shared instance
 * loads the click file and the online percentages when it is built, then starts the app-list
 * request, whose answer fills apps_.
 */
#include "Ads/XRAdvertiseAppManage.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Ads/VQAdvertiseAppRequest.h"
#include "Ads/VQAdvertiseShowStatisticsRequest.h"
#include "Ads/VQAdvertiseStatisticsRequest.h"
#include "Ads/XRAdvertiseJumpManager.h"
#include "ReadCore/Library/JWBookManager.h"
#include "Utilites/JWBaseDataObject.h"
#include "Utilites/ToolUtility.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Shared.h"
#include "svc/Analytics.h"
#include "ui/Application.h"
#include "ui/ViewController.h"

namespace {

base::SharedSlot<XRAdvertiseAppManage> gXRAdvertiseAppManageSlot;

// The maker's own reader never advertises itself.

}  // namespace

// Built lazily on first use. start() runs after make_shared because weak_from_this() is still
// empty inside the constructor, so the request could not be tied to this instance there.
XRAdvertiseAppManage& XRAdvertiseAppManage::shareManager() {
  return *gXRAdvertiseAppManageSlot.get([] {
    auto manager = std::make_shared<XRAdvertiseAppManage>();
    manager->start();
    return manager;
  });
}

// The next shareManager call builds a fresh instance, which reloads the click file and sends the
// app-list request again.
void XRAdvertiseAppManage::destroy() { gXRAdvertiseAppManageSlot.reset(); }

std::string XRAdvertiseAppManage::clickFilePath() {
  return ToolUtility::libraryDirectory() + "/AdvertiseAppRecord/clickedRecord";
}

// The record folder must exist before loadClicks and saveClicks use the click file inside it. A
// failure here is only logged.
XRAdvertiseAppManage::XRAdvertiseAppManage() {
  const auto folder = ToolUtility::libraryDirectory() + "/AdvertiseAppRecord";
  if (!base::isDirectory(folder) && !base::createDirectories(folder))
    base::logError("house ads: cannot create " + folder);
  loadClicks();
  setAdPercent();
}

// An unfinished app-list request is cancelled so that it does not outlive this instance.
XRAdvertiseAppManage::~XRAdvertiseAppManage() {
  if (request_) request_->cancel();
}

void XRAdvertiseAppManage::start() {
  // Calling start again replaces any request still under way, and cancels the old one first.
  if (request_) request_->cancel();
  request_ = VQAdvertiseAppRequest::create(1, 100, 0);
  request_->start(weak_from_this(), &XRAdvertiseAppManage::requestCompleted, &XRAdvertiseAppManage::requestFailed);
}

void XRAdvertiseAppManage::requestShelfAdvertise(std::shared_ptr<VQAdvertiseAppRequest>& held,
                                                 std::weak_ptr<JWRequestDelegate> delegate) {
  if (!ToolUtility::bAppstoreOnline()) return;
  if (held) {
    held->cancel();
    held.reset();
  }
  held = VQAdvertiseAppRequest::create(1, 100, std::vector<int64_t>{20, 30, 40, 0, 60, 10, 80});
  held->setDelegate(std::move(delegate));
  held->start();
}

void XRAdvertiseAppManage::openDynamicAd(const std::shared_ptr<ui::ViewController>& presenter) {
  // The local copy keeps the ad alive even if addAdvertiseApp replaces dynamicAd_ while the jump
  // runs.
  auto ad = dynamicAd_;
  if (!ad) return;
  auto target = ad->getURLType();
  if (target && target->bAppstore() && !target->appID().empty())
    XRAdvertiseJumpManager::shareManager().jumpWithURL(ad->appURL(), target->appID(), presenter);
  else
    ui::Application::shared().openURL(ad->appURL());
  // The ad is marked and reported whichever way it was opened; setAppClicked writes the file only
  // on the first click.
  setAppClicked(*ad);
  VQAdvertiseStatisticsRequest::create(ad->appId())->start();
}

void XRAdvertiseAppManage::requestCompleted(const std::shared_ptr<JWRequest>&) {
  apps_.clear();
  // Each answer replaces the whole list rather than adding to it.
  for (auto& app : request_->advertiseApps())
    if (app->appId() != VQAdvertiseApp::kOwnAppId) apps_.push_back(std::move(app));
  // A finished request has nothing left to cancel (not even at the process's end).
  request_.reset();
}

// A failed request leaves apps_ as it was.
void XRAdvertiseAppManage::requestFailed(const std::shared_ptr<JWRequest>&) { request_.reset(); }

// ------------------------------------------------------------------------------- click file

void XRAdvertiseAppManage::loadClicks() {
  auto text = base::readFile(clickFilePath());
  // A missing file, or text that is not a JSON object, leaves no marks.
  auto json = text ? base::parseJsonLenient(*text) : std::nullopt;
  if (!json || !json->is_object()) return;
  for (const auto& [key, value] : json->items()) {
    // Booleans are taken as they are. Numbers count as clicked when nonzero, so 1 gives true and 0
    // gives false. Values of other kinds are skipped.
    if (value.is_boolean())
      clicks_[key] = value.get<bool>();
    else if (value.is_number())
      clicks_[key] = value.get<double>() != 0;
  }
}

void XRAdvertiseAppManage::saveClicks() const {
  // Each save writes every mark in clicks_, including the marks of ads that are no longer stored.
  JWBaseDataObject::Json json = JWBaseDataObject::Json::object();
  for (const auto& [key, clicked] : clicks_) json[key] = clicked;
  if (!base::writeFileAtomically(clickFilePath(), json.dump())) base::logError("house ads: cannot write the clicks");
}

// ------------------------------------------------------------------------------- the ads

void XRAdvertiseAppManage::addUnique(std::vector<std::shared_ptr<VQAdvertiseApp>>& list,
                                     const std::shared_ptr<VQAdvertiseApp>& app) {
  // Kept by app id; an ad without one cannot be told apart and is dropped.
  if (app->appId().empty()) return;
  // This is a linear search by app id, so a repeated ad keeps its first position in the rotation.
  const bool known = std::any_of(list.begin(), list.end(), [&](const auto& a) { return a->appId() == app->appId(); });
  if (!known) list.push_back(app);
}

void XRAdvertiseAppManage::addAdvertiseApp(const std::shared_ptr<VQAdvertiseApp>& app) {
  if (!app) return;
  // Types 60 and 10 join their rotating lists, and type 80 replaces the dynamic ad. None of these
  // three is stored or given a click mark here.
  switch (app->adType()) {
    case 60:
      addUnique(nativeAds_, app);
      return;
    case 10:
      addUnique(bannerAds_, app);
      return;
    case 80:
      dynamicAd_ = app;
      return;
    default:
      break;
  }
  const auto key = app->strKey();
  // Every other type is stored under its strKey, and a newer dictionary overwrites the earlier
  // one.
  if (auto json = app->proxyForJson()) stored_[key] = *json;
  // A new key gets an unclicked mark, which is saved at once. An existing mark is left as it is,
  // so a click survives the ad being sent again.
  if (!clicks_.count(key)) {
    clicks_[key] = false;
    saveClicks();
  }
}

void XRAdvertiseAppManage::setAppClicked(const VQAdvertiseApp& app) {
  // operator[] creates an unclicked entry for an unknown key, so a click on an ad that was never
  // added is still recorded.
  auto& clicked = clicks_[app.strKey()];
  if (clicked) return;
  clicked = true;
  saveClicks();
}

bool XRAdvertiseAppManage::bClickedWithApp(const VQAdvertiseApp& app) const {
  // find is used so that asking about an unknown ad adds no entry.
  auto it = clicks_.find(app.strKey());
  return it != clicks_.end() && it->second;
}

int64_t XRAdvertiseAppManage::unClickedNumWithType(int64_t type) const {
  int64_t count = 0;
  for (const auto& [key, json] : stored_) {
    // An ad without "gen_type" reads as -1. Example: three stored ads of type 30, one of them
    // clicked, give a count of 2.
    if (json.value("gen_type", int64_t{-1}) != type) continue;
    auto click = clicks_.find(key);
    if (click == clicks_.end() || !click->second) ++count;
  }
  return count;
}

void XRAdvertiseAppManage::updateAdvertiseApps(const std::vector<std::shared_ptr<VQAdvertiseApp>>& apps, int64_t type) {
  std::vector<std::string> keep;
  for (const auto& app : apps)
    if (app) keep.push_back(app->strKey());
  for (auto it = stored_.begin(); it != stored_.end();) {
    const bool ofType = it->second.value("gen_type", int64_t{-1}) == type;
    // erase returns the next iterator, so removing an ad does not break the loop. Ads of other
    // types and the click file are untouched.
    if (ofType && std::find(keep.begin(), keep.end(), it->first) == keep.end())
      it = stored_.erase(it);
    else
      ++it;
  }
}

void XRAdvertiseAppManage::removeAdvertiseApp(const VQAdvertiseApp& app) {
  stored_.erase(app.strKey());
  // Unlike updateAdvertiseApps, this also drops the ad's mark and rewrites the file.
  clicks_.erase(app.strKey());
  saveClicks();
}

std::shared_ptr<VQAdvertiseApp> XRAdvertiseAppManage::storedApp(const std::string& strKey) const {
  auto it = stored_.find(strKey);
  if (it == stored_.end()) return nullptr;
  // Each call builds a new object from the stored dictionary.
  return JWBaseDataObject::withDictionary<VQAdvertiseApp>(it->second);
}

std::shared_ptr<VQAdvertiseApp> XRAdvertiseAppManage::next(const std::vector<std::shared_ptr<VQAdvertiseApp>>& list,
                                                           size_t& index) {
  if (list.empty()) return nullptr;
  // An index at or past the end wraps to 0. This happens after the last ad, or when the list has
  // shrunk. With three ads, index 3 returns ads[0] and leaves the index at 1.
  if (index >= list.size()) index = 0;
  return list[index++];
}

std::shared_ptr<VQAdvertiseApp> XRAdvertiseAppManage::getVQNativeAd() { return next(nativeAds_, nativeIndex_); }

std::shared_ptr<VQAdvertiseApp> XRAdvertiseAppManage::getVQBannerAd() { return next(bannerAds_, bannerIndex_); }

std::shared_ptr<VQAdvertiseApp> XRAdvertiseAppManage::getBannerAd(int* source) {
  // Network B never delivers here: whichever source the share draws, the house list answers.
  if (source) *source = 1;
  return getVQBannerAd();
}

void XRAdvertiseAppManage::setAdPercent() {
  // By default the house takes the whole share (100), unless the online parameter parses to an
  // object.
  vaquelPercent_ = 100;
  baiduPercent_ = 0;
  auto text = svc::Analytics::getConfigParams("nativeBannerPercent");
  auto json = text ? base::parseJsonLenient(*text) : std::nullopt;
  if (!json || !json->is_object()) return;
  // Inside an object the house share starts from 0 rather than 100, so the object's "vaquel" value
  // decides it.
  vaquelPercent_ = 0;
  JWBaseDataObject::readInt(*json, "vaquel", vaquelPercent_);
  JWBaseDataObject::readInt(*json, "baidu", baiduPercent_);
}

std::optional<std::vector<std::string>> XRAdvertiseAppManage::getVQDynamicAdImages() const {
  if (!dynamicAd_) return std::nullopt;
  return dynamicAd_->getImgURLs();
}

bool XRAdvertiseAppManage::applyShelfAdvertise(const VQAdvertiseAppRequest& request, bool& showedStatistics) {
  auto listed = request.listedApps();
  if (!listed) return false;

  auto& library = JWBookManager::manager();
  std::vector<std::shared_ptr<VQAdvertiseApp>> notices;
  std::shared_ptr<VQAdvertiseApp> dynamicAd;
  // The answer is sorted as follows. Notices (type 20) wait for the library's filter. The last
  // type-80 ad in the answer wins. Every other type goes straight into the library and into
  // addAdvertiseApp.
  for (const auto& app : *listed) {
    if (!app) continue;
    if (app->adType() == 20) {
      notices.push_back(app);
    } else if (app->adType() == 80) {
      dynamicAd = app;
    } else {
      library.addAdvertiseApp(*app);
      addAdvertiseApp(app);
    }
  }
  // An answer without notices clears the library's earlier ones.
  if (!notices.empty()) {
    library.filterAdverseApp(notices);
    for (const auto& app : notices) library.addAdvertiseApp(*app);
  } else {
    library.removeAdverseAppByType(20);
  }
  // The library's dynamic tile is cleared on every answer, so an answer without a type-80 ad
  // leaves the shelf without one. The show report is sent only while the caller's flag is still
  // false.
  library.removeAdverseAppByType(80);
  if (dynamicAd) {
    if (!showedStatistics) {
      showedStatistics = true;
      VQAdvertiseShowStatisticsRequest::create(dynamicAd->appId())->start();
    }
    library.addAdvertiseApp(*dynamicAd);
    addAdvertiseApp(dynamicAd);
  }
  return true;
}
