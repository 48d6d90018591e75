// Answers of the ZS service, as each request reads them: sources, a chapter list, a chapter.
#include "FuzzSupport.h"
#include "OnlineSources/ZSBookRequests.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string body(fuzz::text(data, size));

  auto sources = ZSBookSourceListRequest::create("book-1");
  sources->setReceiveData(body);
  for (const auto& source : sources->sources()) source->proxyForJson();

  auto toc = ZSBookTocRequest::create(std::string("source-1"));
  toc->setReceiveData(body);
  if (auto list = toc->toc()) {
    list->proxyForJson();
    list->proxyForJsonWithChapters();
  }

  auto chapter = ZSBookChapterRequest::create("http://book.example/1.html");
  chapter->setReceiveData(body);
  if (auto text = chapter->chapterText()) text->proxyForJson();
  chapter->errorText();
  // Chapter addresses come from the same answers.
  ZSBookChapterRequest::linkOfChapterAddress(body);
  return 0;
}
