// The HTTP server's limits on what a peer sends, on inputs far larger and slower than a fuzz
// input: the input is a script of bytes, pauses and repeats. "\x01" and a byte n: n tenths of
// a second pass before the next byte; "\x02", a byte k and a byte m: the last k bytes (at most
// 64) again m times 1024 times (the whole at most 8 MiB). Whatever arrives, no route sees more
// headers or a larger body than the limits let through, and every answer is whole HTTP.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "net/HttpServer.h"

namespace {

constexpr size_t kMaxExpanded = 8u << 20;

struct Fixture {
  net::HttpServer server;
  net::ServerLimits limits;
  size_t seenHeaders = 0, seenHeaderBytes = 0, seenBody = 0;

  Fixture() {
    limits.maxHeaderCount = 20;
    limits.maxHeaderBytes = 4096;
    limits.maxPlainBody = 8192;
    server.setLimits(limits);
    auto look = [this](const net::ServerRequest& req, net::ServerResponse& res) {
      seenHeaders = std::max(seenHeaders, req.headers.size());
      size_t bytes = 0;
      for (const auto& [k, v] : req.headers) bytes += k.size() + v.size();
      seenHeaderBytes = std::max(seenHeaderBytes, bytes);
      seenBody = std::max(seenBody, req.body.size());
      res.body = std::to_string(req.body.size());
    };
    server.route("*", "/plain", look);
    server.setFallback(look);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  std::string_view script = fuzz::text(data, size);
  std::string input;
  std::vector<std::pair<size_t, double>> pauses;
  while (!script.empty()) {
    const uint8_t op = fuzz::takeByte(script);
    if (op == 1) {
      pauses.emplace_back(input.size(), fuzz::takeByte(script) / 10.0);
    } else if (op == 2) {
      const size_t k = std::min<size_t>({fuzz::takeByte(script), 64, input.size()});
      const size_t times = size_t(fuzz::takeByte(script)) * 1024;
      const std::string piece = input.substr(input.size() - k);
      const size_t room = input.size() < kMaxExpanded ? kMaxExpanded - input.size() : 0;
      const size_t count = piece.empty() ? 0 : std::min(times, room / piece.size());
      // Appended by doubling, not piece by piece: 8 Mi one-byte appends take seconds under the
      // sanitizers, which would be the harness's time, not the server's.
      const size_t start = input.size();
      const size_t end = start + count * piece.size();
      input.reserve(end + script.size());  // and the script's plain bytes after it
      if (count > 0) input += piece;
      // What is appended so far is whole pieces: append it again, up to the end.
      while (input.size() < end) input.append(input, start, std::min(input.size() - start, end - input.size()));
    } else {
      input.push_back(char(op));
    }
  }
  fixture.seenHeaders = fixture.seenHeaderBytes = fixture.seenBody = 0;
  const std::string answer = fixture.server.serveBytes(input, pauses);
  FUZZ_CHECK(fixture.seenHeaders <= fixture.limits.maxHeaderCount);
  FUZZ_CHECK(fixture.seenHeaderBytes <= fixture.limits.maxHeaderBytes);
  FUZZ_CHECK(fixture.seenBody <= fixture.limits.maxPlainBody);
  FUZZ_CHECK(answer.empty() || answer.rfind("HTTP/1.1 ", 0) == 0);
  return 0;
}
