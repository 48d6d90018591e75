#pragma once
// One source site of a maker-server book. Keys: "gmt_modified", "id" (a number, kept as its
// decimal text), "link", "last_chapter_link", "last_chapter_name", "domain", "chapter_count".
#include <cstdint>
#include <optional>
#include <string>

#include "Utilites/JWBaseDataObject.h"

class VQOLBookSite : public JWBaseDataObject {
 public:
  void initWithDictionary(const Json& dict) override;
  // Every key; "id" as a number when sId is one.
  std::optional<Json> proxyForJson() const override;

  const std::string& modifiedDate() const { return modifiedDate_; }
  void setModifiedDate(std::string v) { modifiedDate_ = std::move(v); }
  const std::string& sId() const { return sId_; }
  void setSId(std::string v) { sId_ = std::move(v); }
  const std::string& link() const { return link_; }
  void setLink(std::string v) { link_ = std::move(v); }
  const std::string& lastChapterLink() const { return lastChapterLink_; }
  void setLastChapterLink(std::string v) { lastChapterLink_ = std::move(v); }
  const std::string& lastChapterName() const { return lastChapterName_; }
  void setLastChapterName(std::string v) { lastChapterName_ = std::move(v); }
  const std::string& domain() const { return domain_; }
  void setDomain(std::string v) { domain_ = std::move(v); }
  uint64_t chapterCount() const { return chapterCount_; }
  void setChapterCount(uint64_t v) { chapterCount_ = v; }

  // modifiedDate with every "T" a blank, cut before its first "+".
  std::string getFormattedDateString() const;
  // "2015年06月01日", "2015年06月" or "06月01日" from the date before the first "T";
  // getFormattedDateString() without a "T" or for another shape.
  std::string getCalendarFormattedDateString() const;
  // Seconds since 1970 of getFormattedDateString() read in the local time zone as
  // "yyyy-MM-dd T HH:mm:ss"; nullopt when it does not read so or names no calendar day.
  std::optional<int64_t> getUpdateDate() const;

 private:
  std::string modifiedDate_;
  std::string sId_;
  std::string link_;
  std::string lastChapterLink_;
  std::string lastChapterName_;
  std::string domain_;
  uint64_t chapterCount_ = 0;
};
