/*
 * Reads and writes ad-related server and local records as JSON. Each initWithDictionary lets the
 * base class read first, returns early on a non-object, and fills only the fields present through
 * the read helpers. AdShowObject also turns its period into days left against the wall clock.
 */
#include "Ads/AdShowObject.h"

#include <cmath>

#include "base/Clock.h"

void AdShowObject::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  if (!dict.is_object()) return;
  readBool(dict, "bShow", bSHow_);
  readDouble(dict, "startTime", startTime_);
  readDouble(dict, "durationTime", durationTime_);
}

std::optional<JWBaseDataObject::Json> AdShowObject::proxyForJson() const {
  return Json{{"bShow", bSHow_}, {"startTime", startTime_}, {"durationTime", durationTime_}};
}

int64_t AdShowObject::remainDays() const {
  // Ads off with a zero length is the permanent case; ads on with a zero length falls through and
  // yields 0 days.
  if (!bSHow_ && durationTime_ == 0) return kPermanentDays;
  // Whole seconds left: a part day of at least one second counts as a day.
  const double left = std::floor(startTime_ + durationTime_ - base::Clock::wallNow());
  if (left <= 0) return 0;
  constexpr int64_t kDay = 86400;
  // Ceiling division: 86401 seconds give 2 days.
  return (static_cast<int64_t>(left) + kDay - 1) / kDay;
}

void AdRemoveObject::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  if (!dict.is_object()) return;
  readInt(dict, "status", status_);
  readDouble(dict, "cur_time", curTime_);
  readDouble(dict, "start_time", startTime_);
  readDouble(dict, "end_time", endTime_);
}

void VQInviteCode::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  if (!dict.is_object()) return;
  readInt(dict, "status", status_);
  auto code = dict.find("invite_code");
  if (code != dict.end() && code->is_number()) {
    // A float code must be whole and in range before readInt converts it; 1.5 or 1e19 leaves the
    // code empty.
    if (code->is_number_float()) {
      // Only a whole number that a 64-bit integer holds is a code.
      const double v = code->get<double>();
      int64_t n = 0;
      if (v == std::floor(v) && v > -9.0e18 && v < 9.0e18 && readInt(dict, "invite_code", n))
        inviteCode_ = std::to_string(n);
    } else if (code->is_number_unsigned()) {
      // Unsigned values are kept whole, including those above the int64 range.
      inviteCode_ = std::to_string(code->get<uint64_t>());
    } else {
      inviteCode_ = std::to_string(code->get<int64_t>());
    }
  }
  int64_t type = 0;
  // Any value other than 10 is stored as 0; a missing key leaves the field as it was.
  if (readInt(dict, "ad_show_type", type)) adShowType_ = type == 10 ? 10 : 0;
}

void VQInviteRes::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  if (!dict.is_object()) return;
  readString(dict, "detail", detail_);
  readInt(dict, "status", status_);
}
