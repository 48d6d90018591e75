// pelmaro-library: shows and changes the library of a data folder through the library manager.
//
//   pelmaro-library --home DIR [--add FILE | --delete INDEX | --move INDEX --to INDEX]
//
// Prints the library (one line per entry: index, TAB, kind, TAB, name, TAB, path), the recently
// read books and the shelves, after the change asked for, if any.
// --add FILE copies a TXT or EPUB file into the home folder's "Documents", as a book handed over
// by another program would be, and adds it to the library. Only a book the reader opens is added:
// the book is first opened in a scratch data folder in $TMPDIR (by a child process), and a file
// that is empty, that holds nothing but NUL bytes (told without reading a sparse file's holes) or
// that does not open is refused before the home is touched; a file that cannot be read when it is
// copied is named. SIGINT, SIGTERM, SIGHUP or SIGQUIT during the check or the copy ends it at
// once, removes the scratch folder or the copy's temporary, and then ends the tool by that signal:
// the book is added whole or not at all. Once the book is in, such a signal ends the tool too,
// after the line "added FILE to the library (Documents/NAME)" on standard error.
// SIGKILL leaves them: a copy's temporary in "Documents" (its name carries the process id)
// is removed by the tool's next run on that home, as by the next start of the reader; a scratch
// folder stays in $TMPDIR, its name carrying nothing to tell it from another run's.
// A file of that name already in "Documents" is kept: with other content the new one is refused
// (nothing is copied); with the same content that file is the book added, and when the library
// holds it already that is said on standard error (status 0). A book whose name (the file's less
// its extension) another book of the library has is refused: the library lists one book a name.
// One program at a time uses a data folder: a home another program holds is refused, and so is
// one whose lock file cannot be used (a folder, a link, a pipe, a hard link), naming it. Once the
// tool holds the home it removes the temporaries of copies into "Documents" whose process is gone.
// -h or --help prints the usage with each option on standard output (status 0).
// Exit status: 0 on success, 1 with one line on standard error for a refused argument or book, or
// for a change whose record could not be written (a full disk: the last line names the record).
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/JWBookShelfManagement.h"
#include "ReadCore/Library/XRBook.h"
#include "Shell/Registration.h"
#include "base/Dispatch.h"
#include "base/FileCopy.h"
#include "base/Files.h"
#include "base/FolderLock.h"
#include "base/Log.h"
#include "base/Sandbox.h"
#include "QuietLog.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHelp =
    "usage: pelmaro-library --home DIR [--add FILE | --delete INDEX | --move INDEX --to INDEX]\n"
    "\n"
    "Shows the library of the data folder DIR, after the change asked for, if any: one line a\n"
    "book (index, kind, name, path, TAB-separated), then the recently read books and the shelves.\n"
    "\n"
    "  --home DIR      the data folder (required; made when missing; refused while another\n"
    "                  program uses it)\n"
    "  --add FILE      copies the TXT or EPUB book FILE into DIR/Documents and adds it to the\n"
    "                  library; refused, and nothing copied, for a file that is empty, that\n"
    "                  holds nothing but NUL bytes or that the reader does not open, when\n"
    "                  DIR/Documents holds another file of that name, or when the library has\n"
    "                  a book of that name; a file there with the same content is the one\n"
    "                  added (already in the library: said, status 0)\n"
    "  --delete INDEX  deletes the book at INDEX (0 is the first) from the library, with its files\n"
    "  --move INDEX    moves the book at INDEX to the place given by --to\n"
    "  --to INDEX      the place for --move\n"
    "  -h, --help      prints this help\n"
    "\n"
    "Exit status: 0 on success; 1, with one line on standard error, for a refused argument or book,\n"
    "or when a record of the change could not be written (the last line names it and why).\n"
    "SIGINT, SIGTERM, SIGHUP or SIGQUIT ends it by that signal; once the book is in the library,\n"
    "after the line \"added FILE to the library (Documents/NAME)\".\n";

