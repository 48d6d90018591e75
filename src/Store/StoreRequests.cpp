/*
 * Builds the store's catalogue requests on VQBaseRequest and turns their parsed answers into
 * records. Each request is created through a static create, gets its address from under(), and has
 * its arguments filled in the constructor. Each reader calls parseResult and returns nullopt or
 * null when the answer's shape does not match. The JSON helpers here are also usable on answers
 * from other services.
 */
#include "Store/StoreRequests.h"

#include "OnlineSources/VQOLBookRequests.h"
#include "Store/StoreLook.h"
#include "Utilites/ToolUtility.h"

namespace {
// For a path "t/search/" this gives the host URL followed by "/t/search/".
std::string under(const std::string& path) { return ToolUtility::vaquelHostURL() + "/" + path; }

// The texts of a list (other elements skipped).
std::vector<std::string> textsOf(const nlohmann::json& list) {
  // Order is kept. For ["a", 1, "b"] this returns {"a", "b"}.
  std::vector<std::string> texts;
  for (const auto& element : list)
    if (element.is_string()) texts.push_back(element.get<std::string>());
  return texts;
}

// The rows of a list that are objects, as VQOLBook records held as `Held`.
template <class Held = ZSBook>
std::vector<std::shared_ptr<Held>> olBooksOf(const nlohmann::json& list) {
  // Each object row becomes a VQOLBook, which is stored in a vector whose element type is set by
  // Held.
  std::vector<std::shared_ptr<Held>> books;
  for (const auto& row : list)
    if (row.is_object()) books.push_back(JWBaseDataObject::withDictionary<VQOLBook>(row));
  return books;
}
}  // namespace

VQOLZSRankGenderRequest::VQOLZSRankGenderRequest() : VQBaseRequest(under("t/zs_rankings/gender/")) {}

std::shared_ptr<VQOLZSRankGenderRequest> VQOLZSRankGenderRequest::create() {
  return std::shared_ptr<VQOLZSRankGenderRequest>(new VQOLZSRankGenderRequest());
}

std::optional<std::vector<VQOLZSRankGroup>> VQOLZSRankGenderRequest::rankGroups() const {
  return zsRankGroupsOf(parseResult());
}

std::optional<std::vector<VQOLZSRankGroup>> zsRankGroupsOf(const std::optional<nlohmann::json>& result) {
  // storeTrue accepts true or any non-zero number, so {"ok": 1} passes but {"ok": "true"} gives
  // nullopt.
  if (!result || !result->is_object() || !storeTrue(*result, "ok")) return std::nullopt;
  std::vector<VQOLZSRankGroup> groups;
  // A fixed order of "male" then "female": {"ok": true, "female": [{...}]} yields one group named
  // "female".
  for (const char* gender : {"male", "female"}) {
    auto list = result->find(gender);
    if (list == result->end() || !list->is_array()) continue;
    VQOLZSRankGroup group{gender, {}};
    for (const auto& element : *list)
      if (element.is_object()) group.ranks.push_back(JWBaseDataObject::withDictionary<ZSRank>(element));
    groups.push_back(std::move(group));
  }
  return groups;
}

std::shared_ptr<ZSBookRank> zsRankingOf(const std::optional<nlohmann::json>& result) {
  // An answer without a valid "ok" and one without an object "ranking" both give null, so callers
  // cannot tell the two apart.
  if (!result || !result->is_object() || !storeTrue(*result, "ok")) return nullptr;
  auto ranking = result->find("ranking");
  if (ranking == result->end() || !ranking->is_object()) return nullptr;
  return JWBaseDataObject::withDictionary<ZSBookRank>(*ranking);
}

VQOLCategoryRequest::VQOLCategoryRequest(int64_t bookType) : VQBaseRequest(under("t/categorys")) {
  // The type goes in the query as text, for example 10 becomes "10".
  getArguments()["type"] = std::to_string(bookType);
}

std::shared_ptr<VQOLCategoryRequest> VQOLCategoryRequest::create(int64_t bookType) {
  return std::shared_ptr<VQOLCategoryRequest>(new VQOLCategoryRequest(bookType));
}

