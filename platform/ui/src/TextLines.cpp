#include "TextLines.h"

#include <algorithm>
#include <optional>

#include "gfx/LineBreakRules.h"
#include "gfx/TextAdvances.h"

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

// A text measured once: its code points (as lines count them, by their first bytes) and the
// advance of every character the font reads in it. The width of any part of the text is the sum
// of its characters' advances taken in order from 0, plus the kerning per code point, exactly
// as lineWidth() gives it for that part, so the breaking below never measures a string again
// and chooses the very lines it chose when it did. (Stray continuation bytes at the start of a
// part belong to its first code point, as codePointStarts() of the part has it.)
class MeasuredText {
 public:
  MeasuredText(const gfx::Font& font, std::string_view text, double kerning) : kerning_(kerning) {
    starts_ = codePointStarts(text);
    gfx::CharAdvances chars = gfx::advancesOf(font, text);
    offsets_ = std::move(chars.offsets);
    widths_ = std::move(chars.widths);
    monotone_ = kerning >= 0;
    for (double w : widths_) monotone_ = monotone_ && w >= 0;
  }

  size_t count() const { return starts_.size() - 1; }
  // The byte offset of code point k (count(): the end).
  size_t offset(size_t k) const { return starts_[k]; }
  // The first code point that starts at or after byte `offset`.
  size_t indexAt(size_t offset) const {
    return size_t(std::lower_bound(starts_.begin(), starts_.end(), offset) - starts_.begin());
  }
  // No width goes down as a part grows: a part fits only if each of its prefixes does.
  bool monotone() const { return monotone_; }
  // The first character that starts at or after byte `offset`.
  size_t charAt(size_t offset) const {
    return size_t(std::lower_bound(offsets_.begin(), offsets_.end(), offset) - offsets_.begin());
  }
  // Adds to `sum`, from character `c` on, the advances of the characters that start before
  // byte `end`; `c` moves past them.
  void addUpTo(double& sum, size_t& c, size_t end) const {
    for (; c < offsets_.size() && offsets_[c] < end; ++c) sum += widths_[c];
  }
  // The width of a part of `points` code points whose advances sum to `sum`.
  double withKerning(double sum, size_t points) const { return kerning_ != 0 ? sum + kerning_ * double(points) : sum; }
  // The sum of the advances of bytes [from, to).
  double sumOf(size_t from, size_t to) const {
    double sum = 0;
    size_t c = charAt(from);
    addUpTo(sum, c, to);
    return sum;
  }

 private:
  double kerning_;
  bool monotone_ = true;
  std::vector<size_t> starts_;
  std::vector<size_t> offsets_;
  std::vector<double> widths_;
};

}  // namespace

double lineWidth(const gfx::Font& font, std::string_view text, double kerning) {
  double w = font.advance(text);
  if (kerning != 0) w += kerning * double(codePointStarts(text).size() - 1);
  return w;
}

