#pragma once
// One page of a YS book's chapter list: GET <YS host>ta/listAjax.m with exactly the arguments
// "esid", "nid", "o" = "0" and "p" (the page number); none of the maker's common arguments go
// out. The answer is a JSON object read as a YSBookChapterList. Main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "OnlineSources/Records/YSBookChapterList.h"
#include "Utilites/Network/VQBaseRequest.h"

class YSBookContentsRequest : public VQBaseRequest {
 public:
  base::JsonLimits answerLimits() const override { return rowsLimits(kChapterListRows, 12); }
  static std::shared_ptr<YSBookContentsRequest> create(uint64_t nid, int64_t pageNum, const std::string& esid);

  // The page the request asks for.
  int64_t pageNum() const { return pageNum_; }
  uint64_t nid() const { return nid_; }
  // The chapter list page of an object answer; nullptr for any other answer.
  std::shared_ptr<YSBookChapterList> chapterList() const;

 protected:
  YSBookContentsRequest(uint64_t nid, int64_t pageNum, const std::string& esid);

 private:
  uint64_t nid_ = 0;
  int64_t pageNum_ = 0;
};
