// pelmaro-library: shows and changes the library of a data folder through the library manager.
//
//   pelmaro-library --home DIR [--add FILE | --delete INDEX | --move INDEX --to INDEX]
//
// Prints the library (one line per entry: index, TAB, kind, TAB, name, TAB, path), the recently
// read books and the shelves, after the change asked for, if any.
// --add FILE copies a TXT or EPUB file into the home folder's "Documents", as a book handed over
// by another program would be (a file of that name already there is kept), and adds it to the
// library.
// Exit status: 0 on success, 1 with a message for bad input.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/JWBookShelfManagement.h"
#include "Shell/Registration.h"
#include "base/Dispatch.h"
#include "base/Files.h"
#include "base/Sandbox.h"

namespace fs = std::filesystem;

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "pelmaro-library: %s\n", message.c_str());
  std::fprintf(stderr, "usage: pelmaro-library --home DIR [--add FILE | --delete INDEX | --move INDEX --to INDEX]\n");
  return 1;
}

std::optional<int64_t> parseIndex(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || !end || *end != '\0') return std::nullopt;
  return static_cast<int64_t>(v);
}

std::string kindOf(const XRBook& b) {
  if (b.extType() == 0) return "tile-" + std::to_string(b.adType());
  if (b.isOnlineBook()) {
    if (b.bookId().empty()) return "ys";
    return b.isVQOnlineBook() ? "online-maker" : "online-zs";
  }
  switch (b.bookType()) {
    case 0:
      return "txt";
    case 1:
      return "epub";
    default:
      break;
  }
  std::string path = b.bookPath();
  for (auto& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".rar") == 0) return "archive";
  return "file";
}

void printBooks(const std::vector<JWBookManager::BookPtr>& books) {
  for (size_t i = 0; i < books.size(); ++i) {
    const auto& b = *books[i];
    std::printf("%zu\t%s\t%s\t%s\n", i, kindOf(b).c_str(), b.bookName().c_str(), b.bookPath().c_str());
  }
}

int run(int argc, char** argv) {
  std::optional<std::string> home, add, del, move, to;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::optional<std::string>& slot) {
      if (i + 1 >= argc) return false;
      slot = argv[++i];
      return true;
    };
    bool ok = false;
    if (arg == "--home")
      ok = value(home);
    else if (arg == "--add")
      ok = value(add);
    else if (arg == "--delete")
      ok = value(del);
    else if (arg == "--move")
      ok = value(move);
    else if (arg == "--to")
      ok = value(to);
    else
      return fail("unknown argument " + arg);
    if (!ok) return fail(arg + " needs a value");
  }
  if (!home) return fail("--home DIR is required");
  if (int(add.has_value()) + int(del.has_value()) + int(move.has_value()) > 1)
    return fail("give at most one of --add, --delete and --move");
  if (move.has_value() != to.has_value()) return fail("--move INDEX goes with --to INDEX");

  // Check the file to add before the library is touched.
  std::string fileName;
  if (add) {
    std::error_code ec;
    if (!fs::is_regular_file(*add, ec)) return fail("no such file: " + *add);
    fileName = fs::path(*add).filename().string();
    if (!JWBookManager::bookNameFromFullName(fileName) || fileName.size() < 5 ||
        fs::path(fileName).extension() == ".rar" || fs::path(fileName).extension() == ".RAR")
      return fail("not a TXT or EPUB book: " + *add);
  }

  std::error_code ec;
  fs::create_directories(*home, ec);
  if (ec || !fs::is_directory(*home)) return fail("cannot use the data folder " + *home);
  base::Sandbox::setHome(fs::absolute(*home));
  registerImplementations();

  auto& library = JWBookManager::manager();
  auto& shelves = JWBookShelfManagement::shareManager();

  if (add) {
    const fs::path target = base::Sandbox::documents() / fileName;
    if (fs::exists(target, ec)) {
      if (!library.addBookItemAtPath(target.string())) return fail("cannot add " + target.string());
    } else {
      auto bytes = base::readFile(*add);
      if (!bytes) return fail("cannot read " + *add);
      if (!base::writeFileAtomically(target, *bytes)) return fail("cannot copy into " + target.string());
      if (!library.addBookItemAtPath(target.string())) return fail("cannot add " + target.string());
    }
  }
  const int64_t count = library.bookCount();
  auto checkIndex = [&](const std::string& text, int64_t& out) {
    auto v = parseIndex(text);
    if (!v || *v < 0 || *v >= count) return false;
    out = *v;
    return true;
  };
  if (del) {
    int64_t index = 0;
    if (!checkIndex(*del, index)) return fail("no book at index " + *del);
    library.deleteBookByIndex(index);
  }
  if (move) {
    int64_t from = 0, dest = 0;
    if (!checkIndex(*move, from)) return fail("no book at index " + *move);
    if (!checkIndex(*to, dest)) return fail("no place at index " + *to);
    library.shiftBookAtIndexToIndex(from, dest);
  }

  std::printf("Library\n");
  printBooks(library.allBooks());
  std::printf("Recent\n");
  printBooks(library.latestReadBooks());
  std::printf("Shelves\n");
  for (const auto& s : shelves.getAllBookShelfItems())
    std::printf("%lld\t%s\n", static_cast<long long>(s->shelfFlag()), s->shelfName().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int status = run(argc, argv);
  std::fflush(stdout);
  base::shutdown();
  return status;
}
