#include "Drawer/Stores/Requests/MakerRankRequests.h"

#include "Utilites/ToolUtility.h"

namespace {
std::string makerRankURL(const std::string& path) { return ToolUtility::vaquelHostURL() + "/" + path; }
}  // namespace

VQOLRankListRequest::VQOLRankListRequest(int64_t bookType) : VQBaseRequest(makerRankURL("t/rank_type/")) {
  getArguments()["book_type"] = std::to_string(bookType);
}

std::shared_ptr<VQOLRankListRequest> VQOLRankListRequest::create(int64_t bookType) {
  return std::shared_ptr<VQOLRankListRequest>(new VQOLRankListRequest(bookType));
}

std::vector<std::shared_ptr<VQOLBookRank>> VQOLRankListRequest::rankList() const {
  std::vector<std::shared_ptr<VQOLBookRank>> out;
  auto result = parseResult();
  if (!result || !result->is_array()) return out;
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
  getArguments()["page"] = "1";
  getArguments()["psize"] = "30";
  getArguments()["rank_type"] = rankType;
  getArguments()["book_type"] = std::to_string(bookType);
}

std::shared_ptr<VQOLRankBookListRequest> VQOLRankBookListRequest::create(const std::string& rankType,
                                                                         int64_t bookType) {
  return std::shared_ptr<VQOLRankBookListRequest>(new VQOLRankBookListRequest(rankType, bookType));
}

void VQOLRankBookListRequest::setPage(int64_t page) {
  page_ = page;
  getArguments()["page"] = std::to_string(page);
}

void VQOLRankBookListRequest::setPSize(int64_t size) {
  pSize_ = size;
  getArguments()["psize"] = std::to_string(size);
}
