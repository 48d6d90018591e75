/*
 * Builds the ZS store requests on the service's API base and reads their answers into records. The
 * ranking list, a ranking and the categories derive from ZSETagRequest, which uses the shared
 * ZSRequestETagManage under the key each subclass names. prepareETag() runs before the start,
 * rememberAnswer() after a readable answer, and answer() in between falls back to the kept body.
 * The other requests read only their own answer through parseResult(); the category-book and
 * search requests share booksOf().
 */
#include "Drawer/Stores/Requests/ZSStoreRequests.h"

#include "Drawer/Stores/Requests/ZSRequestETagManage.h"
#include "base/UrlCoding.h"

namespace {
std::string zsStoreURL(const std::string& path) { return ZSBaseRequest::apiBase() + "/" + path; }
// An id as one path segment: it cannot reach another route of the service.
std::string zsStoreSegment(const std::string& id) { return base::urlEncode(id); }

// Rows of "books" that are not objects are skipped; a missing "books", or one that is not a list,
// gives nullopt rather than an empty list.
std::optional<ZSBooks> booksOf(const JWRequest& request) {
  auto result = request.parseResult();
  if (!result || !result->is_object()) return std::nullopt;
  auto books = result->find("books");
  if (books == result->end() || !books->is_array()) return std::nullopt;
  ZSBooks out;
  for (const auto& row : *books)
    if (row.is_object()) out.push_back(JWBaseDataObject::withDictionary<ZSBook>(row));
  return out;
}
}  // namespace

ZSETagRequest::ZSETagRequest(std::string urlString, std::string defaultTag)
    : ZSBaseRequest(std::move(urlString)), defaultTag_(std::move(defaultTag)) {}

// The flag lets answer() tell an empty body that may be a 304 apart from the empty body of a
// request that was never given an ETag.
void ZSETagRequest::prepareETag() {
  ZSRequestETagManage::shareManage().prepareRequest(*this, etagKey(), defaultTag_);
  prepared_ = true;
}

void ZSETagRequest::rememberAnswer() const { ZSRequestETagManage::shareManage().rememberAnswer(*this, etagKey()); }

std::optional<nlohmann::json> ZSETagRequest::answer() const {
  // Without prepareETag(), or when a body arrived, the request's own answer is read. Only a
  // prepared request with an empty body reads the kept one, which is nullopt when none is kept.
  if (!prepared_ || !receiveData().empty()) return parseResult();
  return ZSRequestETagManage::shareManage().keptAnswer(etagKey());
}

ZSRankListRequest::ZSRankListRequest()
    : ZSETagRequest(zsStoreURL("ranking/gender"), ZSRequestETagManage::kRankingDefaultTag) {}

std::shared_ptr<ZSRankListRequest> ZSRankListRequest::create() {
  return std::shared_ptr<ZSRankListRequest>(new ZSRankListRequest());
}

std::optional<std::vector<VQOLZSRankGroup>> ZSRankListRequest::rankGroups() const { return zsRankGroupsOf(answer()); }

// The path carries the id encoded, while rankingId_ keeps it as given, because the raw id is what
// etagKey() returns.
ZSBookRankRequest::ZSBookRankRequest(std::string rankingId)
    : ZSETagRequest(zsStoreURL("ranking/" + zsStoreSegment(rankingId)), ZSRequestETagManage::kRankingDefaultTag),
      rankingId_(std::move(rankingId)) {
  getArguments()["start"] = "0";
  getArguments()["limit"] = "100";
}

std::shared_ptr<ZSBookRankRequest> ZSBookRankRequest::create(const std::string& rankingId) {
  // An empty id gives no request, so nothing is ever kept under an empty key.
  if (rankingId.empty()) return nullptr;
  return std::shared_ptr<ZSBookRankRequest>(new ZSBookRankRequest(rankingId));
}

std::shared_ptr<ZSBookRank> ZSBookRankRequest::ranking() const { return zsRankingOf(answer()); }

ZSCategoryRequest::ZSCategoryRequest() : ZSETagRequest(zsStoreURL("cats"), ZSRequestETagManage::kCategoryDefaultTag) {}

std::shared_ptr<ZSCategoryRequest> ZSCategoryRequest::create() {
  return std::shared_ptr<ZSCategoryRequest>(new ZSCategoryRequest());
}

std::shared_ptr<ZSCategoryRequest> ZSCategoryRequest::createWithCategoryType(int64_t type) {
  auto request = create();
  // Only 1 and 2 set "gender"; 0 or 3 give the same request as create().
  if (type == 1) request->getArguments()["gender"] = "male";
  if (type == 2) request->getArguments()["gender"] = "female";
  return request;
}

