#pragma once
// One page of the YS service's search results. Keys: "total", "page", "totalPage" (numbers),
// "esid" (text), "searchResultBos" (every object element becomes a YSBookDetail; the list
// exists, empty, without the key).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Utilites/JWBaseDataObject.h"

class YSBookDetail;

class YSBookSearchList : public JWBaseDataObject {
 public:
  void initWithDictionary(const Json& dict) override;

  int64_t total() const { return total_; }
  void setTotal(int64_t v) { total_ = v; }
  int64_t page() const { return page_; }
  void setPage(int64_t v) { page_ = v; }
  int64_t totalPage() const { return totalPage_; }
  void setTotalPage(int64_t v) { totalPage_ = v; }
  const std::string& esid() const { return esid_; }
  void setEsid(std::string v) { esid_ = std::move(v); }
  const std::vector<std::shared_ptr<YSBookDetail>>& bookList() const { return bookList_; }
  void setBookList(std::vector<std::shared_ptr<YSBookDetail>> v) { bookList_ = std::move(v); }

 private:
  int64_t total_ = 0;
  int64_t page_ = 0;
  int64_t totalPage_ = 0;
  std::string esid_;
  std::vector<std::shared_ptr<YSBookDetail>> bookList_;
};
