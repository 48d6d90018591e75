#pragma once
// The maker's older catalogue ("api/" on the fixed host ToolUtility::makerApiBase(); common
// arguments; GET). The answers read into VQBookList and VQCategoryList. Main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "Drawer/Stores/Records/VQBookList.h"
#include "Utilites/Network/VQBaseRequest.h"

// GET <host>/api/books/ with "page", "psize", "ext" = "all", "sort".
class VQBookListRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQBookListRequest> create(int64_t pageIndex, int64_t pageSize, int64_t sort);
  static std::shared_ptr<VQBookListRequest> create(int64_t pageIndex, int64_t pageSize);
  // Without "psize".
  static std::shared_ptr<VQBookListRequest> create(int64_t pageIndex);

  int64_t pageIndex() const { return pageIndex_; }
  // Stores the number only; the "page" argument keeps its first value.
  void setPageIndex(int64_t v) { pageIndex_ = v; }
  int64_t pageSize() const { return pageSize_; }
  // Stores the size and sets the separate argument "pSize".
  void setPageSize(int64_t v);
  int64_t sortType() const { return sortType_; }
  void setSortType(int64_t v);

  // The page of an object answer; nullptr for any other answer.
  std::shared_ptr<VQBookList> bookList() const;

 protected:
  VQBookListRequest(int64_t pageIndex, std::optional<int64_t> pageSize, int64_t sort);

 private:
  int64_t pageIndex_ = 0;
  int64_t pageSize_ = 0;
  int64_t sortType_ = 0;
};

// GET <host>/api/categorys/.
class VQBookCategorysRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQBookCategorysRequest> create();
  std::shared_ptr<VQCategoryList> categoryList() const;

 protected:
  VQBookCategorysRequest();
};

// GET <host>/api/categorys/<id> with "ext" = "all".
class VQBookCategoryBookListRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQBookCategoryBookListRequest> create(int64_t categoryID);
  std::shared_ptr<VQBookList> bookList() const;

 protected:
  explicit VQBookCategoryBookListRequest(int64_t categoryID);
};

// GET <host>/api/books/search with "q".
class VQBookSearchRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQBookSearchRequest> create(const std::string& query);
  std::shared_ptr<VQBookList> bookList() const;

 protected:
  explicit VQBookSearchRequest(const std::string& query);
};
