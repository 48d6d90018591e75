/*
 * Keeps the app's ad-free state from two sources. The server fetch starts in getAdRemoveInfo.
 * Without a stored user id it first asks for an invitation code and stores it, and then asks for
 * the period. The period answer sets the in-memory verdict and the stored one, then posts a
 * notification. The local records are a JSON object on disk, loaded at construction and rewritten
 * on each change by setAdShow, shouldShowWithKey and refreshReadingRecord. The single instance
 * lives in a shared slot reached through shareManage and released by destroy.
 */
#include "Ads/XRAdShowManage.h"

#include <nlohmann/json.hpp>

#include "Ads/VQAdRemoveRequests.h"
#include "Utilites/ToolUtility.h"
#include "base/Clock.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Notifications.h"
#include "base/Shared.h"
#include "base/UserDefaults.h"
#include "Utilites/NotificationNames.h"

namespace {

// The slot creates the manager on the first shareManage call and holds it until destroy.
base::SharedSlot<XRAdShowManage> gXRAdShowManageSlot;

constexpr const char* kUserIdKey = "adUserId";
constexpr const char* kRemoveTypeKey = "adRemoveType";
// The key's spelling must match the stored key, or verdicts saved by earlier launches are not
// found.
constexpr const char* kVerdictKey = "adRemvoeKey";
// A period of this length or more, reached by extending, becomes permanent.
constexpr double kPermanentAfter = 6048000;

}  // namespace

XRAdShowManage& XRAdShowManage::shareManage() {
  return *gXRAdShowManageSlot.get([] { return std::make_shared<XRAdShowManage>(); });
}

void XRAdShowManage::destroy() { gXRAdShowManageSlot.reset(); }

std::string XRAdShowManage::recordPath() { return ToolUtility::libraryDirectory() + "/AdSHowManage/adShowRecord"; }

XRAdShowManage::XRAdShowManage() {
  auto folder = ToolUtility::libraryDirectory() + "/AdSHowManage";
  // A failure here is only logged, and construction goes on.
  if (!base::isDirectory(folder) && !base::createDirectories(folder))
    base::logError("ad-free: cannot create " + folder);
  // The records load before the reading record is refreshed, because the refresh reads them.
  loadRecords();
  refreshReadingRecord();
  // The user id is removed on every construction, so each launch asks for a new invitation code
  // first.
  base::UserDefaults::standard().remove(kUserIdKey);
}

XRAdShowManage::~XRAdShowManage() {
  if (inviteRequest_) inviteRequest_->cancel();
  if (periodRequest_) periodRequest_->cancel();
}

// ------------------------------------------------------------------------------- the fetch

void XRAdShowManage::getAdRemoveInfo() {
  // The requests get only a weak reference, so they do not keep the manager alive.
  std::weak_ptr<XRAdShowManage> self = weak_from_this();
  if (auto userId = getUserId()) {
    // An older request of the same kind is cancelled before it is replaced, so at most one of each
    // kind is held.
    if (periodRequest_) periodRequest_->cancel();
    periodRequest_ = VQAdRemoveTimeRequest::createWithUserId(*userId);
    periodRequest_->start(self, &XRAdShowManage::periodCompleted, &XRAdShowManage::periodFailed);
    return;
  }
  if (inviteRequest_) inviteRequest_->cancel();
  inviteRequest_ = VQInviteCodeRequest::create();
  inviteRequest_->start(self, &XRAdShowManage::inviteCodeCompleted, &XRAdShowManage::inviteCodeFailed);
}

void XRAdShowManage::updateAdRemoveInfo() {
  if (!adRemoveObj_) {
    getAdRemoveInfo();
    return;
  }
  const auto& answer = *adRemoveObj_;
  // A new fetch happens only with status 0 and an end less than 86400 s (a day) away. With cur
  // 1000, an end of 50000 asks again, while an end of 100000 or an end already past does not.
  if (answer.status() == 0 && answer.endTime() > answer.curTime() && answer.endTime() - answer.curTime() < 86400)
    getAdRemoveInfo();
}

// The stored request is read here, not the argument.
void XRAdShowManage::inviteCodeCompleted(const std::shared_ptr<JWRequest>&) { inviteCodeAnswered(*inviteRequest_); }

void XRAdShowManage::inviteCodeFailed(const std::shared_ptr<JWRequest>& request) {
  // Without a code there is no period to ask for; nothing is posted.
  base::logInfo("ad-free: the invitation code request to " + request->urlString() + " failed (error " +
                std::to_string(request->errCode()) + ")");
  inviteRequest_.reset();
  // Resetting the counter lets the next fetch start its retries afresh.
  inviteRetries_ = 0;
}

void XRAdShowManage::periodCompleted(const std::shared_ptr<JWRequest>&) { periodAnswered(periodRequest_.get()); }

void XRAdShowManage::periodFailed(const std::shared_ptr<JWRequest>& request) {
  base::logInfo("ad-free: the period request to " + request->urlString() + " failed (error " +
                std::to_string(request->errCode()) + ")");
  // A failure takes the same path with null, so the notification is still posted and the previous
  // verdict is kept.
  periodAnswered(nullptr);
}

