#pragma once
// One ranking with its books. Keys: "_id", "title", "updated", "tag", "books" (an array of
// book objects; other elements are skipped). Not written back.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OnlineSources/Records/ZSBook.h"
#include "Utilites/JWBaseDataObject.h"

class ZSBookRank : public JWBaseDataObject {
 public:
  void initWithDictionary(const Json& dict) override;

  const std::string& rankId() const { return rankId_; }
  const std::string& title() const { return title_; }
  const std::string& updated() const { return updated_; }
  const std::string& tag() const { return tag_; }
  // nullopt when "books" was no array.
  const std::optional<std::vector<std::shared_ptr<ZSBook>>>& books() const { return books_; }

 private:
  std::string rankId_;
  std::string title_;
  std::string updated_;
  std::string tag_;
  std::optional<std::vector<std::shared_ptr<ZSBook>>> books_;
};