// Whether the files at `a` and `b` hold the same bytes (false when either cannot be read).
bool sameContent(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const auto size = fs::file_size(a, ec);
  if (ec || fs::file_size(b, ec) != size || ec) return false;
  std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
  if (!first || !second) return false;
  std::vector<char> x(1 << 16), y(1 << 16);
  while (first && second) {
    first.read(x.data(), static_cast<std::streamsize>(x.size()));
    second.read(y.data(), static_cast<std::streamsize>(y.size()));
    if (first.gcount() != second.gcount() || !std::equal(x.begin(), x.begin() + first.gcount(), y.begin()))
      return false;
  }
  return first.eof() && second.eof();
}

// One line on standard error; the status of a refusal.
int fail(const std::string& message) {
  std::fprintf(stderr, "pelmaro-library: %s\n", message.c_str());
  return 1;
}

// A whole number from 0; nullopt for anything else ("abc", "1x", "-1").
std::optional<int64_t> parseIndex(const std::string& text) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || !end || *end != '\0') return std::nullopt;
  return static_cast<int64_t>(v);
}

// The signal that asked the tool to end while a book was being checked or added (0: none), and the
// child process checking it (0: none), which that signal ends at once.
volatile std::sig_atomic_t endSignal = 0;
volatile std::sig_atomic_t checkingChild = 0;

extern "C" void endTheWork(int signal) {
  endSignal = signal;
  if (checkingChild > 0) ::kill(checkingChild, SIGKILL);
}

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// While it lives, a signal that would end the tool (SIGINT, SIGTERM, SIGHUP, SIGQUIT, unless
// ignored) is noted instead and ends the work under way (the book's check, its copy);
// restoreAndEndIfSignalled() then ends the tool by it, once what that work made is gone.
class Interruptible {
 public:
  Interruptible() {
    struct sigaction caught {};
    caught.sa_handler = endTheWork;
    sigemptyset(&caught.sa_mask);
    for (size_t i = 0; i < std::size(kEndSignals); ++i) {
      ::sigaction(kEndSignals[i], nullptr, &previous_[i]);
      if (previous_[i].sa_handler != SIG_IGN) ::sigaction(kEndSignals[i], &caught, nullptr);
    }
  }
  ~Interruptible() { restore(); }
  Interruptible(const Interruptible&) = delete;
  Interruptible& operator=(const Interruptible&) = delete;

  // The signals' handling as it was before.
  void restore() {
    for (size_t i = 0; i < std::size(kEndSignals); ++i) ::sigaction(kEndSignals[i], &previous_[i], nullptr);
  }
  // The signals' handling as it was before; then, when one of them came meanwhile, the tool ends
  // by it, as it would have ended without the work.
  void restoreAndEndIfSignalled() {
    restore();
    const int signal = endSignal;
    if (signal == 0) return;
    // What standard output still holds goes with the tool, as the signal would have taken it (a
    // full pipe there would hold the end).
    std::fflush(stderr);
    ::raise(signal);
    std::_Exit(128 + signal);
  }

 private:
  struct sigaction previous_[std::size(kEndSignals)]{};
};

// Why the reader cannot open the book at `path`, asked of a child process that opens it in the data
// folder `scratch`, or nullopt when it opens. The child ends at once on a signal that ends the tool
// (endSignal is then set), and with the tool, however that ends.
std::optional<std::string> openInChild(const fs::path& path, const std::string& scratch, Interruptible& signals) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return "cannot check it: " + std::string(std::strerror(errno));
  std::fflush(nullptr);
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    ::close(out[0]);
    ::close(out[1]);
    return "cannot check it: " + std::string(std::strerror(error));
  }
  if (child == 0) {
    ::close(out[0]);
    signals.restore();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);
    base::Sandbox::setHome(scratch);
    std::string why;
    {
      tools::QuietLog quiet;
      if (!TextReader::bookContents(path.string(), std::make_shared<XRBook>()))
        why = quiet.errors().empty() ? std::string("the reader cannot open it") : quiet.errors().front();
    }
    for (size_t at = 0; at < why.size();) {
      const ssize_t n = ::write(out[1], why.data() + at, why.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    ::_exit(why.empty() ? 0 : 1);
  }
  ::close(out[1]);
  checkingChild = child;
  if (endSignal != 0) ::kill(child, SIGKILL);  // a signal came before the child was known
  std::string said;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n > 0) said.append(buffer, static_cast<size_t>(n));
    if (n == 0 || (n < 0 && errno != EINTR)) break;
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  checkingChild = 0;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
  if (WIFEXITED(status)) return said.empty() ? std::string("the reader cannot open it") : said;
  return "the reader stopped on it (" + std::string(::strsignal(WTERMSIG(status))) + ")";
}

