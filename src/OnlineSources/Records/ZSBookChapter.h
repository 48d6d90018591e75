#pragma once
// One entry of a ZS chapter list. Keys: "unreadble" (spelled so), "link", "title".
// `link` is the chapter's address; the stored text of the chapter is named by its hash name.
#include <string>

#include "ReadCore/Parsers/JWOnlineBookParser.h"
#include "Utilites/JWBaseDataObject.h"

class ZSBookChapter : public JWBaseDataObject, public JWOnlineChapter {
 public:
  // The entry as the reader's contents see it: its name and its link.
  std::string chapterTitle() const override { return title_; }
  std::string chapterLink() const override { return link_; }
  void initWithDictionary(const Json& dict) override;
  // "title", "link", "unreadble".
  std::optional<Json> proxyForJson() const override;

  bool unreadble() const { return unreadble_; }
  void setUnreadble(bool v) { unreadble_ = v; }
  const std::string& link() const { return link_; }
  void setLink(std::string v) { link_ = std::move(v); }
  const std::string& title() const { return title_; }
  void setTitle(std::string v) { title_ = std::move(v); }

 private:
  bool unreadble_ = false;
  std::string link_;
  std::string title_;
};
