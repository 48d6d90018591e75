#pragma once
// One chapter entry of a YS book's chapter list. Keys: "chapterName", "chapterUrl", "sort",
// "status". The service sends "chapterUrl" percent-encoded; it is held decoded (an address
// whose escapes do not decode is kept as it came) and written back decoded. `sort` is the
// chapter's number in the book, counted from 1; the library stores the chapter's text under it.
#include <cstdint>
#include <string>

#include "ReadCore/Parsers/JWOnlineBookParser.h"
#include "Utilites/JWBaseDataObject.h"

class YSBookChapterDetail : public JWBaseDataObject, public JWOnlineChapter {
 public:
  // The entry as the reader's contents see it: its name and its address.
  std::string chapterTitle() const override { return chapterName_; }
  std::string chapterLink() const override { return chapterUrl_; }
  void initWithDictionary(const Json& dict) override;
  // "chapterName", "chapterUrl", "sort", "status".
  std::optional<Json> proxyForJson() const override;

  const std::string& chapterName() const { return chapterName_; }
  void setChapterName(std::string v) { chapterName_ = std::move(v); }
  const std::string& chapterUrl() const { return chapterUrl_; }
  void setChapterUrl(std::string v) { chapterUrl_ = std::move(v); }
  int64_t sort() const { return sort_; }
  void setSort(int64_t v) { sort_ = v; }
  int64_t status() const { return status_; }
  void setStatus(int64_t v) { status_ = v; }

 private:
  std::string chapterName_;
  std::string chapterUrl_;
  int64_t sort_ = 0;
  int64_t status_ = 0;
};
