/*
 * Builds a fixed store catalogue once, on first use: 360 books laid out by the category table, the
 * rankings and the hot words. It also draws each book's cover as a PNG on demand. Titles and
 * authors step through word tables by position. Intros, status, chapter counts and dates come from
 * different bit ranges of a hash of the book number, so every run yields the same catalogue.
 * Covers are rendered lazily and kept in a cache keyed by book number and guarded by a mutex.
 */
#include "standin/Catalogue.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include <gfx/ImageContext.h>

namespace standin {
namespace {
using nlohmann::json;

// The book at position p has number 800001 + p, and its site has id 900001 + p.
constexpr int64_t kFirstBook = 800001;
constexpr int64_t kFirstSite = 900001;

// 20 heads times 18 tails give exactly 360 titles, one for each book, so no two books share a
// title.
const std::vector<std::string> kTitleHeads = {"星河", "青云", "长风", "孤城", "烟雨", "寒江", "落雪",
                                              "明月", "荒原", "古道", "春山", "夜航", "白鹿", "归途",
                                              "天涯", "沧海", "锦绣", "长安", "江湖", "人间"};
const std::vector<std::string> kTitleTails = {"旧梦", "行记", "山河", "问剑", "听雨", "归来", "传奇", "纪事", "长歌",
                                              "远行", "灯火", "故人", "微光", "浮生", "万里", "余烬", "晨钟", "秋声"};
const std::vector<std::string> kSurnames = {"林", "沈", "顾", "苏", "陆", "叶", "萧", "江", "许", "温", "程", "秦"};
const std::vector<std::string> kGivenNames = {"问溪", "听澜", "南风", "北辰", "青禾",
                                              "远山", "一舟", "知秋", "若水", "清川"};
const std::vector<std::string> kHeroes = {"阿照", "小满", "云舟", "长歌", "晚晴", "思远", "青黛", "白石"};
const std::vector<std::string> kPlaces = {"边城", "渡口", "山寺", "旧街", "雪原", "海岛", "书院", "古镇"};
const std::vector<std::string> kDeeds = {"寻找失散多年的亲人", "守着一盏不灭的灯",   "追查一桩陈年旧案",
                                         "学一门失传的手艺",   "走完祖父没走完的路", "等待一封迟到的回信"};
const std::vector<std::string> kTurns = {"一场大雨改变了一切。", "直到那位陌生人敲响了门。", "命运从那一夜开始转弯。",
                                         "却没想到故事才刚刚开始。", "而答案藏在最不起眼的地方。"};

// Sub-categories with their sizes, in display order under their top-level names.
struct SubCategory {
  const char* name;
  int books;
};
struct TopCategory {
  const char* name;
  std::vector<SubCategory> subs;
};
// The sizes add up to 360 books: 256 male, 78 female and 26 published. A size of 0 still lists the
// sub-category, with no books.
const std::vector<TopCategory> kCategories = {
    {"男生", {{"玄幻", 75}, {"奇幻", 40}, {"武侠", 31}, {"仙侠", 30}, {"都市", 35}, {"历史", 25}, {"军事", 20}}},
    {"女生", {{"古代言情", 30}, {"现代言情", 28}, {"幻想言情", 20}}},
    {"出版", {{"文学", 23}, {"散文", 3}, {"诗集", 0}}},
};

struct Ranking {
  const char* id;
  const char* title;
  bool male;
  size_t first;  // first book position
  size_t count;
};
// The ranges follow one another without gaps or overlaps and together cover positions 0 to 359, so
// each book sits in exactly one listed ranking.
const std::vector<Ranking> kRankings = {
    {"54d42d92321052167dfb75e3", "追书最热榜 Top100", true, 0, 40},
    {"54d42d92321052167dfb75e4", "追书完结榜", true, 40, 30},
    {"54d42d92321052167dfb75e5", "读者留存率榜", true, 70, 25},
    {"54d42d92321052167dfb75e6", "追书好评榜", true, 95, 20},
    {"54d42d92321052167dfb75e7", "青云月票榜", true, 115, 30},
    {"54d42d92321052167dfb75e8", "长风畅销榜", true, 145, 25},
    {"54d42d92321052167dfb75e9", "星河新书榜", true, 170, 20},
    {"54d42d92321052167dfb75ea", "书友推荐榜", true, 190, 20},
    {"54d42d92321052167dfb75eb", "潜力作品榜", true, 210, 15},
    {"54d42d92321052167dfb7600", "追书最热榜", false, 225, 30},
    {"54d42d92321052167dfb7601", "追书完结榜", false, 255, 25},
    {"54d42d92321052167dfb7602", "女频留存率榜", false, 280, 20},
    {"54d42d92321052167dfb7603", "追书口碑榜", false, 300, 10},
    {"54d42d92321052167dfb7604", "女频月票榜", false, 310, 20},
    {"54d42d92321052167dfb7605", "言情畅销榜", false, 330, 27},
    {"54d42d92321052167dfb7606", "新书潜力榜", false, 357, 3},
};

// Writes the number as 22 zero-padded lowercase hex digits after "5c", 24 characters in all. For
// example, 800001 is 0xc3501, which gives "5c", 17 zeros and "c3501"; this is the form the ZS book
// route's pattern accepts.
std::string zsAlias(int64_t number) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "5c%022llx", static_cast<unsigned long long>(number));
  return buf;
}

