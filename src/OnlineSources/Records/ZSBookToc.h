#pragma once
// The chapter list of a ZS book at one source; the form stored as the book's chapter list.
// Keys: "_id", "link", "name", "chapters" (an array of chapter objects; other elements are
// skipped). Reading a non-object gives a list without chapters.
#include <memory>
#include <string>
#include <vector>

#include "OnlineSources/Records/ZSBookChapter.h"
#include "Utilites/JWBaseDataObject.h"

class ZSBookToc : public JWBaseDataObject {
 public:
  using Chapters = std::vector<std::shared_ptr<ZSBookChapter>>;

  void initWithDictionary(const Json& dict) override;
  // "_id", "link", "name" and "chapters".
  std::optional<Json> proxyForJson() const override;
  // The "chapters" array of the written form.
  Json proxyForJsonWithChapters() const;

  const std::string& bookTocId() const { return bookTocId_; }
  void setBookTocId(std::string v) { bookTocId_ = std::move(v); }
  const std::string& link() const { return link_; }
  void setLink(std::string v) { link_ = std::move(v); }
  const std::string& name() const { return name_; }
  void setName(std::string v) { name_ = std::move(v); }
  Chapters& chapters() { return chapters_; }
  const Chapters& chapters() const { return chapters_; }

 private:
  std::string bookTocId_;
  std::string link_;
  std::string name_;
  Chapters chapters_;
};
