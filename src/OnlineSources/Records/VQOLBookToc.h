#pragma once
// The chapter list of a maker-server book for one site; the form stored as the book's chapter
// list. Keys: "_id" (the site's id), "chapters" (every object element, in order).
#include <memory>
#include <string>
#include <vector>

#include "OnlineSources/Records/VQOLBookChapter.h"
#include "Utilites/JWBaseDataObject.h"

class VQOLBookToc : public JWBaseDataObject {
 public:
  using Chapters = std::vector<std::shared_ptr<VQOLBookChapter>>;

  void initWithDictionary(const Json& dict) override;
  // "_id" and "chapters".
  std::optional<Json> proxyForJson() const override;
  // The same site id and the same chapter entries.
  std::shared_ptr<VQOLBookToc> copy() const { return std::make_shared<VQOLBookToc>(*this); }

  const std::string& bookSiteId() const { return bookSiteId_; }
  void setBookSiteId(std::string v) { bookSiteId_ = std::move(v); }
  Chapters& chapters() { return chapters_; }
  const Chapters& chapters() const { return chapters_; }

 private:
  std::string bookSiteId_;
  Chapters chapters_;
};
