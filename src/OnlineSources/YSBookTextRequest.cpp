/*
 * Builds the YS chapter-text GET request and reads its answer into a YSBookText. setGid replaces
 * the whole argument map and keeps the chapter number, gid and nid on the request. bookText() uses
 * the chapter number for the text's sort, and callers use the kept nid to store the text under the
 * right book. bookText() accepts either a "readings" wrapper or a bare text object.
 */
#include "OnlineSources/YSBookTextRequest.h"

#include "base/Settings.h"

std::string YSBookTextRequest::ysHostURL() {
  return base::Settings::string("ys_host_base", "http://127.0.0.1:18080/ysvc/");
}

YSBookTextRequest::YSBookTextRequest() : VQBaseRequest(ysHostURL() + "ta/showAjax.m") { setRequestMethod("GET"); }

std::shared_ptr<YSBookTextRequest> YSBookTextRequest::create() {
  return std::shared_ptr<YSBookTextRequest>(new YSBookTextRequest());
}

std::shared_ptr<YSBookTextRequest> YSBookTextRequest::create(uint64_t gid, uint64_t nid, const std::string& esid,
                                                             int64_t chapterSort,
                                                             const std::optional<std::string>& resourceURL) {
  auto request = create();
  request->setGid(gid, nid, chapterSort, esid, resourceURL);
  return request;
}

void YSBookTextRequest::setGid(uint64_t gid, uint64_t nid, int64_t sort, const std::string& esid,
                               const std::optional<std::string>& resourceURL) {
  auto& args = getArguments();
  // Cleared first so a reused request carries no leftover argument, such as an earlier "cu".
  args.clear();
  args["esid"] = esid;
  args["gid"] = std::to_string(gid);
  args["nid"] = std::to_string(nid);
  args["st"] = std::to_string(sort);
  if (resourceURL) args["cu"] = *resourceURL;
  sort_ = sort;
  gid_ = gid;
  nid_ = nid;
}

std::shared_ptr<YSBookText> YSBookTextRequest::bookText() const {
  auto result = parseResult();
  if (!result || !result->is_object()) return nullptr;
  const Json* object = &*result;
  auto readings = result->find("readings");
  if (readings != result->end()) {
    // When "readings" is present it must be a non-empty array whose first element is an object.
    // Anything else gives nullptr rather than falling back to the outer object.
    if (!readings->is_array() || readings->empty() || !(*readings)[0].is_object()) return nullptr;
    object = &(*readings)[0];
  }
  auto text = JWBaseDataObject::withDictionary<YSBookText>(*object);
  text->setSort(sort_);
  return text;
}
