#include "host/Script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "base/Files.h"
#include "base/RunLoop.h"
#include "base/TextCodec.h"
#include "host/HeadlessHost.h"
#include "ui/Window.h"

namespace host {
namespace {

using Kind = ScriptCommand::Kind;

struct Syntax {
  const char* name;
  Kind kind;
  int coordinates;   // numbers that must be there
  bool seconds;      // an optional number of seconds after them
  bool secondsOnly;  // exactly one number of seconds (wait)
  bool restOfLine;   // takes the rest of the line as text
};

constexpr Syntax kSyntax[] = {
    {"tap", Kind::Tap, 2, false, false, false},
    {"drag", Kind::Drag, 4, true, false, false},
    {"longpress", Kind::LongPress, 2, true, false, false},
    {"down", Kind::Down, 2, false, false, false},
    {"move", Kind::Move, 2, true, false, false},
    {"up", Kind::Up, 0, false, false, false},
    {"type", Kind::Type, 0, false, false, true},
    {"key", Kind::Key, 0, false, false, true},
    {"wait", Kind::Wait, 0, false, true, false},
    {"background", Kind::Background, 0, false, false, false},
    {"foreground", Kind::Foreground, 0, false, false, false},
    {"shot", Kind::Shot, 0, false, false, true},
    {"expect", Kind::Expect, 0, false, false, true},
    {"expect-not", Kind::ExpectNot, 0, false, false, true},
};

// The keys a script may press, and what each hands the first responder.
struct NamedKey {
  const char* name;
  const char* text;
};
constexpr NamedKey kKeys[] = {{"return", "\n"}, {"backspace", "\b"}};

const NamedKey* namedKey(std::string_view name) {
  for (const auto& k : kKeys)
    if (name == k.name) return &k;
  return nullptr;
}

constexpr double kTapHold = 0.05;
constexpr double kDefaultDrag = 0.3;
constexpr int kDragSteps = 10;
constexpr double kDefaultLongPress = 1.0;
constexpr double kMoveStep = 1.0 / 30;  // a held finger reports about thirty moves a second
constexpr int kFinger = 1;
// One command runs at most as long as a whole run may (pelmaro's --run-seconds).
constexpr double kMaxSeconds = 3600;

// Whether a view the user can see (not hidden, not transparent, inside the window) shows text
// that contains `text`.
bool showsText(const ui::View& view, const gfx::Rect& visible, const std::string& text) {
  if (view.isHidden() || view.alpha() <= 0.01) return false;
  const gfx::Rect onScreen = view.convertRectTo(view.bounds(), nullptr);
  const gfx::Rect clipped = onScreen.intersection(visible);
  const bool inside = clipped.width() > 0 && clipped.height() > 0;
  if (inside && view.accessibilityText().find(text) != std::string::npos) return true;
  // A view that clips hides what lies outside it.
  const gfx::Rect childArea = view.clipsToBounds() ? clipped : visible;
  if (view.clipsToBounds() && !inside) return false;
  for (const auto& child : view.subviews())
    if (child && showsText(*child, childArea, text)) return true;
  return false;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The characters of the script an error line shows at most: a line of megabytes is not echoed
// whole.
constexpr size_t kShownCharacters = 100;

// Text of the script as an error line shows it: what would drive a terminal (the control
// characters, C0 and C1, and bytes that are no UTF-8) as \xNN, a backslash doubled, and at most
// kShownCharacters characters, a longer text cut with its length said.
std::string shownText(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  size_t at = 0, characters = 0;
  while (at < text.size() && characters < kShownCharacters) {
    char32_t cp = 0;
    const size_t length = base::utf8Sequence(text, at, &cp);
    const bool control = length == 0 || cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
    if (control) {
      for (size_t i = 0; i < std::max<size_t>(length, 1); ++i) {
        const auto b = static_cast<unsigned char>(text[at + i]);
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 0xF];
      }
    } else if (cp == '\\') {
      out += "\\\\";
    } else {
      out.append(text.substr(at, length));
    }
    at += std::max<size_t>(length, 1);
    ++characters;
  }
  if (at < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

// The same between double quotes.
std::string quotedText(std::string_view text) { return "\"" + shownText(text) + "\""; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<double> number(const std::string& word) {
  if (word.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(word.c_str(), &end);
  if (errno != 0 || !end || *end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

std::string ScriptError::describe() const {
  return line > 0 ? "line " + std::to_string(line) + ": " + message : message;
}

ParsedScript parseScript(std::string_view text) {
  ParsedScript out;
  int lineNo = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string_view raw = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? text.size() + 1 : end + 1;
    ++lineNo;
    auto fail = [&](std::string message) {
      out.commands.clear();
      out.error = ScriptError{lineNo, std::move(message)};
      return out;
    };
    // A script is text: a NUL would end the line early for everything that reads it as a C
    // string (a number, a file's name), so the rest of the line would silently not count.
    if (raw.find('\0') != std::string_view::npos) return fail("holds a NUL byte (a script is text)");
    std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;

    size_t cut = 0;
    while (cut < line.size() && !isBlank(line[cut])) ++cut;
    const std::string name(line.substr(0, cut));
    const std::string_view rest = trim(line.substr(cut));

    const Syntax* syntax = nullptr;
    for (const auto& s : kSyntax)
      if (name == s.name) syntax = &s;
    if (!syntax) return fail("unknown command " + quotedText(name));

    ScriptCommand command;
    command.kind = syntax->kind;
    command.line = lineNo;
    if (syntax->restOfLine) {
      if (rest.empty())
        return fail(name + " needs " +
                    (syntax->kind == Kind::Shot  ? "a file"
                     : syntax->kind == Kind::Key ? "a key (return or backspace)"
                                                 : "text"));
      if (syntax->kind == Kind::Key) {
        if (!namedKey(rest)) return fail("unknown key " + quotedText(rest) + " (return or backspace)");
        command.text = std::string(rest);
        out.commands.push_back(std::move(command));
        continue;
      }
      if (syntax->kind == Kind::Type || syntax->kind == Kind::Shot) {
        command.text = std::string(rest);
        out.commands.push_back(std::move(command));
        continue;
      }
      // expect's text may be quoted to keep its blanks: "第 1 章"
      std::string_view t = rest;
      if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
      if (t.empty()) return fail(name + " needs text");
      command.text = std::string(t);
      out.commands.push_back(std::move(command));
      continue;
    }

    std::vector<std::string> words;
    std::istringstream in{std::string(rest)};
    for (std::string w; in >> w;) words.push_back(w);
    const size_t least = syntax->secondsOnly ? 1 : static_cast<size_t>(syntax->coordinates);
    const size_t most = least + (syntax->seconds ? 1 : 0);
    if (words.size() < least || words.size() > most) {
      std::string usage = name;
      if (syntax->secondsOnly) usage += " SECONDS";
      for (int i = 0; i < syntax->coordinates; ++i) usage += (i % 2 == 0) ? " X" : " Y";
      if (syntax->seconds) usage += " [SECONDS]";
      return fail("expected \"" + usage + "\"");
    }
    for (size_t i = 0; i < words.size(); ++i) {
      auto v = number(words[i]);
      if (!v) return fail(quotedText(words[i]) + " is not a number");
      const bool isSeconds = syntax->secondsOnly || i >= static_cast<size_t>(syntax->coordinates);
      if (isSeconds && *v < 0) return fail(quotedText(words[i]) + " seconds cannot be negative");
      if (isSeconds && *v > kMaxSeconds) return fail(quotedText(words[i]) + " seconds are more than an hour");
      command.numbers.push_back(*v);
    }
    out.commands.push_back(std::move(command));
  }
  return out;
}

ParsedScript loadScriptFile(const std::filesystem::path& path) {
  // Never waits on a pipe, and reads no further than a script may go: a device (/dev/zero) or a
  // file that grew would otherwise be read until memory runs out.
  auto text = base::readRegularFile(path, kMaxScriptBytes);
  if (!text) {
    const int error = errno;
    ParsedScript out;
    out.error = ScriptError{0, base::whyNotReadRegularFile(error, kScriptTooLarge)};
    return out;
  }
  return parseScript(*text);
}

std::optional<ScriptError> runScript(HeadlessHost& host, const std::vector<ScriptCommand>& commands) {
  std::optional<gfx::Point> finger;  // the held finger
  auto settle = [&host] { host.settle(); };
  for (const auto& c : commands) {
    // A run asked to end (a signal) plays no more of its script.
    if (base::RunLoop::main().endRequested()) return std::nullopt;
    auto fail = [&](std::string message) { return ScriptError{c.line, std::move(message)}; };
    const auto& n = c.numbers;
    auto secondsOr = [&](size_t index, double fallback) { return n.size() > index ? n[index] : fallback; };
    switch (c.kind) {
      case Kind::Tap: {
        if (finger) return fail("a finger is already down");
        const gfx::Point p{n[0], n[1]};
        host.touch(kFinger, ui::TouchPhase::Began, p);
        host.advance(kTapHold);
        host.touch(kFinger, ui::TouchPhase::Ended, p);
        settle();
        break;
      }
      case Kind::Drag: {
        if (finger) return fail("a finger is already down");
        const gfx::Point from{n[0], n[1]}, to{n[2], n[3]};
        const double seconds = secondsOr(4, kDefaultDrag);
        host.touch(kFinger, ui::TouchPhase::Began, from);
        for (int i = 1; i <= kDragSteps; ++i) {
          host.advance(seconds / kDragSteps);
          const double t = double(i) / kDragSteps;
          host.touch(kFinger, ui::TouchPhase::Moved, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
        host.touch(kFinger, ui::TouchPhase::Ended, to);
        settle();
        break;
      }
      case Kind::LongPress: {
        if (finger) return fail("a finger is already down");
        const gfx::Point p{n[0], n[1]};
        host.touch(kFinger, ui::TouchPhase::Began, p);
        host.advance(secondsOr(2, kDefaultLongPress));
        host.touch(kFinger, ui::TouchPhase::Ended, p);
        settle();
        break;
      }
      case Kind::Down:
        if (finger) return fail("a finger is already down");
        finger = gfx::Point{n[0], n[1]};
        host.touch(kFinger, ui::TouchPhase::Began, *finger);
        settle();
        break;
      case Kind::Move: {
        if (!finger) return fail("move without a finger down");
        const gfx::Point from = *finger, to{n[0], n[1]};
        const double seconds = secondsOr(2, 0);
        const int steps = seconds > 0 ? std::max(1, static_cast<int>(std::ceil(seconds / kMoveStep))) : 1;
        for (int i = 1; i <= steps; ++i) {
          if (seconds > 0) host.advance(seconds / steps);
          const double t = double(i) / steps;
          finger = gfx::Point{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
          host.touch(kFinger, ui::TouchPhase::Moved, *finger);
        }
        settle();
        break;
      }
      case Kind::Up:
        if (!finger) return fail("up without a finger down");
        host.touch(kFinger, ui::TouchPhase::Ended, *finger);
        finger.reset();
        settle();
        break;
      case Kind::Type:
        if (!host.type(c.text)) return fail("nothing on screen takes text");
        settle();
        break;
      case Kind::Key: {
        const NamedKey* key = namedKey(c.text);
        if (!key || !host.type(key->text)) return fail("nothing on screen takes the key " + shownText(c.text));
        settle();
        break;
      }
      case Kind::Wait:
        host.advance(n[0]);
        break;
      case Kind::Background:
        host.enterBackground();
        settle();
        break;
      case Kind::Foreground:
        host.enterForeground();
        settle();
        break;
      case Kind::Shot: {
        std::string why;
        if (!host.writePng(c.text, &why)) return fail("could not write the picture " + shownText(c.text) + ": " + why);
        break;
      }
      case Kind::Expect:
      case Kind::ExpectNot: {
        auto window = ui::Window::keyWindow();
        if (window) window->layoutIfNeeded();
        const bool onScreen = window && showsText(*window, window->bounds(), c.text);
        if (c.kind == Kind::Expect && !onScreen) return fail("nothing on screen shows " + quotedText(c.text));
        if (c.kind == Kind::ExpectNot && onScreen) return fail("the screen shows " + quotedText(c.text));
        break;
      }
    }
  }
  return std::nullopt;
}

}  // namespace host
