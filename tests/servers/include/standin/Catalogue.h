#pragma once
// The store catalogue of the stand-in: a few hundred books of our own, generated from fixed
// stocks of words by the book's number, so every run serves the same catalogue.
//   books        maker catalogue objects ("_id" from 800001, "zs_alias" a 24-hex id, "title",
//                "author", "shortIntro", "longIntro", "cover" = "/store/covers/<id>.png",
//                "category", "publishStatus", "follow_count", "booksites" with "generated"
//                chapters, standin/TextGenerator.h)
//   categories   the type-0 tree [{"name", "subcate"}]; the sub-categories hold 75, 40, 31, 30,
//                35, 25, 20, 30, 28, 20, 23, 3 and 0 books ("诗集" is empty)
//   rankings     {"male": [rank], "female": [rank]} with the books of each ranking; the female
//                group keeps six rankings after the client's renaming, the male group eight;
//                "54d42d92321052167dfb75e3" is the first male ranking; "新书潜力榜" holds 3 books
//   hotWords     ten titles and authors
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace standin {

struct StoreCatalogue {
  nlohmann::json books = nlohmann::json::array();
  nlohmann::json categories = nlohmann::json::array();
  // Ranking objects {"_id", "title", "cover"} by group.
  nlohmann::json male = nlohmann::json::array();
  nlohmann::json female = nlohmann::json::array();
  // Book positions (into books) of each ranking id.
  std::map<std::string, std::vector<size_t>> rankingBooks;
  std::vector<std::string> hotWords;

  // The position of a book by its number or its "zs_alias".
  std::optional<size_t> find(const std::string& id) const;
};

// Built once, on first use (any thread).
const StoreCatalogue& storeCatalogue();

// The cover of a catalogue book as PNG bytes (100 x 135 points at scale 2): coloured bands and
// shapes chosen by the book's number; nullopt for a number outside the catalogue.
std::optional<std::string> storeCoverPng(int64_t bookNumber);

}  // namespace standin