std::optional<std::vector<std::vector<std::string>>> VQOLCategoryRequest::categories() const {
  auto result = parseResult();
  if (!result || !result->is_array()) return std::nullopt;
  std::vector<std::vector<std::string>> categories;
  for (const auto& element : *result) {
    // An element that fails the checks still adds an empty entry, so entry i always belongs to
    // element i of the answer.
    std::vector<std::string> category;
    if (element.is_object() && element.contains("name") && element.contains("subcate") && element["name"].is_string() &&
        element["subcate"].is_array()) {
      category.push_back(element["name"].get<std::string>());
      for (auto& sub : textsOf(element["subcate"])) category.push_back(std::move(sub));
    }
    categories.push_back(std::move(category));
  }
  return categories;
}

std::optional<std::vector<std::string>> VQOLCategoryRequest::names() const {
  auto result = parseResult();
  if (!result || !result->is_array()) return std::nullopt;
  return textsOf(*result);
}

std::optional<std::vector<VQOLCategoryGroup>> VQOLCategoryRequest::groups() const {
  auto result = parseResult();
  if (!result || !result->is_array()) return std::nullopt;
  std::vector<VQOLCategoryGroup> groups;
  for (const auto& element : *result) {
    // Unlike categories(), elements that are not objects are dropped here, while an object with a
    // bad "name" or "subcate" still gives a group with the empty field.
    if (!element.is_object()) continue;
    VQOLCategoryGroup group;
    auto name = element.find("name");
    if (name != element.end() && name->is_string()) group.name = name->get<std::string>();
    auto subs = element.find("subcate");
    if (subs != element.end() && subs->is_array()) group.subcategories = textsOf(*subs);
    groups.push_back(std::move(group));
  }
  return groups;
}

VQOLSearchRequest::VQOLSearchRequest(const std::string& query, const std::string& type)
    : VQBaseRequest(under("t/search/")) {
  // These defaults are what a new search sends. page_ and pSize_ stay 0 until setPage or setPSize
  // is called, even though "p" is 1 and "psize" is 30.
  setRequestMethod("GET");
  getArguments()["q"] = query;
  getArguments()["type"] = type;
  getArguments()["psize"] = "30";
  getArguments()["p"] = "1";
}

std::shared_ptr<VQOLSearchRequest> VQOLSearchRequest::create(const std::string& query, int64_t type) {
  return std::shared_ptr<VQOLSearchRequest>(new VQOLSearchRequest(query, std::to_string(type)));
}

std::shared_ptr<VQOLSearchRequest> VQOLSearchRequest::create(const std::string& query, int64_t type,
                                                             bool useStatistics) {
  auto request = create(query, type);
  // Sent as "1" or "0". It is added after the common constructor, so only this form of create
  // sends it.
  request->getArguments()["is_statistics"] = useStatistics ? "1" : "0";
  return request;
}

std::shared_ptr<VQOLSearchRequest> VQOLSearchRequest::create(const std::string& query) {
  // The type argument is the literal text "0,10", which asks for both book types at once.
  return std::shared_ptr<VQOLSearchRequest>(new VQOLSearchRequest(query, "0,10"));
}

void VQOLSearchRequest::setPage(int64_t page) {
  page_ = page;
  // The argument is rewritten at once, so a call has effect only before the request is started.
  getArguments()["p"] = std::to_string(page);
}

void VQOLSearchRequest::setPSize(int64_t size) {
  pSize_ = size;
  getArguments()["psize"] = std::to_string(size);
}

std::optional<VQOLSearchRequest::Books> VQOLSearchRequest::books() const {
  auto result = parseResult();
  if (!result || !result->is_object()) return std::nullopt;
  auto results = result->find("results");
  // A missing or non-list "results" gives nullopt, not an empty list, so the caller can keep what
  // it already shows.
  if (results == result->end() || !results->is_array()) return std::nullopt;
  return olBooksOf(*results);
}

bool VQOLSearchRequest::hasNext() const {
  auto result = parseResult();
  // Only the presence of "next" counts, so {"next": null} still reports a further page.
  return result && result->is_object() && result->contains("next");
}

