// Answers of the YS service, as each request reads them: a page of the chapter list and a
// chapter's text. The list's lookups stay consistent with what it read.
#include <cstdint>
#include <limits>

#include "FuzzSupport.h"
#include "Drawer/YSBookContentsRequest.h"
#include "OnlineSources/YSBookTextRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string body(fuzz::text(data, size));

  auto contents = YSBookContentsRequest::create(7, 1, "esid");
  contents->setReceiveData(body);
  if (auto list = contents->chapterList()) {
    list->proxyForJson();
    // The neighbours of the lowest and highest sorts, held inside the range of int64_t (an
    // answer may carry its very ends).
    const int64_t low = list->minChapterSort(), high = list->maxChapterSort();
    const int64_t below = low == std::numeric_limits<int64_t>::min() ? low : low - 1;
    const int64_t above = high == std::numeric_limits<int64_t>::max() ? high : high + 1;
    for (int64_t sort : {low, high, below, above, int64_t{0}}) list->indexOfChapterWithSort(sort);
  }

  auto text = YSBookTextRequest::create(3, 7, "esid", 12, std::string("http://book.example/12.html"));
  text->setReceiveData(body);
  if (auto chapter = text->bookText()) chapter->proxyForJson();
  text->errorText();
  return 0;
}
