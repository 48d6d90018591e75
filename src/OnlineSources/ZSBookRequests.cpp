/*
 * Builds the three ZS requests for a shelf book and reads their answers. Each constructor fixes
 * the address and query arguments on top of ZSBaseRequest. Each reader goes back to parseResult(),
 * so it has something to say only once the answer has arrived, and it answers empty or nullptr for
 * an answer of the wrong shape. The chapter request keeps the raw link it was made for: the link
 * is URL-encoded into the address and stamped on the parsed text.
 */
#include "OnlineSources/ZSBookRequests.h"

#include "Utilites/NSStringEx.h"

// ---------------------------------------------------------------- sources

ZSBookSourceListRequest::ZSBookSourceListRequest(const std::string& bookId) : ZSBaseRequest(apiBase() + "/toc") {
  getArguments()["view"] = "summary";
  getArguments()["book"] = bookId;
}

std::shared_ptr<ZSBookSourceListRequest> ZSBookSourceListRequest::create(const std::string& bookId) {
  return std::shared_ptr<ZSBookSourceListRequest>(new ZSBookSourceListRequest(bookId));
}

std::vector<std::shared_ptr<ZSBookSource>> ZSBookSourceListRequest::sources() const {
  std::vector<std::shared_ptr<ZSBookSource>> out;
  auto result = parseResult();
  if (!result || !result->is_array()) return out;
  for (const auto& element : *result) {
    // Elements that are not objects are skipped, not turned into empty sources, so the result can
    // be shorter than the array.
    if (element.is_object()) out.push_back(JWBaseDataObject::withDictionary<ZSBookSource>(element));
  }
  return out;
}

// ---------------------------------------------------------------- chapter list

ZSBookTocRequest::ZSBookTocRequest(std::string sourceId)
    : ZSBaseRequest(apiBase() + "/toc/" + sourceId), sourceId_(std::move(sourceId)) {
  getArguments()["view"] = "chapters";
}

std::shared_ptr<ZSBookTocRequest> ZSBookTocRequest::create(const std::optional<std::string>& sourceId) {
  // Without a source id no request object exists, so callers must check for nullptr before
  // sending.
  if (!sourceId) return nullptr;
  return std::shared_ptr<ZSBookTocRequest>(new ZSBookTocRequest(*sourceId));
}

std::shared_ptr<ZSBookToc> ZSBookTocRequest::toc() const {
  auto result = parseResult();
  // An array or any other non-object answer gives no list, never an empty one.
  if (!result || !result->is_object()) return nullptr;
  return JWBaseDataObject::withDictionary<ZSBookToc>(*result);
}

// ---------------------------------------------------------------- chapter text

ZSBookChapterRequest::ZSBookChapterRequest(std::string chapterURL)
    : ZSBaseRequest(chapterBase() + NSStringHTML::URLEncodedString(chapterURL)), chapterURL_(std::move(chapterURL)) {}

std::shared_ptr<ZSBookChapterRequest> ZSBookChapterRequest::create(const std::string& chapterURL) {
  return std::shared_ptr<ZSBookChapterRequest>(new ZSBookChapterRequest(chapterURL));
}

std::shared_ptr<ZSBookText> ZSBookChapterRequest::chapterText() const {
  auto result = parseResult();
  if (!result || !result->is_object()) return nullptr;
  auto ok = result->find("ok");
  // An answer without "ok" counts as a failure, the same as "ok": false.
  if (ok == result->end()) return nullptr;
  bool isOk = false;
  if (ok->is_boolean()) {
    isOk = ok->get<bool>();
  } else if (ok->is_number()) {
    // A numeric "ok" passes when it is not zero: 1 and 0.5 pass and 0 fails. A string or null "ok"
    // leaves isOk false.
    isOk = ok->get<double>() != 0;
  }
  if (!isOk) return nullptr;
  auto chapter = result->find("chapter");
  if (chapter == result->end() || !chapter->is_object()) return nullptr;
  auto text = JWBaseDataObject::withDictionary<ZSBookText>(*chapter);
  // The text records the undecoded link given at creation, not the encoded address that was sent.
  text->setSourceURL(chapterURL_);
  return text;
}

std::string ZSBookChapterRequest::linkOfChapterAddress(const std::string& address) {
  static const std::string kMark = "chapter/";
  auto at = address.find(kMark);
  if (at == std::string::npos) return {};
  return NSStringHTML::URLDecodedString(address.substr(at + kMark.size())).value_or(std::string());
}
