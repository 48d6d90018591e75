#pragma once
// The start of the program, shared by pelmaro and the tools that run the whole system
// (pelmaro-uidemo's scenes): the command-line options, the data folder, the start-up of the
// application object and the run itself, headless on the virtual clock (--screenshot, --input)
// or in a window.
#include <functional>
#include <optional>
#include <string>

namespace launch {

struct Options {
  std::optional<std::string> home;
  std::optional<std::string> size;
  std::optional<std::string> screenshot;
  std::optional<double> runSeconds;
  std::optional<std::string> push;
  std::optional<std::string> input;
  std::optional<std::string> file;
  bool help = false;  // --help or -h
};

// The options in pelmaro's usage line, and each of them explained (a line or two each).
extern const char* const kUsage;
extern const char* const kOptionsHelp;

// Reads argv into `o`. `extra` sees each argument first (its index; it may advance it to take a
// value, and past the end when the value is missing) and answers true when it took it. Answers
// what is wrong with the command line, naming the argument, or nullopt.
std::optional<std::string> parseOptions(int argc, char** argv, Options& o,
                                        const std::function<bool(int& i)>& extra = {});

// What is wrong with what the options name, before anything is made: a data folder that cannot be
// one (none named by --home or the environment, an empty name, not a folder, a folder that cannot
// be written or made), a size out of range, a picture's target that is no regular file, cannot be
// written, is a file the command reads (the script, the payload, the handed-over file: the same
// file, whatever its name) or lies inside the data folder (symbolic links and ".." resolved, and
// its folders known by device and inode, as through a bind mount), a script or payload file that
// is missing, no regular file or over 1 MiB. Nullopt when nothing is.
std::optional<std::string> checkOptions(const Options& o);

// Runs the system: the options checked, the script and the payload read (a fault, or a `shot`
// line whose file is one the command reads or lies inside the data folder, stops the run with
// status 2 before anything is made; a window run without a display stops with status 1), then
// the data folder: refused when its disk has less room free than a first start takes, with a
// margin (status 2, nothing made), made when missing (closed to group and others), locked for
// this program until it ends (held by another: status 1; a lock file that cannot be used,
// named: status 2) and tried with a write at the deepest path the program makes in it (status 2
// when that fails, leaving nothing made); then the settings, the application object's start-up,
// then, once start-up has settled, `afterStartup` (a scene taking over the window; false stops
// the run with status 1), then the script and the picture, or the window until it is closed.
// Returns the process status. A run that left a record unsaved (base::unsavedRecords) says so in
// its last line and ends with 1 where it would have ended with 0 (a run a signal ended still ends
// by that signal). `program` prefixes error lines. `accepted` runs once nothing of the command
// line is refused any more and the data folder is this run's (a note on the run that a refusal
// would contradict).
int run(const Options& o, const char* program, const std::function<bool()>& afterStartup = {},
        const std::function<void()>& accepted = {});

}  // namespace launch
