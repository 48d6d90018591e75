/*
 * Keeps the user's point balance and a daily check-in record in two files, each enciphered with
 * AES-256 under fileKey. It also learns each rule's point value from a server request that starts
 * when the shared instance is made. The constructor loads both files. Each balance change rewrites
 * the points file while holding the mutex, and each check-in change rewrites the record file. When
 * the rules answer arrives, rules of types 1, 2 and 3 overwrite the defaults for check-in,
 * seven-day streak and rating points. The streak is stored as the last check-in time plus a
 * running count.
 */
#include "Ads/XRPointsManager.h"

#include <nlohmann/json.hpp>

#include "Ads/XRAdShowManage.h"
#include "Utilites/NSDataEncryption.h"
#include "Utilites/ToolUtility.h"
#include "base/Clock.h"
#include "base/Dates.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Settings.h"
#include "base/Shared.h"
#include "base/UserDefaults.h"

namespace {

base::SharedSlot<XRPointsManager> gXRPointsManagerSlot;

// Reads an enciphered JSON object; nullopt when the file is missing, short or unreadable.
std::optional<JWBaseDataObject::Json> readSealed(const std::string& path) {
  auto bytes = base::readFile(path);
  // A file shorter than kMinFileSize is rejected before any decryption is tried.
  if (!bytes || bytes->size() < XRPointsManager::kMinFileSize) return std::nullopt;
  auto plain = NSDataEncryption::AES256DecryptWithKey(*bytes, XRPointsManager::fileKey());
  // The text is parsed leniently, and anything other than a JSON object counts as unreadable.
  auto json = plain ? base::parseJsonLenient(*plain) : std::nullopt;
  if (!json || !json->is_object()) return std::nullopt;
  return json;
}

void writeSealed(const std::string& path, const JWBaseDataObject::Json& json) {
  auto sealed = NSDataEncryption::AES256EncryptWithKey(json.dump(), XRPointsManager::fileKey());
  // A failed encryption or write is only logged; the change stays in memory.
  if (!sealed || !base::writeFileAtomically(path, *sealed)) base::logError("points: cannot write " + path);
}

}  // namespace

// ------------------------------------------------------------------------------- records

void VQPointReward::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  if (!dict.is_object()) return;
  readString(dict, "name", name_);
  if (auto it = dict.find("points"); it != dict.end() && it->is_number()) {
    // Negative points count as none; a float beyond the 64-bit range reads as 0.
    int64_t n = 0;
    // Unsigned JSON numbers are read as they are; signed ones are clamped at 0, so -5 gives 0 and
    // 30 gives 30.
    if (it->is_number_unsigned())
      readUInt64(dict, "points", point_);
    else if (readInt(dict, "points", n))
      point_ = static_cast<uint64_t>(std::max<int64_t>(0, n));
  }
  readInt(dict, "rule_type", type_);
}

VQPointRewardRequest::VQPointRewardRequest() : VQBaseRequest(ToolUtility::makerApiBase() + "/api/point_rule") {
  // Asks for the first page with up to 10 rules.
  getArguments()["page"] = "1";
  getArguments()["psize"] = "10";
}

std::shared_ptr<VQPointRewardRequest> VQPointRewardRequest::create() {
  return std::shared_ptr<VQPointRewardRequest>(new VQPointRewardRequest());
}

std::vector<std::shared_ptr<VQPointReward>> VQPointRewardRequest::rewards() const {
  std::vector<std::shared_ptr<VQPointReward>> out;
  auto result = parseResult();
  if (!result || !result->is_object()) return out;
  auto results = result->find("results");
  if (results == result->end() || !results->is_array()) return out;
  for (const auto& entry : *results)
    if (entry.is_object()) out.push_back(JWBaseDataObject::withDictionary<VQPointReward>(entry));
  return out;
}

// ------------------------------------------------------------------------------- the manager

XRPointsManager& XRPointsManager::shareManager() {
  return *gXRPointsManagerSlot.get([] {
    auto manager = std::make_shared<XRPointsManager>();
    // start runs after make_shared because weak_from_this only yields a usable pointer once a
    // shared_ptr owns the object.
    manager->start();
    return manager;
  });
}

void XRPointsManager::declear() { gXRPointsManagerSlot.reset(); }

std::string XRPointsManager::pointsFilePath() { return ToolUtility::libraryDirectory() + "/PointManage/pointManage"; }
std::string XRPointsManager::rewardFilePath() { return ToolUtility::libraryDirectory() + "/PointManage/pointReward"; }
std::string XRPointsManager::fileKey() { return base::Settings::string("points_file_key", "Pm7q2RkX9w4LzT8v"); }

XRPointsManager::XRPointsManager() {
  const auto folder = ToolUtility::libraryDirectory() + "/PointManage";
  // A failure to create the folder is only logged; with no points file, the balance then starts at
  // kStartingPoints.
  if (!base::isDirectory(folder) && !base::createDirectories(folder)) base::logError("points: cannot create " + folder);
  loadPoints();
  loadReward();
}

XRPointsManager::~XRPointsManager() {
  if (request_) request_->cancel();
}

void XRPointsManager::start() {
  // Cancels any earlier request so that only the newest one reports.
  if (request_) request_->cancel();
  request_ = VQPointRewardRequest::create();
  request_->start(weak_from_this(), &XRPointsManager::requestCompleted, nullptr);
}

