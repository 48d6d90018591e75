#pragma once
// The pages of the maker's older catalogue ("api/"): a page of books (VQBookList), a page of
// categories (VQCategoryList) and one category (VQCategory). Keys of a page: "count",
// "next", "previous", "results" (written back under "result"); every object element of
// "results" becomes one record, other elements are skipped. A value of the wrong kind (or
// null) leaves the field's default.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Utilites/JWBaseDataObject.h"

class VQBook;

class VQCategory : public JWBaseDataObject {
 public:
  void initWithDictionary(const Json& dict) override;
  // "id", "name", "gmt_create", "book_count".
  std::optional<Json> proxyForJson() const override;

  int64_t categoryID() const { return categoryID_; }
  void setCategoryID(int64_t v) { categoryID_ = v; }
  const std::string& categoryName() const { return categoryName_; }
  void setCategoryName(std::string v) { categoryName_ = std::move(v); }
  const std::optional<std::string>& categoryCreateTime() const { return categoryCreateTime_; }
  void setCategoryCreateTime(std::optional<std::string> v) { categoryCreateTime_ = std::move(v); }
  int64_t categoryBookCount() const { return categoryBookCount_; }
  void setCategoryBookCount(int64_t v) { categoryBookCount_ = v; }

 private:
  int64_t categoryID_ = 0;
  std::string categoryName_;
  std::optional<std::string> categoryCreateTime_;
  int64_t categoryBookCount_ = 0;
};

// One page of records of type T with the page keys.
template <class T>
class VQPagedList : public JWBaseDataObject {
 public:
  using Rows = std::vector<std::shared_ptr<T>>;
  void initWithDictionary(const Json& dict) override;
  std::optional<Json> proxyForJson() const override;

  int64_t count() const { return count_; }
  void setCount(int64_t v) { count_ = v; }
  const std::optional<std::string>& next() const { return next_; }
  void setNext(std::optional<std::string> v) { next_ = std::move(v); }
  const std::optional<std::string>& previous() const { return previous_; }
  void setPrevious(std::optional<std::string> v) { previous_ = std::move(v); }
  const Rows& result() const { return result_; }
  void setResult(Rows v) { result_ = std::move(v); }

 private:
  int64_t count_ = 0;
  std::optional<std::string> next_;
  std::optional<std::string> previous_;
  Rows result_;
};

class VQBookList : public VQPagedList<VQBook> {};
class VQCategoryList : public VQPagedList<VQCategory> {};

extern template class VQPagedList<VQBook>;
extern template class VQPagedList<VQCategory>;
