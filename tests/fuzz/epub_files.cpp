// The documents of an unpacked EPUB book, any text: the container, the package, the navigation
// file and the first chapter, in that order, separated by lines "--8<--". A small sound book is
// unpacked once; each input replaces its documents in the unpacked folder (a part left out keeps
// the sound document) and the book is read whole.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "FuzzSupport.h"
#include "ReadCore/Parsers/JWEpubParser.h"
#include "epub_reading.h"

namespace {
namespace fs = std::filesystem;

const char* const kDocuments[] = {"META-INF/container.xml", "OEBPS/content.opf", "OEBPS/toc.ncx", "OEBPS/ch1.html"};

struct Book {
  fs::path file;
  fs::path folder;
  std::map<std::string, std::string> sound;  // the documents as unpacked
};

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const Book& soundBook() {
  static const Book book = [] {
    Book b;
    b.file = fuzz::home() / "sound.epub";
    fs::copy_file(fs::path(PELMARO_SOURCE_DIR) / "tests/fixtures/fuzz/epub_zip/seed-two-chapters.epub", b.file,
                  fs::copy_options::overwrite_existing);
    {
      JWEpubParser parser;
      FUZZ_CHECK(parser.startParseFile(b.file.string()));
    }
    b.folder = JWEpubParser::unpackFolderForBook(b.file.string());
    for (const char* name : kDocuments) b.sound[name] = readAll(b.folder / name);
    return b;
  }();
  return book;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Book& book = soundBook();
  auto parts = fuzz::split(fuzz::text(data, size), "\n--8<--\n", std::size(kDocuments));
  for (size_t i = 0; i < std::size(kDocuments); ++i) {
    std::ofstream out(book.folder / kDocuments[i], std::ios::binary | std::ios::trunc);
    const std::string& sound = book.sound.at(kDocuments[i]);
    if (i < parts.size())
      out.write(parts[i].data(), static_cast<std::streamsize>(parts[i].size()));
    else
      out.write(sound.data(), static_cast<std::streamsize>(sound.size()));
  }
  fuzz::readEpub(book.file);
  return 0;
}
