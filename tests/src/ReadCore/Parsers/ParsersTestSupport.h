/*
 * Serves a fixed, in-memory table of contents to code that reads online books through
 * JWOnlineBookParser. startParseFileWithBook must run first: it binds the book and builds the
 * chapter list that every other method reads, so before it sectionNum is 0 and every index lookup
 * misses. Each chapter is a FakeChapter holding only a title and a link, and section text is that
 * title followed by generated body lines. The vq flag decides which one of makeVQContents and
 * makeZSContents returns the list, and onlineBook builds a matching book record.
 */
#pragma once
// A stand-in for the online parsers: a fixed table of contents of chapters with short bodies,
// from memory.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ReadCore/Library/XRBook.h"
#include "ReadCore/Parsers/JWOnlineBookParser.h"
#include "base/TextCodec.h"

namespace parserstest {

class FakeChapter : public JWOnlineChapter {
 public:
  FakeChapter(std::string title, std::string link) : title_(std::move(title)), link_(std::move(link)) {}
  std::string chapterTitle() const override { return title_; }
  std::string chapterLink() const override { return link_; }

 private:
  std::string title_, link_;
};

class FakeOnlineParser : public JWOnlineBookParser {
 public:
  // `vq`: the maker server's parser (answers makeVQContents), else the ZS service's. Each
  // chapter is its title, "\n", then `paragraphs` paragraphs of body.
  explicit FakeOnlineParser(bool vq, int chapters = 4, int paragraphs = 1)
      : vq_(vq), chapterCount_(chapters), paragraphs_(paragraphs) {}

  bool startParseFileWithBook(const std::shared_ptr<XRBook>& book) override {
    // A null or non-online book is refused before anything is assigned, so any earlier binding and
    // chapter list stay as they were.
    if (!book || !book->isOnlineBook()) return false;
    book_ = book;
    // Clearing first makes a repeated call rebuild the list instead of appending, so its size
    // stays chapterCount_.
    chapters_.clear();
    for (int i = 0; i < chapterCount_; ++i) {
      chapters_.push_back(
          std::make_shared<FakeChapter>("第" + std::to_string(i + 1) + "章", "http://127.0.0.1/c" + std::to_string(i)));
    }
    return true;
  }
  int64_t sectionNum() override { return static_cast<int64_t>(chapters_.size()); }
  std::optional<std::u16string> readSectionDataBySectionNum(int64_t n, std::u16string* title) override {
    if (n < 0 || n >= sectionNum()) return std::nullopt;
    const std::string name = chapters_[static_cast<std::size_t>(n)]->chapterTitle();
    if (title) *title = base::utf8ToUtf16(name);
    std::string text = name;
    for (int p = 0; p < paragraphs_; ++p)
      text += paragraphs_ == 1 ? "\n正文" : "\n　　正文第" + std::to_string(p + 1) + "段，说了一些话。";
    return base::utf8ToUtf16(text);
  }
  // Gives the start of section n as a percentage of the book: with 4 chapters, n 1 gives 25.
  double getPercent(int64_t n) override { return static_cast<double>(n) * 100.0 / static_cast<double>(sectionNum()); }
  // Gives the share of the book one section covers, worked in float: 4 chapters give 25.
  double getSubPercent() override { return 100.0f / static_cast<float>(sectionNum()); }
  std::shared_ptr<const JWOnlineChapter> chapterAtIndex(int64_t n) override {
    if (n < 0 || n >= sectionNum()) return nullptr;
    return chapters_[static_cast<std::size_t>(n)];
  }
  std::optional<std::vector<std::shared_ptr<const JWOnlineChapter>>> makeVQContents() override {
    // Only the VQ parser answers here, and makeZSContents mirrors this, so exactly one of the two
    // returns the list.
    if (!vq_) return std::nullopt;
    return chapters_;
  }
  std::optional<std::vector<std::shared_ptr<const JWOnlineChapter>>> makeZSContents() override {
    if (vq_) return std::nullopt;
    return chapters_;
  }

  const std::shared_ptr<XRBook>& boundBook() const { return book_; }

 private:
  bool vq_;
  int chapterCount_;
  int paragraphs_;
  std::shared_ptr<XRBook> book_;
  std::vector<std::shared_ptr<const JWOnlineChapter>> chapters_;
};

// An online book record of the maker's server (`vq`) or of the ZS service.
inline std::shared_ptr<XRBook> onlineBook(bool vq) {
  auto book = std::make_shared<XRBook>();
  book->setIsOnlineBook(true);
  book->setIsVQOnlineBook(vq);
  return book;
}

}  // namespace parserstest
