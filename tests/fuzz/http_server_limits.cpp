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

// The bytes a script stands for, appended to `out` with its pauses; with `out` null, only how
// many there are. The caller reserves that many first: an expansion of 8 MiB then lands in the
// one buffer, where growing it repeat by repeat would copy megabytes per input under the
// sanitizers, the harness's time, not the server's.
size_t expand(std::string_view script, std::string* out, std::vector<std::pair<size_t, double>>* pauses) {
  size_t length = 0;
  while (!script.empty()) {
    const uint8_t op = fuzz::takeByte(script);
    if (op == 1) {
      const double seconds = fuzz::takeByte(script) / 10.0;
      if (pauses) pauses->emplace_back(length, seconds);
    } else if (op == 2) {
      const size_t k = std::min<size_t>({fuzz::takeByte(script), 64, length});
      const size_t times = size_t(fuzz::takeByte(script)) * 1024;
      const size_t room = length < kMaxExpanded ? kMaxExpanded - length : 0;
      const size_t count = k == 0 ? 0 : std::min(times, room / k);
      if (out && count > 0) {
        // By doubling: what is appended so far is whole pieces, appended again up to the end.
        const size_t start = out->size();
        const size_t end = start + count * k;
        out->append(*out, start - k, k);
        while (out->size() < end) out->append(*out, start, std::min(out->size() - start, end - out->size()));
      }
      length += count * k;
    } else {
      if (out) out->push_back(char(op));
      ++length;
    }
  }
  return length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  std::string_view script = fuzz::text(data, size);
  std::string input;
  input.reserve(expand(script, nullptr, nullptr));
  std::vector<std::pair<size_t, double>> pauses;
  expand(script, &input, &pauses);
  fixture.seenHeaders = fixture.seenHeaderBytes = fixture.seenBody = 0;
  const std::string answer = fixture.server.serveBytes(input, pauses);
  FUZZ_CHECK(fixture.seenHeaders <= fixture.limits.maxHeaderCount);
  FUZZ_CHECK(fixture.seenHeaderBytes <= fixture.limits.maxHeaderBytes);
  FUZZ_CHECK(fixture.seenBody <= fixture.limits.maxPlainBody);
  FUZZ_CHECK(answer.empty() || answer.rfind("HTTP/1.1 ", 0) == 0);
  return 0;
}
