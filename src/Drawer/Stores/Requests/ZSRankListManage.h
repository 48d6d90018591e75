#pragma once
// The holder of the ZS service's own ranking list: the ordinary rankings, the service's hot
// ranking (its brand word in the title, without "留存率") and the retention ranking ("留存率").
// Made on first use, which starts the list request. An answer that is not a dictionary with a
// true "ok" is asked again at most kMaxRetries times, after 2, 4 and 8 seconds. Main thread.
//
// Setting: "zs_brand_word", the short name the service puts into the titles of its composite
// rankings (default "追书").
#include <memory>
#include <string>
#include <vector>

#include "OnlineSources/Records/ZSRank.h"
#include "Utilites/Network/JWRequest.h"

class ZSRankListRequest;

class ZSRankListManage : public std::enable_shared_from_this<ZSRankListManage> {
 public:
  static constexpr int kMaxRetries = 3;
  static constexpr double kFirstRetryDelay = 2.0;

  static ZSRankListManage& shareManger();
  // The instance when one exists (no creation, no request).
  static std::shared_ptr<ZSRankListManage> existingManager();
  ~ZSRankListManage();

  static std::string brandWord();
  static bool isHotRank(const ZSRank& rank);
  static bool isKeepRank(const ZSRank& rank);

  // Cancels the running request and starts a new one (no ETag).
  void beginGetRanking();
  // The ordinary rankings; empty (and a request started) while none arrived.
  std::vector<std::shared_ptr<ZSRank>> getRankList();
  std::shared_ptr<ZSRank> getHotRank() const { return hotRank_; }
  std::shared_ptr<ZSRank> keepRank() const { return keepRank_; }
  const std::vector<std::shared_ptr<ZSRank>>& rankArray() const { return rankArray_; }
  const std::shared_ptr<ZSRankListRequest>& rankListRequest() const { return rankListRequest_; }
  int retryCount() const { return retryCount_; }
  // The pause before the try scheduled last (0 before any).
  double lastRetryDelay() const { return lastRetryDelay_; }

  // The answer of the request (sent with it; a failure changes nothing).
  void requestCompleted(const std::shared_ptr<JWRequest>& request);

  ZSRankListManage() = default;

 private:
  void scheduleRetry();
  std::vector<std::shared_ptr<ZSRank>> rankArray_;
  std::shared_ptr<ZSRank> hotRank_;
  std::shared_ptr<ZSRank> keepRank_;
  std::shared_ptr<ZSRankListRequest> rankListRequest_;
  int retryCount_ = 0;
  double lastRetryDelay_ = 0;
};
