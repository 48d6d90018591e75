/*
 * Builds EPUB archives for tests. writeZip packs named entries with minizip, and the other helpers
 * return the text of a container file, an NCX table of contents, an OPF package and an XHTML
 * chapter. threeChapterBook joins them into a complete book whose entries sit at fixed positions:
 * container at 1, package at 2, NCX at 3 and chapters at 4 to 6. Tests index these positions to
 * replace or damage one part.
 */
#pragma once
// Small EPUB books written by the tests: a ZIP of named entries, and the usual documents.
#include <minizip/zip.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace epubtest {

struct Entry {
  std::string name;
  std::string data;
  bool stored = false;  // no compression (lets a test find and damage the bytes)
};

// Writes the entries in order into a new archive. After a failed step, ok is false and the ok &&
// chain skips the remaining writes, but zipClose still runs. Returns true only when every step and
// the close succeed.
inline bool writeZip(const std::filesystem::path& path, const std::vector<Entry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  bool ok = true;
  for (const Entry& e : entries) {
    zip_fileinfo info{};
    // Method 0 with level 0 stores the bytes as they are; other entries use deflate at the default
    // level.
    ok = ok && zipOpenNewFileInZip64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                     e.stored ? 0 : Z_DEFLATED, e.stored ? 0 : Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Tests pass a fullPath outside the book, or one with no file behind it, to break the book.
inline std::string container(const std::string& fullPath = "OEBPS/content.opf") {
  return R"(<?xml version="1.0"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
  <rootfiles><rootfile full-path=")" +
         fullPath + R"(" media-type="application/oebps-package+xml"/></rootfiles>
</container>)";
}

struct NavPoint {
  std::string id;
  int playOrder;
  std::string text;
  std::string src;
  std::vector<NavPoint> children;
};

// Writes a point's label and src, then nests its children inside it before the closing tag. Text
// and src go in unescaped, so they must already be valid XML text.
inline std::string navPointXml(const NavPoint& p) {
  std::string out = "<navPoint id=\"" + p.id + "\" playOrder=\"" + std::to_string(p.playOrder) + "\"><navLabel><text>" +
                    p.text + "</text></navLabel><content src=\"" + p.src + "\"/>";
  for (const NavPoint& c : p.children) out += navPointXml(c);
  return out + "</navPoint>";
}

// Wraps the points in a navMap under a fixed document title.
inline std::string ncx(const std::vector<NavPoint>& points) {
  std::string out = R"(<?xml version="1.0" encoding="UTF-8"?>
<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" version="2005-1">
<head/><docTitle><text>Book title</text></docTitle><navMap>)";
  for (const NavPoint& p : points) out += navPointXml(p);
  return out + "</navMap></ncx>";
}

// A package with the given manifest items (raw <item/> lines), spine attributes and itemrefs.
inline std::string opf(const std::string& items, const std::string& spineAttributes = "",
                       const std::string& itemrefs = "", const std::string& guide = "") {
  // spineAttributes is appended directly after <spine, so it needs a leading space. The guide
  // element is left out when guide is empty.
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" version="2.0">
<metadata xmlns:dc="http://purl.org/dc/elements/1.1/">
  <dc:title>测试之书</dc:title><dc:creator>某作者</dc:creator>
</metadata>
<manifest>)" +
         items + "</manifest>\n<spine" + spineAttributes + ">" + itemrefs + "</spine>" +
         (guide.empty() ? "" : "<guide>" + guide + "</guide>") + "\n</package>";
}

// Wraps body in an XHTML page that has a head title of t.
inline std::string chapter(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html "
         "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title>"
         "</head><body>" +
         body + "</body></html>";
}

// A complete three-chapter book whose NCX is the manifest item `ncxId`.
inline std::vector<Entry> threeChapterBook(const std::string& ncxId = "ncx", const std::string& spineToc = "") {
  // Each point's playOrder follows its position, and its src names a chapter file relative to the
  // package folder.
  std::vector<NavPoint> points = {{"c1", 1, "第一章 起", "Text/c1.xhtml", {}},
                                  {"c2", 2, "第二章 承", "Text/c2.xhtml", {}},
                                  {"c3", 3, "第三章 转", "Text/c3.xhtml", {}}};
  // mimetype comes first and is stored uncompressed, as EPUB requires. An empty spineToc leaves
  // the spine with no toc attribute, and the third chapter carries 1000 extra characters so it is
  // much longer than the other two.
  return {
      {"mimetype", "application/epub+zip", true},
      {"META-INF/container.xml", container()},
      {"OEBPS/content.opf", opf("<item id=\"" + ncxId +
                                    "\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
                                    "<item id=\"c1\" href=\"Text/c1.xhtml\" media-type=\"application/xhtml+xml\"/>"
                                    "<item id=\"c2\" href=\"Text/c2.xhtml\" media-type=\"application/xhtml+xml\"/>"
                                    "<item id=\"c3\" href=\"Text/c3.xhtml\" media-type=\"application/xhtml+xml\"/>",
                                spineToc.empty() ? "" : " toc=\"" + spineToc + "\"",
                                "<itemref idref=\"c1\"/><itemref idref=\"c2\"/><itemref idref=\"c3\"/>")},
      {"OEBPS/toc.ncx", ncx(points)},
      {"OEBPS/Text/c1.xhtml", chapter("<p>一之文</p>")},
      {"OEBPS/Text/c2.xhtml", chapter("<p>二之文</p>")},
      {"OEBPS/Text/c3.xhtml", chapter("<p>三之文" + std::string(1000, 'x') + "</p>")},
  };
}

}  // namespace epubtest
