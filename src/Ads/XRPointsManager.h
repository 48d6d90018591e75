#pragma once
// The user's point balance and a daily check-in record with a seven-day streak, both kept in
// enciphered files ("PointManage/pointManage" and "PointManage/pointReward" in the data folder),
// and the points each rule gives, learnt from the maker's server ("api/point_rule"). Main thread;
// the balance operations also take a lock.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Utilites/JWBaseDataObject.h"
#include "Utilites/Network/JWRequest.h"
#include "Utilites/Network/VQBaseRequest.h"

// One rule: its name, its points and its type (1 daily check-in, 2 seven-day streak, 3 rating).
class VQPointReward : public JWBaseDataObject {
 public:
  void initWithDictionary(const Json& dict) override;
  const std::string& name() const { return name_; }
  uint64_t point() const { return point_; }
  int64_t type() const { return type_; }

 private:
  std::string name_;
  uint64_t point_ = 0;
  int64_t type_ = 0;
};

// GET <maker api base>/api/point_rule with "page" 1 and "psize" 10: {"results": [rule]}.
class VQPointRewardRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQPointRewardRequest> create();
  // The rules of "results" (elements that are no object skipped); none for any other answer.
  std::vector<std::shared_ptr<VQPointReward>> rewards() const;

 protected:
  VQPointRewardRequest();
};

class XRPointsManager : public std::enable_shared_from_this<XRPointsManager> {
 public:
  // A balance file shorter than this holds no balance.
  static constexpr size_t kMinFileSize = 11;
  static constexpr uint64_t kStartingPoints = 20;

  static XRPointsManager& shareManager();
  static void declear();
  static std::string pointsFilePath();
  static std::string rewardFilePath();
  // The cipher key of both files: the setting "points_file_key" (16 letters and digits).
  static std::string fileKey();

  XRPointsManager();
  ~XRPointsManager();
  // Starts the rules request; the shared instance does this when it is made.
  void start();

  uint64_t pointsRemained() const;
  bool rewardPoints(uint64_t points);
  bool spendPoints(uint64_t points);

  bool bArrivededToday() const;
  void doArrived();
  bool bArrivedContinue7() const { return count() >= 7; }
  void doArrived7();
  int64_t arrivedCount();

  // YES when the local ad-free record of reading has less than a day left, or there is none.
  bool bShouldShowMobAd() const;
  // When the user default "bShouldShow" exists, sets it to YES; otherwise does nothing.
  void initShowMobAd();

  int64_t arrivedPoint() const { return arrivedPoint_; }
  int64_t arrived7Point() const { return arrived7Point_; }
  int64_t evaluatePoint() const { return evaluatePoint_; }

  // The answer of the request (sent with it; a failure changes nothing).
  void requestCompleted(const std::shared_ptr<JWRequest>& request);

 private:
  void loadPoints();
  void savePoints() const;
  void loadReward();
  void saveReward() const;
  std::optional<double> arrivedDate() const;
  int64_t count() const;
  void setRecord(double date, int64_t count);

  mutable std::mutex mutex_;
  uint64_t localPoint_ = 0;
  uint64_t secondaryPoint_ = 0;
  int64_t arrivedPoint_ = 10;
  int64_t arrived7Point_ = 20;
  int64_t evaluatePoint_ = 100;
  JWBaseDataObject::Json record_;
  std::shared_ptr<VQPointRewardRequest> request_;
};
