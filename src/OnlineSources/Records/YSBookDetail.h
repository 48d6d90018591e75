#pragma once
// One book of the YS service, as its search answers and book pages carry it. Keys:
// "classes", "attribute", "description", "gid", "nid", "novelName", "author", "imgUrl",
// "fromWeb", "chapterCount", "lastChapterName", "sclasses", "lastChapterPage". The library
// turns it into an online book record (JWBookManager::insertBook).
#include <cstdint>
#include <string>

#include "Utilites/JWBaseDataObject.h"

class YSBookDetail : public JWBaseDataObject {
 public:
  void initWithDictionary(const Json& dict) override;
  // All thirteen keys.
  std::optional<Json> proxyForJson() const override;

  // YES when `attribute` is "全本" (the book is complete).
  bool isBookFull() const;

  const std::string& classes() const { return classes_; }
  void setClasses(std::string v) { classes_ = std::move(v); }
  const std::string& attribute() const { return attribute_; }
  void setAttribute(std::string v) { attribute_ = std::move(v); }
  // The book's blurb.
  const std::string& description() const { return description_; }
  void setDescription(std::string v) { description_ = std::move(v); }
  uint64_t gid() const { return gid_; }
  void setGid(uint64_t v) { gid_ = v; }
  uint64_t nid() const { return nid_; }
  void setNid(uint64_t v) { nid_ = v; }
  const std::string& bookName() const { return bookName_; }
  void setBookName(std::string v) { bookName_ = std::move(v); }
  const std::string& bookAuthor() const { return bookAuthor_; }
  void setBookAuthor(std::string v) { bookAuthor_ = std::move(v); }
  const std::string& coverURL() const { return coverURL_; }
  void setCoverURL(std::string v) { coverURL_ = std::move(v); }
  const std::string& bookFrom() const { return bookFrom_; }
  void setBookFrom(std::string v) { bookFrom_ = std::move(v); }
  int64_t chapterCount() const { return chapterCount_; }
  void setChapterCount(int64_t v) { chapterCount_ = v; }
  const std::string& lastChapterName() const { return lastChapterName_; }
  void setLastChapterName(std::string v) { lastChapterName_ = std::move(v); }
  const std::string& subClass() const { return subClass_; }
  void setSubClass(std::string v) { subClass_ = std::move(v); }
  int64_t lastChapterPage() const { return lastChapterPage_; }
  void setLastChapterPage(int64_t v) { lastChapterPage_ = v; }

 private:
  std::string classes_;
  std::string attribute_;
  std::string description_;
  uint64_t gid_ = 0;
  uint64_t nid_ = 0;
  std::string bookName_;
  std::string bookAuthor_;
  std::string coverURL_;
  std::string bookFrom_;
  int64_t chapterCount_ = 0;
  std::string lastChapterName_;
  std::string subClass_;
  int64_t lastChapterPage_ = 0;
};
