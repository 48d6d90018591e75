#pragma once
// The page of a maker-server book: the book plus "longIntro" and its source sites
// ("booksites": every object element of a non-empty array, in order).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OnlineSources/Records/VQOLBook.h"
#include "OnlineSources/Records/VQOLBookSite.h"

class VQOLBookDetail : public VQOLBook {
 public:
  using Sites = std::vector<std::shared_ptr<VQOLBookSite>>;

  void initWithDictionary(const Json& dict) override;

  const std::string& longIntro() const { return longIntro_; }
  void setLongIntro(std::string v) { longIntro_ = std::move(v); }
  // Empty when the page lists no site.
  Sites& bookSites() { return bookSites_; }
  const Sites& bookSites() const { return bookSites_; }

  // The site updated last ("gmt_modified" as "yyyy-MM-dd HH:mm:ss"): the first site, replaced
  // only by a later one; a site whose time does not read never replaces it. nullptr without sites.
  std::shared_ptr<VQOLBookSite> getLatestSite() const;
  std::optional<std::string> getFormatUpdated() const;
  std::optional<std::string> getCalendarFormatUpdated() const;
  std::optional<std::string> getLastChapterName() const;
  uint64_t getLastChapterCount() const;

 private:
  std::string longIntro_;
  Sites bookSites_;
};
