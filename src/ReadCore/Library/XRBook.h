#pragma once
// One entry of the library: a local book file (TXT or EPUB), an online book whose chapters come
// from a source site, or a house-ad tile shown among the books ("extType" 0).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Utilites/JWBaseDataObject.h"
#include "gfx/Image.h"

class XRBook : public JWBaseDataObject {
 public:
  XRBook() = default;

  void initWithDictionary(const Json& dict) override;
  // Every key, with its default when unset.
  std::optional<Json> proxyForJson() const override;
  std::shared_ptr<XRBook> copy() const;

  // 0 ".txt", 1 ".epub" (any case), else 3 for an online book and 4 for anything else.
  int64_t bookType() const;
  // The home folder, "/", and bookPath.
  std::string bookFullPath() const;
  bool haveSourceSelected() const;
  // The name the cover is cached under: the decimal hash of bookThumb for a house-ad tile,
  // else bookThumb itself.
  std::string coverImageName() const;
  // The cover from the image cache; an empty image when the cache has none.
  gfx::Image coverImg() const;

  // Where coverImg looks images up by name (the application installs the image cache here).
  using ImageLookup = std::function<gfx::Image(const std::string& name)>;
  static void setImageLookup(ImageLookup lookup);

  const std::string& bookName() const { return bookName_; }
  void setBookName(std::string v) { bookName_ = std::move(v); }
  const std::string& bookPath() const { return bookPath_; }
  void setBookPath(std::string v) { bookPath_ = std::move(v); }
  const std::string& bookThumb() const { return bookThumb_; }
  void setBookThumb(std::string v) { bookThumb_ = std::move(v); }
  // Percent, kept at single precision.
  double progress() const { return progress_; }
  void setProgress(double v) { progress_ = static_cast<float>(v); }
  bool isOnlineBook() const { return onlineBook_; }
  void setIsOnlineBook(bool v) { onlineBook_ = v; }
  bool isVQOnlineBook() const { return vqOnlineBook_; }
  void setIsVQOnlineBook(bool v) { vqOnlineBook_ = v; }
  uint64_t nid() const { return nid_; }
  void setNid(uint64_t v) { nid_ = v; }
  uint64_t gid() const { return gid_; }
  void setGid(uint64_t v) { gid_ = v; }
  int64_t chapterCount() const { return chapterCount_; }
  void setChapterCount(int64_t v) { chapterCount_ = v; }
  int64_t lastChapterPage() const { return lastChapterPage_; }
  void setLastChapterPage(int64_t v) { lastChapterPage_ = v; }
  bool bFull() const { return bFull_; }
  void setBFull(bool v) { bFull_ = v; }
  const std::string& bookId() const { return bookId_; }
  void setBookId(std::string v) { bookId_ = std::move(v); }
  const std::string& bookSource() const { return bookSource_; }
  void setBookSource(std::string v) { bookSource_ = std::move(v); }
  const std::string& bookSourceId() const { return bookSourceId_; }
  void setBookSourceId(std::string v) { bookSourceId_ = std::move(v); }
  const std::string& bookSourceName() const { return bookSourceName_; }
  void setBookSourceName(std::string v) { bookSourceName_ = std::move(v); }
  bool bUpdated() const { return bUpdated_; }
  void setBUpdated(bool v) { bUpdated_ = v; }
  int64_t extType() const { return extType_; }
  void setExtType(int64_t v) { extType_ = v; }
  int64_t adType() const { return adType_; }
  void setAdType(int64_t v) { adType_ = v; }
  const std::string& createdDate() const { return createdDate_; }
  void setCreatedDate(std::string v) { createdDate_ = std::move(v); }
  int64_t bookShelfFlag() const { return bookShelfFlag_; }
  void setBookShelfFlag(int64_t v) { bookShelfFlag_ = v; }
  const std::string& bookAuthor() const { return bookAuthor_; }
  void setBookAuthor(std::string v) { bookAuthor_ = std::move(v); }
  const std::string& latestChapter() const { return latestChapter_; }
  void setLatestChapter(std::string v) { latestChapter_ = std::move(v); }
  const std::string& updateTime() const { return updateTime_; }
  void setUpdateTime(std::string v) { updateTime_ = std::move(v); }

 private:
  std::string bookName_;
  std::string bookPath_;
  std::string bookThumb_;
  float progress_ = 0;
  bool onlineBook_ = false;
  bool vqOnlineBook_ = false;
  uint64_t nid_ = 0;
  uint64_t gid_ = 0;
  int64_t chapterCount_ = 0;
  int64_t lastChapterPage_ = 0;
  bool bFull_ = false;
  std::string bookId_;
  std::string bookSource_;
  std::string bookSourceId_;
  std::string bookSourceName_;
  bool bUpdated_ = false;
  int64_t extType_ = 2;
  int64_t adType_ = -1;
  std::string createdDate_;
  int64_t bookShelfFlag_ = 0;
  std::string bookAuthor_;
  std::string latestChapter_;
  std::string updateTime_;
};
