#pragma once
// Chapter texts of our own for the stand-in's catalogue: plain Chinese prose put together from
// a fixed stock of phrases by a seeded generator, so the same seed and chapter always give the
// same title and text. A catalogue site (or ZS source) holding
//   "generated": {"seed": N, "chapters": C, "length": L}
// lists C chapters titled "第i章 ..." with the links <site link>i.html (i from 1), and each
// chapter's text holds at least L characters, in paragraphs of a few sentences, one a line,
// each opened by two ideographic spaces.
#include <cstdint>
#include <optional>
#include <string>

namespace standin {

struct GeneratedBook {
  uint64_t seed = 0;
  int chapters = 0;
  int length = 0;
  std::string link;  // the site's link; chapter links are link + i + ".html"
};

std::string generatedChapterTitle(uint64_t seed, int chapter);
std::string generatedChapterText(uint64_t seed, int chapter, int length);
std::string generatedChapterLink(const GeneratedBook& book, int chapter);
// The chapter (from 1) a link names in the book, if any.
std::optional<int> generatedChapterOfLink(const GeneratedBook& book, const std::string& link);

}  // namespace standin
