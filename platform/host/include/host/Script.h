#pragma once
// A scripted session for the headless host: one command a line, run in order on the virtual
// clock. Coordinates are window points; times are seconds of the virtual clock.
//
//   tap X Y                      down, 0.05 s, up
//   drag X1 Y1 X2 Y2 [SECONDS]   down, ten even moves over SECONDS (0.3), up at the end point
//   longpress X Y [SECONDS]      down, held SECONDS (1.0), up
//   down X Y                     one finger down, held across the following commands
//   move X Y [SECONDS]           the held finger moves there (evenly over SECONDS, else at once)
//   up                           the held finger lifts where it is
//   type TEXT                    the rest of the line to the first responder
//   key return | key backspace   that key to the first responder (return submits a field)
//   wait SECONDS                 the clock runs on
//   background / foreground      the life-cycle events of leaving and coming back
//   shot FILE                    the window as PNG
//   expect TEXT                  fails unless a view on screen shows text containing TEXT
//   expect-not TEXT              fails if a view on screen shows text containing TEXT
//                                (TEXT may be quoted to keep blanks at its ends)
//   # ...                        a comment; blank lines are skipped
//
// Every error names its line: a line holding a NUL byte, an unknown command, a missing or bad
// number, a move or up without a finger down, text or a key with nothing to take it, a key
// without a name or with an unknown one, a picture that cannot be written. What an error quotes
// of the script is cut to 100 characters, its control characters and bytes that are no UTF-8
// written as \xNN.
// Main thread only.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class HeadlessHost;

struct ScriptCommand {
  enum class Kind {
    Tap,
    Drag,
    LongPress,
    Down,
    Move,
    Up,
    Type,
    Key,
    Wait,
    Background,
    Foreground,
    Shot,
    Expect,
    ExpectNot
  };
  Kind kind = Kind::Wait;
  std::vector<double> numbers;  // coordinates, then the optional seconds
  std::string text;             // type's and expect's text, key's name, shot's file
  int line = 0;                 // from 1
};

struct ScriptError {
  int line = 0;  // 0: not a line of the script
  std::string message;
  // "line N: message"
  std::string describe() const;
};

struct ParsedScript {
  std::vector<ScriptCommand> commands;
  std::optional<ScriptError> error;  // set: nothing is run
};

// The most a script file holds: a longer one is refused unread.
inline constexpr size_t kMaxScriptBytes = size_t{1} << 20;
// What is said of a longer one.
inline constexpr const char* kScriptTooLarge = "over 1 MiB (a script holds at most 1 MiB)";

ParsedScript parseScript(std::string_view text);
// The script in a file; a file that is no regular file (a pipe, a device), that cannot be read
// or that holds more than kMaxScriptBytes is an error of line 0. Never waits on a pipe.
ParsedScript loadScriptFile(const std::filesystem::path& path);

// Runs the commands in order on the host; stops at the first failure and returns it. Stops
// without a failure before the next command once the program is asked to end
// (base::RunLoop::requestEnd).
std::optional<ScriptError> runScript(HeadlessHost& host, const std::vector<ScriptCommand>& commands);

}  // namespace host
