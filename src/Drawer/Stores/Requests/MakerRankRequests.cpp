/*
 * Builds the maker server's ranking requests. Each constructor fixes one "t/" path under the maker
 * host and fills in its arguments. Each reader parses the request's own answer through
 * parseResult() and skips elements of the wrong JSON kind. VQOLRankBookListRequest keeps its page
 * and page size in fields that its setters keep in step with the arguments it sends.
 */
#include "Drawer/Stores/Requests/MakerRankRequests.h"

#include "OnlineSources/Records/VQOLBook.h"
#include "Utilites/ToolUtility.h"

namespace {
// Joins with a single "/", so each path passed here carries its own trailing "/": "t/rank_type/"
// gives "<host>/t/rank_type/".
std::string makerRankURL(const std::string& path) { return ToolUtility::vaquelHostURL() + "/" + path; }
}  // namespace

VQOLRankListRequest::VQOLRankListRequest(int64_t bookType) : VQBaseRequest(makerRankURL("t/rank_type/")) {
  getArguments()["book_type"] = std::to_string(bookType);
}

std::shared_ptr<VQOLRankListRequest> VQOLRankListRequest::create(int64_t bookType) {
  return std::shared_ptr<VQOLRankListRequest>(new VQOLRankListRequest(bookType));
}

std::optional<std::vector<std::shared_ptr<VQOLBookRank>>> VQOLRankListRequest::rankList() const {
  auto result = parseResult();
  if (!result || !result->is_array()) return std::nullopt;
  std::vector<std::shared_ptr<VQOLBookRank>> out;
  for (const auto& row : *result)
    if (row.is_object()) out.push_back(JWBaseDataObject::withDictionary<VQOLBookRank>(row));
  return out;
}

VQOLZSRankRequest::VQOLZSRankRequest() : VQBaseRequest(makerRankURL("t/zs_rankings/")) {}

std::shared_ptr<VQOLZSRankRequest> VQOLZSRankRequest::create() {
  return std::shared_ptr<VQOLZSRankRequest>(new VQOLZSRankRequest());
}

VQOLRankBookListRequest::VQOLRankBookListRequest(const std::string& rankType, int64_t bookType)
    : VQBaseRequest(makerRankURL("t/book_rank/")) {
  // These starting values match the defaults of page_ and pSize_, so page() and pSize() report
  // what is sent before any setter runs.
  getArguments()["page"] = "1";
  getArguments()["psize"] = "30";
  getArguments()["rank_type"] = rankType;
  getArguments()["book_type"] = std::to_string(bookType);
}

std::shared_ptr<VQOLRankBookListRequest> VQOLRankBookListRequest::create(const std::string& rankType,
                                                                         int64_t bookType) {
  return std::shared_ptr<VQOLRankBookListRequest>(new VQOLRankBookListRequest(rankType, bookType));
}

// Writes both the field and the argument, so a later start asks for the new page: setPage(3) sends
// "page" = "3".
void VQOLRankBookListRequest::setPage(int64_t page) {
  page_ = page;
  getArguments()["page"] = std::to_string(page);
}

void VQOLRankBookListRequest::setPSize(int64_t size) {
  pSize_ = size;
  getArguments()["psize"] = std::to_string(size);
}

std::optional<VQOLRankBookListRequest::Books> VQOLRankBookListRequest::books() const {
  auto result = parseResult();
  if (!result || !result->is_object()) return std::nullopt;
  auto results = result->find("results");
  if (results == result->end() || !results->is_array()) return std::nullopt;
  Books books;
  for (const auto& row : *results)
    if (row.is_object()) books.push_back(JWBaseDataObject::withDictionary<VQOLBook>(row));
  return books;
}

// Only the presence of the key is checked, whatever its value.
bool VQOLRankBookListRequest::hasNext() const {
  auto result = parseResult();
  return result && result->is_object() && result->contains("next");
}
