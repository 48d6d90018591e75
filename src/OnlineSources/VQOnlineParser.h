#pragma once
// The reader's parser of the maker server's online books: chapters of the book's stored
// VQOLBookToc, texts from the library's maker-server chapter store, missing texts fetched
// through the server's page parser (VQOLBookChapterRequest) and stored titled with the
// chapter's name. A chapter whose link has 2 characters or fewer answers "该章节无内容，请切换书源。"
// without a fetch. One shared instance (onlineParser). See OLOnlineParser for the threads.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OnlineSources/OLOnlineParser.h"
#include "OnlineSources/Records/VQOLBookToc.h"

class VQOnlineParser : public OLOnlineParser {
 public:
  // The shared instance, made on first use.
  static std::shared_ptr<VQOnlineParser> onlineParser();
  // Cancels the shared instance's requests, wakes its readers and releases it; the next
  // onlineParser() makes a new one. Main thread.
  static void destroy();

  // The stored chapter list of the bound book, read again from the library (not the bound
  // copy); empty without a bound book.
  std::optional<std::vector<std::shared_ptr<const JWOnlineChapter>>> makeVQContents() override;
  // The chapter list as bound.
  std::shared_ptr<VQOLBookToc> toc() const;
  // The name of the chapter last asked for.
  std::string curTitle() const;

 protected:
  Chapters loadChapterList(const std::string& bookId) override;
  std::optional<std::string> storedText(const JWOnlineChapter& entry, const std::string& bookId) override;
  std::optional<std::string> refuseFetch(const JWOnlineChapter& entry) override;
  void noteAskedEntry(const JWOnlineChapter& entry) override;
  std::shared_ptr<JWRequest> makeChapterRequest(const std::string& link, const std::string& name) override;
  void storeAnswer(const JWRequest& request, const std::string& bookId) override;
  void unbindList() override { toc_.reset(); }

 private:
  std::shared_ptr<VQOLBookToc> toc_;
  std::string curTitle_;
};
