#pragma once
// The text of one chapter, the record of the chapter store. Keys: "title", "body",
// "sourceURL". `sourceURL` is the address of the chapter the text belongs to: the stored
// file is named by its hash name and found again by the chapter's address, so the fetcher
// sets it to exactly that address.
#include <string>

#include "Utilites/JWBaseDataObject.h"

class ZSBookText : public JWBaseDataObject {
 public:
  void initWithDictionary(const Json& dict) override;
  std::optional<Json> proxyForJson() const override;

  const std::string& title() const { return title_; }
  void setTitle(std::string v) { title_ = std::move(v); }
  const std::string& body() const { return body_; }
  void setBody(std::string v) { body_ = std::move(v); }
  const std::string& sourceURL() const { return sourceURL_; }
  void setSourceURL(std::string v) { sourceURL_ = std::move(v); }

 private:
  std::string title_;
  std::string body_;
  std::string sourceURL_;
};
