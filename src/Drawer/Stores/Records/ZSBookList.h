#pragma once
// A book list made by a user of the ZS service. Keys: "_id", "title", "cover" (texts only).
#include <string>

#include "Utilites/JWBaseDataObject.h"

class ZSBookList : public JWBaseDataObject {
 public:
  void initWithDictionary(const Json& dict) override;
  // "_id", "title", "cover".
  std::optional<Json> proxyForJson() const override;

  const std::string& bookListId() const { return bookListId_; }
  void setBookListId(std::string v) { bookListId_ = std::move(v); }
  const std::string& title() const { return title_; }
  void setTitle(std::string v) { title_ = std::move(v); }
  const std::string& cover() const { return cover_; }
  void setCover(std::string v) { cover_ = std::move(v); }

 private:
  std::string bookListId_;
  std::string title_;
  std::string cover_;
};
