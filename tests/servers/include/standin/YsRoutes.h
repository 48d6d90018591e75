#pragma once
// The YS service's routes of the stand-in, under a path prefix (default "/ysvc"), from
// <catalogue>/ys/books.json:
//   {"esid": text, "pageSize": n, "books": [book]}
//   book: the service's book keys ("nid", "gid", "novelName", ...) with either "chapters":
//         [{"chapterName", "chapterUrl", "sort" (default: place + 1), "status", "content"}]
//         or "generate": {"count", "chapterName", "chapterUrl", "content"} ("{n}" in each text
//         becomes the chapter's number); "missing": [sort] chapters without a text; "bare":
//         true answers texts without the "readings" wrapper. A chapter without "content" has
//         no text.
//   GET <prefix>/ta/listAjax.m?esid=&nid=&o=0&p=<page>
//        {"esid", "currentPage", "chapters": [{"chapterName", "chapterUrl" (percent-encoded),
//        "sort", "status"}]}, pageSize chapters per page from page 1; a page past the end
//        answers the last page's number and no chapters; 404 for an unknown book.
//   GET <prefix>/ta/showAjax.m?esid=&gid=&nid=&st=<sort>[&cu=]
//        {"readings": [text]} (or the text itself for a "bare" book), text = {"chapterName",
//        "content", "cu", "sort", "nextChapter", "previewChapter", "nextChapterUrl",
//        "nextTwoChapterUrl", "preChapterUrl", "lastChapterName", "lastChapterSort"}; 404 for
//        an unknown book or a chapter without a text.
// Client setting for a server at BASE: "ys_host_base" = BASE<prefix>/ (with the "/").
#include <string>

#include "standin/StandinServer.h"

namespace standin {

void installYsRoutes(StandinServer& server, const std::string& prefix = "/ysvc");

}  // namespace standin
