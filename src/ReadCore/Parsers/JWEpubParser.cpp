#include "ReadCore/Parsers/JWEpubParser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <atomic>
#include <fstream>
#include <future>

#include <minizip/unzip.h>

#include "Utilites/NSStringEx.h"
#include "Utilites/ToolUtility.h"
#include "base/Archive.h"
#include "base/Dispatch.h"
#include "base/Files.h"
#include "base/Hash.h"
#include "base/Log.h"
#include "base/Shared.h"
#include "base/TextCodec.h"
#include "base/Xml.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kStampFile = ".pelmaro-unpacked";
constexpr std::size_t kMaxEntries = 20000;
constexpr uint64_t kMaxTotalBytes = 2ull << 30;
constexpr unsigned long kUtf8NameFlag = 1u << 11;
constexpr unsigned long kEncryptedFlag = 1u << 0;
constexpr unsigned kHostUnix = 3;
// A chapter file larger than this is not read (its text is the failure text).
constexpr uint64_t kMaxChapterBytes = 16u << 20;
constexpr std::u16string_view kUnreadableChapterText = u"解析失败!";

std::string label(const std::string& path) { return "epub " + fs::path(path).filename().string(); }

// Size and modification time of the book file: an unpack made from other bytes is stale.
std::optional<std::string> sourceStamp(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return "size=" + std::to_string(st.st_size) + " mtime=" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + "\n";
}

struct ZipCloser {
  void operator()(void* zip) const { unzClose(zip); }
};

// Extracts the archive into `folder` (a fresh, empty folder). Entries whose names are refused,
// links, devices and encrypted entries are skipped with a log line; a data or CRC error, an
// unreadable archive or exceeding the limits fails the whole unpack.
bool unpackArchive(const std::string& bookPath, const fs::path& folder, const std::function<void()>& opened) {
  const std::string tag = label(bookPath);
  std::unique_ptr<void, ZipCloser> zip(unzOpen64(bookPath.c_str()));
  if (!zip) {
    base::logError(tag + ": not a ZIP archive");
    return false;
  }
  if (opened) opened();
  if (!base::createDirectories(folder)) return false;
  int rc = unzGoToFirstFile(zip.get());
  std::size_t entries = 0;
  uint64_t totalBytes = 0;
  std::vector<char> buffer(64 * 1024);
  while (rc == UNZ_OK) {
    if (++entries > kMaxEntries) {
      base::logError(tag + ": too many entries");
      return false;
    }
    unz_file_info64 info{};
    char rawName[4096];
    if (unzGetCurrentFileInfo64(zip.get(), &info, rawName, sizeof rawName, nullptr, 0, nullptr, 0) != UNZ_OK) {
      base::logError(tag + ": unreadable entry header");
      return false;
    }
    const std::string raw(rawName, std::min<std::size_t>(info.size_filename, sizeof rawName - 1));
    std::optional<std::string> name;
    if ((info.flag & kUtf8NameFlag) || base::isValidUtf8(raw)) {
      if (base::isValidUtf8(raw)) name = raw;
    } else {
      name = base::decodeToUtf8(raw, base::TextEncoding::Gb18030);
    }
    const unsigned mode = (info.version >> 8) == kHostUnix ? static_cast<unsigned>(info.external_fa >> 16) : 0;
    const unsigned type = mode & S_IFMT;
    std::optional<fs::path> target = name ? base::resolveEntryPath(folder, *name) : std::nullopt;
    const std::string shown = name ? *name : std::string("(unreadable name)");
    if (!target) {
      base::logError(tag + ": entry \"" + shown + "\" lies outside the book's folder; skipped");
    } else if (type != 0 && type != S_IFREG && type != S_IFDIR) {
      base::logError(tag + ": entry \"" + shown + "\" is a link or a device; skipped");
    } else if ((!name->empty() && name->back() == '/') || type == S_IFDIR) {
      if (!base::createDirectories(*target)) return false;
    } else if (info.flag & kEncryptedFlag) {
      base::logError(tag + ": entry \"" + shown + "\" is encrypted; skipped");
    } else {
      if (!base::createDirectories(target->parent_path())) return false;
      std::ofstream out(*target, std::ios::binary | std::ios::trunc);
      if (!out || unzOpenCurrentFile(zip.get()) != UNZ_OK) {
        base::logError(tag + ": cannot unpack entry \"" + shown + "\"");
        return false;
      }
      uint64_t written = 0;
      for (;;) {
        const int n = unzReadCurrentFile(zip.get(), buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
          unzCloseCurrentFile(zip.get());
          base::logError(tag + ": data error in entry \"" + shown + "\"");
          return false;
        }
        if (n == 0) break;
        written += static_cast<uint64_t>(n);
        totalBytes += static_cast<uint64_t>(n);
        if (totalBytes > kMaxTotalBytes) {
          unzCloseCurrentFile(zip.get());
          base::logError(tag + ": unpacks to more than the size limit");
          return false;
        }
        out.write(buffer.data(), n);
      }
      // The CRC is checked only here, after all the data was handed out.
      const int closeRc = unzCloseCurrentFile(zip.get());
      out.close();
      if (closeRc != UNZ_OK || !out || written != info.uncompressed_size) {
        base::logError(tag + ": entry \"" + shown + "\" is damaged (" + std::to_string(closeRc) + ")");
        return false;
      }
    }
    rc = unzGoToNextFile(zip.get());
  }
  if (rc != UNZ_END_OF_LIST_OF_FILE) {
    base::logError(tag + ": damaged archive (" + std::to_string(rc) + ")");
    return false;
  }
  return true;
}