// Why the file at `path` (absolute) is not a book the reader opens; nullopt when it opens. The
// reader tries it in a scratch data folder of its own (an EPUB book is unpacked there), removed
// afterwards, so that nothing of a refused book is left in the home; the folder is removed too
// when a signal ends the tool meanwhile (SIGINT, SIGTERM, SIGHUP, SIGQUIT), which then ends by it.
std::optional<std::string> whyTheBookDoesNotOpen(const fs::path& path) {
  Interruptible signals;
  std::error_code ec;
  const fs::path parent = fs::temp_directory_path(ec);
  std::string scratch = ((ec ? fs::path("/tmp") : parent) / "pelmaro-library-XXXXXX").string();
  if (!::mkdtemp(scratch.data())) {
    const int error = errno;
    signals.restoreAndEndIfSignalled();
    return "cannot make a scratch folder to open it in: " + std::string(std::strerror(error));
  }
  auto why = openInChild(path, scratch, signals);
  fs::remove_all(scratch, ec);
  signals.restoreAndEndIfSignalled();
  return why;
}

// Whether the file open at `fd` holds a byte other than NUL; nullopt, errno set, when it cannot be
// read. Only what is needed is read: the reading stops at the first such byte, and the holes of a
// sparse file (which read as NUL bytes) are passed over unread.
std::optional<bool> holdsMoreThanNul(int fd) {
  std::vector<char> buffer(1 << 16);
  off_t at = 0;
  for (;;) {
    const off_t data = ::lseek(fd, at, SEEK_DATA);
    if (data >= 0)
      at = data;
    else if (errno == ENXIO)
      return false;  // holes alone from `at` to the end
    else if (errno != EINVAL && errno != EOPNOTSUPP)
      return std::nullopt;  // (a file system that cannot tell its holes is read through)
    const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return false;
    if (std::any_of(buffer.begin(), buffer.begin() + n, [](char c) { return c != '\0'; })) return true;
    at += n;
  }
}

// The file to add, checked before anything is made: a readable, non-empty regular file with a
// book's name, holding more than NUL bytes. The message of a refusal, or nullopt.
std::optional<std::string> checkFileToAdd(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    if (errno == ENOENT) return "no such file: " + file;
    return "cannot read " + file + ": " + std::strerror(errno);
  }
  if (S_ISDIR(st.st_mode)) return file + ": a folder, not a book file";
  if (!S_ISREG(st.st_mode)) return file + ": not a regular file";
  if (::access(file.c_str(), R_OK) != 0) return "cannot read " + file + ": " + std::strerror(errno);
  const std::string fileName = fs::path(file).filename().string();
  const std::string extension = fs::path(fileName).extension().string();
  if (!JWBookManager::bookNameFromFullName(fileName) || fileName.size() < 5 || extension == ".rar" ||
      extension == ".RAR")
    return "not a TXT or EPUB book: " + file;
  if (st.st_size == 0) return file + ": the file is empty";
  // A file of NUL bytes alone (a sparse file of any size) holds no text: the reader would show a
  // blank book, after reading all of it and copying it whole.
  const int fd = base::openRegularFile(file);
  if (fd < 0) return "cannot read " + file + ": " + std::strerror(errno);
  const auto text = holdsMoreThanNul(fd);
  const int error = errno;
  ::close(fd);
  if (!text) return "cannot read " + file + ": " + std::strerror(error);
  if (!*text) return file + ": not a book the reader opens: it holds no text (only NUL bytes)";
  return std::nullopt;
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