// Spreads every input bit across the result, so neighbouring book numbers get unrelated hashes. It
// keeps no state, so a number always maps to the same value.
uint64_t mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

// Picks by remainder. Callers shift one hash by different amounts so that each choice for a book
// comes from different bits.
template <class T>
const T& pick(const std::vector<T>& stock, uint64_t seed) {
  return stock[seed % stock.size()];
}

// position counts books across all categories in table order and becomes the book's index in
// c.books, which the rankings, hot words and other routes rely on.
StoreCatalogue build() {
  StoreCatalogue c;
  size_t position = 0;
  for (const auto& top : kCategories) {
    json subs = json::array();
    for (const auto& sub : top.subs) {
      subs.push_back(sub.name);
      for (int k = 0; k < sub.books; ++k, ++position) {
        const int64_t number = kFirstBook + static_cast<int64_t>(position);
        const uint64_t h = mix(static_cast<uint64_t>(number));
        // Position 0 gives heads[0] + tails[0], "星河旧梦". Position 20 wraps back to the first head
        // and moves on to the next tail.
        const std::string title =
            kTitleHeads[position % kTitleHeads.size()] + kTitleTails[position / kTitleHeads.size()];
        // Authors combine 12 surnames with 10 given names, so author names repeat every 120 books.
        const std::string author =
            kSurnames[position % kSurnames.size()] + kGivenNames[(position / kSurnames.size()) % kGivenNames.size()];
        const std::string hero = pick(kHeroes, h);
        const std::string place = pick(kPlaces, h >> 8);
        const std::string deed = pick(kDeeds, h >> 16);
        const std::string shortIntro = hero + "在" + place + deed + "，" + pick(kTurns, h >> 24);
        const std::string longIntro = shortIntro + "\n" + "这是" + author + "写下的第" +
                                      std::to_string(1 + (h >> 32) % 9) + "部长篇。" + place + "的风吹过" + hero +
                                      "的少年时代，也吹过那些没有说完的约定。" + pick(kTurns, h >> 40) + "\n" +
                                      "书中人物皆为虚构，" + "章节由本站每日更新。";
        // A remainder of 0 out of 3 marks a book finished. Chapter counts run from 12 to 71,
        // months from 1 to 12, days from 1 to 28 (valid in every month) and hours from 0 to 23.
        const bool serial = (h >> 12) % 3 != 0;
        const int chapters = 12 + static_cast<int>((h >> 20) % 60);
        char modified[40];
        std::snprintf(modified, sizeof modified, "2015-%02d-%02dT%02d:30:00+08:00",
                      1 + static_cast<int>((h >> 28) % 12), 1 + static_cast<int>((h >> 36) % 28),
                      static_cast<int>((h >> 44) % 24));
        // Each book gets a single site. Its "generated" block holds the book number as seed, the
        // chapter count and a length of 1500.
        json site = {{"id", kFirstSite + static_cast<int64_t>(position)},
                     {"domain", pick(std::vector<std::string>{"星河书苑", "青云书阁", "长风文库"}, h >> 48)},
                     {"link", "http://store.example.cn/b/" + std::to_string(number) + "/"},
                     {"gmt_modified", modified},
                     {"generated", {{"seed", number}, {"chapters", chapters}, {"length", 1500}}}};
        c.books.push_back(json{{"_id", number},
                               {"zs_alias", zsAlias(number)},
                               {"title", title},
                               {"author", author},
                               {"shortIntro", shortIntro},
                               {"longIntro", longIntro},
                               {"cover", "/store/covers/" + std::to_string(number) + ".png"},
                               {"category", sub.name},
                               {"publishStatus", serial ? "连载中" : "已完结"},
                               {"follow_count", static_cast<int64_t>(h % 50000)},
                               {"booksites", json::array({site})}});
      }
    }
    c.categories.push_back(json{{"name", top.name}, {"subcate", subs}});
  }
  for (const auto& r : kRankings) {
    json rank = {{"_id", r.id}, {"title", r.title}, {"cover", "/ranking-covers/" + std::string(r.id) + ".png"}};
    (r.male ? c.male : c.female).push_back(rank);
    std::vector<size_t> books;
    // The size check keeps a range that would run past the book list from indexing outside it.
    for (size_t i = 0; i < r.count && r.first + i < c.books.size(); ++i) books.push_back(r.first + i);
    c.rankingBooks[r.id] = books;
  }
  // The XR store's hot ranking: asked by its id, listed in neither gender.
  c.rankingBooks["564547c694f1c6a144ec979b"] = {3, 14, 25, 36, 47, 58, 69, 80, 91, 102, 113, 124, 135, 146};
  // Hot words are six titles followed by four authors, taken from fixed positions that all lie
  // below 360.
  for (size_t i : {0, 41, 76, 120, 200, 333}) c.hotWords.push_back(c.books[i]["title"].get<std::string>());
  for (size_t i : {2, 15, 27, 64}) c.hotWords.push_back(c.books[i]["author"].get<std::string>());
  return c;
}