// The folder part of a relative path, up to and including its last "/"; empty without one.
std::string getFileDirPath(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// An href of the book resolved against a folder of the book (relative to the unpack folder):
// the fragment and query dropped, "." and ".." folded. nullopt for an empty, absolute or
// outside-reaching href, or one with a scheme.
std::optional<std::string> resolveHref(const std::string& baseDir, const std::string& href) {
  std::string h = href.substr(0, href.find_first_of("#?"));
  if (h.empty() || h.front() == '/' || h.find('\\') != std::string::npos || h.find('\0') != std::string::npos ||
      h.find(':') != std::string::npos) {
    return std::nullopt;
  }
  const fs::path joined = (fs::path(baseDir) / h).lexically_normal();
  if (joined.empty() || joined.is_absolute()) return std::nullopt;
  const auto first = *joined.begin();
  if (first == ".." || first == ".") return std::nullopt;
  return joined.generic_string();
}

// Whether a space-separated list of words ("nav cover-image") holds `word`.
bool hasWord(const std::string& list, std::string_view word) {
  std::size_t at = 0;
  while (at < list.size()) {
    const std::size_t end = std::min(list.find_first_of(" \t\r\n", at), list.size());
    if (std::string_view(list).substr(at, end - at) == word) return true;
    at = end + 1;
  }
  return false;
}

// Collects character data the way the book's documents are read: the value seen at an end tag
// is every run since the previous end tag.
class CollectingHandler : public base::XmlSaxHandler {
 public:
  void characters(std::string_view text) override { value_.append(text); }

 protected:
  std::string takeValue() { return std::exchange(value_, std::string()); }

 private:
  std::string value_;
};

class ContainerHandler : public CollectingHandler {
 public:
  void startElement(const std::string& name, const base::XmlAttributes& a) override {
    if (name != "rootfile") return;
    if (auto it = a.find("full-path"); it != a.end()) container.fullPath = it->second;
    if (auto it = a.find("media-type"); it != a.end()) container.mediaType = it->second;
  }
  void endElement(const std::string&) override { takeValue(); }
  JWContainer container;
};

class PackageHandler : public CollectingHandler {
 public:
  enum Section { kMetadata = 1, kManifest, kSpine, kGuide, kTour, kNone };

  void startElement(const std::string& name, const base::XmlAttributes& a) override {
    if (auto s = sectionOf(name)) {
      section = *s;
      if (section == kSpine) {
        if (auto it = a.find("toc"); it != a.end()) spineToc = it->second;
      }
      return;
    }
    if (section == kManifest && name == "item") {
      JWOpfManifest item;
      item.initWithDictionary(a);
      if (auto it = a.find("properties"); it != a.end() && hasWord(it->second, "nav") && item.href && !navHref) {
        navHref = item.href;
      }
      items.push_back(std::move(item));
    } else if (section == kSpine && name == "itemref") {
      JWOpfSpine s;
      s.initWithDictionary(a);
      spine.push_back(std::move(s));
    } else if (section == kGuide && name == "reference") {
      JWOpfGuide g;
      g.initWithDictionary(a);
      guide.push_back(std::move(g));
    }
  }
  void endElement(const std::string& name) override {
    std::string value = takeValue();
    if (sectionOf(name)) {
      section = kNone;
      return;
    }
    if (section == kMetadata) {
      if (std::string* field = metadata.fieldForElement(name)) *field = std::move(value);
    }
  }

  static std::optional<Section> sectionOf(const std::string& name) {
    if (name == "metadata") return kMetadata;
    if (name == "manifest") return kManifest;
    if (name == "spine") return kSpine;
    if (name == "guide") return kGuide;
    if (name == "tour") return kTour;
    return std::nullopt;
  }

  Section section = kNone;
  JWOpfMetadata metadata;
  std::vector<JWOpfManifest> items;  // every item, in document order
  std::vector<JWOpfSpine> spine;
  std::vector<JWOpfGuide> guide;
  std::optional<std::string> spineToc;
  std::optional<std::string> navHref;  // the EPUB 3 navigation document (properties "nav")
};

// The entries of an EPUB 3 navigation document: the links of its table of contents (the "nav"
// of type "toc", else the first "nav"), with their texts.
class NavDocumentHandler : public base::XmlSaxHandler {
 public:
  struct Link {
    std::string href;
    std::string text;
  };

  void startElement(const std::string& name, const base::XmlAttributes& a) override {
    const std::string local = localName(name);
    if (local == "nav") {
      ++navs_;
      const auto type = a.find("epub:type");
      inToc_ = type != a.end() && hasWord(type->second, "toc");
      inFirst_ = navs_ == 1;
    } else if (local == "a" && (inToc_ || inFirst_)) {
      const auto href = a.find("href");
      inLink_ = href != a.end();
      if (inLink_) link_ = Link{href->second, {}};
    }
  }
  void characters(std::string_view text) override {
    if (inLink_) link_.text.append(text);
  }
  void endElement(const std::string& name) override {
    const std::string local = localName(name);
    if (local == "a" && inLink_) {
      inLink_ = false;
      link_.text = ToolUtility::filterStringBlank(link_.text);
      if (inToc_) toc.push_back(link_);
      if (inFirst_) first.push_back(link_);
    } else if (local == "nav") {
      inToc_ = inFirst_ = inLink_ = false;
    }
  }

  std::vector<Link> toc;    // the links of the "toc" nav
  std::vector<Link> first;  // the links of the first nav

 private:
  static std::string localName(const std::string& name) {
    const auto colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
  }
  int navs_ = 0;
  bool inToc_ = false;
  bool inFirst_ = false;
  bool inLink_ = false;
  Link link_;
};

// Navigation points: a point that holds further points is replaced by them (only points
// without inner points are kept).
class NcxHandler : public CollectingHandler {
 public:
  void startElement(const std::string& name, const base::XmlAttributes& a) override {
    if (name == "navPoint") {
      inside_ = true;
      collected_ = a;
    } else if (inside_ && name == "content") {
      for (const auto& [k, v] : a) collected_[k] = v;
    }
  }
  void endElement(const std::string& name) override {
    std::string value = takeValue();
    if (inside_ && name == "text") {
      collected_["text"] = std::move(value);
    } else if (name == "navPoint") {
      inside_ = false;
      if (collected_.size() >= 2) {
        JWNcxNavPoint p;
        p.initWithDictionary(collected_);
        points.push_back(std::move(p));
      }
      collected_.clear();
    }
  }
  std::vector<JWNcxNavPoint> points;

 private:
  bool inside_ = false;
  base::XmlAttributes collected_;
};

// Drops the leading characters below 33 and U+3000 of a name.
std::string trimLeadingBlanks(const std::string& text) {
  std::u16string t = base::utf8ToUtf16(text);
  std::size_t i = 0;
  while (i < t.size() && (t[i] < 33 || t[i] == u'\u3000')) ++i;
  return base::utf16ToUtf8(std::u16string_view(t).substr(i));
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, at)) {
    out.append(text, at, p - at);
    out.append(to);
    at = p + from.size();
  }
  out.append(text, at, std::string::npos);
  text = std::move(out);
}

