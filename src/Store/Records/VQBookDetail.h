#pragma once
// A book of the maker's downloadable-book store with its file: the summary plus "gmt_create",
// "gmt_modified", "publish_status", "creator", "book_attach_id", "cover_attach_id", "rate",
// "category", "tags", "download_count", "filesize" and "format". A finished download lies in
// the data folder's "Downloads" as fileName().
#include <cstdint>
#include <string>

#include "Store/Records/VQBook.h"

class VQBookDetail : public VQBook {
 public:
  void initWithDictionary(const Json& dict) override;
  // The summary's keys and every key above.
  std::optional<Json> proxyForJson() const override;

  const std::string& bookCreateTime() const { return bookCreateTime_; }
  void setBookCreateTime(std::string v) { bookCreateTime_ = std::move(v); }
  const std::string& bookModifyTime() const { return bookModifyTime_; }
  void setBookModifyTime(std::string v) { bookModifyTime_ = std::move(v); }
  int64_t bookPublishStatus() const { return bookPublishStatus_; }
  void setBookPublishStatus(int64_t v) { bookPublishStatus_ = v; }
  int64_t bookCreator() const { return bookCreator_; }
  void setBookCreator(int64_t v) { bookCreator_ = v; }
  int64_t bookAttachID() const { return bookAttachID_; }
  void setBookAttachID(int64_t v) { bookAttachID_ = v; }
  int64_t bookCoverAttachID() const { return bookCoverAttachID_; }
  void setBookCoverAttachID(int64_t v) { bookCoverAttachID_ = v; }
  const std::string& bookRate() const { return bookRate_; }
  void setBookRate(std::string v) { bookRate_ = std::move(v); }
  int64_t bookCategory() const { return bookCategory_; }
  void setBookCategory(int64_t v) { bookCategory_ = v; }
  const std::string& bookTags() const { return bookTags_; }
  void setBookTags(std::string v) { bookTags_ = std::move(v); }
  int64_t downloadCount() const { return downloadCount_; }
  void setDownloadCount(int64_t v) { downloadCount_ = v; }
  uint64_t bookSize() const { return bookSize_; }
  void setBookSize(uint64_t v) { bookSize_ = v; }
  // The file extension without the point ("txt", "epub", ...).
  const std::string& format() const { return format_; }
  void setFormat(std::string v) { format_ = std::move(v); }

  // "<maker api base>/download/book/<bookID>".
  std::string downloadURL() const;
  // "<bookName>.<format>".
  std::string fileName() const { return bookName() + "." + format_; }

 private:
  std::string bookCreateTime_;
  std::string bookModifyTime_;
  int64_t bookPublishStatus_ = 0;
  int64_t bookCreator_ = 0;
  int64_t bookAttachID_ = 0;
  int64_t bookCoverAttachID_ = 0;
  std::string bookRate_ = "0.0";
  int64_t bookCategory_ = 0;
  std::string bookTags_;
  int64_t downloadCount_ = 0;
  uint64_t bookSize_ = 0;
  std::string format_;
};
