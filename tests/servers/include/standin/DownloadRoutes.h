#pragma once
// The maker server's downloadable books and fonts, from <catalogue>/maker/download_books.json:
//   {"books": [book detail object + stand-in keys], "fonts": [resource object + stand-in keys]}
// Stand-in keys of a book (never sent in its detail):
//   "file"         catalogue path of the file's bytes (else "body": the text itself)
//   "served_name"  the file name the download is redirected to (default "<name>.<format>")
//   "location_gb2312"  send the Location in GB 18030 bytes with "Content-Type: text/html;
//                  charset=gb2312" (as the maker's server does for Chinese names)
//   "disposition"  a "Content-Disposition" header on the redirect
// Stand-in keys of a font: "file" or "body" as above, or "fixture_font": the name of a font of
// tests/fixtures/fonts (beside the catalogue folder); its "res_url" is a path of this server.
// Routes:
//   GET /api/books/<id>       the book's detail ("cover_url" made absolute); 404 when unknown
//   GET /download/book/<id>   302 to /download/file/<id>/<served name>; 404 when unknown
//   GET /download/file/<id>/<served name>   the bytes (Range honoured; the generic knobs, e.g.
//                             ignoreRange, chunkSize/chunkDelay, stallAfter, apply by path)
//   GET /api/res              {"count", "next": null, "previous": null, "results": [fonts]}
//   GET <res_url>             the font's bytes
//   GET <cover>_l.jpg         the large cover of a book whose "cover_url" is a catalogue image
#include "standin/StandinServer.h"

namespace standin {

void installDownloadRoutes(StandinServer& server);

}  // namespace standin