std::string truncateLine(const gfx::Font& font, std::string_view text, double width, gfx::LineBreakMode mode,
                         double kerning) {
  const MeasuredText m(font, text, kerning);
  const size_t n = m.count();
  if (m.withKerning(m.sumOf(0, text.size()), n) <= width) return std::string(text);
  const double ellipsis = font.advances(std::u32string_view(U"\u2026", 1)).front();
  if (mode == gfx::LineBreakMode::TruncateHead) {
    size_t best = n;  // first kept code point
    for (size_t k = n; k-- > 0;) {
      double sum = ellipsis;
      size_t c = m.charAt(m.offset(k));
      m.addUpTo(sum, c, text.size());
      if (!(m.withKerning(sum, 1 + n - k) <= width)) break;
      best = k;
    }
    return kEllipsis + std::string(text.substr(m.offset(best)));
  }
  if (mode == gfx::LineBreakMode::TruncateMiddle) {
    size_t kept = 0;  // code points kept around the ellipsis
    for (size_t keep = 1; keep < n; ++keep) {
      const size_t head = (keep + 1) / 2, tail = keep / 2;
      double sum = 0;
      size_t c = 0;
      m.addUpTo(sum, c, m.offset(head));
      sum += ellipsis;
      c = m.charAt(m.offset(n - tail));
      m.addUpTo(sum, c, text.size());
      if (!(m.withKerning(sum, keep + 1) <= width)) break;
      kept = keep;
    }
    if (kept == 0) return kEllipsis;
    const size_t head = (kept + 1) / 2, tail = kept / 2;
    return std::string(text.substr(0, m.offset(head))) + kEllipsis + std::string(text.substr(m.offset(n - tail)));
  }
  // prefix[k]: the advances of the text before code point k, summed from the start as
  // lineWidth() sums them.
  std::vector<double> prefix(n + 1, 0.0);
  {
    double sum = 0;
    size_t c = 0;
    for (size_t k = 0; k <= n; ++k) {
      m.addUpTo(sum, c, m.offset(k));
      prefix[k] = sum;
    }
  }
  if (mode == gfx::LineBreakMode::Clip || mode == gfx::LineBreakMode::WordWrap ||
      mode == gfx::LineBreakMode::CharWrap) {
    size_t k = 0;
    while (k < n && m.withKerning(prefix[k + 1], k + 1) <= width) ++k;
    return std::string(text.substr(0, m.offset(k)));
  }
  // Tail: the longest prefix that fits with the ellipsis (binary search on code points), its
  // trailing spaces left out.
  auto trimmed = [&](size_t k) {
    while (k > 0 && m.offset(k) - m.offset(k - 1) == 1 && text[m.offset(k - 1)] == ' ') --k;
    return k;
  };
  size_t lo = 0, hi = n;
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    const size_t k = trimmed(mid);
    if (m.withKerning(prefix[k] + ellipsis, k + 1) <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  return std::string(text.substr(0, m.offset(trimmed(lo)))) + kEllipsis;
}

std::vector<std::string> breakLines(const gfx::Font& font, std::string_view text, double width, int maxLines,
                                    gfx::LineBreakMode mode, double kerning) {
  std::vector<std::string> lines;
  const bool wraps = mode == gfx::LineBreakMode::WordWrap || mode == gfx::LineBreakMode::CharWrap || maxLines != 1;
  // Measured once; every line below is found by walking the advances from its start.
  std::optional<MeasuredText> measured;
  if (wraps) measured.emplace(font, text, kerning);
  std::string_view rest = text;
  auto full = [&] { return maxLines > 0 && int(lines.size()) >= maxLines; };
  while (!full()) {
    const size_t nl = rest.find('\n');
    const std::string_view paragraph = rest.substr(0, nl);
    std::string_view para = paragraph;
    const bool lastParagraph = nl == std::string_view::npos;
    if (!wraps) {
      lines.emplace_back(para);
    } else {
      // Greedy wrap of one paragraph: its bytes from `from` on are still to place, code point
      // p the first that starts there or after.
      const MeasuredText& m = *measured;
      const size_t base = size_t(paragraph.data() - text.data());
      const size_t end = m.indexAt(base + paragraph.size());
      size_t from = 0;
      while (!full()) {
        const size_t p = m.indexAt(base + from);
        // The code points from p that fit one after another, and whether all of them do.
        size_t fit = 0;
        double sum = 0;
        size_t c = m.charAt(base + from);
        while (p + fit < end) {
          m.addUpTo(sum, c, m.offset(p + fit + 1));
          if (!(m.withKerning(sum, fit + 1) <= width)) break;
          ++fit;
        }
        const bool allFit = m.monotone()
                                ? p + fit == end
                                : m.withKerning(m.sumOf(base + from, base + paragraph.size()), end - p) <= width;
        if (allFit || para.empty() || p == end) {
          lines.emplace_back(para);
          para = {};
          break;
        }
        if (fit == 0) fit = 1;  // at least one character a line
        size_t cut = m.offset(p + fit) - base;
        if (mode != gfx::LineBreakMode::CharWrap) {
          // Back up to the last break opportunity: after a space or around a wide character,
          // but not before punctuation that may not begin a line (、，。 …).
          size_t best = 0;
          for (size_t k = 1; k <= fit; ++k) {
            const char32_t prev = codePointAt(paragraph, m.offset(p + k - 1) - base);
            const char32_t next = p + k < end ? codePointAt(paragraph, m.offset(p + k) - base) : U' ';
            if (prev != U' ' && gfx::mayNotBeginLine(next)) continue;
            if (prev == U' ' || isWide(prev) || isWide(next)) best = m.offset(p + k) - from - base;
          }
          if (best > 0) cut = from + best;
        }
        std::string line = trimRight(std::string(paragraph.substr(from, cut - from)));
        from = cut;
        while (from < paragraph.size() && paragraph[from] == ' ') ++from;
        para = paragraph.substr(from);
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
