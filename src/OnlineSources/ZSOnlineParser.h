#pragma once
// The reader's parser of the ZS service's books: chapters of the book's stored ZSBookToc,
// texts from the library's ZS chapter store, missing texts fetched with ZSBookChapterRequest
// and stored only when the answer's "ok" is true (titled by the service). One shared instance
// (onlineParser). See OLOnlineParser for the threads.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OnlineSources/OLOnlineParser.h"
#include "OnlineSources/Records/ZSBookToc.h"

class ZSOnlineParser : public OLOnlineParser {
 public:
  static std::shared_ptr<ZSOnlineParser> onlineParser();
  // As VQOnlineParser::destroy.
  static void destroy();

  // The stored chapter list of the bound book, read again from the library.
  std::optional<std::vector<std::shared_ptr<const JWOnlineChapter>>> makeZSContents() override;
  std::shared_ptr<ZSBookToc> toc() const;

 protected:
  Chapters loadChapterList(const std::string& bookId) override;
  std::optional<std::string> storedText(const JWOnlineChapter& entry, const std::string& bookId) override;
  std::shared_ptr<JWRequest> makeChapterRequest(const std::string& link, const std::string& name) override;
  void storeAnswer(const JWRequest& request, const std::string& bookId) override;
  void unbindList() override { toc_.reset(); }

 private:
  std::shared_ptr<ZSBookToc> toc_;
};