std::string ZSCategoryRequest::getEtagKey() const {
  auto it = getArguments().find("gender");
  // Builds the key from the sent argument: type 2 gives "female_tag", and no gender gives
  // "(null)_tag".
  return (it == getArguments().end() ? std::string("(null)") : it->second) + "_tag";
}

std::optional<std::vector<ZSCategoryGroup>> ZSCategoryRequest::genderGroups() const {
  auto result = answer();
  if (!result || !result->is_object()) return std::nullopt;
  std::vector<ZSCategoryGroup> groups;
  // Both groups are always returned for an object answer, in this order, even when a key is
  // missing or holds no list; entries without a text "name" are skipped.
  for (const char* gender : {"male", "female"}) {
    ZSCategoryGroup group{gender, {}};
    auto list = result->find(gender);
    if (list != result->end() && list->is_array())
      for (const auto& entry : *list)
        if (entry.is_object() && entry.contains("name") && entry["name"].is_string())
          group.names.push_back(entry["name"].get<std::string>());
    groups.push_back(std::move(group));
  }
  return groups;
}

ZSBookCategoryRequest::ZSBookCategoryRequest(const std::string& category, int64_t startIndex)
    : ZSBaseRequest(zsStoreURL("book/by-cat")) {
  getArguments()["cat"] = category;
  getArguments()["start"] = std::to_string(startIndex);
  getArguments()["limit"] = "50";
}

std::shared_ptr<ZSBookCategoryRequest> ZSBookCategoryRequest::create(const std::string& category, int64_t startIndex) {
  // A negative start gives no request; a start of 0 sends "start" = "0" with a page of 50.
  if (category.empty() || startIndex < 0) return nullptr;
  return std::shared_ptr<ZSBookCategoryRequest>(new ZSBookCategoryRequest(category, startIndex));
}

std::optional<ZSBooks> ZSBookCategoryRequest::books() const { return booksOf(*this); }

ZSBookSearchRequest::ZSBookSearchRequest(const std::string& query) : ZSBaseRequest(zsStoreURL("book/fuzzy-search")) {
  getArguments()["query"] = query;
  getArguments()["start"] = "0";
  getArguments()["limit"] = "100";
}

std::shared_ptr<ZSBookSearchRequest> ZSBookSearchRequest::create(const std::string& query) {
  if (query.empty()) return nullptr;
  return std::shared_ptr<ZSBookSearchRequest>(new ZSBookSearchRequest(query));
}

std::optional<ZSBooks> ZSBookSearchRequest::books() const { return booksOf(*this); }

ZSBookDetailRequest::ZSBookDetailRequest(const std::string& bookId)
    : ZSBaseRequest(zsStoreURL("book/" + zsStoreSegment(bookId))) {}

// Reads only its own answer, since book pages take no ETag.
std::shared_ptr<ZSBookDetail> ZSBookDetailRequest::detail() const {
  auto result = parseResult();
  if (!result || !result->is_object()) return nullptr;
  return JWBaseDataObject::withDictionary<ZSBookDetail>(*result);
}

std::shared_ptr<ZSBookDetailRequest> ZSBookDetailRequest::create(const std::string& bookId) {
  if (bookId.empty()) return nullptr;
  return std::shared_ptr<ZSBookDetailRequest>(new ZSBookDetailRequest(bookId));
}

ZSBookListRequest::ZSBookListRequest(int64_t sort) : ZSBaseRequest(zsStoreURL("book-list")) {
  getArguments()["sort"] = sort == 1 ? "created" : "collectorCount";
  getArguments()["duration"] = sort == 1 ? "all" : "last-seven-days";
}

std::shared_ptr<ZSBookListRequest> ZSBookListRequest::create(int64_t sort) {
  return std::shared_ptr<ZSBookListRequest>(new ZSBookListRequest(sort));
}

ZSBookListDetailRequest::ZSBookListDetailRequest(const std::string& bookListId)
    : ZSBaseRequest(zsStoreURL("book-list/" + zsStoreSegment(bookListId))) {}

std::shared_ptr<ZSBookListDetailRequest> ZSBookListDetailRequest::create(const std::string& bookListId) {
  // An empty id gives nullptr; any other id is encoded as the single segment after "book-list/".
  if (bookListId.empty()) return nullptr;
  return std::shared_ptr<ZSBookListDetailRequest>(new ZSBookListDetailRequest(bookListId));
}
