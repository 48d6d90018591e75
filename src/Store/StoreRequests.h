#pragma once
// The maker server's catalogue requests of the store, under ToolUtility::vaquelHostURL(). Each
// is a VQBaseRequest (common arguments, answers read with the unscrambling fallback), GET.
// Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OnlineSources/Records/VQOLBook.h"
#include "OnlineSources/Records/ZSBook.h"
#include "OnlineSources/Records/ZSBookRank.h"
#include "OnlineSources/Records/ZSRank.h"
#include "Utilites/Network/VQBaseRequest.h"

// The ranks of one gender in the answer of VQOLZSRankGenderRequest ("male" or "female").
struct VQOLZSRankGroup {
  std::string gender;
  std::vector<std::shared_ptr<ZSRank>> ranks;
};

// The rankings by gender of an answer {"ok", "male": [rank], "female": [rank]}: "male" then
// "female", each when its key holds a list (rows that are no object skipped); nullopt unless
// the answer is an object whose "ok" is true. The ZS service answers its rankings so too.
std::optional<std::vector<VQOLZSRankGroup>> zsRankGroupsOf(const std::optional<nlohmann::json>& answer);
// The ranking of an answer {"ok", "ranking": {...}}; null unless "ok" is true and "ranking" an
// object. The ZS service answers a ranking so too.
std::shared_ptr<ZSBookRank> zsRankingOf(const std::optional<nlohmann::json>& answer);

// GET <base>/t/zs_rankings/gender/: {"ok", "male": [rank], "female": [rank]}.
class VQOLZSRankGenderRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQOLZSRankGenderRequest> create();

  // "male" then "female", each when its key holds a list (rows that are no object skipped);
  // nullopt unless the answer is an object whose "ok" is true.
  std::optional<std::vector<VQOLZSRankGroup>> rankGroups() const;

 protected:
  VQOLZSRankGenderRequest();
};

// One group of the maker's categories: its "name" (empty when it is no text) and the texts of
// its "subcate" (none when it is no list).
struct VQOLCategoryGroup {
  std::string name;
  std::vector<std::string> subcategories;
};

// GET <base>/t/categorys?type=<n>: [{"name", "subcate"}] for type 0.
class VQOLCategoryRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQOLCategoryRequest> create(int64_t bookType);

  // Type 0: one entry per element of a list answer: the "name" followed by the texts of its
  // "subcate" (other elements skipped), or empty for an element without a text "name" and a
  // list "subcate". nullopt when the answer is no list.
  std::optional<std::vector<std::vector<std::string>>> categories() const;
  // Type 10: the texts of a list answer (other elements skipped); nullopt when it is no list.
  std::optional<std::vector<std::string>> names() const;
  // Type 0, as the drawer's store shows them: one group per object of a list answer (other
  // elements skipped); nullopt when the answer is no list.
  std::optional<std::vector<VQOLCategoryGroup>> groups() const;

 protected:
  explicit VQOLCategoryRequest(int64_t bookType);
};

// GET <base>/t/search/ with "q", "type", "psize" (30), "p" (1) and, with the statistics
// form, "is_statistics": {"results": [book], "next"} (the key "next" is there while a further
// page exists).
class VQOLSearchRequest : public VQBaseRequest {
 public:
  using Books = std::vector<std::shared_ptr<ZSBook>>;
  static std::shared_ptr<VQOLSearchRequest> create(const std::string& query, int64_t type);
  static std::shared_ptr<VQOLSearchRequest> create(const std::string& query, int64_t type, bool useStatistics);
  // The types 0 and 10 together ("0,10").
  static std::shared_ptr<VQOLSearchRequest> create(const std::string& query);

  int64_t page() const { return page_; }
  void setPage(int64_t page);
  int64_t pSize() const { return pSize_; }
  void setPSize(int64_t size);

  // The rows of "results" as VQOLBook records (rows that are no object skipped); nullopt unless
  // the answer is an object whose "results" is a list.
  std::optional<Books> books() const;
  // Whether the answer is an object that holds "next" (also a null one): a further page exists.
  bool hasNext() const;

 protected:
  VQOLSearchRequest(const std::string& query, const std::string& type);

 private:
  int64_t page_ = 0;
  int64_t pSize_ = 0;
};

// GET <base>/t/zs_ranking/<id>: {"ok", "ranking": {..., "books": [ZS book]}}.
class VQOLZSRankBookListRequest : public VQBaseRequest {
 public:
  // Null for an empty id.
  static std::shared_ptr<VQOLZSRankBookListRequest> create(const std::string& rankingId);

  // The "ranking" of an answer whose "ok" is true and whose "ranking" is an object; else null.
  std::shared_ptr<ZSBookRank> ranking() const;

 protected:
  explicit VQOLZSRankBookListRequest(const std::string& rankingId);
};

// GET <base>/t/search_hot_word/: [text].
class VQOLHotKeysRequest : public VQBaseRequest {
 public:
  base::JsonLimits answerLimits() const override { return rowsLimits(kShortListRows, 20); }
  static std::shared_ptr<VQOLHotKeysRequest> create();

  // The texts of a list answer (other elements skipped); nullopt when the answer is no list.
  std::optional<std::vector<std::string>> keywords() const;

 protected:
  VQOLHotKeysRequest();
};

// GET <base>/t/book_suggest/ with "q" and "type": [text].
class VQOLSuggestListRequest : public VQBaseRequest {
 public:
  base::JsonLimits answerLimits() const override { return rowsLimits(kShortListRows, 20); }
  static std::shared_ptr<VQOLSuggestListRequest> create(const std::string& query, int64_t type);
  // The types 0 and 10 together ("0,10").
  static std::shared_ptr<VQOLSuggestListRequest> create(const std::string& query);

  // The texts of a list answer (other elements skipped); nullopt when the answer is no list or
  // an empty one (the suggestions shown stay then).
  std::optional<std::vector<std::string>> suggestions() const;

 protected:
  VQOLSuggestListRequest(const std::string& query, const std::string& type);
};

// GET <base>/t/suggest_books/<id without "vq_">: {"status" (false: success), "detail": [book]}.
class HZVBookDetailHotBookRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<HZVBookDetailHotBookRequest> create(const std::string& bookId);
  // The id as sent.
  const std::string& bookId() const { return bookId_; }
  // The rows of "detail" as VQOLBook records (rows that are no object skipped; none without a
  // list) of an object answer whose "status" is false; nullopt for any other answer.
  std::optional<std::vector<std::shared_ptr<VQOLBook>>> hotBooks() const;

 protected:
  explicit HZVBookDetailHotBookRequest(std::string cutId);

 private:
  std::string bookId_;
};

// GET <base>/t/follow_book/<id without "vq_">: the report that a book went onto the shelf;
// started and let go, its answer is not read.
class VQOLAnalysisBookFollowRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQOLAnalysisBookFollowRequest> create(const std::string& bookId);

 protected:
  explicit VQOLAnalysisBookFollowRequest(const std::string& cutId);
};