VQOLZSRankBookListRequest::VQOLZSRankBookListRequest(const std::string& rankingId)
    : VQBaseRequest(under("t/zs_ranking/" + rankingId)) {
  setRequestMethod("GET");
}

std::shared_ptr<VQOLZSRankBookListRequest> VQOLZSRankBookListRequest::create(const std::string& rankingId) {
  // An empty id would address the rankings list itself, so no request is built for it.
  if (rankingId.empty()) return nullptr;
  return std::shared_ptr<VQOLZSRankBookListRequest>(new VQOLZSRankBookListRequest(rankingId));
}

std::shared_ptr<ZSBookRank> VQOLZSRankBookListRequest::ranking() const { return zsRankingOf(parseResult()); }

VQOLHotKeysRequest::VQOLHotKeysRequest() : VQBaseRequest(under("t/search_hot_word/")) { setRequestMethod("GET"); }

std::shared_ptr<VQOLHotKeysRequest> VQOLHotKeysRequest::create() {
  return std::shared_ptr<VQOLHotKeysRequest>(new VQOLHotKeysRequest());
}

std::optional<std::vector<std::string>> VQOLHotKeysRequest::keywords() const {
  auto result = parseResult();
  if (!result || !result->is_array()) return std::nullopt;
  return textsOf(*result);
}

VQOLSuggestListRequest::VQOLSuggestListRequest(const std::string& query, const std::string& type)
    : VQBaseRequest(under("t/book_suggest/")) {
  setRequestMethod("GET");
  getArguments()["q"] = query;
  getArguments()["type"] = type;
}

std::shared_ptr<VQOLSuggestListRequest> VQOLSuggestListRequest::create(const std::string& query, int64_t type) {
  return std::shared_ptr<VQOLSuggestListRequest>(new VQOLSuggestListRequest(query, std::to_string(type)));
}

std::shared_ptr<VQOLSuggestListRequest> VQOLSuggestListRequest::create(const std::string& query) {
  return std::shared_ptr<VQOLSuggestListRequest>(new VQOLSuggestListRequest(query, "0,10"));
}

std::optional<std::vector<std::string>> VQOLSuggestListRequest::suggestions() const {
  auto result = parseResult();
  // An empty list is turned into nullopt, so the caller treats it like a failed answer and keeps
  // its current suggestions.
  if (!result || !result->is_array() || result->empty()) return std::nullopt;
  return textsOf(*result);
}

HZVBookDetailHotBookRequest::HZVBookDetailHotBookRequest(std::string cutId)
    : VQBaseRequest(under("t/suggest_books/" + cutId)), bookId_(std::move(cutId)) {
  setRequestMethod("GET");
}

std::shared_ptr<HZVBookDetailHotBookRequest> HZVBookDetailHotBookRequest::create(const std::string& bookId) {
  return std::shared_ptr<HZVBookDetailHotBookRequest>(
      new HZVBookDetailHotBookRequest(VQOLBookDetailRequest::cutBookId(bookId)));
}

std::optional<std::vector<std::shared_ptr<VQOLBook>>> HZVBookDetailHotBookRequest::hotBooks() const {
  auto result = parseResult();
  // Success here is signalled by a false or 0 "status". An absent "status" fails, because
  // storeFalse returns false for a missing key.
  if (!result || !result->is_object() || !storeFalse(*result, "status")) return std::nullopt;
  auto detail = result->find("detail");
  // A successful answer without a list "detail" still counts as success, with no books.
  if (detail == result->end() || !detail->is_array()) return std::vector<std::shared_ptr<VQOLBook>>{};
  return olBooksOf<VQOLBook>(*detail);
}

VQOLAnalysisBookFollowRequest::VQOLAnalysisBookFollowRequest(const std::string& cutId)
    : VQBaseRequest(under("t/follow_book/" + cutId)) {}

std::shared_ptr<VQOLAnalysisBookFollowRequest> VQOLAnalysisBookFollowRequest::create(const std::string& bookId) {
  // The id is cut the same way as for the hot-book request before it goes into the path.
  return std::shared_ptr<VQOLAnalysisBookFollowRequest>(
      new VQOLAnalysisBookFollowRequest(VQOLBookDetailRequest::cutBookId(bookId)));
}
