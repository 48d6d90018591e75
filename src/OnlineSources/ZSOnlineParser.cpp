/*
 * Supplies the ZS pieces of the shared online parser: where the chapter list and stored texts come
 * from, which request fetches a missing chapter, and how its answer is stored. One instance lives
 * in a shared slot. Creating it registers a shutdown hook that calls destroy. destroy empties the
 * slot before tearing the old instance down, so a later onlineParser() builds a fresh one. The toc
 * read when a book is bound is kept under the base's lock.
 */
#include "OnlineSources/ZSOnlineParser.h"

#include "OnlineSources/ZSBookRequests.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "base/Dispatch.h"
#include "base/Shared.h"

namespace {
base::SharedSlot<ZSOnlineParser> gZSOnlineParserSlot;
}  // namespace

std::shared_ptr<ZSOnlineParser> ZSOnlineParser::onlineParser() {
  return gZSOnlineParserSlot.get([] {
    // At the program's end the reader's worker may wait for a chapter fetch: let it go before
    // the workers are joined.
    base::removeShutdownHook(&gZSOnlineParserSlot);
    base::addShutdownHook(&gZSOnlineParserSlot, [] { destroy(); });
    return std::make_shared<ZSOnlineParser>();
  });
}

void ZSOnlineParser::destroy() {
  auto parser = gZSOnlineParserSlot.peek();
  // The slot is emptied first, so callers arriving during teardown get a new parser, not the one
  // being ended.
  gZSOnlineParserSlot.reset();
  if (parser) parser->teardown();
}

OLOnlineParser::Chapters ZSOnlineParser::loadChapterList(const std::string& bookId) {
  auto toc = JWBookManager::manager().getOnlineBookChapterListWithBookId(bookId);
  // A book with no stored list binds to an empty toc, which gives zero chapters rather than a null
  // list.
  if (!toc) toc = std::make_shared<ZSBookToc>();
  Chapters entries(toc->chapters().begin(), toc->chapters().end());
  std::lock_guard<std::mutex> guard(lock());
  toc_ = toc;
  return entries;
}

std::shared_ptr<ZSBookToc> ZSOnlineParser::toc() const {
  std::lock_guard<std::mutex> guard(lock());
  return toc_;
}

std::optional<std::vector<std::shared_ptr<const JWOnlineChapter>>> ZSOnlineParser::makeZSContents() {
  auto bound = book();
  // Unbound, or with no stored list, this answers an empty list, never nullopt.
  if (!bound) return std::vector<std::shared_ptr<const JWOnlineChapter>>{};
  auto toc = JWBookManager::manager().getOnlineBookChapterListWithBookId(bound->bookId());
  if (!toc) return std::vector<std::shared_ptr<const JWOnlineChapter>>{};
  return std::vector<std::shared_ptr<const JWOnlineChapter>>(toc->chapters().begin(), toc->chapters().end());
}

std::optional<std::string> ZSOnlineParser::storedText(const JWOnlineChapter& entry, const std::string& bookId) {
  auto chapter = dynamic_cast<const ZSBookChapter*>(&entry);
  // An entry of another chapter type, or an empty book id, has no stored text here.
  if (!chapter || bookId.empty()) return std::nullopt;
  auto text = JWBookManager::manager().getOnlineBookTextWithChapter(chapter, bookId);
  if (!text) return std::nullopt;
  // The stored title and body are joined by one newline, the form the reader splits into name and
  // text.
  return text->title() + "\n" + text->body();
}

std::shared_ptr<JWRequest> ZSOnlineParser::makeChapterRequest(const std::string& link, const std::string& name) {
  (void)name;
  return ZSBookChapterRequest::create(link);
}

void ZSOnlineParser::storeAnswer(const JWRequest& request, const std::string& bookId) {
  auto chapter = dynamic_cast<const ZSBookChapterRequest*>(&request);
  if (!chapter) return;
  // Only an answer that chapterText() accepts ("ok" true and a "chapter" object) is stored;
  // anything else is dropped without notice.
  if (auto text = chapter->chapterText()) JWBookManager::manager().saveOnlineBookTextWithbookId(text, bookId);
}
