#pragma once
// The maker server's routes of the stand-in, beside the built-in ones:
//   GET  /params/<name>/nokaru_rd1   the parameter file <catalogue>/params/<name>.json
//                                    (point the setting "online_param_base" at /params/<name>)
//   GET  /api/generalize             house ads of <catalogue>/maker/generalize.json whose
//                                    "gen_type" is among "type" (a comma list), paged by
//                                    "page" (from 1) and "psize"; a "cover" or "link" beginning
//                                    with "/" is made absolute on this server. {"count", "results"}.
//   GET  /api/invite_code/           {"status": 0, "invite_code": 100001, "ad_show_type": 0}
//   GET  /api/adremove_time/<id>     a period that ended an hour ago (ads are shown)
//   POST /api/advertise_statistics, /api/ad_show_statistics, /api/chapter_statistics,
//        /api/user_report/, GET /api/banner_statistics: {"ok": true}
// the online-book API of the "t/" base (the same host), from <catalogue>/maker/online_books.json
// ({"books": [book object + "longIntro", "zs_alias" and "booksites", each site with its
// "chapters" or with "generated" chapters (standin/TextGenerator.h)], "chapters": {link: text}}):
//   GET  /t/book/<id>                the book page; <id> is the number or the "zs_alias"; each
//                                    site without its chapters, with "chapter_count" and the
//                                    last chapter's name and link; a "cover" beginning with "/"
//                                    is made absolute on this server
//   GET  /t/booksite/<site id>       the site's chapters: [{"title", "link"}]
//   GET  /t/parser/?url=<link>       the chapter's plain text; 404 for an unknown link
//   POST /t/check_site_update/       raw JSON [{"id", "chapter_count"}]: the sites whose list is
//                                    longer than the count sent, with their whole list
// and the scrambler of the maker's answers (Knobs::scramble), with the same settings as the
// client: "scrambler_base_factor", "scrambler_trailer_offset", "scrambler_fixed_step".
#include <cstdint>
#include <string>
#include <string_view>

#include "standin/StandinServer.h"

namespace standin {

struct ScramblerValues {
  int64_t baseFactor = 3;
  int64_t trailerOffset = 17;
  int64_t fixedStep = 5;
};
// The values of the settings (read at each call).
ScramblerValues makerScramblerValues();
// The maker's scrambling: each printable byte ("!".."~") at index i of an n-byte text moves
// forward by baseFactor*n + i*fixedStep (wrapping as the client expects); the trailer
// alphabet[(fixedStep + trailerOffset) mod 94] is appended.
std::string makerScramble(std::string_view text);
std::string makerScramble(std::string_view text, const ScramblerValues& values);

void installMakerRoutes(StandinServer& server);

}  // namespace standin