void XRAdShowManage::inviteCodeAnswered(const VQInviteCodeRequest& request) {
  // keep holds the request alive after inviteRequest_ is reset, because request refers to that
  // object.
  auto keep = inviteRequest_;
  inviteRequest_.reset();
  auto code = request.inviteCode();
  // A non-object answer ends the fetch: it is not counted as a retry and nothing is posted.
  if (!code) return;
  // Only status 0 stores the code and the ad show type; any other status counts as no code.
  if (code->status() == 0) {
    base::UserDefaults::standard().setString(kUserIdKey, code->inviteCode());
    base::UserDefaults::standard().setInteger(kRemoveTypeKey, code->adShowType());
  }
  // With kMaxInviteRetries at 3, the first three unusable answers in a row each ask again and the
  // fourth stops the fetch, so at most four code requests are made.
  if (getUserId()) {
    inviteRetries_ = 0;
  } else if (++inviteRetries_ > kMaxInviteRetries) {
    // The server keeps giving no usable code: stop asking until the next fetch.
    base::logInfo("ad-free: no invitation code after " + std::to_string(kMaxInviteRetries) + " retries");
    inviteRetries_ = 0;
    return;
  }
  // With a usable id this asks for the period; otherwise it asks for another code.
  getAdRemoveInfo();
}

void XRAdShowManage::periodAnswered(const VQAdRemoveTimeRequest* request) {
  // The same keep-alive applies here, because request points into periodRequest_.
  auto keep = periodRequest_;
  periodRequest_.reset();
  if (request) {
    // An unparsable answer keeps the previous period and verdict, but the notification is still
    // posted.
    if (auto period = request->period()) {
      adRemoveObj_ = std::move(period);
      const auto& a = *adRemoveObj_;
      // The bounds are inclusive: with start 100 and end 200, cur 200 is ad-free and cur 201 is
      // not.
      const bool adFree = a.status() == 0 && a.startTime() <= a.curTime() && a.curTime() <= a.endTime();
      base::UserDefaults::standard().setBool(kVerdictKey, adFree);
      verdict_ = adFree ? Verdict::AdFree : Verdict::NotAdFree;
    }
  }
  // Defaults are synchronized before the notification, on success and failure alike.
  base::UserDefaults::standard().synchronize();
  base::NotificationCenter::defaultCenter().post(notify::kAdRemoveUpdateFinished);
}

// ------------------------------------------------------------------------------- questions

bool XRAdShowManage::isAdRemove() const {
  if (!ToolUtility::bAppstoreOnline()) return false;
  // The in-memory verdict is None only until the first parsed period answer of this launch.
  if (verdict_ != Verdict::None) return verdict_ == Verdict::AdFree;
  return base::UserDefaults::standard().boolForKey(kVerdictKey);
}

int64_t XRAdShowManage::getAdShowType() const {
  // Any other stored value, including none at all, reads as 0.
  return base::UserDefaults::standard().integerForKey(kRemoveTypeKey) == 10 ? 10 : 0;
}

std::optional<std::string> XRAdShowManage::getUserId() const {
  auto id = base::UserDefaults::standard().stringForKey(kUserIdKey);
  // Ids shorter than three characters count as none, which makes getAdRemoveInfo ask for a code.
  if (!id || id->size() < 3) return std::nullopt;
  return id;
}

// ------------------------------------------------------------------------------- local records

void XRAdShowManage::loadRecords() {
  // Starting from an empty object means an unreadable or non-object file leaves no records.
  records_ = JWBaseDataObject::Json::object();
  const auto path = recordPath();
  // No file yet reads as no records; the first record written makes it.
  if (!base::fileExists(path)) return;
  auto text = base::readFile(path);
  auto parsed = text ? base::parseJsonLenient(*text) : std::nullopt;
  if (parsed && parsed->is_object()) records_ = std::move(*parsed);
}

void XRAdShowManage::saveRecords() const {
  // The whole object is dumped and written atomically on every change.
  if (!base::writeFileAtomically(recordPath(), records_.dump())) base::logError("ad-free: cannot write the records");
}

void XRAdShowManage::refreshReadingRecord() {
  auto record = adShowForKey(kReadingKey);
  // Only an existing record with fewer than one remaining day is turned back to shown.
  if (!record || record->remainDays() >= 1) return;
  record->setBSHow(true);
  records_[kReadingKey] = *record->proxyForJson();
  saveRecords();
}

std::shared_ptr<AdShowObject> XRAdShowManage::adShowForKey(const std::string& key) const {
  auto it = records_.find(key);
  if (it == records_.end() || !it->is_object()) return nullptr;
  return JWBaseDataObject::withDictionary<AdShowObject>(*it);
}

void XRAdShowManage::setAdShow(const AdShowObject& record, const std::string& key) {
  auto stored = adShowForKey(key);
  // When there is no record, or the stored one is already shown, the new record replaces it whole.
  if (!stored || stored->bSHow()) {
    records_[key] = *record.proxyForJson();
  } else if (stored->remainDays() == AdShowObject::kPermanentDays) {
    return;
  } else {
    double duration = 0;
    // A duration of 0 never expires in shouldShowWithKey. Stored 30 days (2592000 s) plus a new 40
    // days (3456000 s) reaches 6048000, so the result is 0. A new record whose duration and start
    // are both 0 also gives 0.
    if (record.durationTime() != 0 || record.startTime() != 0) {
      duration = record.durationTime() + stored->durationTime();
      if (duration >= kPermanentAfter) duration = 0;
    }
    // Only the duration changes; the stored start time and shown flag are kept.
    stored->setDurationTime(duration);
    records_[key] = *stored->proxyForJson();
  }
  saveRecords();
}

bool XRAdShowManage::shouldShowWithKey(const std::string& key) {
  auto record = adShowForKey(key);
  if (!record) return true;
  // With start 1000 and duration 3600, a wall time of 4601 exceeds the period and resets the
  // record; a duration of 0 skips this test.
  if (record->durationTime() != 0 && base::Clock::wallNow() - record->startTime() > record->durationTime()) {
    record->setDurationTime(0);
    record->setStartTime(0);
    record->setBSHow(true);
    records_[key] = *record->proxyForJson();
    saveRecords();
  }
  // The flag returned is either the stored one or true after a reset.
  return record->bSHow();
}
