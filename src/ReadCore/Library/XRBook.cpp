/*
 * Converts a library entry to and from a JSON object key by key, and derives from its fields the
 * book's kind, its full path, whether a source is chosen, and the name and image of its cover.
 * Covers come through one process-wide lookup function, installed by setImageLookup and guarded by
 * a mutex. Until a lookup is installed, every cover is an empty image.
 */
#include "ReadCore/Library/XRBook.h"

#include <algorithm>
#include <mutex>

#include "base/Hash.h"
#include "base/Sandbox.h"

namespace {

std::mutex gLookupMutex;
XRBook::ImageLookup gLookup;

bool endsWith(const std::string& s, const char* suffix) {
  std::string_view suf(suffix);
  return s.size() >= suf.size() && s.compare(s.size() - suf.size(), suf.size(), suf) == 0;
}

}  // namespace

void XRBook::setImageLookup(ImageLookup lookup) {
  std::lock_guard<std::mutex> lock(gLookupMutex);
  gLookup = std::move(lookup);
}

void XRBook::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  readString(dict, "bookName", bookName_);
  readString(dict, "bookPath", bookPath_);
  readString(dict, "bookThumb", bookThumb_);
  double progress = 0;
  // Progress changes only when readDouble reports success. The double is then narrowed to float,
  // so proxyForJson hands back the nearest single-precision value rather than the exact number
  // read.
  if (readDouble(dict, "progress", progress)) progress_ = static_cast<float>(progress);
  readBool(dict, "onlineBook", onlineBook_);
  readBool(dict, "vq_onlineBook", vqOnlineBook_);
  JWBaseDataObject::readUInt64(dict, "nid", nid_);
  JWBaseDataObject::readUInt64(dict, "gid", gid_);
  readInt(dict, "chapterCount", chapterCount_);
  readInt(dict, "lastChapterPage", lastChapterPage_);
  readBool(dict, "bFull", bFull_);
  readString(dict, "bookId", bookId_);
  readString(dict, "bookSource", bookSource_);
  readString(dict, "bookSourceId", bookSourceId_);
  readString(dict, "bookSourceName", bookSourceName_);
  readBool(dict, "bUpdated", bUpdated_);
  readInt(dict, "extType", extType_);
  readInt(dict, "adType", adType_);
  readString(dict, "createdDate", createdDate_);
  // The shelf flag sits under the key "flag", the same key proxyForJson writes, so a record
  // written here reads back into bookShelfFlag_.
  readInt(dict, "flag", bookShelfFlag_);
  readString(dict, "book_author", bookAuthor_);
  readString(dict, "latestChapter", latestChapter_);
  readString(dict, "updateTime", updateTime_);
}

std::optional<JWBaseDataObject::Json> XRBook::proxyForJson() const {
  Json out = Json::object();
  out["bookName"] = bookName_;
  out["bookPath"] = bookPath_;
  out["bookThumb"] = bookThumb_;
  out["progress"] = static_cast<double>(progress_);
  out["onlineBook"] = onlineBook_;
  out["vq_onlineBook"] = vqOnlineBook_;
  out["nid"] = nid_;
  out["gid"] = gid_;
  out["chapterCount"] = chapterCount_;
  out["lastChapterPage"] = lastChapterPage_;
  out["bFull"] = bFull_;
  out["bookId"] = bookId_;
  out["bookSource"] = bookSource_;
  out["bookSourceId"] = bookSourceId_;
  out["bookSourceName"] = bookSourceName_;
  out["bUpdated"] = bUpdated_;
  out["extType"] = extType_;
  out["adType"] = adType_;
  out["createdDate"] = createdDate_;
  out["flag"] = bookShelfFlag_;
  out["book_author"] = bookAuthor_;
  out["latestChapter"] = latestChapter_;
  out["updateTime"] = updateTime_;
  return out;
}

std::shared_ptr<XRBook> XRBook::copy() const { return std::make_shared<XRBook>(*this); }

int64_t XRBook::bookType() const {
  std::string lower = bookPath_;
  // Only ASCII A to Z are lowered, so "Book.TXT" matches ".txt". Every other byte, including the
  // bytes of UTF-8 names, is left as it is.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  if (endsWith(lower, ".txt")) return 0;
  if (endsWith(lower, ".epub")) return 1;
  // The ending is checked before the online flag. An online entry whose path is "a.epub" therefore
  // gives 1, and only a path with neither ending gives 3 or 4.
  return onlineBook_ ? 3 : 4;
}

std::string XRBook::bookFullPath() const { return base::Sandbox::home().string() + "/" + bookPath_; }

bool XRBook::haveSourceSelected() const {
  return !bookSource_.empty() && !bookSourceId_.empty() && !bookSourceName_.empty();
}

// For extType 0 the bookThumb string is hashed to form the cache name. For every other type the
// thumb string itself is the name.
std::string XRBook::coverImageName() const { return extType_ == 0 ? base::hashString(bookThumb_) : bookThumb_; }

gfx::Image XRBook::coverImg() const {
  ImageLookup lookup;
  {
    std::lock_guard<std::mutex> lock(gLookupMutex);
    // The function is copied under the lock and called after the lock is released. A slow lookup
    // therefore does not hold up setImageLookup or covers asked for on other threads.
    lookup = gLookup;
  }
  if (!lookup) return {};
  return lookup(coverImageName());
}
