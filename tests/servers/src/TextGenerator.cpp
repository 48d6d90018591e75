/*
 * Builds repeatable Chinese chapter titles, chapter bodies and chapter links for generated books,
 * all driven by a seed and a chapter number. Every output draws from a small splitmix64 generator
 * seeded by randomFor, so the same seed and chapter always give the same text on any platform.
 * Titles and bodies use different seeds, so their draws do not share a stream. Links are the
 * book's link plus "<chapter>.html", and generatedChapterOfLink reverses that format strictly.
 */
#include "standin/TextGenerator.h"

#include <array>

namespace standin {
namespace {

// splitmix64: small, fast and the same everywhere.
struct Random {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  template <size_t N>
  const char* pick(const std::array<const char*, N>& list) {
    // The choice is next() modulo the list size.
    return list[next() % N];
  }
};

constexpr std::array<const char*, 16> kWho = {
    "少年", "老船夫",       "守灯人", "她",         "书院的先生", "赶路的商人", "邻家的姑娘", "小师弟",
    "掌柜", "远方来的客人", "他",     "年迈的祖母", "山里的猎户", "抄书的学生", "摆渡人",     "看门的老人"};
constexpr std::array<const char*, 16> kWhen = {
    "天刚亮的时候", "傍晚",       "雨停以后", "夜深时",       "第二天一早",   "过了许久", "那一年冬天", "午后",
    "风起的时候",   "回来的路上", "灯下",     "月亮升起来时", "集市散了以后", "入秋之后", "半夜里",     "清晨"};
constexpr std::array<const char*, 16> kDid = {
    "沿着石阶慢慢往上走", "把信折好放进怀里", "站在渡口望着江面",     "点亮了屋檐下的灯笼",
    "翻开那本旧账簿",     "把茶碗轻轻放下",   "推开了吱呀作响的木门", "数着桥上的石板",
    "在院子里扫着落叶",   "抬头看了看天色",   "把柴火添进灶膛",       "低声念着一首旧诗",
    "替远行的人收拾行囊", "在纸上写下几个字", "听着窗外的雨声",       "把船缆系在老柳树上"};
constexpr std::array<const char*, 16> kThought = {
    "心里却想着山那边的事",   "仿佛什么都没有发生过", "谁也没有说话",       "远处传来几声犬吠",
    "炉火映红了半边墙",       "河水比往常涨得更高",   "风里带着桂花的香气", "那盏灯一直亮到天明",
    "街上的行人渐渐多了起来", "屋里只剩下钟摆的声音", "云从山口慢慢散开",   "檐角的铜铃响了一下",
    "路边的野花开得正好",     "他忽然想起了祖父的话", "她笑了笑，没有回答", "一切都和昨天一样"};
constexpr std::array<const char*, 8> kSaid = {"“明天还要早起。”", "“路还长着呢。”",  "“你回来了。”",
                                              "“再等一等吧。”",   "“这件事不急。”",  "“灯还亮着吗？”",
                                              "“先喝口热茶。”",   "“记得把门关好。”"};
constexpr std::array<const char*, 16> kTitleA = {"灯火", "渡口", "来信", "远行", "山路", "旧书", "雨夜", "石桥",
                                                 "归期", "晚钟", "客栈", "长街", "春水", "秋声", "炉边", "江风"};
constexpr std::array<const char*, 8> kTitleB = {"初见", "未眠", "如故", "渐远", "将至", "依旧", "无声", "有约"};
constexpr std::array<const char*, 10> kDigits = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

// 1..999 in Chinese numerals ("十二", "一百零五").
std::string chineseNumber(int n) {
  // Values outside 1..999 fall back to decimal digits.
  if (n <= 0 || n >= 1000) return std::to_string(n);
  std::string out;
  const int h = n / 100, t = n / 10 % 10, u = n % 10;
  if (h) out += std::string(kDigits[h]) + "百";
  // A leading one with no hundreds is written bare, so 12 gives 十二, while 110 gives 一百一十.
  if (t)
    out += (t == 1 && !h ? std::string() : std::string(kDigits[t])) + "十";
  else if (h && u)
    out += "零";
  if (u) out += kDigits[u];
  return out;
}

size_t codePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

Random randomFor(uint64_t seed, int chapter) { return Random{seed * 1000003ull + static_cast<uint64_t>(chapter)}; }

}  // namespace

std::string generatedChapterTitle(uint64_t seed, int chapter) {
  // The seed is xored with a constant first, so a chapter's title draws do not repeat the start of
  // its body's draws.
  Random r = randomFor(seed ^ 0x5eedull, chapter);
  return "第" + chineseNumber(chapter) + "章 " + r.pick(kTitleA) + r.pick(kTitleB);
}

std::string generatedChapterText(uint64_t seed, int chapter, int length) {
  Random r = randomFor(seed, chapter);
  std::string text;
  size_t count = 0;
  // Whole paragraphs are added until the count reaches length, so the text usually runs past it; a
  // length of zero or less gives an empty string.
  while (count < static_cast<size_t>(length)) {
    std::string paragraph = "　　";
    // Each paragraph starts with two full-width spaces and has 3 to 6 sentences, each built as
    // when, who, did and thought, and about one in four is followed by a spoken line.
    const int sentences = 3 + static_cast<int>(r.next() % 4);
    for (int i = 0; i < sentences; ++i) {
      paragraph += std::string(r.pick(kWhen)) + "，" + r.pick(kWho) + r.pick(kDid) + "，" + r.pick(kThought);
      paragraph += r.next() % 4 == 0 ? std::string("。") + r.pick(kSaid) : std::string("。");
    }
    if (!text.empty()) text += "\n";
    text += paragraph;
    // The added one stands for the newline that joins this paragraph to the next one.
    count += codePoints(paragraph) + 1;
  }
  return text;
}

std::string generatedChapterLink(const GeneratedBook& book, int chapter) {
  return book.link + std::to_string(chapter) + ".html";
}

std::optional<int> generatedChapterOfLink(const GeneratedBook& book, const std::string& link) {
  // The link must start with the book's link, and a book with an empty link matches nothing.
  if (book.link.empty() || link.compare(0, book.link.size(), book.link) != 0) return std::nullopt;
  std::string rest = link.substr(book.link.size());
  // Requires at least one character before ".html".
  if (rest.size() <= 5 || rest.compare(rest.size() - 5, 5, ".html") != 0) return std::nullopt;
  rest.resize(rest.size() - 5);
  int n = 0;
  for (char c : rest) {
    // Stops before n can pass about a million digits' worth, so the int cannot overflow on a long
    // number.
    if (c < '0' || c > '9' || n > 100000) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  // Rejects zero, leading zeros and numbers past the book's chapter count, so only the exact form
  // from generatedChapterLink is accepted. With link "b/", "b/12.html" gives 12 but "b/012.html"
  // gives nothing.
  if (n < 1 || n > book.chapters || rest.front() == '0') return std::nullopt;
  return n;
}

}  // namespace standin
