/*
 * Supplies the maker-server hooks that OLOnlineParser calls. The chapter list comes from the
 * library's stored VQOLBookToc, and stored texts are looked up per chapter. Missing texts are
 * fetched with VQOLBookChapterRequest and saved when their answer arrives. The bound list and the
 * last requested chapter name are read and written under the base class lock, so other threads see
 * whole values. The single instance lives in a shared slot whose shutdown hook calls destroy().
 */
#include "OnlineSources/VQOnlineParser.h"

#include "OnlineSources/VQOLBookRequests.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "base/Dispatch.h"
#include "base/Shared.h"

namespace {
base::SharedSlot<VQOnlineParser> gVQOnlineParserSlot;
}  // namespace

std::shared_ptr<VQOnlineParser> VQOnlineParser::onlineParser() {
  return gVQOnlineParserSlot.get([] {
    // At the program's end the reader's worker may wait for a chapter fetch: let it go before
    // the workers are joined.
    base::removeShutdownHook(&gVQOnlineParserSlot);
    // The hook is removed before it is added. After destroy() a second creation then leaves one
    // hook under the slot's key, not two.
    base::addShutdownHook(&gVQOnlineParserSlot, [] { destroy(); });
    return std::make_shared<VQOnlineParser>();
  });
}

void VQOnlineParser::destroy() {
  auto parser = gVQOnlineParserSlot.peek();
  // The slot is cleared before teardown, so an onlineParser() call made meanwhile builds a new
  // instance instead of getting the one being ended.
  gVQOnlineParserSlot.reset();
  if (parser) parser->teardown();
}

OLOnlineParser::Chapters VQOnlineParser::loadChapterList(const std::string& bookId) {
  auto toc = JWBookManager::manager().getVQOnlineBookChapterListWithBookId(bookId);
  // With no stored list an empty one is bound, so toc() gives an empty list rather than nullptr
  // once a list has been loaded.
  if (!toc) toc = std::make_shared<VQOLBookToc>();
  Chapters entries(toc->chapters().begin(), toc->chapters().end());
  // The entries are copied before locking; only the pointer swap happens under the lock.
  std::lock_guard<std::mutex> guard(lock());
  toc_ = toc;
  return entries;
}

std::shared_ptr<VQOLBookToc> VQOnlineParser::toc() const {
  std::lock_guard<std::mutex> guard(lock());
  return toc_;
}

std::string VQOnlineParser::curTitle() const {
  std::lock_guard<std::mutex> guard(lock());
  return curTitle_;
}

std::optional<std::vector<std::shared_ptr<const JWOnlineChapter>>> VQOnlineParser::makeVQContents() {
  auto bound = book();
  if (!bound) return std::vector<std::shared_ptr<const JWOnlineChapter>>{};
  auto toc = JWBookManager::manager().getVQOnlineBookChapterListWithBookId(bound->bookId());
  if (!toc) return std::vector<std::shared_ptr<const JWOnlineChapter>>{};
  return std::vector<std::shared_ptr<const JWOnlineChapter>>(toc->chapters().begin(), toc->chapters().end());
}

void VQOnlineParser::noteAskedEntry(const JWOnlineChapter& entry) {
  std::lock_guard<std::mutex> guard(lock());
  curTitle_ = entry.chapterTitle();
}

std::optional<std::string> VQOnlineParser::storedText(const JWOnlineChapter& entry, const std::string& bookId) {
  auto chapter = dynamic_cast<const VQOLBookChapter*>(&entry);
  if (!chapter || bookId.empty()) return std::nullopt;
  auto text = JWBookManager::manager().getVQOnlineBookTextWithChapter(chapter, bookId);
  if (!text) return std::nullopt;
  // The stored text comes back with its title on the first line and the body after it.
  return text->title() + "\n" + text->body();
}

std::optional<std::string> VQOnlineParser::refuseFetch(const JWOnlineChapter& entry) {
  auto chapter = dynamic_cast<const VQOLBookChapter*>(&entry);
  // A chapter of another type, or one whose link is not usable, gets the fixed no-content text, so
  // no request is made.
  if (!chapter || !chapter->bValidChapterURL()) return std::string(kNoContentText);
  return std::nullopt;
}

std::shared_ptr<JWRequest> VQOnlineParser::makeChapterRequest(const std::string& link, const std::string& name) {
  auto request = VQOLBookChapterRequest::create(link);
  // An empty name falls back to the title noted by noteAskedEntry for the chapter last requested.
  request->setTitle(name.empty() ? curTitle() : name);
  return request;
}

void VQOnlineParser::storeAnswer(const JWRequest& request, const std::string& bookId) {
  auto chapter = dynamic_cast<const VQOLBookChapterRequest*>(&request);
  // Answers from requests of any other type are ignored.
  if (!chapter) return;
  JWBookManager::manager().saveVQOnlineBookText(chapter->chapterText(), bookId);
}
