/*
 * Holds the single rank list holder: the first shareManger() call makes it and starts the request,
 * and requestCompleted() sorts the answer into the hot rank, the retention rank and the ordinary
 * list. An object answer without a true "ok" schedules a retry on the main run loop, with the
 * pause doubling on each try.
 */
#include "Drawer/Stores/Requests/ZSRankListManage.h"

#include "Drawer/Stores/Requests/ZSStoreRequests.h"
#include "Store/StoreLook.h"
#include "base/RunLoop.h"
#include "base/Settings.h"
#include "base/Shared.h"

namespace {
base::SharedSlot<ZSRankListManage> gZSRankListSlot;
}  // namespace

ZSRankListManage& ZSRankListManage::shareManger() {
  bool made = false;
  auto manager = gZSRankListSlot.get([&made] {
    made = true;
    return std::make_shared<ZSRankListManage>();
  });
  // Only the call that made the instance starts the request; later calls return it as it is.
  if (made) manager->beginGetRanking();
  return *manager;
}

std::shared_ptr<ZSRankListManage> ZSRankListManage::existingManager() { return gZSRankListSlot.peek(); }

ZSRankListManage::~ZSRankListManage() {
  base::RunLoop::main().cancelPerforms(this);
  if (rankListRequest_) rankListRequest_->cancel();
}

std::string ZSRankListManage::brandWord() { return base::Settings::string("zs_brand_word", "追书"); }

bool ZSRankListManage::isHotRank(const ZSRank& rank) {
  const std::string word = brandWord();
  // An empty brand word gives no hot rank; a title holding both the brand word and "留存率" counts as
  // the retention rank instead.
  return !word.empty() && rank.title().find(word) != std::string::npos && !isKeepRank(rank);
}

bool ZSRankListManage::isKeepRank(const ZSRank& rank) { return rank.title().find("留存率") != std::string::npos; }

void ZSRankListManage::beginGetRanking() {
  base::RunLoop::main().cancelPerforms(this);
  if (rankListRequest_) rankListRequest_->cancel();
  rankListRequest_ = ZSRankListRequest::create();
  rankListRequest_->start(weak_from_this(), &ZSRankListManage::requestCompleted, nullptr);
}

std::vector<std::shared_ptr<ZSRank>> ZSRankListManage::getRankList() {
  if (rankArray_.empty()) beginGetRanking();
  return rankArray_;
}

void ZSRankListManage::scheduleRetry() {
  if (retryCount_ >= kMaxRetries) return;
  // The pause doubles on each try: counts 0, 1 and 2 give 2, 4 and 8 seconds; at count 3 nothing
  // more is scheduled.
  const double delay = kFirstRetryDelay * static_cast<double>(1 << retryCount_);
  ++retryCount_;
  lastRetryDelay_ = delay;
  std::weak_ptr<ZSRankListManage> weak = weak_from_this();
  base::RunLoop::main().performAfter(this, delay, [weak] {
    if (auto self = weak.lock()) self->beginGetRanking();
  });
}

void ZSRankListManage::requestCompleted(const std::shared_ptr<JWRequest>& request) {
  auto answer = request->parseResult();
  // A missing or non-object answer returns without a retry and leaves the count as it was.
  if (!answer || !answer->is_object()) return;
  if (!storeTrue(*answer, "ok")) {
    scheduleRetry();
    return;
  }
  auto rankings = answer->find("rankings");
  if (rankings == answer->end() || !rankings->is_array()) return;
  retryCount_ = 0;
  for (const auto& entry : *rankings) {
    if (!entry.is_object()) continue;
    auto rank = JWBaseDataObject::withDictionary<ZSRank>(entry);
    if (isHotRank(*rank))
      hotRank_ = rank;
    else if (isKeepRank(*rank))
      keepRank_ = rank;
    else
      rankArray_.push_back(rank);
  }
}
