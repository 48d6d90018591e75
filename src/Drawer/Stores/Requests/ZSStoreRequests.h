#pragma once
// The ZS service's store interface: rankings, categories, category books, search, book pages
// and book lists. Each is a ZSBaseRequest (GET, the service's user agent, plain JSON) on
// "<zs api base>/<path>[/<id>]"; no address ends in "/". The factories that take an id, a
// query or a category answer nullptr when it is empty. Main thread.
//
// The rankings, a ranking and the categories go the ETag road of the store's screens
// (ZSRequestETagManage): prepareETag() before the start sends the ETag kept for the request's
// key, and an answer of 304 ("not modified", empty body) is read from the body kept for it;
// rememberAnswer() keeps the ETag and body of an answer the screen could read. Without
// prepareETag() a request reads only its own answer.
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
#include "Store/StoreRequests.h"

using ZSBooks = std::vector<std::shared_ptr<ZSBook>>;

// A request of the ETag road.
class ZSETagRequest : public ZSBaseRequest {
 public:
  // The key its ETag and body are kept under.
  virtual std::string etagKey() const = 0;
  // "If-None-Match" with the kept ETag (or the request's default) while a body is kept for the
  // key, none otherwise; its readers then read a 304 from the kept body.
  void prepareETag();
  // Keeps the answer's ETag and, when it brought one, its body.
  void rememberAnswer() const;

 protected:
  ZSETagRequest(std::string urlString, std::string defaultTag);
  // The request's own answer, or after prepareETag() for an empty body the body kept for its
  // key; nullopt when neither reads.
  std::optional<nlohmann::json> answer() const;

 private:
  std::string defaultTag_;
  bool prepared_ = false;
};

// Key "ranking".
class ZSRankListRequest : public ZSETagRequest {
 public:
  static std::shared_ptr<ZSRankListRequest> create();
  std::string etagKey() const override { return "ranking"; }
  // As VQOLZSRankGenderRequest::rankGroups().
  std::optional<std::vector<VQOLZSRankGroup>> rankGroups() const;

 protected:
  ZSRankListRequest();
};

// "start" = "0", "limit" = "100"; key: the ranking's id.
class ZSBookRankRequest : public ZSETagRequest {
 public:
  static std::shared_ptr<ZSBookRankRequest> create(const std::string& rankingId);
  const std::string& rankingId() const { return rankingId_; }
  std::string etagKey() const override { return rankingId_; }
  // As VQOLZSRankBookListRequest::ranking().
  std::shared_ptr<ZSBookRank> ranking() const;

 protected:
  explicit ZSBookRankRequest(std::string rankingId);

 private:
  std::string rankingId_;
};

// The category names of one gender ("male" or "female").
struct ZSCategoryGroup {
  std::string gender;
  std::vector<std::string> names;
};

// "gender" = "male" (type 1) or "female" (type 2); no "gender" for any other type or with
// the plain factory. Key: getEtagKey().
class ZSCategoryRequest : public ZSETagRequest {
 public:
  static std::shared_ptr<ZSCategoryRequest> create();
  static std::shared_ptr<ZSCategoryRequest> createWithCategoryType(int64_t type);
  // "<gender>_tag"; "(null)_tag" without a gender, the key the store has always used.
  std::string getEtagKey() const;
  std::string etagKey() const override { return getEtagKey(); }
  // "male" then "female", each with the text "name" of the objects of its list (none when
  // the key holds no list); nullopt unless the answer is an object.
  std::optional<std::vector<ZSCategoryGroup>> genderGroups() const;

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
