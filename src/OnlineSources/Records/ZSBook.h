#pragma once
// One book of the ZS service (also the row of a relayed ranking and of the maker's lists).
// Keys: "_id", "author", "title", "shortIntro", "cover". `bAd` and `adIcon` mark and
// picture an ad row of a store list; they are not part of the JSON form.
#include <memory>
#include <string>

#include "Utilites/JWBaseDataObject.h"
#include "gfx/Image.h"

class ZSBook : public JWBaseDataObject {
 public:
  ZSBook() = default;

  void initWithDictionary(const Json& dict) override;
  // "_id" (through bookId(), so a subclass writes its own form), "title", "shortIntro",
  // "cover", "author".
  std::optional<Json> proxyForJson() const override;

  // The id as the library and the requests use it.
  virtual std::string bookId() const { return bookId_; }
  void setBookId(std::string v) { bookId_ = std::move(v); }
  bool bAd() const { return bAd_; }
  void setBAd(bool v) { bAd_ = v; }
  const std::string& author() const { return author_; }
  void setAuthor(std::string v) { author_ = std::move(v); }
  const std::string& title() const { return title_; }
  void setTitle(std::string v) { title_ = std::move(v); }
  const std::string& shortIntro() const { return shortIntro_; }
  void setShortIntro(std::string v) { shortIntro_ = std::move(v); }
  const std::string& cover() const { return cover_; }
  void setCover(std::string v) { cover_ = std::move(v); }
  const gfx::Image& adIcon() const { return adIcon_; }
  void setAdIcon(gfx::Image v) { adIcon_ = std::move(v); }

  // The cover's address: `cover` itself for an ad row, else the ZS image base followed by it.
  virtual std::string getBookCoverURL() const;

  // The ZS service's image base (setting "zs_image_base", no trailing "/").
  static std::string imageBase();
  // The ZS service's API base (setting "zs_api_base", no trailing "/").
  static std::string apiBase();

 protected:
  // The id as stored, before a subclass's own form.
  const std::string& storedBookId() const { return bookId_; }

 private:
  std::string bookId_;
  bool bAd_ = false;
  std::string author_;
  std::string title_;
  std::string shortIntro_;
  std::string cover_;
  gfx::Image adIcon_;
};
