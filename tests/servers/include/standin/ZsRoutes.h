#pragma once
// The ZS service's routes of the stand-in, under a path prefix that holds the client's ZS
// domain word (default "/zsvcbook", matching the client's default bases), from
// <catalogue>/zs/books.json ({"books": [book + "sources", each source with its "chapters" or
// with "generated" chapters (standin/TextGenerator.h)],
// "chapters": {link: {"title", "body"}}}):
//   GET <prefix>/api/toc?view=summary&book=<id>   the book's sources (no chapters, with
//                                                "chaptersCount"); [] for an unknown book
//   GET <prefix>/api/toc/<source id>?view=chapters  {"_id", "link", "name", "chapters"}; 404
//                                                for an unknown source
//   GET <prefix>/chapter/<link, URL-encoded>      {"ok": true, "chapter": {"title", "body"}};
//                                                {"ok": false} for an unknown link. The link is
//                                                taken from the raw path and decoded once, so
//                                                an encoded "/" stays inside the link.
//   GET <prefix>/api/book/<id>                    the book's page (without its sources)
// Client settings for a server at BASE: "zs_api_base" = BASE<prefix>/api, "zs_chapter_base"
// = BASE<prefix>/chapter/, "zs_image_base" = BASE<prefix>/img.
#include <string>

#include "standin/StandinServer.h"

namespace standin {

void installZsRoutes(StandinServer& server, const std::string& prefix = "/zsvcbook");

}  // namespace standin