// Lists the books; none more once a signal asked the tool to end.
void printBooks(const std::vector<JWBookManager::BookPtr>& books) {
  for (size_t i = 0; i < books.size() && endSignal == 0; ++i) {
    const auto& b = *books[i];
    std::printf("%zu\t%s\t%s\t%s\n", i, kindOf(b).c_str(), b.bookName().c_str(), b.bookPath().c_str());
  }
}

// Adds the book `file` to the library as the file `fileName` of the home's Documents, copied there
// unless that file is the same already; the message of a refusal, or nullopt (`added` then says
// whether the book is in the library now, rather than already). A signal that ends the tool
// (endSignal) gives the copy up, and the copy made while the book is not yet in the library:
// nothing of them is left. A file that cannot be read when it is copied (gone since its check) is
// named.
std::optional<std::string> addToLibrary(JWBookManager& library, const std::string& file, const std::string& fileName,
                                        bool& added) {
  added = false;
  const fs::path target = base::Sandbox::documents() / fileName;
  const auto book = library.getBookFromPath(target.string());
  if (library.indexOfBook(*book) >= 0) {
    // The same file, already on the shelf: nothing to do, and said.
    std::fprintf(stderr, "pelmaro-library: %s is already in the library (%s)\n", file.c_str(),
                 book->bookPath().c_str());
    return std::nullopt;
  }
  if (library.isBookExist(*book)) {
    // The library lists one book a name: another file of that name would never show.
    std::string other;
    for (const auto& b : library.allBooks())
      if (b->bookName() == book->bookName()) other = b->bookPath();
    return "the library has a book named " + book->bookName() + " already (" + other + "); " + file + " is not added";
  }
  std::error_code ec;
  if (fs::exists(target, ec)) {
    if (!library.addBookItemAtPath(target.string())) return "cannot add " + target.string();
    added = true;
    return std::nullopt;
  }
  const auto ended = [] { return endSignal != 0; };
  int readError = 0;
  bool copied = false;
  {
    // The copy's own log line would name the file again: the one line here says it.
    tools::QuietLog quiet;
    copied = base::copyFileAtomically(file, target, ended, &readError);
  }
  if (!copied) {
    if (readError != 0 && !ended())
      return "cannot read " + file + ": " + std::strerror(readError) + "; it is not added";
    return "cannot copy into " + target.string();
  }
  if (ended() || !library.addBookItemAtPath(target.string())) {
    fs::remove(target, ec);
    return "cannot add " + target.string();
  }
  added = true;
  return std::nullopt;
}

