#pragma once
// The ad-free state. The maker's server keeps, per user, whether and until when he sees no ads;
// the user is known to it by an invitation code that it hands out. The manager asks for a code
// once per launch, then for the period of that code, keeps the answer (in memory and as the
// verdict "adRemvoeKey" for the next launch) and posts "adRemoveUpdateFinished" after every
// period answer or failure. It also keeps a small file of local ad-free records, one per key
// ("AdSHowManage/adShowRecord" in the data folder). Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Ads/AdShowObject.h"
#include "Utilites/Network/JWRequest.h"

class VQInviteCodeRequest;
class VQAdRemoveTimeRequest;

class XRAdShowManage : public std::enable_shared_from_this<XRAdShowManage> {
 public:
  static constexpr const char* kReadingKey = "adshowReading";
  // Invitation-code answers without a usable code that are asked again in a row before the
  // fetch gives up (the server may keep refusing).
  static constexpr int kMaxInviteRetries = 3;

  static XRAdShowManage& shareManage();
  static void destroy();
  static std::string recordPath();

  XRAdShowManage();
  ~XRAdShowManage();

  // Asks for the period of the stored user id, or first for an invitation code.
  void getAdRemoveInfo();
  // Asks again only when no answer is held, or the held period ends within a day.
  void updateAdRemoveInfo();
  // NO whenever ToolUtility::bAppstoreOnline() is NO; else the verdict of this launch, or
  // before the first answer the stored "adRemvoeKey".
  bool isAdRemove() const;
  // 10 when "adRemoveType" holds 10, else 0.
  int64_t getAdShowType() const;
  // The last period answer, null before the first.
  const std::shared_ptr<AdRemoveObject>& getAdRemoveObj() const { return adRemoveObj_; }
  // "adUserId" when it has at least 3 characters.
  std::optional<std::string> getUserId() const;

  std::shared_ptr<AdShowObject> adShowForKey(const std::string& key) const;
  // Stores a new record, or extends a running period (70 days or more becomes permanent).
  void setAdShow(const AdShowObject& record, const std::string& key);
  // YES when no record is kept; a record whose period is over is reset to shown first.
  bool shouldShowWithKey(const std::string& key);

 private:
  enum class Verdict { None, AdFree, NotAdFree };
  void loadRecords();
  void saveRecords() const;
  void refreshReadingRecord();
  // The answers of the two fetches.
  void inviteCodeCompleted(const std::shared_ptr<JWRequest>& request);
  void inviteCodeFailed(const std::shared_ptr<JWRequest>& request);
  void periodCompleted(const std::shared_ptr<JWRequest>& request);
  void periodFailed(const std::shared_ptr<JWRequest>& request);
  void inviteCodeAnswered(const VQInviteCodeRequest& request);
  void periodAnswered(const VQAdRemoveTimeRequest* request);

  JWBaseDataObject::Json records_;  // key → record dictionary, as stored
  std::shared_ptr<VQInviteCodeRequest> inviteRequest_;
  std::shared_ptr<VQAdRemoveTimeRequest> periodRequest_;
  std::shared_ptr<AdRemoveObject> adRemoveObj_;
  Verdict verdict_ = Verdict::None;
  int inviteRetries_ = 0;
};
