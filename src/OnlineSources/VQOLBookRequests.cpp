/*
 * Each online-book request gets its address from the host base plus one value. The detail and
 * chapter-list requests put an id in the path, the chapter request passes its link as the "url"
 * argument, and the update check posts a JSON array as raw text. Each reader method checks the
 * parsed answer's shape first and returns nullptr or nullopt when the shape is wrong, so callers
 * test the result and need not inspect the JSON.
 */
#include "OnlineSources/VQOLBookRequests.h"

#include "Utilites/ToolUtility.h"

// ---------------------------------------------------------------- book page

std::string VQOLBookDetailRequest::cutBookId(std::string bookId) {
  static const std::string kPrefix = "vq_";
  // Loops until no "vq_" remains, each time dropping everything up to and including the first
  // match. So "vq_vq_123" becomes "vq_123" and then "123". Text in front of a prefix is lost too:
  // "a_vq_1" gives "1".
  for (auto at = bookId.find(kPrefix); at != std::string::npos; at = bookId.find(kPrefix)) {
    bookId = bookId.substr(at + kPrefix.size());
  }
  return bookId;
}

VQOLBookDetailRequest::VQOLBookDetailRequest(std::string cutId)
    : VQBaseRequest(ToolUtility::vaquelHostURL() + "/t/book/" + cutId), bookId_(std::move(cutId)) {}

std::shared_ptr<VQOLBookDetailRequest> VQOLBookDetailRequest::create(const std::string& bookId) {
  // The constructor is protected, so make_shared cannot reach it. The id is cut once here, before
  // it goes into the path and into bookId_.
  return std::shared_ptr<VQOLBookDetailRequest>(new VQOLBookDetailRequest(cutBookId(bookId)));
}

std::shared_ptr<VQOLBookDetail> VQOLBookDetailRequest::detail() const {
  auto result = parseResult();
  if (!result || !result->is_object()) return nullptr;
  return JWBaseDataObject::withDictionary<VQOLBookDetail>(*result);
}

// ---------------------------------------------------------------- chapter list

VQOLBookTocRequest::VQOLBookTocRequest(std::string siteId)
    : VQBaseRequest(ToolUtility::vaquelHostURL() + "/t/booksite/" + siteId), siteId_(std::move(siteId)) {}

std::shared_ptr<VQOLBookTocRequest> VQOLBookTocRequest::create(const std::string& siteId) {
  return std::shared_ptr<VQOLBookTocRequest>(new VQOLBookTocRequest(siteId));
}

std::shared_ptr<VQOLBookToc> VQOLBookTocRequest::toc() const {
  auto result = parseResult();
  if (!result || !result->is_array()) return nullptr;
  auto toc = std::make_shared<VQOLBookToc>();
  toc->setBookSiteId(siteId_);
  for (const auto& element : *result) {
    // Elements that are not objects are skipped instead of failing the whole list, so an index in
    // chapters() may not match the same position in the answer.
    if (element.is_object()) toc->chapters().push_back(JWBaseDataObject::withDictionary<VQOLBookChapter>(element));
  }
  return toc;
}

// ---------------------------------------------------------------- chapter text

VQOLBookChapterRequest::VQOLBookChapterRequest(const std::string& chapterURL)
    : VQBaseRequest(ToolUtility::vaquelHostURL() + "/t/parser/") {
  getArguments()["url"] = chapterURL;
}

std::shared_ptr<VQOLBookChapterRequest> VQOLBookChapterRequest::create(const std::string& chapterURL) {
  return std::shared_ptr<VQOLBookChapterRequest>(new VQOLBookChapterRequest(chapterURL));
}

std::string VQOLBookChapterRequest::getChapterURL() const {
  auto it = getArguments().find("url");
  return it == getArguments().end() ? std::string() : it->second;
}

std::shared_ptr<VQOLBookText> VQOLBookChapterRequest::chapterText() const {
  auto text = std::make_shared<VQOLBookText>();
  // A missing body or one that is not UTF-8 becomes empty text, so a record comes back even for a
  // failed answer.
  text->setBody(textWithUTF8Encoding().value_or(std::string()));
  text->setTitle(title_);
  text->setSourceURL(getChapterURL());
  return text;
}

// ---------------------------------------------------------------- update check

VQOLBookUpdateCheckRequest::VQOLBookUpdateCheckRequest(const Infos& infos)
    : VQBaseRequest(ToolUtility::vaquelHostURL() + "/t/check_site_update/") {
  setRequestMethod("POST");
  setBUsePostString(true);
  Json body = Json::array();
  for (const auto& info : infos) {
    // Null infos are left out; each remaining one is sent in its proxyForDic() form.
    if (info) body.push_back(info->proxyForDic());
  }
  setPostString(body.dump());
}

std::shared_ptr<VQOLBookUpdateCheckRequest> VQOLBookUpdateCheckRequest::create(const std::optional<Infos>& infos) {
  if (!infos) return nullptr;
  return std::shared_ptr<VQOLBookUpdateCheckRequest>(new VQOLBookUpdateCheckRequest(*infos));
}

std::optional<VQOLBookUpdateCheckRequest::Infos> VQOLBookUpdateCheckRequest::updateInfos() const {
  auto result = parseResult();
  // An empty array gives nullopt, just like a malformed answer, so callers cannot tell "no news"
  // from a bad answer.
  if (!result || !result->is_array() || result->empty()) return std::nullopt;
  Infos out;
  for (const auto& element : *result) {
    if (element.is_object()) out.push_back(JWBaseDataObject::withDictionary<VQOLBookUpdateInfo>(element));
  }
  return out;
}
