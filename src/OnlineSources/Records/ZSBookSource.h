#pragma once
// One source of a ZS book: a web site from which the service collected the book.
// Keys: "_id", "host", "link", "name", "chaptersCount", "lastChapter", "updated", "source".
#include <cstdint>
#include <optional>
#include <string>

#include "Utilites/JWBaseDataObject.h"

class ZSBookSource : public JWBaseDataObject {
 public:
  void initWithDictionary(const Json& dict) override;
  // "_id", "host", "link", "name", "source", "updated", "lastChapter", "chaptersCount".
  std::optional<Json> proxyForJson() const override;

  const std::string& bookSourceId() const { return bookSourceId_; }
  void setBookSourceId(std::string v) { bookSourceId_ = std::move(v); }
  const std::string& host() const { return host_; }
  void setHost(std::string v) { host_ = std::move(v); }
  const std::string& link() const { return link_; }
  void setLink(std::string v) { link_ = std::move(v); }
  const std::string& name() const { return name_; }
  void setName(std::string v) { name_ = std::move(v); }
  int64_t chapterCount() const { return chapterCount_; }
  void setChapterCount(int64_t v) { chapterCount_ = v; }
  const std::string& lastChapter() const { return lastChapter_; }
  void setLastChapter(std::string v) { lastChapter_ = std::move(v); }
  const std::string& updated() const { return updated_; }
  void setUpdated(std::string v) { updated_ = std::move(v); }
  const std::string& source() const { return source_; }
  void setSource(std::string v) { source_ = std::move(v); }

  // "updated" as "<date> <time>": the date before the first "T", the time up to the first "."
  // after it, or everything after the "T" when there is no ".". nullopt without a "T".
  std::optional<std::string> getFormatUpdated() const;

 private:
  std::string bookSourceId_;
  std::string host_;
  std::string link_;
  std::string name_;
  int64_t chapterCount_ = 0;
  std::string lastChapter_;
  std::string updated_;
  std::string source_;
};
