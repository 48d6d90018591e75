// pelmaro-pages: opens a TXT or EPUB book through the reading core's parsers and prints what
// they make of it.
//
//   pelmaro-pages FILE --contents [--home DIR]
//
// --contents prints one line per contents entry: index, TAB, percent, TAB, name.
// Without --home the parsers work in a scratch data folder that is removed afterwards.
// Exit status: 0 on success, 1 when the book cannot be opened or read, 2 for a usage error.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Parsers/JWBookParser.h"
#include "ReadCore/Parsers/JWEpubParser.h"
#include "ReadCore/Parsers/JWTxtParser.h"
#include "base/Files.h"
#include "base/Log.h"
#include "base/Sandbox.h"

namespace fs = std::filesystem;

namespace {

int usage() {
  std::fprintf(stderr, "usage: pelmaro-pages FILE --contents [--home DIR]\n");
  return 2;
}

// Keeps the parsers' log lines off standard error while they work; the last error line is kept
// for the one-line message of a failure.
class QuietLog {
 public:
  QuietLog() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, STDERR_FILENO);
      ::close(null);
    }
    previous_ = base::setLogSink([this](base::LogLevel level, std::string_view line) {
      if (level == base::LogLevel::Error) errors_.emplace_back(line);
    });
  }
  ~QuietLog() { restore(); }
  void restore() {
    if (saved_ < 0) return;
    base::setLogSink(previous_);
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  int saved_ = -1;
  base::LogSink previous_;
  std::vector<std::string> errors_;
};

struct Entry {
  std::string name;
  double percent;
};

}  // namespace

int main(int argc, char** argv) {
  std::string file;
  std::string home;
  bool contents = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--contents") {
      contents = true;
    } else if (arg == "--home") {
      if (++i >= argc) return usage();
      home = argv[i];
    } else if (!arg.empty() && arg[0] == '-') {
      return usage();
    } else if (file.empty()) {
      file = arg;
    } else {
      return usage();
    }
  }
  if (file.empty() || !contents) return usage();

  fs::path scratch;
  if (home.empty()) {
    std::string pattern = (fs::temp_directory_path() / "pelmaro-pages-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::fprintf(stderr, "pelmaro-pages: cannot make a scratch data folder\n");
      return 1;
    }
    scratch = pattern;
    base::Sandbox::setHome(scratch);
  } else {
    base::Sandbox::setHome(home);
  }

  const std::string path = fs::absolute(file).string();
  std::vector<Entry> entries;
  bool opened = false;
  QuietLog quiet;
  if (JWBookParser::bookKindForPath(path, false) == JWBookKind::Epub) {
    auto parser = JWEpubParser::epubParser();
    opened = parser->startParseFile(path);
    if (opened) {
      const auto list = parser->makeEpubContents();
      for (std::size_t i = 0; i < list.size(); ++i) {
        entries.push_back({list[i].value("text", ""), static_cast<double>(i) * 100.0 / static_cast<double>(list.size())});
      }
    }
    JWEpubParser::destroy();
  } else {
    auto parser = JWTxtParser::txtParser();
    opened = parser->startParseFile(path);
    if (opened) {
      if (auto list = parser->makeTxtContents()) {
        for (const auto& title : *list) entries.push_back({title->name(), title->percent()});
      }
    }
    JWTxtParser::destroy();
  }
  quiet.restore();
  if (!scratch.empty()) {
    std::error_code ec;
    fs::remove_all(scratch, ec);
  }

  if (!opened) {
    const std::string reason = quiet.errors().empty() ? std::string("cannot open") : quiet.errors().back();
    std::fprintf(stderr, "pelmaro-pages: %s: %s\n", file.c_str(), reason.c_str());
    return 1;
  }
  for (const auto& error : quiet.errors()) std::fprintf(stderr, "pelmaro-pages: warning: %s\n", error.c_str());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::printf("%zu\t%.2f\t%s\n", i, entries[i].percent, entries[i].name.c_str());
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
