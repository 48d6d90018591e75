#pragma once
// The maker server's ranking requests of its own catalogue ("t/" API under
// ToolUtility::vaquelHostURL(); common arguments; GET). The follow report that goes with them
// is VQOLAnalysisBookFollowRequest (Store/StoreRequests.h). Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Drawer/Stores/Records/VQOLBookRank.h"
#include "OnlineSources/Records/ZSBook.h"
#include "Utilites/Network/VQBaseRequest.h"

// GET <base>/t/rank_type/ with "book_type": [{"rank_id", "rank_name"}].
class VQOLRankListRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQOLRankListRequest> create(int64_t bookType);
  // Every object element of an array answer, in order; nullopt for any other answer.
  std::optional<std::vector<std::shared_ptr<VQOLBookRank>>> rankList() const;

 protected:
  explicit VQOLRankListRequest(int64_t bookType);
};

// GET <base>/t/zs_rankings/: the relayed ZS ranking list.
class VQOLZSRankRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQOLZSRankRequest> create();

 protected:
  VQOLZSRankRequest();
};

// GET <base>/t/book_rank/ with "page" (1), "psize" (30), "rank_type" and "book_type":
// {"results": [book], "next"}, as the search answers.
class VQOLRankBookListRequest : public VQBaseRequest {
 public:
  using Books = std::vector<std::shared_ptr<ZSBook>>;
  static std::shared_ptr<VQOLRankBookListRequest> create(const std::string& rankType, int64_t bookType);
  int64_t page() const { return page_; }
  void setPage(int64_t page);
  int64_t pSize() const { return pSize_; }
  void setPSize(int64_t size);

  // The rows of "results" as VQOLBook records (rows that are no object skipped); nullopt unless
  // the answer is an object whose "results" is a list.
  std::optional<Books> books() const;
  // Whether the answer is an object that holds "next": a further page exists.
  bool hasNext() const;

 protected:
  VQOLRankBookListRequest(const std::string& rankType, int64_t bookType);

 private:
  int64_t page_ = 1;
  int64_t pSize_ = 30;
};
