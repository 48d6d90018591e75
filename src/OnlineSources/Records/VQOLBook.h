#pragma once
// One book of the maker's online catalogue: a ZS-shaped book plus "category", "follow_count"
// and "publishStatus". The maker's "_id" is a number; the book's id is "vq_" followed by it,
// the form the library, the chapter folders and the requests carry.
#include <cstdint>
#include <string>

#include "OnlineSources/Records/ZSBook.h"

class VQOLBook : public ZSBook {
 public:
  // Reads the book's keys; a numeric "_id" gives its decimal text. A text "_id" that already
  // carries the "vq_" prefix (the written form) is read without it, so the written form reads
  // back to the same book.
  void initWithDictionary(const Json& dict) override;

  // "vq_" followed by the stored id.
  std::string bookId() const override;
  const std::string& category() const { return category_; }
  void setCategory(std::string v) { category_ = std::move(v); }
  int64_t followCount() const { return followCount_; }
  void setFollowCount(int64_t v) { followCount_ = v; }
  const std::string& publishStatus() const { return publishStatus_; }
  void setPublishStatus(std::string v) { publishStatus_ = std::move(v); }

  // The cover through the maker's image cache: "<base>/t/cache_img/?url=<encoded cover>".
  std::string getBookCoverURL() const override;
  // YES while the status text contains "连" (still being serialised).
  bool isSerial() const;

 private:
  std::string category_;
  int64_t followCount_ = 0;
  std::string publishStatus_;
};