// Converts a hue in degrees, with saturation and value from 0 to 1, into an opaque color. fmod
// wraps larger hues: 300 + 180 = 480 becomes 120, which falls in sector 2, and sector 5 takes the
// default branch.
gfx::Color hsv(double h, double s, double v) {
  h = std::fmod(h, 360.0) / 60.0;
  const int i = static_cast<int>(h);
  const double f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0:
      return gfx::Color(v, t, p, 1);
    case 1:
      return gfx::Color(q, v, p, 1);
    case 2:
      return gfx::Color(p, v, t, 1);
    case 3:
      return gfx::Color(p, q, v, 1);
    case 4:
      return gfx::Color(t, p, v, 1);
    default:
      return gfx::Color(v, p, q, 1);
  }
}

}  // namespace

// Accepts either the numeric id as decimal text, such as "800001", or the 24-character alias. The
// scan is linear and returns the first match; empty text never matches.
std::optional<size_t> StoreCatalogue::find(const std::string& id) const {
  if (id.empty()) return std::nullopt;
  for (size_t i = 0; i < books.size(); ++i) {
    if (books[i]["_id"].dump() == id || books[i]["zs_alias"].get<std::string>() == id) return i;
  }
  return std::nullopt;
}

// Built on the first call only. A function-local static is initialized once even if several
// threads call first, and every later call shares the same object.
const StoreCatalogue& storeCatalogue() {
  static const StoreCatalogue catalogue = build();
  return catalogue;
}

std::optional<std::string> storeCoverPng(int64_t bookNumber) {
  const auto& c = storeCatalogue();
  // Numbers outside the built range have no cover; for example, 800000 and 800361 both give
  // nullopt.
  if (bookNumber < kFirstBook || bookNumber >= kFirstBook + static_cast<int64_t>(c.books.size())) return std::nullopt;
  static std::mutex mutex;
  static std::map<int64_t, std::string> drawn;
  // The lock covers both the cache lookup and the drawing, so two requests for the same book draw
  // it only once.
  std::lock_guard<std::mutex> lock(mutex);
  auto it = drawn.find(bookNumber);
  if (it != drawn.end()) return it->second;
  // The hue runs from 0 to 359. The circle's radius runs from 14 to 29, and its position moves
  // with other bits of the same hash.
  const uint64_t h = mix(static_cast<uint64_t>(bookNumber) * 7919);
  const double hue = static_cast<double>(h % 360);
  gfx::Image image = gfx::ImageContext::render({100, 135}, true, 2, [&](gfx::Canvas& canvas) {
    canvas.setFillColor(hsv(hue, 0.55, 0.72));
    canvas.fillRect({0, 0, 100, 135});
    canvas.setFillColor(hsv(hue + 30, 0.45, 0.88));
    canvas.fillRect({0, 92, 100, 43});
    canvas.setFillColor(hsv(hue + 180, 0.35, 0.95));
    const double r = 14 + static_cast<double>((h >> 9) % 16);
    canvas.fillEllipse({20 + static_cast<double>((h >> 13) % 40), 22 + static_cast<double>((h >> 17) % 30), r, r});
    canvas.setStrokeColor(gfx::Color(1, 1, 1, 0.85));
    canvas.setLineWidth(2);
    canvas.strokeRect({8, 8, 84, 119});
    canvas.setFillColor(gfx::Color(1, 1, 1, 0.9));
    // Three bars under the image, each 14 units shorter than the one above and trimmed by up to 9
    // more.
    for (int line = 0; line < 3; ++line)
      canvas.fillRect({16, 100 + line * 9.0, 68 - line * 14.0 - static_cast<double>((h >> (20 + line)) % 10), 4});
  });
  auto png = image.pngData();
  // A failed encode is not cached, so the next request for that book tries again.
  if (!png) return std::nullopt;
  drawn[bookNumber] = *png;
  return *png;
}

}  // namespace standin