void XRPointsManager::requestCompleted(const std::shared_ptr<JWRequest>&) {
  // Rules of other types are ignored, and a later rule of the same type overwrites an earlier one.
  for (const auto& rule : request_->rewards()) {
    const auto points = static_cast<int64_t>(rule->point());
    switch (rule->type()) {
      case 1:
        arrivedPoint_ = points;
        break;
      case 2:
        arrived7Point_ = points;
        break;
      case 3:
        evaluatePoint_ = points;
        break;
      default:
        break;
    }
  }
}

// ------------------------------------------------------------------------------- balance

void XRPointsManager::loadPoints() {
  const auto path = pointsFilePath();
  // Only a missing file grants the starting 20 points; an existing file that cannot be read yields
  // a balance of 0.
  if (!base::fileExists(path)) {
    localPoint_ = kStartingPoints;
    return;
  }
  localPoint_ = 0;
  auto json = readSealed(path);
  if (!json) return;
  auto it = json->find("localPoint");
  // Accepts an unsigned value or a positive signed one; anything else leaves the balance at 0.
  if (it != json->end() && it->is_number_unsigned())
    localPoint_ = it->get<uint64_t>();
  else if (it != json->end() && it->is_number_integer() && it->get<int64_t>() > 0)
    localPoint_ = uint64_t(it->get<int64_t>());
}

void XRPointsManager::savePoints() const { writeSealed(pointsFilePath(), {{"localPoint", localPoint_}}); }

uint64_t XRPointsManager::pointsRemained() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The balance seen by callers is the local points plus secondaryPoint_.
  return localPoint_ + secondaryPoint_;
}

bool XRPointsManager::rewardPoints(uint64_t points) {
  std::lock_guard<std::mutex> lock(mutex_);
  localPoint_ += points;
  savePoints();
  return true;
}

bool XRPointsManager::spendPoints(uint64_t points) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Spends local points first and takes the rest from secondaryPoint_. With 5 local, 10 secondary
  // and a cost of 8, local becomes 0 and secondary 7. If the total is too small, it returns false
  // and changes nothing.
  if (localPoint_ + secondaryPoint_ < points) return false;
  const uint64_t fromLocal = std::min(localPoint_, points);
  localPoint_ -= fromLocal;
  secondaryPoint_ -= points - fromLocal;
  savePoints();
  return true;
}

// ------------------------------------------------------------------------------- check-ins

void XRPointsManager::loadReward() {
  // Starts from an empty object, so the accessors work even when there is no file.
  record_ = JWBaseDataObject::Json::object();
  const auto path = rewardFilePath();
  auto bytes = base::readFile(path);
  // A missing or too-short file simply starts a fresh record and is not set aside.
  if (!bytes || bytes->size() < kMinFileSize) return;
  if (auto json = readSealed(path)) {
    record_ = std::move(*json);
    return;
  }
  // A record that cannot be read is kept aside and a fresh one begins, so check-ins still count.
  base::setAsideBrokenFile(path);
  base::logError("points: the check-in record could not be read; a fresh one begins");
}

void XRPointsManager::saveReward() const { writeSealed(rewardFilePath(), record_); }

std::optional<double> XRPointsManager::arrivedDate() const {
  auto it = record_.find("arrivedDate");
  if (it == record_.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

int64_t XRPointsManager::count() const {
  auto it = record_.find("arrivedDateNum");
  if (it == record_.end() || !it->is_number()) return 0;
  int64_t n = 0;
  // The key is first checked to be a number, so a non-numeric value reads as 0.
  JWBaseDataObject::readInt(record_, "arrivedDateNum", n);
  return n;
}

void XRPointsManager::setRecord(double date, int64_t n) {
  record_["arrivedDate"] = date;
  record_["arrivedDateNum"] = n;
  saveReward();
}

bool XRPointsManager::bArrivededToday() const {
  auto date = arrivedDate();
  // False when no check-in has been recorded yet.
  return date && base::isSameDay(*date, base::Clock::wallNow());
}

void XRPointsManager::doArrived() {
  const double now = base::Clock::wallNow();
  auto date = arrivedDate();
  // A check-in continues the streak only when the last one was on the previous day. Any other gap,
  // including a second check-in on the same day, sets the count back to 1. With no stored date,
  // the count becomes count() + 1, which is 1 for a fresh record.
  if (date && !base::isNextDay(*date, now)) {
    setRecord(now, 1);
    return;
  }
  setRecord(now, count() + 1);
}

void XRPointsManager::doArrived7() {
  // After a completed seven-day streak, only the count goes back to 0; arrivedDate stays, so the
  // next day's check-in still counts as a continuation.
  if (count() >= 7) {
    record_["arrivedDateNum"] = 0;
    saveReward();
  }
}

int64_t XRPointsManager::arrivedCount() {
  const double now = base::Clock::wallNow();
  auto date = arrivedDate();
  // A streak broken by more than a day is saved as 0 here, which is why this accessor is not
  // const; a check-in today or yesterday keeps the count.
  if (date && !base::isSameDay(*date, now) && !base::isNextDay(*date, now)) {
    record_["arrivedDateNum"] = 0;
    saveReward();
  }
  return count();
}

bool XRPointsManager::bShouldShowMobAd() const {
  auto record = XRAdShowManage::shareManage().adShowForKey(XRAdShowManage::kReadingKey);
  // With no ad-free record for reading, ads are shown.
  return !record || record->remainDays() < 1;
}

void XRPointsManager::initShowMobAd() {
  auto& d = base::UserDefaults::standard();
  if (d.objectExists("bShouldShow")) d.setBool("bShouldShow", true);
}
