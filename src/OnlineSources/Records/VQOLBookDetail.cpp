/*
 * Reads a book page with its sites, then answers the update time, last chapter name and chapter
 * count from the site chosen as latest.
 */
#include "OnlineSources/Records/VQOLBookDetail.h"

void VQOLBookDetail::initWithDictionary(const Json& dict) {
  VQOLBook::initWithDictionary(dict);
  readString(dict, "longIntro", longIntro_);
  Json sites;
  // A missing or empty "booksites" leaves the current list untouched; non-object elements are
  // skipped.
  if (readArray(dict, "booksites", sites) && !sites.empty()) {
    bookSites_.clear();
    for (const auto& e : sites)
      if (e.is_object()) bookSites_.push_back(withDictionary<VQOLBookSite>(e));
  }
}

std::shared_ptr<VQOLBookSite> VQOLBookDetail::getLatestSite() const {
  if (bookSites_.empty()) return nullptr;
  auto latest = bookSites_.front();
  auto latestTime = latest->getUpdateDate();
  for (size_t i = 1; i < bookSites_.size(); ++i) {
    auto t = bookSites_[i]->getUpdateDate();
    if (!t) continue;
    // The comparison is strict, so of two sites with equal times the earlier one stays.
    if (!latestTime || *t > *latestTime) {
      // A readable time replaces a current site whose time does not read.
      latest = bookSites_[i];
      latestTime = t;
    }
  }
  return latest;
}

std::optional<std::string> VQOLBookDetail::getFormatUpdated() const {
  auto s = getLatestSite();
  if (!s) return std::nullopt;
  return s->getFormattedDateString();
}

std::optional<std::string> VQOLBookDetail::getCalendarFormatUpdated() const {
  auto s = getLatestSite();
  if (!s) return std::nullopt;
  return s->getCalendarFormattedDateString();
}

std::optional<std::string> VQOLBookDetail::getLastChapterName() const {
  auto s = getLatestSite();
  if (!s) return std::nullopt;
  return s->lastChapterName();
}

uint64_t VQOLBookDetail::getLastChapterCount() const {
  auto s = getLatestSite();
  // Without sites the count is 0, and the text getters above return nullopt.
  return s ? s->chapterCount() : 0;
}
