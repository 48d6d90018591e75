#pragma once
// A local ad-free record: whether ads are shown for its key and, while they are not, the period
// (start and length in seconds since 1970; a zero length with bSHow NO is permanent).
#include <cstdint>

#include "Utilites/JWBaseDataObject.h"

class AdShowObject : public JWBaseDataObject {
 public:
  static constexpr int64_t kPermanentDays = 9999;

  void initWithDictionary(const Json& dict) override;
  // Exactly "bShow", "startTime" and "durationTime".
  std::optional<Json> proxyForJson() const override;

  bool bSHow() const { return bSHow_; }
  void setBSHow(bool on) { bSHow_ = on; }
  double startTime() const { return startTime_; }
  void setStartTime(double t) { startTime_ = t; }
  double durationTime() const { return durationTime_; }
  void setDurationTime(double d) { durationTime_ = d; }

  // 9999 for a permanent record; 0 once the period is over; else the days left, a part day
  // counting as a whole one.
  int64_t remainDays() const;

 private:
  bool bSHow_ = false;
  double startTime_ = 0;
  double durationTime_ = 0;
};

// The maker server's answer on a user's ad-free period (server clock, seconds since 1970).
class AdRemoveObject : public JWBaseDataObject {
 public:
  void initWithDictionary(const Json& dict) override;
  int64_t status() const { return status_; }  // 0: success
  double curTime() const { return curTime_; }
  double startTime() const { return startTime_; }
  double endTime() const { return endTime_; }

 private:
  int64_t status_ = 0;
  double curTime_ = 0, startTime_ = 0, endTime_ = 0;
};

// The invitation-code answer: the code is the user's id at the maker's server.
class VQInviteCode : public JWBaseDataObject {
 public:
  void initWithDictionary(const Json& dict) override;
  int64_t status() const { return status_; }
  const std::string& inviteCode() const { return inviteCode_; }  // decimal text, "" when none
  int64_t adShowType() const { return adShowType_; }             // 10 or 0

 private:
  int64_t status_ = 0;
  std::string inviteCode_;
  int64_t adShowType_ = 0;
};

// The generic answer of the invitation pages.
class VQInviteRes : public JWBaseDataObject {
 public:
  void initWithDictionary(const Json& dict) override;
  const std::string& detail() const { return detail_; }
  int64_t status() const { return status_; }

 private:
  std::string detail_;
  int64_t status_ = 0;
};