base::SharedSlot<JWEpubParser>& epubSlot() {
  static base::SharedSlot<JWEpubParser> slot;
  return slot;
}

std::atomic<unsigned> gUnpackCounter{0};

// The bytes of a file read straight into one string (chapters are read often); nullopt when
// it cannot be opened or read. A file of more than `limit` bytes is not read: `tooLarge` is set.
std::optional<std::string> readWholeFile(const fs::path& path, uint64_t limit, bool* tooLarge) {
  *tooLarge = false;
  const int fd = base::openRegularFile(path);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::string out;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  if (static_cast<uint64_t>(st.st_size) > limit) {
    ::close(fd);
    *tooLarge = true;
    return std::nullopt;
  }
  if (st.st_size > 0) out.resize(static_cast<std::size_t>(st.st_size));
  std::size_t used = 0;
  for (;;) {
    if (used > limit) {  // it grew while being read
      ::close(fd);
      *tooLarge = true;
      return std::nullopt;
    }
    if (used == out.size()) out.resize(std::max<std::size_t>(4096, out.size() * 2));
    const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  out.resize(used);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

struct JWEpubParser::Impl {
  std::string filePath;
  fs::path unzipFilePath;
  JWContainer container;
  JWOpfMetadata metadata;
  std::map<std::string, JWOpfManifest> manifest;
  std::vector<std::string> manifestOrder;
  std::vector<JWOpfSpine> spine;
  std::vector<JWOpfGuide> guide;
  struct Chapter {
    JWNcxNavPoint point;
    fs::path file;  // the resolved chapter file
  };
  std::vector<Chapter> chapters;
  std::optional<std::string> coverPath;
  std::string tocFilePath;
  bool unpacked = false;
  // The texts of the last chapter files read: navigation points often name the same file
  // (with different fragments), and paging reads neighbouring chapters one after another.
  struct CachedText {
    fs::path file;
    std::shared_ptr<const std::u16string> text;
  };
  static constexpr std::size_t kCachedTexts = 4;
  mutable std::vector<CachedText> textCache;  // most recent first
  // The chapter file read on a worker while the reader lays out the one before it: the next
  // one in the direction of reading. One at a time.
  using SharedText = std::shared_ptr<const std::u16string>;
  struct ReadAhead {
    fs::path file;
    std::shared_future<SharedText> text;
  };
  mutable std::optional<ReadAhead> readAhead;
  int64_t lastRead = -1;

  void reset() { *this = Impl(); }

  // Brings the unpack folder up to date with the book file.
  bool ensureUnpacked(const std::function<void()>& opened) {
    unpacked = false;
    const auto stamp = sourceStamp(filePath);
    if (!stamp) {
      base::logError(label(filePath) + ": cannot read the book file");
      return false;
    }
    const fs::path dataDir = epubDataDirectory();
    base::createDirectories(dataDir);
    unzipFilePath = unpackFolderForBook(filePath);
    if (base::isDirectory(unzipFilePath) && base::readFile(unzipFilePath / kStampFile) == *stamp) {
      if (opened) opened();
      return true;
    }

    // Leftovers of an unpack of this book that did not finish are never used: those no process
    // works on any more go (the hash name is digits alone, so it stands for itself in the form).
    const std::string tempPrefix = unzipFilePath.filename().string() + ".unpacking-";
    base::sweepLeftoversOfDeadProcesses(dataDir, unzipFilePath.filename().string() + ".unpacking-@-#");
    fs::path temp;
    // Held from its making until it has its name or is gone: no sweep takes it meanwhile.
    struct HeldFolder {
      int fd;
      ~HeldFolder() {
        if (fd >= 0) ::close(fd);
      }
    } held{base::createHeldFolder(
        [&] { return dataDir / (tempPrefix + std::to_string(::getpid()) + "-" + std::to_string(++gUnpackCounter)); },
        temp, 0700)};
    if (held.fd < 0) {
      base::logError(label(filePath) + ": cannot make a folder to unpack into in " + dataDir.string() + ": " +
                     std::strerror(errno));
      return false;
    }
    std::error_code ec;
    if (!unpackArchive(filePath, temp, opened) ||
        !base::writeFileAtomically(temp / kStampFile, *stamp, base::Saved::Cache)) {
      base::removeTree(temp, dataDir);
      return false;
    }
    if (fs::exists(unzipFilePath, ec)) {
      base::logInfo(label(filePath) + ": the book changed since it was unpacked; unpacking again");
      base::removeTree(unzipFilePath, dataDir);
    }
    fs::rename(temp, unzipFilePath, ec);
    if (ec) {
      base::logError(label(filePath) + ": cannot move the unpacked book into place: " + ec.message());
      base::removeTree(temp, dataDir);
      return false;
    }
    unpacked = true;
    return true;
  }

  // Reads one document of the book. Missing: nullopt. A parse error is logged; the events
  // before it count.
  bool parseDocument(const fs::path& file, base::XmlSaxHandler& handler, const char* what, bool* present) {
    auto text = base::readFile(file);
    if (present) *present = text.has_value();
    if (!text) return false;
    base::XmlSaxParser parser(handler);
    if (!parser.parse(*text)) {
      base::logError(label(filePath) + ": broken " + what + ": " + parser.errorMessage());
      return false;
    }
    return true;
  }

  std::optional<std::string> tocHref() const {
    if (auto it = manifest.find("ncx"); it != manifest.end() && it->second.href) return it->second.href;
    return std::nullopt;
  }

  bool open(const std::string& path, const std::function<void()>& opened) {
    reset();
    filePath = path;
    if (!ensureUnpacked(opened)) return false;
    const std::string tag = label(path);

    // The container names the package file.
    ContainerHandler containerHandler;
    bool present = false;
    if (!parseDocument(unzipFilePath / "META-INF/container.xml", containerHandler, "container", &present)) {
      if (!present) base::logError(tag + ": no META-INF/container.xml");
      return false;
    }
    container = containerHandler.container;
    const auto packageRel = resolveHref("", container.fullPath);
    if (!packageRel) {
      base::logError(tag + ": the container names no package file inside the book (\"" + container.fullPath + "\")");
      return false;
    }

    // The package: metadata, manifest, spine, guide.
    PackageHandler package;
    if (!parseDocument(unzipFilePath / *packageRel, package, "package file", &present)) {
      if (!present) base::logError(tag + ": no package file " + *packageRel);
      return false;
    }
    metadata = package.metadata;
    const std::string packageDir = getFileDirPath(*packageRel);
    std::optional<std::string> ncxId;
    for (const JWOpfManifest& item : package.items) {
      const std::string media = item.mediaType.value_or("");
      const std::string id = item.id.value_or("");
      const bool picture = media.find("jpeg") != std::string::npos || media.find("image") != std::string::npos ||
                           media.find("css") != std::string::npos || media.find("png") != std::string::npos;
      if (picture) {
        if (id.find("cover") != std::string::npos && item.href) {
          if (auto cover = resolveHref(packageDir, *item.href)) {
            coverPath = (unzipFilePath / *cover).string();
          } else {
            base::logError(tag + ": cover \"" + *item.href + "\" lies outside the book; skipped");
          }
        }
        continue;
      }
      if (!item.id) continue;  // an item nothing can name
      if (!manifest.count(id)) manifestOrder.push_back(id);
      manifest[id] = item;
    }
    spine = package.spine;
    guide = package.guide;
    filterSpine();

    // The navigation file: the item "ncx", else the one the spine names, else the first item
    // of the NCX media type.
    std::optional<std::string> href = tocHref();
    if (!href && package.spineToc) {
      if (auto it = manifest.find(*package.spineToc); it != manifest.end()) href = it->second.href;
    }
    if (!href) {
      for (const std::string& id : manifestOrder) {
        const JWOpfManifest& item = manifest.at(id);
        if (item.mediaType == "application/x-dtbncx+xml" && item.href) {
          href = item.href;
          break;
        }
      }
    }
    if (!href) {
      chaptersFromSpine(package.navHref, packageDir);
      return true;
    }
    const auto tocRel = resolveHref(packageDir, *href);
    if (!tocRel) {
      base::logError(tag + ": navigation file \"" + *href + "\" lies outside the book; skipped");
      return true;
    }
    tocFilePath = (unzipFilePath / *tocRel).string();
    NcxHandler ncx;
    if (!parseDocument(tocFilePath, ncx, "navigation file", &present) && !present) {
      base::logInfo(tag + ": navigation file " + *tocRel + " is missing; the book has no chapters");
    }
    const std::string tocDir = getFileDirPath(*tocRel);
    for (JWNcxNavPoint& point : ncx.points) {
      const auto file = point.src ? resolveHref(tocDir, *point.src) : std::nullopt;
      if (!file) {
        base::logError(tag + ": chapter \"" + point.src.value_or("") + "\" lies outside the book; skipped");
        continue;
      }
      chapters.push_back({std::move(point), unzipFilePath / *file});
    }
    orderNavPointArray();
    return true;
  }

  // The file of the spine item at `index`: the package folder and the href of the manifest item
  // it names; nullopt when that lies outside the book.
  std::optional<fs::path> getSectionString(std::size_t index, const std::string& packageDir) const {
    const auto it = manifest.find(spine[index].idref.value_or(""));
    if (it == manifest.end() || !it->second.href) return std::nullopt;
    const auto file = resolveHref(packageDir, *it->second.href);
    if (!file) return std::nullopt;
    return unzipFilePath / *file;
  }

  // A book without an NCX (its contents only in the EPUB 3 navigation document): its chapters
  // are the spine items in order, named by the navigation document's first entry for the item's
  // file, else by their position in the spine (1, 2, ...).
  void chaptersFromSpine(const std::optional<std::string>& navHref, const std::string& packageDir) {
    const std::string tag = label(filePath);
    std::map<fs::path, std::string> names;
    if (navHref) {
      if (const auto navRel = resolveHref(packageDir, *navHref)) {
        NavDocumentHandler nav;
        bool present = false;
        parseDocument(unzipFilePath / *navRel, nav, "navigation document", &present);
        const std::string navDir = getFileDirPath(*navRel);
        for (const auto& link : nav.toc.empty() ? nav.first : nav.toc) {
          if (const auto file = resolveHref(navDir, link.href)) names.emplace(unzipFilePath / *file, link.text);
        }
      }
    }
    for (std::size_t i = 0; i < spine.size(); ++i) {
      const auto file = getSectionString(i, packageDir);
      const JWOpfManifest& item = manifest.at(*spine[i].idref);
      if (!file) {
        base::logError(tag + ": chapter \"" + item.href.value_or("") + "\" lies outside the book; skipped");
        continue;
      }
      JWNcxNavPoint point;
      point.id = item.id;
      point.playOrder = static_cast<int64_t>(i);
      const auto name = names.find(*file);
      point.text = name != names.end() ? name->second : std::to_string(i + 1);
      point.src = item.href;
      chapters.push_back({std::move(point), *file});
    }
    base::logInfo(tag + ": no NCX; " + std::to_string(chapters.size()) + " chapters from the spine");
    orderNavPointArray();
  }

  void filterSpine() {
    for (const JWOpfGuide& g : guide) {
      if (g.type.value_or("").find("text") != std::string::npos) continue;
      for (auto it = manifestOrder.begin(); it != manifestOrder.end(); ++it) {
        if (manifest.at(*it).href == g.href) {
          manifest.erase(*it);
          manifestOrder.erase(it);
          break;
        }
      }
    }
    std::erase_if(spine, [&](const JWOpfSpine& s) { return !s.idref || !manifest.count(*s.idref); });
  }

  void orderNavPointArray() {
    std::stable_sort(chapters.begin(), chapters.end(),
                     [](const Chapter& a, const Chapter& b) { return a.point.playOrder < b.point.playOrder; });
    for (std::size_t i = 0; i < chapters.size(); ++i) {
      chapters[i].point.playOrder = static_cast<int64_t>(i);
      if (chapters[i].point.text) chapters[i].point.text = trimLeadingBlanks(*chapters[i].point.text);
    }
  }

  std::shared_ptr<const std::u16string> sharedChapterText(std::size_t n) const {
    const fs::path& file = chapters[n].file;
    for (auto it = textCache.begin(); it != textCache.end(); ++it) {
      if (it->file != file) continue;
      std::rotate(textCache.begin(), it, it + 1);
      return textCache.front().text;
    }
    SharedText text = takeReadAhead(file);
    if (!text) text = std::make_shared<const std::u16string>(readChapterFile(file, filePath));
    if (textCache.size() == kCachedTexts) textCache.pop_back();
    textCache.insert(textCache.begin(), CachedText{file, text});
    return text;
  }

  std::u16string chapterText(std::size_t n) const { return *sharedChapterText(n); }

  // The text the worker read of `file` (waiting for it when it is not done), or null when the
  // worker read another file or could not finish (its block dropped at shutdown).
  SharedText takeReadAhead(const fs::path& file) const {
    if (!readAhead || readAhead->file != file) return nullptr;
    const std::shared_future<SharedText> text = std::move(readAhead->text);
    readAhead.reset();
    try {
      return text.get();
    } catch (...) {  // dropped unrun, or failed there: read here
      return nullptr;
    }
  }

  // After chapter n was read: the file of the chapter after it (before it, when reading goes
  // backward) is read on a worker, unless it is held already or being read.
  void readAheadFrom(int64_t n) {
    const int64_t next = n >= lastRead ? n + 1 : n - 1;
    lastRead = n;
    if (next < 0 || next >= count()) return;
    const fs::path& file = chapters[static_cast<std::size_t>(next)].file;
    for (const auto& cached : textCache) {
      if (cached.file == file) return;
    }
    if (readAhead) {
      if (readAhead->file == file) return;
      // One read at a time: a read still running keeps its place.
      if (readAhead->text.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    }
    auto promise = std::make_shared<std::promise<SharedText>>();
    readAhead = ReadAhead{file, promise->get_future().share()};
    base::async(base::Queue::Default, [promise, file, bookPath = filePath] {
      try {
        promise->set_value(std::make_shared<const std::u16string>(readChapterFile(file, bookPath)));
      } catch (...) {
        promise->set_exception(std::current_exception());
      }
    });
  }

  static std::u16string readChapterFile(const fs::path& file, const std::string& bookPath) {
    bool tooLarge = false;
    const auto bytes = readWholeFile(file, kMaxChapterBytes, &tooLarge);
    if (tooLarge) {
      base::logError(label(bookPath) + ": chapter " + file.filename().string() + " is larger than " +
                     std::to_string(kMaxChapterBytes >> 20) + " MB; not read");
      return std::u16string(kUnreadableChapterText);
    }
    if (!bytes || bytes->empty()) return {};
    const std::string& html = *bytes;
    const auto begin = html.find("<body");
    if (begin == std::string::npos) return {};
    auto end = html.rfind("</body>");
    end = (end == std::string::npos || end < begin) ? html.size() : end + 7;
    std::string body = html.substr(begin, end - begin);
    replaceAll(body, "</p>", "\n");
    replaceAll(body, "<p>", "\n");
    return base::utf8ToUtf16(NSStringHTML::stringByStrippingHTML(body));
  }

  int64_t count() const { return static_cast<int64_t>(chapters.size()); }

  // The chapter index at a percent, and the fraction x - index.
  std::pair<int64_t, double> sectionAt(double percent) const {
    const int64_t n = count();
    if (n == 0) return {0, 0};
    const double x = percent / (100.0 / static_cast<double>(n));
    auto idx = static_cast<int64_t>(std::max(0.0, x));
    if (idx > n - 1) idx = n - 1;
    return {idx, x - static_cast<double>(idx)};
  }
};

// ---------------------------------------------------------------------------------------------

std::shared_ptr<JWEpubParser> JWEpubParser::epubParser() {
  return epubSlot().get([] { return std::make_shared<JWEpubParser>(); });
}

void JWEpubParser::destroy() { epubSlot().reset(); }

fs::path JWEpubParser::epubDataDirectory() { return fs::path(ToolUtility::libraryDirectory()) / "EpubReadData"; }

fs::path JWEpubParser::unpackFolderForBook(const std::string& fullPath) {
  const std::string key = ToolUtility::getBookRelativePath(fullPath).value_or(fullPath);
  return epubDataDirectory() / base::hashString(key);
}

JWEpubParser::JWEpubParser() : impl_(std::make_unique<Impl>()) { base::createDirectories(epubDataDirectory()); }
JWEpubParser::~JWEpubParser() = default;

bool JWEpubParser::startParseFile(const std::string& path, const std::function<void()>& opened) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (path.empty()) {
    impl_->reset();
    return false;
  }
  if (!impl_->open(path, opened)) {
    const bool unpacked = impl_->unpacked;
    impl_->reset();
    impl_->unpacked = unpacked;
    return false;
  }
  return true;
}

std::optional<std::u16string> JWEpubParser::readSectionDataBySectionNum(int64_t n, std::u16string* title) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (n < 0 || n >= impl_->count()) return std::nullopt;
  if (title) *title = base::utf8ToUtf16(impl_->chapters[static_cast<std::size_t>(n)].point.text.value_or(""));
  std::u16string text = impl_->chapterText(static_cast<std::size_t>(n));
  impl_->readAheadFrom(n);
  return text;
}

std::shared_ptr<const std::u16string> JWEpubParser::readSectionText(int64_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (n < 0 || n >= impl_->count()) return nullptr;
  auto text = impl_->sharedChapterText(static_cast<std::size_t>(n));
  impl_->readAheadFrom(n);
  return text;
}

std::optional<std::u16string> JWEpubParser::readRandomSectionDataFromPercent(double percent, int64_t* offset) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (offset) *offset = 0;
  if (impl_->count() == 0) return std::nullopt;
  if (!(percent > 0)) percent = 0;
  if (percent > 100) percent = 100;
  const auto [idx, fraction] = impl_->sectionAt(percent);
  std::u16string text = impl_->chapterText(static_cast<std::size_t>(idx));
  if (offset) *offset = static_cast<int64_t>(static_cast<double>(text.size()) * std::min(fraction, 0.96));
  return text;
}

