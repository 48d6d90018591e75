/*
 * Fills a search page from JSON. The counts and "esid" are read before the rows, so a page without
 * "searchResultBos" still keeps them.
 */
#include "Drawer/Stores/Records/YSBookSearchList.h"

#include "OnlineSources/Records/YSBookDetail.h"

void YSBookSearchList::initWithDictionary(const Json& dict) {
  readInt(dict, "total", total_);
  readInt(dict, "page", page_);
  readInt(dict, "totalPage", totalPage_);
  readString(dict, "esid", esid_);
  Json rows;
  if (!readArray(dict, "searchResultBos", rows)) return;
  for (const auto& row : rows)
    if (row.is_object()) bookList_.push_back(withDictionary<YSBookDetail>(row));
}
