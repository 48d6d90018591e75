#pragma once
// The ZS service's requests for a book on the shelf: its sources, the chapter list of one
// source and the text of one chapter. All GET, through ZSBaseRequest. Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OnlineSources/ZSBaseRequest.h"
#include "OnlineSources/Records/ZSBookSource.h"
#include "OnlineSources/Records/ZSBookText.h"
#include "OnlineSources/Records/ZSBookToc.h"

// GET <api base>/toc?view=summary&book=<book id>: a JSON array of sources.
class ZSBookSourceListRequest : public ZSBaseRequest {
 public:
  static std::shared_ptr<ZSBookSourceListRequest> create(const std::string& bookId);
  // Every object element of the answer, in order; empty when the answer is no array.
  std::vector<std::shared_ptr<ZSBookSource>> sources() const;

 protected:
  explicit ZSBookSourceListRequest(const std::string& bookId);
};

// GET <api base>/toc/<source id>?view=chapters: one JSON object, the chapter list.
class ZSBookTocRequest : public ZSBaseRequest {
 public:
  base::JsonLimits answerLimits() const override { return rowsLimits(kChapterListRows, 12); }
  // nullptr without a source id: there is no request to make.
  static std::shared_ptr<ZSBookTocRequest> create(const std::optional<std::string>& sourceId);
  const std::string& getSourceId() const { return sourceId_; }
  // The chapter list of an object answer; nullptr for any other answer.
  std::shared_ptr<ZSBookToc> toc() const;

 protected:
  explicit ZSBookTocRequest(std::string sourceId);

 private:
  std::string sourceId_;
};

// GET <chapter base><link, URL-encoded as one path segment>: {"ok": true, "chapter": {...}}.
class ZSBookChapterRequest : public ZSBaseRequest {
 public:
  static std::shared_ptr<ZSBookChapterRequest> create(const std::string& chapterURL);
  // The chapter link the request was made for.
  const std::string& getChapterURL() const { return chapterURL_; }
  // The text of an answer whose "ok" is true (true or a non-zero number) and whose "chapter"
  // is an object, with sourceURL the link the request was made for; nullptr otherwise.
  std::shared_ptr<ZSBookText> chapterText() const;

  // The link written in a chapter address: the part after the first "chapter/", URL-decoded;
  // empty when the address holds no "chapter/" (or the part does not decode).
  static std::string linkOfChapterAddress(const std::string& address);

 protected:
  explicit ZSBookChapterRequest(std::string chapterURL);

 private:
  std::string chapterURL_;
};