int64_t JWEpubParser::sectionNum() {
  std::lock_guard<std::mutex> lock(mutex_);
  return impl_->count();
}

double JWEpubParser::getPercent(int64_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int64_t c = impl_->count();
  return c ? static_cast<double>(n) * 100.0 / static_cast<double>(c) : 0.0;
}

double JWEpubParser::getSubPercent() {
  std::lock_guard<std::mutex> lock(mutex_);
  const int64_t c = impl_->count();
  return c ? 100.0 / static_cast<double>(c) : 0.0;
}

int64_t JWEpubParser::getSectionNumAtPercent(double percent) {
  std::lock_guard<std::mutex> lock(mutex_);
  return impl_->sectionAt(percent).first;
}

std::string JWEpubParser::getTitle() {
  std::lock_guard<std::mutex> lock(mutex_);
  return impl_->metadata.title;
}

std::string JWEpubParser::getCreator() {
  std::lock_guard<std::mutex> lock(mutex_);
  return impl_->metadata.creator;
}

std::optional<std::string> JWEpubParser::getCoverPath() {
  std::lock_guard<std::mutex> lock(mutex_);
  return impl_->coverPath;
}

std::vector<nlohmann::json> JWEpubParser::makeEpubContents() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<nlohmann::json> out;
  out.reserve(impl_->chapters.size());
  for (const auto& c : impl_->chapters) out.push_back(c.point.proxyForDictionary());
  return out;
}

std::optional<std::string> JWEpubParser::getTitleFromeSectionNum(int64_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (n < 0 || n >= impl_->count()) return std::nullopt;
  return impl_->chapters[static_cast<std::size_t>(n)].point.text.value_or("");
}

std::string JWEpubParser::tocFilePath() {
  std::lock_guard<std::mutex> lock(mutex_);
  return impl_->tocFilePath;
}

JWOpfMetadata JWEpubParser::metadata() {
  std::lock_guard<std::mutex> lock(mutex_);
  return impl_->metadata;
}

bool JWEpubParser::lastOpenUnpacked() {
  std::lock_guard<std::mutex> lock(mutex_);
  return impl_->unpacked;
}
