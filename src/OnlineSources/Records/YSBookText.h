#pragma once
// The text of one chapter of a YS book, as the service answers it ("ta/showAjax.m") and as the
// library stores it (under its `sort`). Keys: "chapterName", "content", "cu", "sort",
// "nextChapter", "nextChapterUrl", "nextTwoChapterUrl", "previewChapter", "preChapterUrl",
// "lastChapterName", "lastChapterSort". `bookText` is the text as sent, HTML tags and all.
// Texts without a value are written as empty texts; the two flags as JSON booleans.
#include <cstdint>
#include <string>

#include "Utilites/JWBaseDataObject.h"

class YSBookText : public JWBaseDataObject {
 public:
  void initWithDictionary(const Json& dict) override;
  std::optional<Json> proxyForJson() const override;

  bool bNextChapter() const { return bNextChapter_; }
  void setBNextChapter(bool v) { bNextChapter_ = v; }
  bool bPrevChapter() const { return bPrevChapter_; }
  void setBPrevChapter(bool v) { bPrevChapter_ = v; }
  const std::string& bookText() const { return bookText_; }
  void setBookText(std::string v) { bookText_ = std::move(v); }
  const std::string& chapterName() const { return chapterName_; }
  void setChapterName(std::string v) { chapterName_ = std::move(v); }
  const std::string& fromURL() const { return fromURL_; }
  void setFromURL(std::string v) { fromURL_ = std::move(v); }
  // The chapter's number; the reader of an answer sets it from the request.
  int64_t sort() const { return sort_; }
  void setSort(int64_t v) { sort_ = v; }
  const std::string& nextChapterURL() const { return nextChapterURL_; }
  void setNextChapterURL(std::string v) { nextChapterURL_ = std::move(v); }
  const std::string& nextTwoChapterURL() const { return nextTwoChapterURL_; }
  void setNextTwoChapterURL(std::string v) { nextTwoChapterURL_ = std::move(v); }
  const std::string& prevChapterURL() const { return prevChapterURL_; }
  void setPrevChapterURL(std::string v) { prevChapterURL_ = std::move(v); }
  // The number and name of the book's newest chapter.
  int64_t lastChapterSort() const { return lastChapterSort_; }
  void setLastChapterSort(int64_t v) { lastChapterSort_ = v; }
  const std::string& lastChapterName() const { return lastChapterName_; }
  void setLastChapterName(std::string v) { lastChapterName_ = std::move(v); }

 private:
  bool bNextChapter_ = false;
  bool bPrevChapter_ = false;
  std::string bookText_;
  std::string chapterName_;
  std::string fromURL_;
  int64_t sort_ = 0;
  std::string nextChapterURL_;
  std::string nextTwoChapterURL_;
  std::string prevChapterURL_;
  int64_t lastChapterSort_ = 0;
  std::string lastChapterName_;
};
