#pragma once
// The maker server's online-book requests, under ToolUtility::vaquelHostURL() (no trailing
// "/"): a book's page with its source sites, a site's chapter list, one chapter's text through
// the server's page parser, and the update check of the books on the shelf. Each is a
// VQBaseRequest (common arguments, answers read with the unscrambling fallback), except that
// the update check posts raw JSON text and the chapter text is plain text. Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OnlineSources/Records/VQOLBookDetail.h"
#include "OnlineSources/Records/VQOLBookText.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "OnlineSources/Records/VQOLBookUpdateInfo.h"
#include "Utilites/Network/VQBaseRequest.h"

// GET <base>/t/book/<id without "vq_">: the book's page.
class VQOLBookDetailRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQOLBookDetailRequest> create(const std::string& bookId);
  // The id with every "vq_" prefix cut: "vq_123" and "vq_vq_123" give "123".
  static std::string cutBookId(std::string bookId);
  // The id as it stands in the path.
  const std::string& bookId() const { return bookId_; }
  // The page of an object answer; nullptr for any other answer.
  std::shared_ptr<VQOLBookDetail> detail() const;

 protected:
  explicit VQOLBookDetailRequest(std::string cutId);

 private:
  std::string bookId_;
};

// GET <base>/t/booksite/<site id>: the site's chapters, an array of {"title", "link"}.
class VQOLBookTocRequest : public VQBaseRequest {
 public:
  base::JsonLimits answerLimits() const override { return rowsLimits(kChapterListRows, 12); }
  static std::shared_ptr<VQOLBookTocRequest> create(const std::string& siteId);
  const std::string& siteId() const { return siteId_; }
  // The chapter list of an array answer (every object element, in order) with the request's
  // site id; nullptr for any other answer.
  std::shared_ptr<VQOLBookToc> toc() const;

 protected:
  explicit VQOLBookTocRequest(std::string siteId);

 private:
  std::string siteId_;
};

// GET <base>/t/parser/?url=<link>: the chapter's plain UTF-8 text (never JSON).
class VQOLBookChapterRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQOLBookChapterRequest> create(const std::string& chapterURL);
  // The chapter link (the "url" argument).
  std::string getChapterURL() const;
  // The chapter's name, set by whoever sends the request; it titles the stored text.
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  // The text of the answer: body the answer as UTF-8 (empty when the bytes are not UTF-8),
  // title title(), sourceURL the link. Always a record.
  std::shared_ptr<VQOLBookText> chapterText() const;

 protected:
  explicit VQOLBookChapterRequest(const std::string& chapterURL);

 private:
  std::string title_;
};

// POST <base>/t/check_site_update/ with the raw text body: a JSON array of {"id",
// "chapter_count"}, one per site, sent as "text/plain;charset=UTF-8" without the common
// arguments. Answer: an array of {"id", "chapter_count", "chapter_infos"}.
class VQOLBookUpdateCheckRequest : public VQBaseRequest {
 public:
  base::JsonLimits answerLimits() const override { return rowsLimits(kChapterListRows, 12); }
  using Infos = std::vector<std::shared_ptr<VQOLBookUpdateInfo>>;
  // nullptr without a list; an empty list posts "[]".
  static std::shared_ptr<VQOLBookUpdateCheckRequest> create(const std::optional<Infos>& infos);
  // Every object element of an array answer, in order; nullopt for an empty list (no news) and
  // for any other answer.
  std::optional<Infos> updateInfos() const;

 protected:
  explicit VQOLBookUpdateCheckRequest(const Infos& infos);
};
