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
};

// The options in pelmaro's usage line.
extern const char* const kUsage;

// Reads argv into `o`. `extra` sees each argument first (its index; it may advance it to take a
// value) and answers true when it took it. False on a bad command line (the caller prints usage).
bool parseOptions(int argc, char** argv, Options& o, const std::function<bool(int& i)>& extra = {});

// Runs the system: the data folder, the settings, the application object's start-up, then, once
// start-up has settled, `afterStartup` (a scene taking over the window; false stops the run
// with status 1), then the script and the picture, or the window until it is closed. Returns the
// process status. `program` prefixes error lines.
int run(const Options& o, const char* program, const std::function<bool()>& afterStartup = {});

}  // namespace launch
