#include "Store/StoreRequests.h"

#include "OnlineSources/VQOLBookRequests.h"
#include "Utilites/ToolUtility.h"

namespace {
std::string under(const std::string& path) { return ToolUtility::vaquelHostURL() + "/" + path; }
}  // namespace

VQOLZSRankGenderRequest::VQOLZSRankGenderRequest() : VQBaseRequest(under("t/zs_rankings/gender/")) {}

std::shared_ptr<VQOLZSRankGenderRequest> VQOLZSRankGenderRequest::create() {
  return std::shared_ptr<VQOLZSRankGenderRequest>(new VQOLZSRankGenderRequest());
}

VQOLCategoryRequest::VQOLCategoryRequest(int64_t bookType) : VQBaseRequest(under("t/categorys")) {
  getArguments()["type"] = std::to_string(bookType);
}

std::shared_ptr<VQOLCategoryRequest> VQOLCategoryRequest::create(int64_t bookType) {
  return std::shared_ptr<VQOLCategoryRequest>(new VQOLCategoryRequest(bookType));
}

VQOLSearchRequest::VQOLSearchRequest(const std::string& query, const std::string& type)
    : VQBaseRequest(under("t/search/")) {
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
  request->getArguments()["is_statistics"] = useStatistics ? "1" : "0";
  return request;
}

std::shared_ptr<VQOLSearchRequest> VQOLSearchRequest::create(const std::string& query) {
  return std::shared_ptr<VQOLSearchRequest>(new VQOLSearchRequest(query, "0,10"));
}

void VQOLSearchRequest::setPage(int64_t page) {
  page_ = page;
  getArguments()["p"] = std::to_string(page);
}

void VQOLSearchRequest::setPSize(int64_t size) {
  pSize_ = size;
  getArguments()["psize"] = std::to_string(size);
}

VQOLZSRankBookListRequest::VQOLZSRankBookListRequest(const std::string& rankingId)
    : VQBaseRequest(under("t/zs_ranking/" + rankingId)) {
  setRequestMethod("GET");
}

std::shared_ptr<VQOLZSRankBookListRequest> VQOLZSRankBookListRequest::create(const std::string& rankingId) {
  if (rankingId.empty()) return nullptr;
  return std::shared_ptr<VQOLZSRankBookListRequest>(new VQOLZSRankBookListRequest(rankingId));
}

VQOLHotKeysRequest::VQOLHotKeysRequest() : VQBaseRequest(under("t/search_hot_word/")) { setRequestMethod("GET"); }

std::shared_ptr<VQOLHotKeysRequest> VQOLHotKeysRequest::create() {
  return std::shared_ptr<VQOLHotKeysRequest>(new VQOLHotKeysRequest());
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

HZVBookDetailHotBookRequest::HZVBookDetailHotBookRequest(std::string cutId)
    : VQBaseRequest(under("t/suggest_books/" + cutId)), bookId_(std::move(cutId)) {
  setRequestMethod("GET");
}

std::shared_ptr<HZVBookDetailHotBookRequest> HZVBookDetailHotBookRequest::create(const std::string& bookId) {
  return std::shared_ptr<HZVBookDetailHotBookRequest>(
      new HZVBookDetailHotBookRequest(VQOLBookDetailRequest::cutBookId(bookId)));
}

VQOLAnalysisBookFollowRequest::VQOLAnalysisBookFollowRequest(const std::string& cutId)
    : VQBaseRequest(under("t/follow_book/" + cutId)) {}

std::shared_ptr<VQOLAnalysisBookFollowRequest> VQOLAnalysisBookFollowRequest::create(const std::string& bookId) {
  return std::shared_ptr<VQOLAnalysisBookFollowRequest>(
      new VQOLAnalysisBookFollowRequest(VQOLBookDetailRequest::cutBookId(bookId)));
}