// `signals`: engaged by --add, and caught until the tool ends; `added`: the line a signal's end
// then says, once the book is in the library.
int run(int argc, char** argv, std::optional<Interruptible>& signals, std::string& added) {
  std::optional<std::string> home, add, del, move, to;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
  }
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
      return fail("unknown argument " + arg + " (--help lists the options)");
    if (!ok) return fail(arg + " needs a value");
  }
  if (!home) return fail("--home DIR is required (--help lists the options)");
  if (home->empty()) return fail("--home needs a folder, not an empty name");
  if (int(add.has_value()) + int(del.has_value()) + int(move.has_value()) > 1)
    return fail("give at most one of --add, --delete and --move");
  if (move.has_value() != to.has_value()) return fail("--move INDEX goes with --to INDEX");
  for (const auto& [option, text] : {std::pair{"--delete", del}, std::pair{"--move", move}, std::pair{"--to", to}}) {
    if (text && !parseIndex(*text))
      return fail(std::string(option) + " takes the index of a book (0 is the first), not \"" + *text + "\"");
  }

  // The file to add is checked, and opened by the reader, before the home is touched.
  std::string fileName;
  if (add) {
    if (auto why = checkFileToAdd(*add)) return fail(*why);
    fileName = fs::path(*add).filename().string();
  }

  std::error_code ec;
  if (add) {
    // A file of that name already in Documents is kept: with the same content it is the book
    // added, with other content the new one is refused.
    const fs::path target = fs::absolute(*home) / "Documents" / fileName;
    if (fs::exists(target, ec) && !sameContent(target, *add))
      return fail(target.string() + " holds another file of that name (kept); " + *add +
                  " is not added (rename it to add it)");
    if (auto why = whyTheBookDoesNotOpen(fs::absolute(*add)))
      return fail(*add + ": not a book the reader opens: " + *why);
  }
  // The home is made closed to group and others when missing, and held for this run alone.
  const fs::path folder = fs::absolute(*home, ec);
  int error = ec ? ec.value() : 0;
  const auto made = error ? std::vector<fs::path>{} : base::createPrivateDirectories(folder, error);
  if (error) return fail("cannot use the data folder " + *home + " (" + std::strerror(error) + ")");
  base::FolderLock lock;
  switch (lock.take(folder)) {
    case base::FolderLock::Result::Held:
      return fail("--home " + *home + ": in use by " + base::FolderLock::describeProcess(lock.holder()));
    case base::FolderLock::Result::Failed:
      for (auto it = made.rbegin(); it != made.rend(); ++it) fs::remove(*it, ec);
      if (!lock.fileFault().empty()) return fail("--home " + *home + ": " + lock.fileFault());
      return fail("cannot use the data folder " + *home + " (" + std::strerror(lock.error()) + ")");
    case base::FolderLock::Result::Taken:
      lock.holdUntilExit();
      break;
  }
  base::Sandbox::setHome(folder);
  // What runs killed in the middle of a write left (a copy into Documents among them), as a start
  // of the program removes it; what a running program works on stays.
  JWBookManager::sweepInterruptedWork();
  registerImplementations();

  auto& library = JWBookManager::manager();
  auto& shelves = JWBookShelfManagement::shareManager();

  if (add) {
    // A signal that would end the tool ends it once the book is in the library whole, or not at
    // all; once it is in, with the line that says so (main), whenever the signal comes.
    signals.emplace();
    bool in = false;
    const auto refused = addToLibrary(library, *add, fileName, in);
    if (in) added = "added " + *add + " to the library (" + (fs::path("Documents") / fileName).string() + ")";
    if (refused) {
      signals->restoreAndEndIfSignalled();
      return fail(*refused);
    }
  }
  const int64_t count = library.bookCount();
  auto checkIndex = [&](const std::string& text, int64_t& out) {
    auto v = parseIndex(text);
    if (!v || *v < 0 || *v >= count) return false;
    out = *v;
    return true;
  };
  const std::string books = " (the library has " + std::to_string(count) + (count == 1 ? " book)" : " books)");
  if (del) {
    int64_t index = 0;
    if (!checkIndex(*del, index)) return fail("no book at index " + *del + books);
    library.deleteBookByIndex(index);
  }
  if (move) {
    int64_t from = 0, dest = 0;
    if (!checkIndex(*move, from)) return fail("no book at index " + *move + books);
    if (!checkIndex(*to, dest)) return fail("no place at index " + *to + books);
    library.shiftBookAtIndexToIndex(from, dest);
  }

  if (endSignal != 0) return 0;
  std::printf("Library\n");
  printBooks(library.allBooks());
  if (endSignal != 0) return 0;
  std::printf("Recent\n");
  printBooks(library.latestReadBooks());
  if (endSignal != 0) return 0;
  std::printf("Shelves\n");
  for (const auto& s : shelves.getAllBookShelfItems()) {
    if (endSignal != 0) break;
    std::printf("%lld\t%s\n", static_cast<long long>(s->shelfFlag()), s->shelfName().c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Interruptible> signals;
  std::string added;
  int status = run(argc, argv, signals, added);
  // After a signal no more of the listing is written (the pipe it goes to may be full).
  if (endSignal == 0) std::fflush(stdout);
  base::shutdown();
  // A change whose record could not be written did not happen on the disk: said last, status 1.
  const auto unsaved = base::unsavedRecords();
  if (unsaved) {
    std::fprintf(stderr, "pelmaro-library: %s\n",
                 base::describeUnsavedRecords(*unsaved, base::Sandbox::home()).c_str());
    if (status == 0) status = 1;
  }
  if (signals) {
    // A signal that came once the book was in ends the tool by it, the book's line said first.
    if (endSignal != 0 && !added.empty() && !unsaved) std::fprintf(stderr, "pelmaro-library: %s\n", added.c_str());
    signals->restoreAndEndIfSignalled();
  }
  return status;
}
