#pragma once
// The ZS service's store interface: rankings, categories, category books, search, book pages
// and book lists. Each is a ZSBaseRequest (GET, the service's user agent, plain JSON) on
// "<zs api base>/<path>[/<id>]"; no address ends in "/". The factories that take an id, a
// query or a category answer nullptr when it is empty. Main thread.
//
// Answers: "ranking/gender" {"ok", "male": [rank], "female": [rank]} (or "rankings");
// "ranking/<id>" {"ok", "ranking": {..., "books": [book]}}; "cats" {"male": [{"name"}],
// "female": [...]}; "book/by-cat" and "book/fuzzy-search" {"books": [book]}; "book/<id>" the
// book page; "book-list" {"bookLists": [list]}.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OnlineSources/Records/ZSBook.h"
#include "OnlineSources/Records/ZSBookDetail.h"
#include "OnlineSources/ZSBaseRequest.h"

using ZSBooks = std::vector<std::shared_ptr<ZSBook>>;

class ZSRankListRequest : public ZSBaseRequest {
 public:
  static std::shared_ptr<ZSRankListRequest> create();

 protected:
  ZSRankListRequest();
};

// "start" = "0", "limit" = "100".
class ZSBookRankRequest : public ZSBaseRequest {
 public:
  static std::shared_ptr<ZSBookRankRequest> create(const std::string& rankingId);
  const std::string& rankingId() const { return rankingId_; }

 protected:
  explicit ZSBookRankRequest(std::string rankingId);

 private:
  std::string rankingId_;
};

// "gender" = "male" (type 1) or "female" (type 2); no "gender" for any other type or with
// the plain factory.
class ZSCategoryRequest : public ZSBaseRequest {
 public:
  static std::shared_ptr<ZSCategoryRequest> create();
  static std::shared_ptr<ZSCategoryRequest> createWithCategoryType(int64_t type);
  // "<gender>_tag"; "(null)_tag" without a gender, the key the store has always used.
  std::string getEtagKey() const;

 protected:
  ZSCategoryRequest();
};

// "cat", "start", "limit" = "50"; nullptr for an empty category or a negative start.
class ZSBookCategoryRequest : public ZSBaseRequest {
 public:
  static std::shared_ptr<ZSBookCategoryRequest> create(const std::string& category, int64_t startIndex);
  // The rows of "books" (rows that are no object skipped); nullopt unless the answer is an
  // object whose "books" is a list.
  std::optional<ZSBooks> books() const;

 protected:
  ZSBookCategoryRequest(const std::string& category, int64_t startIndex);
};

// "query", "start" = "0", "limit" = "100".
class ZSBookSearchRequest : public ZSBaseRequest {
 public:
  static std::shared_ptr<ZSBookSearchRequest> create(const std::string& query);
  // As ZSBookCategoryRequest::books().
  std::optional<ZSBooks> books() const;

 protected:
  explicit ZSBookSearchRequest(const std::string& query);
};

class ZSBookDetailRequest : public ZSBaseRequest {
 public:
  static std::shared_ptr<ZSBookDetailRequest> create(const std::string& bookId);
  // The page of an object answer; nullptr for any other answer.
  std::shared_ptr<ZSBookDetail> detail() const;

 protected:
  explicit ZSBookDetailRequest(const std::string& bookId);
};

// Sort 1: "sort" = "created", "duration" = "all"; else "collectorCount", "last-seven-days".
class ZSBookListRequest : public ZSBaseRequest {
 public:
  static std::shared_ptr<ZSBookListRequest> create(int64_t sort);

 protected:
  explicit ZSBookListRequest(int64_t sort);
};

class ZSBookListDetailRequest : public ZSBaseRequest {
 public:
  static std::shared_ptr<ZSBookListDetailRequest> create(const std::string& bookListId);

 protected:
  explicit ZSBookListDetailRequest(const std::string& bookListId);
};
