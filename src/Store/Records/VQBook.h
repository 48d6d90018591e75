#pragma once
// The summary of a book of the maker's downloadable-book store. Keys: "id" (a number, read as
// 32-bit), "name", "pub_time", "intro", "cover_url", "author_name". `bAd` marks a native ad
// row and is not part of the JSON form.
#include <cstdint>
#include <string>

#include "Utilites/JWBaseDataObject.h"

class VQBook : public JWBaseDataObject {
 public:
  void initWithDictionary(const Json& dict) override;
  // Exactly "id", "name", "pub_time", "intro", "author_name", "cover_url".
  std::optional<Json> proxyForJson() const override;

  int64_t bookID() const { return bookID_; }
  void setBookID(int64_t v) { bookID_ = v; }
  const std::string& bookName() const { return bookName_; }
  void setBookName(std::string v) { bookName_ = std::move(v); }
  const std::string& bookPubTime() const { return bookPubTime_; }
  void setBookPubTime(std::string v) { bookPubTime_ = std::move(v); }
  const std::string& bookIntro() const { return bookIntro_; }
  void setBookIntro(std::string v) { bookIntro_ = std::move(v); }
  const std::string& bookCoverURL() const { return bookCoverURL_; }
  void setBookCoverURL(std::string v) { bookCoverURL_ = std::move(v); }
  const std::string& bookAuthor() const { return bookAuthor_; }
  void setBookAuthor(std::string v) { bookAuthor_ = std::move(v); }
  bool bAd() const { return bAd_; }
  void setBAd(bool v) { bAd_ = v; }

  // bookCoverURL without its last four characters, followed by "_l.jpg"; an address of fewer
  // than four characters unchanged.
  std::string largeCoverURL() const;
  // The image-cache name of the large cover: the hash name of largeCoverURL().
  std::string coverName() const;

 private:
  int64_t bookID_ = 0;
  std::string bookName_;
  std::string bookPubTime_;
  std::string bookIntro_;
  std::string bookCoverURL_;
  std::string bookAuthor_;
  bool bAd_ = false;
};
