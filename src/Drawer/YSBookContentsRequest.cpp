/*
 * Builds the GET for one chapter-list page and reads its JSON answer into a chapter list.
 */
#include "Drawer/YSBookContentsRequest.h"

#include "OnlineSources/YSBookTextRequest.h"

YSBookContentsRequest::YSBookContentsRequest(uint64_t nid, int64_t pageNum, const std::string& esid)
    : VQBaseRequest(YSBookTextRequest::ysHostURL() + "ta/listAjax.m"), nid_(nid), pageNum_(pageNum) {
  setRequestMethod("GET");
  // Replaces the argument map wholesale; nid 42 and page 3 go out as nid=42 and p=3.
  getArguments() = {{"esid", esid}, {"nid", std::to_string(nid)}, {"o", "0"}, {"p", std::to_string(pageNum)}};
}

std::shared_ptr<YSBookContentsRequest> YSBookContentsRequest::create(uint64_t nid, int64_t pageNum,
                                                                     const std::string& esid) {
  return std::shared_ptr<YSBookContentsRequest>(new YSBookContentsRequest(nid, pageNum, esid));
}

std::shared_ptr<YSBookChapterList> YSBookContentsRequest::chapterList() const {
  auto result = parseResult();
  // A failed parse or a non-object answer, such as an array, yields nullptr.
  if (!result || !result->is_object()) return nullptr;
  return JWBaseDataObject::withDictionary<YSBookChapterList>(*result);
}
