#include "TextLines.h"

#include <algorithm>

#include "gfx/LineBreakRules.h"

namespace ui::detail {

namespace {

const char* const kEllipsis = "\xE2\x80\xA6";

// Byte offsets where code points start, plus the end.
std::vector<size_t> codePointStarts(std::string_view s) {
  std::vector<size_t> out;
  for (size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) out.push_back(i);
  out.push_back(s.size());
  return out;
}

char32_t codePointAt(std::string_view s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return c;
  int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
  char32_t cp = c & (0x3F >> n);
  for (int k = 1; k <= n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return cp;
}

bool isWide(char32_t c) { return c >= 0x2E80; }

std::string trimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

double lineWidth(const gfx::Font& font, std::string_view text, double kerning) {
  double w = font.advance(text);
  if (kerning != 0) w += kerning * double(codePointStarts(text).size() - 1);
  return w;
}

std::string truncateLine(const gfx::Font& font, std::string_view text, double width, gfx::LineBreakMode mode,
                         double kerning) {
  if (lineWidth(font, text, kerning) <= width) return std::string(text);
  const auto starts = codePointStarts(text);
  const size_t n = starts.size() - 1;
  auto fits = [&](const std::string& s) { return lineWidth(font, s, kerning) <= width; };
  if (mode == gfx::LineBreakMode::TruncateHead) {
    size_t best = n;  // first kept code point
    for (size_t k = n; k-- > 0;) {
      std::string s = kEllipsis + std::string(text.substr(starts[k]));
      if (!fits(s)) break;
      best = k;
    }
    return kEllipsis + std::string(text.substr(starts[best]));
  }
  if (mode == gfx::LineBreakMode::TruncateMiddle) {
    std::string best = kEllipsis;
    for (size_t keep = 1; keep < n; ++keep) {
      const size_t head = (keep + 1) / 2, tail = keep / 2;
      std::string s =
          std::string(text.substr(0, starts[head])) + kEllipsis + std::string(text.substr(starts[n - tail]));
      if (!fits(s)) break;
      best = s;
    }
    return best;
  }
  if (mode == gfx::LineBreakMode::Clip || mode == gfx::LineBreakMode::WordWrap ||
      mode == gfx::LineBreakMode::CharWrap) {
    size_t k = 0;
    while (k < n && lineWidth(font, text.substr(0, starts[k + 1]), kerning) <= width) ++k;
    return std::string(text.substr(0, starts[k]));
  }
  // Tail: the longest prefix that fits with the ellipsis (binary search on code points).
  size_t lo = 0, hi = n;
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    if (fits(trimRight(std::string(text.substr(0, starts[mid]))) + kEllipsis))
      lo = mid;
    else
      hi = mid - 1;
  }
  return trimRight(std::string(text.substr(0, starts[lo]))) + kEllipsis;
}

std::vector<std::string> breakLines(const gfx::Font& font, std::string_view text, double width, int maxLines,
                                    gfx::LineBreakMode mode, double kerning) {
  std::vector<std::string> lines;
  const bool wraps = mode == gfx::LineBreakMode::WordWrap || mode == gfx::LineBreakMode::CharWrap || maxLines != 1;
  std::string_view rest = text;
  auto full = [&] { return maxLines > 0 && int(lines.size()) >= maxLines; };
  while (!full()) {
    const size_t nl = rest.find('\n');
    std::string_view para = rest.substr(0, nl);
    const bool lastParagraph = nl == std::string_view::npos;
    if (!wraps) {
      lines.emplace_back(para);
    } else {
      // Greedy wrap of one paragraph.
      while (!full()) {
        if (lineWidth(font, para, kerning) <= width || para.empty()) {
          lines.emplace_back(para);
          para = {};
          break;
        }
        const auto starts = codePointStarts(para);
        size_t fit = 0;  // code points that fit
        while (fit + 1 < starts.size() && lineWidth(font, para.substr(0, starts[fit + 1]), kerning) <= width) ++fit;
        if (fit == 0) fit = 1;  // at least one character a line
        size_t cut = starts[fit];
        if (mode != gfx::LineBreakMode::CharWrap) {
          // Back up to the last break opportunity: after a space or around a wide character,
          // but not before punctuation that may not begin a line (、，。 …).
          size_t best = 0;
          for (size_t k = 1; k <= fit && k < starts.size(); ++k) {
            const char32_t prev = codePointAt(para, starts[k - 1]);
            const char32_t next = k < starts.size() - 1 ? codePointAt(para, starts[k]) : U' ';
            if (prev != U' ' && gfx::mayNotBeginLine(next)) continue;
            if (prev == U' ' || isWide(prev) || isWide(next)) best = starts[k];
          }
          if (best > 0) cut = best;
        }
        std::string line = trimRight(std::string(para.substr(0, cut)));
        para = para.substr(cut);
        while (!para.empty() && para.front() == ' ') para = para.substr(1);
        if (full()) break;
        lines.push_back(line);
        if (para.empty()) break;
      }
      if (full() && !para.empty()) {
        // The text goes on beyond the last line: cut the last line by the mode.
        std::string last = lines.back() + " " + std::string(para);
        if (!lastParagraph) last += " " + std::string(rest.substr(nl + 1));
        if (mode != gfx::LineBreakMode::WordWrap && mode != gfx::LineBreakMode::CharWrap &&
            mode != gfx::LineBreakMode::Clip)
          lines.back() = truncateLine(font, last, width, mode, kerning);
        return lines;
      }
    }
    if (lastParagraph) break;
    rest = rest.substr(nl + 1);
    if (full()) {
      if (mode != gfx::LineBreakMode::WordWrap && mode != gfx::LineBreakMode::CharWrap &&
          mode != gfx::LineBreakMode::Clip)
        lines.back() = truncateLine(font, lines.back() + " " + std::string(rest), width, mode, kerning);
      return lines;
    }
  }
  // One line that is too wide (no wrapping): cut by the mode.
  for (auto& l : lines)
    if (lineWidth(font, l, kerning) > width) l = truncateLine(font, l, width, mode, kerning);
  return lines;
}

}  // namespace ui::detail
