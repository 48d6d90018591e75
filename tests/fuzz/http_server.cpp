// The HTTP server on any bytes of one connection: request lines, headers, query and form
// fields, chunked bodies and multipart uploads streamed to disk. Uploaded parts land only in
// the upload folder, under names the server makes; each part's size is what was stored.
#include <filesystem>

#include "FuzzSupport.h"
#include "net/HttpServer.h"

namespace {
namespace fs = std::filesystem;

struct Fixture {
  net::HttpServer server;
  fs::path uploads = fuzz::home() / "uploads";
  std::vector<net::ServerRequest::Part> parts;

  Fixture() {
    server.get("/books/([0-9]+)/chapters/(.*)", [](const net::ServerRequest& req, net::ServerResponse& res) {
      res.body = req.matches.at(1) + req.matches.at(2) + req.param("p").value_or("");
    });
    server.get("/files/book.txt", [](const net::ServerRequest& req, net::ServerResponse& res) {
      res.setRangedContent(req, std::string(1000, 'x'), "text/plain");
    });
    server.post("/form", [](const net::ServerRequest& req, net::ServerResponse& res) {
      for (const auto& [key, value] : req.params) res.body += key + "=" + value + "\n";
    });
    server.postUpload("/upload", uploads, [this](const net::ServerRequest& req, net::ServerResponse& res) {
      parts = req.parts;
      res.body = std::to_string(req.parts.size());
    });
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  fixture.parts.clear();
  fuzz::emptyFolder(fixture.uploads);
  fixture.server.serveBytes(fuzz::text(data, size));
  for (const auto& part : fixture.parts) {
    if (part.file.empty()) continue;
    FUZZ_CHECK(part.file.parent_path() == fixture.uploads);
    std::error_code ec;
    if (fs::exists(part.file, ec)) FUZZ_CHECK(fs::file_size(part.file) == part.size);
  }
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(fuzz::home(), ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // Nothing but the upload folder's own files appears beside the scratch folders.
    auto relative = it->path().lexically_relative(fuzz::home());
    auto top = *relative.begin();
    FUZZ_CHECK(top == "uploads" || top == "data" || top == "inputs");
  }
  return 0;
}
