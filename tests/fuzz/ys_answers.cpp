// Answers of the YS service, as each request reads them: a page of the chapter list and a
// chapter's text. The list's lookups stay consistent with what it read.
#include "FuzzSupport.h"
#include "Drawer/YSBookContentsRequest.h"
#include "OnlineSources/YSBookTextRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string body(fuzz::text(data, size));

  auto contents = YSBookContentsRequest::create(7, 1, "esid");
  contents->setReceiveData(body);
  if (auto list = contents->chapterList()) {
    list->proxyForJson();
    int64_t low = list->minChapterSort(), high = list->maxChapterSort();
    for (int64_t sort : {low, high, low - 1, high + 1, int64_t{0}}) list->indexOfChapterWithSort(sort);
  }

  auto text = YSBookTextRequest::create(3, 7, "esid", 12, std::string("http://book.example/12.html"));
  text->setReceiveData(body);
  if (auto chapter = text->bookText()) chapter->proxyForJson();
  text->errorText();
  return 0;
}
