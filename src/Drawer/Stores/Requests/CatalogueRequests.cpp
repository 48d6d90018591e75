/*
 * Builds the requests of the older catalogue and reads their answers. Each URL is the maker API
 * base plus an "api/" path, and the query arguments are set in the constructors. Every reader goes
 * through catalogueRecord, which yields a record only when the parsed answer is a JSON object.
 */
#include "Drawer/Stores/Requests/CatalogueRequests.h"

#include "Store/Records/VQBook.h"
#include "Utilites/ToolUtility.h"

namespace {
// Joins base and path with one slash, e.g. "api/books/" becomes base + "/api/books/".
std::string catalogueURL(const std::string& path) { return ToolUtility::makerApiBase() + "/" + path; }

template <class T>
std::shared_ptr<T> catalogueRecord(const JWRequest& request) {
  // Gives null both when the answer could not be parsed and when it parsed to something other than
  // an object.
  auto result = request.parseResult();
  if (!result || !result->is_object()) return nullptr;
  return JWBaseDataObject::withDictionary<T>(*result);
}
}  // namespace

// "page", "ext" and "sort" are always sent; "psize" only when a size is given. For example,
// create(2) sends page=2, ext=all and sort=0, with pageSize_ left at 0.
VQBookListRequest::VQBookListRequest(int64_t pageIndex, std::optional<int64_t> pageSize, int64_t sort)
    : VQBaseRequest(catalogueURL("api/books/")),
      pageIndex_(pageIndex),
      pageSize_(pageSize.value_or(0)),
      sortType_(sort) {
  getArguments()["page"] = std::to_string(pageIndex);
  if (pageSize) getArguments()["psize"] = std::to_string(*pageSize);
  getArguments()["ext"] = "all";
  getArguments()["sort"] = std::to_string(sort);
}

std::shared_ptr<VQBookListRequest> VQBookListRequest::create(int64_t pageIndex, int64_t pageSize, int64_t sort) {
  return std::shared_ptr<VQBookListRequest>(new VQBookListRequest(pageIndex, pageSize, sort));
}

// The two-argument form sorts by 0.
std::shared_ptr<VQBookListRequest> VQBookListRequest::create(int64_t pageIndex, int64_t pageSize) {
  return create(pageIndex, pageSize, 0);
}

std::shared_ptr<VQBookListRequest> VQBookListRequest::create(int64_t pageIndex) {
  return std::shared_ptr<VQBookListRequest>(new VQBookListRequest(pageIndex, std::nullopt, 0));
}

// Keeps the field and the query argument in step.
void VQBookListRequest::setPageSize(int64_t v) {
  pageSize_ = v;
  getArguments()["pSize"] = std::to_string(v);
}

void VQBookListRequest::setSortType(int64_t v) {
  sortType_ = v;
  getArguments()["sort"] = std::to_string(v);
}

std::shared_ptr<VQBookList> VQBookListRequest::bookList() const { return catalogueRecord<VQBookList>(*this); }

VQBookCategorysRequest::VQBookCategorysRequest() : VQBaseRequest(catalogueURL("api/categorys/")) {}

std::shared_ptr<VQBookCategorysRequest> VQBookCategorysRequest::create() {
  return std::shared_ptr<VQBookCategorysRequest>(new VQBookCategorysRequest());
}

std::shared_ptr<VQCategoryList> VQBookCategorysRequest::categoryList() const {
  return catalogueRecord<VQCategoryList>(*this);
}

// The category id goes into the path, not the query. For example, 7 gives "api/categorys/7", and
// "ext=all" is added as with the book list.
VQBookCategoryBookListRequest::VQBookCategoryBookListRequest(int64_t categoryID)
    : VQBaseRequest(catalogueURL("api/categorys/" + std::to_string(categoryID))) {
  getArguments()["ext"] = "all";
}

std::shared_ptr<VQBookCategoryBookListRequest> VQBookCategoryBookListRequest::create(int64_t categoryID) {
  return std::shared_ptr<VQBookCategoryBookListRequest>(new VQBookCategoryBookListRequest(categoryID));
}

std::shared_ptr<VQBookList> VQBookCategoryBookListRequest::bookList() const {
  return catalogueRecord<VQBookList>(*this);
}

// The search text is sent as the "q" argument.
VQBookSearchRequest::VQBookSearchRequest(const std::string& query) : VQBaseRequest(catalogueURL("api/books/search")) {
  getArguments()["q"] = query;
}

std::shared_ptr<VQBookSearchRequest> VQBookSearchRequest::create(const std::string& query) {
  return std::shared_ptr<VQBookSearchRequest>(new VQBookSearchRequest(query));
}

std::shared_ptr<VQBookList> VQBookSearchRequest::bookList() const { return catalogueRecord<VQBookList>(*this); }
