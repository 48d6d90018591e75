#pragma once
// A YS book's chapter list: one page of it as the service sends it ("ta/listAjax.m"), and the
// whole list as the library stores it. Keys: "esid", "currentPage", "chapters" (an array of
// chapter entries; elements that are no objects are skipped). The list is never null.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "OnlineSources/Records/YSBookChapterDetail.h"
#include "Utilites/JWBaseDataObject.h"

class YSBookChapterList : public JWBaseDataObject {
 public:
  using Chapters = std::vector<std::shared_ptr<YSBookChapterDetail>>;

  void initWithDictionary(const Json& dict) override;
  // "currentPage", "esid" and "chapters" (each entry's own dictionary, in list order).
  std::optional<Json> proxyForJson() const override;

  // The largest and the smallest `sort` of the entries; 0 for an empty list.
  int64_t maxChapterSort() const;
  int64_t minChapterSort() const;
  // The index of the first entry with that sort; -1 for a negative sort, an empty list or a
  // sort that no entry has.
  int64_t indexOfChapterWithSort(int64_t sort) const;

  const std::string& esid() const { return esid_; }
  void setEsid(std::string v) { esid_ = std::move(v); }
  int64_t currentPage() const { return currentPage_; }
  void setCurrentPage(int64_t v) { currentPage_ = v; }
  Chapters& chapterList() { return chapterList_; }
  const Chapters& chapterList() const { return chapterList_; }

 private:
  std::string esid_;
  int64_t currentPage_ = 0;
  Chapters chapterList_;
};
