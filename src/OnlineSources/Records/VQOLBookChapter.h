#pragma once
// One entry of a maker-server chapter list. Keys: "title" (chapterName), "link" (chapterURL).
// The stored text of the chapter is named by the hash name of chapterURL.
#include <memory>
#include <string>

#include "ReadCore/Parsers/JWOnlineBookParser.h"
#include "Utilites/JWBaseDataObject.h"

class VQOLBookChapter : public JWBaseDataObject, public JWOnlineChapter {
 public:
  // The entry as the reader's contents see it: its name and its link.
  std::string chapterTitle() const override { return chapterName_; }
  std::string chapterLink() const override { return chapterURL_; }
  void initWithDictionary(const Json& dict) override;
  std::optional<Json> proxyForJson() const override;
  std::shared_ptr<VQOLBookChapter> copy() const { return std::make_shared<VQOLBookChapter>(*this); }

  const std::string& chapterName() const { return chapterName_; }
  void setChapterName(std::string v) { chapterName_ = std::move(v); }
  const std::string& chapterURL() const { return chapterURL_; }
  void setChapterURL(std::string v) { chapterURL_ = std::move(v); }

  // YES when chapterURL has 3 characters or more.
  bool bValidChapterURL() const;

 private:
  std::string chapterName_;
  std::string chapterURL_;
};
