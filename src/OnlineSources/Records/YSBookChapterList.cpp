/*
 * Reads and writes one page of a YS chapter list, and answers questions about the `sort` numbers
 * of its entries: the largest, the smallest and where a given one sits.
 */
#include "OnlineSources/Records/YSBookChapterList.h"

#include <algorithm>

void YSBookChapterList::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  readString(dict, "esid", esid_);
  readInt(dict, "currentPage", currentPage_);
  chapterList_.clear();
  Json list;
  if (readArray(dict, "chapters", list))
    for (const auto& e : list)
      if (e.is_object()) chapterList_.push_back(withDictionary<YSBookChapterDetail>(e));
}

std::optional<JWBaseDataObject::Json> YSBookChapterList::proxyForJson() const {
  Json out = Json::object();
  out["currentPage"] = currentPage_;
  out["esid"] = esid_;
  Json list = Json::array();
  for (const auto& c : chapterList_)
    if (c) list.push_back(*c->proxyForJson());
  out["chapters"] = std::move(list);
  return out;
}

int64_t YSBookChapterList::maxChapterSort() const {
  int64_t best = 0;
  bool any = false;
  for (const auto& c : chapterList_) {
    if (!c) continue;
    // The first non-null entry seeds best, so all-negative sorts still give their true maximum: -3
    // and -1 give -1, not the initial 0.
    best = any ? std::max(best, c->sort()) : c->sort();
    any = true;
  }
  return best;
}

int64_t YSBookChapterList::minChapterSort() const {
  int64_t best = 0;
  bool any = false;
  for (const auto& c : chapterList_) {
    if (!c) continue;
    // Seeded the same way: sorts 5, 2 and 9 give 2, not the initial 0.
    best = any ? std::min(best, c->sort()) : c->sort();
    any = true;
  }
  return best;
}

int64_t YSBookChapterList::indexOfChapterWithSort(int64_t sort) const {
  // A linear scan from the front, so when sorts repeat the lowest index wins.
  if (sort < 0) return -1;
  for (size_t i = 0; i < chapterList_.size(); ++i)
    if (chapterList_[i] && chapterList_[i]->sort() == sort) return static_cast<int64_t>(i);
  return -1;
}
