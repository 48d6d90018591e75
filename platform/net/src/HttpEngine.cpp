// The network thread: libcurl's multi interface driving every transfer of every queue.
// Results travel to the main thread as posted tasks; a task whose run was cancelled or
// replaced in the meantime (generation changed) is dropped there.
#include "CurlLibrary.h"

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <list>
#include <thread>

#include <base/Dispatch.h>
#include <base/Files.h>
#include <base/Log.h>
#include <base/RunLoop.h>

#include "HttpInternal.h"
#include "net/CookieStore.h"
#include "net/HttpClient.h"

namespace net {
namespace {

namespace fs = std::filesystem;

// Seconds on a monotonic clock, used for inactivity timeouts and progress throttling; only
// differences between two values mean anything.
double steadyNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// One running request on the network thread. Fields above the "this attempt" mark last across
// retries, redirects and restarts; resetAttempt clears the rest each time configure builds a new
// easy handle. The easy handle and header list belong to the transfer and are freed in its
// destructor.
struct Transfer {
  std::shared_ptr<HttpRequest> request;
  // Copied from the pending run; main-thread deliveries and commands are matched against it so
  // that ones for an older run are ignored.
  uint64_t generation = 0;
  std::shared_ptr<HttpQueue::State> queue;
  RunSpec spec;
  std::string url;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  std::string postData;
  // retriesLeft counts down from spec.retries on each timed-out attempt; retriesUsed counts up and
  // is reported in the result.
  int retriesLeft = 0;
  int retriesUsed = 0;
  int redirects = 0;
  bool restartedAfter416 = false;
  bool wasComplete = false;  // a resume answered 416 for a file that was already whole
  bool parked = false;       // waiting for the main thread's answer to a redirect offer
  bool started = false;

  // this attempt
  uint64_t partial = 0;  // bytes of the temporary file the Range asked to continue from
  bool rangeSent = false;
  int status = 0;
  Headers headers;
  std::string body;
  bool decided = false;
  bool toFile = false;
  FILE* file = nullptr;
  bool fileError = false;
  bool rangeMismatch = false;
  bool tooLarge = false;
  bool inflatedTooMuch = false;
  uint64_t base = 0;      // bytes counted before this attempt's body (appending)
  uint64_t received = 0;  // body bytes of this attempt
  uint64_t expected = 0;
  // 1 when a ranged file answer carried Content-Range or Accept-Ranges, -1 when it carried
  // neither, 0 when it was never judged; resetAttempt leaves it alone.
  int64_t resumeSupport = 0;
  double lastActivity = 0;
  double lastProgressPost = 0;
  // Start at -1 so the first progress callback always counts as activity.
  curl_off_t lastDl = -1, lastUl = -1;

  // The file is closed before fileError is cleared, so a close failure from the previous attempt
  // does not carry into the new one.
  void resetAttempt() {
    status = 0;
    headers.clear();
    body.clear();
    decided = false;
    toFile = false;
    closeFile();
    fileError = false;
    rangeMismatch = false;
    tooLarge = inflatedTooMuch = false;
    base = received = expected = 0;
    partial = 0;
    rangeSent = false;
    wasComplete = false;
  }
  void closeFile() {
    if (file) {
      // A failing fclose is treated like a failed write.
      if (std::fclose(file) != 0) fileError = true;
      file = nullptr;
    }
  }
  // Runs on the network thread when release or the end of loop removes the transfer from the list.
  ~Transfer() {
    closeFile();
    if (easy) curl().easyCleanup(easy);
    if (headerList) curl().slistFreeAll(headerList);
  }
};

// A request from another thread to the network thread, queued under the engine mutex and matched
// against transfers by request pointer and generation; Follow carries the URL to continue to.
struct Command {
  enum Kind { Cancel, Follow } kind;
  HttpRequest* request;
  uint64_t generation;
  std::string url;
};

// The single process-wide engine. Fields up to epoch are shared and read or written under mutex;
// multi is set under it by the network thread. queues lists only queue states that still have
// pending or running runs, so pump need not visit idle ones.
struct Engine {
  std::mutex mutex;
  std::thread thread;
  bool running = false;
  bool stopping = false;
  CURLM* multi = nullptr;
  std::vector<std::shared_ptr<HttpQueue::State>> queues;
  std::deque<Command> commands;
  // Changed by countIn, countOut and shutdown under the mutex; atomic so inFlight() can read it
  // without locking.
  std::atomic<int> inFlight{0};
  uint64_t epoch = 1;  // guarded by mutex
  // network thread only
  std::list<std::unique_ptr<Transfer>> transfers;

  void ensureThread();  // call with mutex held
  void wake() {         // call with mutex held
    if (multi) curl().multiWakeup(multi);
  }
  void loop();
  void pump();
  void startRun(PendingRun run, std::shared_ptr<HttpQueue::State> queue);
  bool configure(Transfer& t, const std::optional<std::string>& rangeOverride);
  void finish(Transfer* t, CURLcode rc);
  void deliver(Transfer* t, int error, std::string message);
  void release(Transfer* t);
  void checkTimeouts();
  void handle(const Command& c);
};

Engine& theEngine() {
  static Engine* e = new Engine;  // never destroyed: the thread is joined by base::shutdown
  return *e;
}

// ---- main-thread deliveries

using Req = std::shared_ptr<HttpRequest>;

// A delivery is acted on only if the request has not been cancelled and has not been rerun since
// the transfer started, both checked on the main thread.
bool current(const Req& r, uint64_t gen) {
  auto& I = r->impl();
  return I.generation == gen && I.state != HttpRequest::State::Cancelled;
}

// Calls the request's own delegate and then its queue's delegate, each only if its weak pointer
// still resolves.
template <class Call>
void notifyDelegates(HttpRequest& r, Call call) {
  auto& I = r.impl();
  if (auto d = I.delegate.lock()) call(*d);
  if (auto q = I.queue.lock()) {
    if (auto d = q->delegate.lock()) call(*d);
  }
}

// The handler may cancel or rerun the request, so currency is checked again before the delegates.
void postStarted(const Req& r, uint64_t gen) {
  base::postOnMain([r, gen] {
    if (!current(r, gen)) return;
    auto& I = r->impl();
    I.state = HttpRequest::State::Running;
    if (auto h = I.onStarted) h(*r);
    if (!current(r, gen)) return;
    notifyDelegates(*r, [&](HttpRequestDelegate& d) { d.requestStarted(*r); });
  });
}

void postProgress(const Req& r, uint64_t gen, uint64_t received, uint64_t expected, int64_t resumeSupport) {
  base::postOnMain([r, gen, received, expected, resumeSupport] {
    if (!current(r, gen)) return;
    auto& I = r->impl();
    I.result.received = received;
    I.result.expected = expected;
    // Decided at the answer: readable from its first progress on, not only at the end.
    I.result.resumeSupport = resumeSupport;
    if (auto h = I.onProgress) h(*r, received, expected);
    if (!current(r, gen)) return;
    notifyDelegates(*r, [&](HttpRequestDelegate& d) { d.requestProgress(*r, received, expected); });
  });
}

// Counts the request out when its result is dropped unrun (a main run loop cleared before it
// got there), so that nothing waits for a request that can no longer finish.
struct UndeliveredResult {
  UndeliveredResult(Req request, uint64_t generation) : r(std::move(request)), gen(generation) {}
  UndeliveredResult(const UndeliveredResult&) = delete;
  UndeliveredResult& operator=(const UndeliveredResult&) = delete;
  Req r;
  uint64_t gen;
  // Cleared as soon as the posted task starts; if the task is destroyed without running, the
  // destructor still finds it armed and counts the request out.
  bool armed = true;
  ~UndeliveredResult() {
    if (!armed) return;
    auto& I = r->impl();
    // Only while the request is on this run and still counted, so a request already counted out or
    // rerun is not counted out a second time.
    if (I.generation == gen && I.counted) {
      I.counted = false;
      engine::countOut(I.countEpoch);
    }
  }
};

void postResult(const Req& r, uint64_t gen, RunResult result) {
  // The guard cannot be copied, so the task carries it by shared pointer; it acts when the last
  // copy of the task is destroyed.
  auto guard = std::make_shared<UndeliveredResult>(r, gen);
  base::postOnMain([r, gen, guard, result = std::move(result)]() mutable {
    guard->armed = false;
    if (!current(r, gen)) return;
    auto& I = r->impl();
    // Success needs both no engine error and an HTTP status below 400, so a 404 with a body lands
    // in onFailed.
    bool ok = result.error == 0 && result.status < 400;
    I.result = std::move(result);
    I.state = ok ? HttpRequest::State::Finished : HttpRequest::State::Failed;
    // Keep the request alive through its callbacks, and count it out only afterwards so
    // that runUntilIdle sees the callbacks' own work.
    auto keep = r;
    if (ok) {
      if (auto h = I.onFinished) h(*r);
      // Only the generation is compared here, not the cancelled state that current() also checks.
      if (I.generation == gen) notifyDelegates(*r, [&](HttpRequestDelegate& d) { d.requestFinished(*r); });
    } else {
      if (auto h = I.onFailed) h(*r);
      if (I.generation == gen) notifyDelegates(*r, [&](HttpRequestDelegate& d) { d.requestFailed(*r); });
    }
    if (I.generation == gen && I.counted) {
      I.counted = false;
      engine::countOut(I.countEpoch);
    }
  });
}

// The snapshot shows the 3xx answer to the handlers; unless they cancel or rerun the request, the
// engine is then told to follow, which moves the parked transfer on.
void postRedirectOffer(const Req& r, uint64_t gen, RunResult snapshot, std::string newUrl) {
  base::postOnMain([r, gen, snapshot = std::move(snapshot), newUrl]() mutable {
    if (!current(r, gen)) return;
    auto& I = r->impl();
    I.result = std::move(snapshot);
    if (auto h = I.onWillRedirect) h(*r, newUrl);
    if (current(r, gen)) notifyDelegates(*r, [&](HttpRequestDelegate& d) { d.requestWillRedirect(*r, newUrl); });
    if (current(r, gen)) engine::follow(r.get(), gen, newUrl);
  });
}

// ---- curl callbacks (network thread)

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  // libcurl passes one header line per call; the return value must be the full byte count or the
  // transfer stops.
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  std::string line(data, n);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  t->lastActivity = steadyNow();
  // A status line starts a new answer (an interim 100, or each hop of a redirect libcurl follows
  // itself), so headers gathered so far are dropped; "HTTP/1.1 206 Partial Content" gives 206 by
  // atoi after the first space.
  if (line.rfind("HTTP/", 0) == 0) {
    t->headers.clear();
    auto sp = line.find(' ');
    t->status = sp == std::string::npos ? 0 : std::atoi(line.c_str() + sp + 1);
    return n;
  }
  auto colon = line.find(':');
  // Lines without a colon, such as the empty line ending the block, are skipped.
  if (colon == std::string::npos) return n;
  std::string name = line.substr(0, colon);
  size_t v = colon + 1;
  while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
  std::string value = line.substr(v);
  if (t->spec.storeCookies && iequals(name, "Set-Cookie")) {
    char* effective = nullptr;
    // Cookies are credited to the URL libcurl is at now, which differs from t->url after a
    // redirect libcurl followed itself.
    curl().easyGetinfo(t->easy, CURLINFO_EFFECTIVE_URL, &effective);
    CookieStore::shared().setCookieFromHeader(value, effective ? effective : t->url);
  }
  t->headers.emplace_back(std::move(name), std::move(value));
  return n;
}

std::optional<std::pair<uint64_t, std::optional<uint64_t>>> parseContentRange(const std::string& v) {
  // "bytes a-b/N", "bytes a-b/*" or "bytes */N" (start missing)
  auto sp = v.find(' ');
  if (sp == std::string::npos) return std::nullopt;
  std::string rest = v.substr(sp + 1);
  auto slash = rest.find('/');
  std::optional<uint64_t> total;
  if (slash != std::string::npos && rest.size() > slash + 1 && rest[slash + 1] != '*') {
    total = std::strtoull(rest.c_str() + slash + 1, nullptr, 10);
  }
  if (rest.empty() || rest[0] == '*') return std::make_pair(UINT64_MAX, total);
  return std::make_pair(static_cast<uint64_t>(std::strtoull(rest.c_str(), nullptr, 10)), total);
}

// Runs at the first body byte, or in finish when there was none, and chooses where the body goes:
// only a 2xx answer with a temporary path is written to a file, anything else stays in memory.
void decide(Transfer* t) {
  t->decided = true;
  bool fileMode = !t->spec.temporary.empty() && t->status >= 200 && t->status < 300;
  if (!fileMode) return;
  t->toFile = true;
  auto cr = headerValue(t->headers, "Content-Range");
  auto ar = headerValue(t->headers, "Accept-Ranges");
  if (t->spec.allowResume && t->rangeSent) t->resumeSupport = (cr || ar) ? 1 : -1;
  // Append only what really continues the partial file: a 206 starting at its end. Any
  // other answer is the file from its start (an advertised "Accept-Ranges" on a 200 whole
  // body must not be glued onto the old bytes).
  bool append = false;
  if (t->status == 206 && !cr && t->partial > 0) {
    // A slice of unknown position cannot be placed in the file.
    t->rangeMismatch = true;
    return;
  }
  // With partial 1000, "bytes 1000-4999/5000" appends; "bytes 0-4999/5000" rewrites from the
  // start; "bytes 500-4999/5000" is a mismatch.
  if (t->status == 206 && cr) {
    auto parsed = parseContentRange(*cr);
    uint64_t start = parsed ? parsed->first : UINT64_MAX;
    if (t->partial > 0 && start == t->partial) {
      append = true;
    } else if (start != 0) {
      t->rangeMismatch = true;
      return;
    }
  }
  curl_off_t length = -1;
  curl().easyGetinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  t->base = append ? t->partial : 0;
  // When appending, expected adds the partial size: 4000 remaining bytes on a 1000-byte partial
  // gives 5000. An unknown length leaves 0.
  t->expected = length >= 0 ? t->base + static_cast<uint64_t>(length) : 0;
  base::createDirectories(t->spec.temporary.parent_path());
  // "wb" truncates, so a whole answer replaces an old partial file instead of following it.
  t->file = std::fopen(t->spec.temporary.c_str(), append ? "ab" : "wb");
  if (!t->file) t->fileError = true;
}

// At most one progress post per 0.1 s unless forced; the total includes the partial file's bytes
// when appending.
void maybePostProgress(Transfer* t, bool force) {
  double now = steadyNow();
  if (!force && now - t->lastProgressPost < 0.1) return;
  t->lastProgressPost = now;
  postProgress(t->request, t->generation, t->base + t->received, t->expected, t->resumeSupport);
}

// Any Content-Encoding other than empty or identity, compared after dropping blanks and lowering
// case, so " GZip " counts as encoded.
bool isEncoded(const Headers& headers) {
  auto enc = headerValue(headers, "Content-Encoding");
  if (!enc) return false;
  std::string v;
  for (char c : *enc)
    if (c != ' ' && c != '\t') v += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return !v.empty() && v != "identity";
}

// A positive maxBody from the request wins; otherwise file and memory bodies each have their own
// default cap.
uint64_t bodyLimit(const Transfer* t) {
  if (t->spec.maxBody > 0) return t->spec.maxBody;
  return t->toFile ? kDefaultMaxFileBodyBytes : kDefaultMaxBodyBytes;
}

// Checks the next `n` decoded bytes against the body and inflation limits; marks the
// transfer and answers true when they would pass one (the write then stops the transfer).
bool overLimits(Transfer* t, size_t n) {
  // For a file, base adds the bytes already in the partial file, so a resumed download is capped
  // on its whole size; a memory body counts only this attempt.
  const uint64_t total = (t->toFile ? t->base : 0) + t->received + n;
  if (total > bodyLimit(t)) {
    t->tooLarge = true;
    // The collected body is freed at once rather than held until the transfer ends.
    t->body.clear();
    t->body.shrink_to_fit();
    return true;
  }
  // The ratio is only judged past kInflationAllowance decoded bytes. With maxInflation 100,
  // 2,000,000 decoded bytes against 10,000 reported by CURLINFO_SIZE_DOWNLOAD_T trips it
  // (2,000,000 > 1,000,000); max(wire, 1) keeps the allowance above zero before any count is
  // reported.
  if (total > kInflationAllowance && isEncoded(t->headers)) {
    curl_off_t wire = 0;
    curl().easyGetinfo(t->easy, CURLINFO_SIZE_DOWNLOAD_T, &wire);
    if (static_cast<double>(total) > t->spec.maxInflation * static_cast<double>(std::max<curl_off_t>(wire, 1))) {
      t->inflatedTooMuch = true;
      t->body.clear();
      t->body.shrink_to_fit();
      return true;
    }
  }
  return false;
}

size_t onWrite(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  t->lastActivity = steadyNow();
  // The first body byte decides between file and memory mode.
  if (!t->decided) {
    decide(t);
    if (t->toFile && t->expected == 0) {
      // keep the total unknown
    }
  }
  // Returning fewer bytes than given makes libcurl stop with CURLE_WRITE_ERROR; finish then
  // reports the flag set here instead of that code.
  if (t->rangeMismatch || t->fileError || t->tooLarge || t->inflatedTooMuch) return 0;
  if (overLimits(t, n)) return 0;
  if (t->toFile) {
    if (std::fwrite(data, 1, n, t->file) != n) {
      t->fileError = true;
      return 0;
    }
  } else {
    // A memory body reads its length lazily, so expected stays 0 when the server sent no length or
    // 0.
    if (t->expected == 0) {
      curl_off_t length = -1;
      curl().easyGetinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      if (length > 0) t->expected = static_cast<uint64_t>(length);
    }
    if (t->body.size() + n > t->body.capacity()) {
      // Grows as usual, but never reserves past the limit.
      const uint64_t want = std::max<uint64_t>(t->body.size() + n, 2 * static_cast<uint64_t>(t->body.capacity()));
      // Size 600, capacity 1000 and n 600 with a limit of 1500: want is max(1200, 2000) = 2000,
      // reserved as 1500.
      t->body.reserve(static_cast<size_t>(std::min(want, bodyLimit(t))));
    }
    t->body.append(data, n);
  }
  t->received += n;
  maybePostProgress(t, false);
  return n;
}

// A change in either counter counts as activity, so an upload that keeps sending is not timed out
// while nothing arrives. Returning 0 never aborts the transfer.
int onXfer(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* t = static_cast<Transfer*>(user);
  if (dlnow != t->lastDl || ulnow != t->lastUl) {
    t->lastDl = dlnow;
    t->lastUl = ulnow;
    t->lastActivity = steadyNow();
  }
  return 0;
}

// Folds libcurl codes into the engine's error kinds; unlisted codes become kErrorTransport. finish
// replaces the result when one of the transfer's own flags explains the stop.
int mapCurlError(CURLcode rc) {
  switch (rc) {
    case CURLE_OK:
      return kErrorNone;
    case CURLE_OPERATION_TIMEDOUT:
      return kErrorTimedOut;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return kErrorBadUrl;
    case CURLE_TOO_MANY_REDIRECTS:
      return kErrorTooManyRedirects;
    case CURLE_WRITE_ERROR:
      return kErrorFile;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_SSL_CONNECT_ERROR:
      return kErrorConnectionFailed;
    default:
      return kErrorTransport;
  }
}

bool validUrl(const std::string& url) {
  if (url.empty()) return false;
  CURLU* h = curl().url();
  bool ok = curl().urlSet(h, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  if (ok) {
    char* scheme = nullptr;
    ok = curl().urlGet(h, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme &&
         (std::string(scheme) == "http" || std::string(scheme) == "https");
    curl().free(scheme);
    char* host = nullptr;
    ok = ok && curl().urlGet(h, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
    curl().free(host);
  }
  curl().urlCleanup(h);
  return ok;
}

// A missing or unreadable file counts as 0 bytes, which configure treats as nothing to resume.
uint64_t sizeOf(const fs::path& p) {
  std::error_code ec;
  auto s = fs::file_size(p, ec);
  return ec ? 0 : static_cast<uint64_t>(s);
}

// ---- Engine

void Engine::ensureThread() {
  // A thread left from before a shutdown is joined before a new one starts; shutdown moves the
  // thread out, so usually nothing is left to join.
  if (running) return;
  if (thread.joinable()) thread.join();
  stopping = false;
  running = true;
  // libcurl is loaded on the network thread, not on the one that asked first (often a screen
  // that is opening). Until the multi handle is there, wake() has nothing to wake: the loop
  // takes what was queued meanwhile on its first turn. Without libcurl the thread still runs:
  // every transfer then fails with the reason.
  thread = std::thread([this] {
    CURLM* made = curl().loaded ? curl().multiInit() : nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex);
      multi = made;
    }
    loop();
  });
}

void Engine::loop() {
  for (;;) {
    std::deque<Command> todo;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (stopping) break;
      todo.swap(commands);
    }
    for (auto& c : todo) handle(c);
    pump();
    // Without a multi handle startRun fails each new run at once, so the loop only sleeps and
    // keeps taking commands and pending runs.
    if (!multi) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    int still = 0;
    curl().multiPerform(multi, &still);
    int left = 0;
    // Each finished easy handle leaves the multi before finish, which may add a fresh handle for a
    // retry, restart or redirect of the same transfer.
    while (CURLMsg* msg = curl().multiInfoRead(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      // CURLOPT_PRIVATE holds the Transfer pointer set in configure.
      curl().easyGetinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
      CURLcode rc = msg->data.result;
      curl().multiRemoveHandle(multi, msg->easy_handle);
      if (t) finish(t, rc);
    }
    // The timeouts here are inactivity limits measured from lastActivity, not a cap on a whole
    // transfer.
    checkTimeouts();
    // Waits up to 50 ms, or less when wake() calls curl_multi_wakeup.
    curl().multiPoll(multi, nullptr, 0, 50, nullptr);
  }
  // Parked transfers are already out of the multi; the others are removed before the transfers and
  // their easy handles are destroyed.
  for (auto& t : transfers) {
    if (t->easy && !t->parked) curl().multiRemoveHandle(multi, t->easy);
  }
  transfers.clear();
}

// Takes pending runs up to each started, unsuspended queue's maxConcurrent and counts them as
// running under the lock, then starts them after it is released. Queues with nothing pending and
// nothing running leave the list; release puts a queue back when one of its runs ends.
void Engine::pump() {
  std::vector<std::pair<PendingRun, std::shared_ptr<HttpQueue::State>>> toStart;
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& q : queues) {
      if (!q->started || q->suspended) continue;
      while (q->running < q->maxConcurrent && !q->pending.empty()) {
        toStart.emplace_back(std::move(q->pending.front()), q);
        q->pending.pop_front();
        q->running++;
      }
    }
    queues.erase(std::remove_if(queues.begin(), queues.end(),
                                [](const auto& q) { return q->pending.empty() && q->running == 0; }),
                 queues.end());
  }
  for (auto& [run, queue] : toStart) startRun(std::move(run), std::move(queue));
}

// The transfer joins the list before any check, because deliver ends in release, which takes it
// out of the list again and frees its queue slot.
void Engine::startRun(PendingRun run, std::shared_ptr<HttpQueue::State> queue) {
  auto t = std::make_unique<Transfer>();
  t->request = std::move(run.request);
  t->generation = run.generation;
  t->queue = std::move(queue);
  t->spec = std::move(run.spec);
  t->url = t->spec.url;
  t->retriesLeft = t->spec.retries;
  Transfer* raw = t.get();
  transfers.push_back(std::move(t));
  if (!curl().loaded) {
    deliver(raw, kErrorTransport, "no transfer can be made: " + curl().error);
    return;
  }
  if (!validUrl(raw->url)) {
    deliver(raw, kErrorBadUrl, "no request could be made of the URL \"" + raw->url + "\"");
    return;
  }
  if (!configure(*raw, std::nullopt)) {
    deliver(raw, kErrorTransport, "the transfer could not be set up");
    return;
  }
  // Started is posted only once the first attempt is in the multi.
  postStarted(raw->request, raw->generation);
}

// Builds a fresh easy handle for each attempt (first try, retry, 416 restart, followed redirect)
// and adds it to the multi. The Transfer's address is handed to libcurl as private and callback
// data, so it must stay put while the handle exists; the list of unique pointers keeps it fixed.
// Returns false when the handle cannot be made or added.
bool Engine::configure(Transfer& t, const std::optional<std::string>& rangeOverride) {
  if (t.easy) {
    curl().easyCleanup(t.easy);
    t.easy = nullptr;
  }
  if (t.headerList) {
    curl().slistFreeAll(t.headerList);
    t.headerList = nullptr;
  }
  t.resetAttempt();
  CURL* e = curl().easyInit();
  if (!e) return false;
  t.easy = e;
  const RunSpec& s = t.spec;
  curl().easySetopt(e, CURLOPT_URL, t.url.c_str());
  curl().easySetopt(e, CURLOPT_NOSIGNAL, 1L);
  curl().easySetopt(e, CURLOPT_PRIVATE, &t);
  curl().easySetopt(e, CURLOPT_HEADERFUNCTION, onHeader);
  curl().easySetopt(e, CURLOPT_HEADERDATA, &t);
  curl().easySetopt(e, CURLOPT_WRITEFUNCTION, onWrite);
  curl().easySetopt(e, CURLOPT_WRITEDATA, &t);
  curl().easySetopt(e, CURLOPT_XFERINFOFUNCTION, onXfer);
  curl().easySetopt(e, CURLOPT_XFERINFODATA, &t);
  curl().easySetopt(e, CURLOPT_NOPROGRESS, 0L);
  // libcurl follows redirects itself only when the owner does not want each one offered; with
  // offer set, finish parks the transfer on a 3xx instead.
  curl().easySetopt(e, CURLOPT_FOLLOWLOCATION, (s.follow && !s.offer) ? 1L : 0L);
  curl().easySetopt(e, CURLOPT_MAXREDIRS, 10L);
  // Only the connect phase gets a libcurl timeout, at least 1 ms; the inactivity timeout is
  // enforced by checkTimeouts.
  curl().easySetopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1.0, s.timeout * 1000)));
  curl().easySetopt(e, CURLOPT_USERAGENT, s.userAgent.c_str());

  // Body and method.
  std::string method = s.method.empty() ? "GET" : s.method;
  bool hasForm = !s.form.empty();
  // A form turns a GET into a POST here; the spec's method itself is left unchanged.
  if (hasForm && method == "GET") method = "POST";
  bool sendsBody = hasForm || !s.body.empty() || method == "POST";
  if (hasForm) {
    // Kept on the transfer because CURLOPT_POSTFIELDS points at the buffer without copying it, so
    // it must live as long as the handle.
    t.postData = formEncode(s.form);
  } else {
    t.postData = s.body;
  }
  if (method == "HEAD") {
    curl().easySetopt(e, CURLOPT_NOBODY, 1L);
  } else if (sendsBody && method != "GET") {
    curl().easySetopt(e, CURLOPT_POST, 1L);
    curl().easySetopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.postData.size()));
    curl().easySetopt(e, CURLOPT_POSTFIELDS, t.postData.data());
    if (method != "POST") curl().easySetopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method != "GET") {
    curl().easySetopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  // Range.
  std::optional<std::string> range;
  if (rangeOverride) {
    range = rangeOverride;
    if (!s.temporary.empty()) t.partial = sizeOf(s.temporary);
    // A partial size counts only when the override resumes from a non-zero point: an empty or
    // missing file, or "bytes=0-" as a 416 restart sends, gives 0.
    if (t.partial == 0 || rangeOverride->find("bytes=0-") == 0) t.partial = 0;
  } else if (s.addRange) {
    // Without allowResume, addRange still sends "bytes=0-".
    if (!s.temporary.empty() && s.allowResume) t.partial = sizeOf(s.temporary);
    range = "bytes=" + std::to_string(t.partial) + "-";
  } else if (auto own = headerValue(s.headers, "Range")) {
    range = own;  // the owner's own Range header, sent as given
  }
  t.rangeSent = range.has_value();

  // Headers.
  bool hasContentType = false;
  for (const auto& [k, v] : s.headers) {
    // The owner's Range is skipped because range above already holds whichever Range is sent.
    if (iequals(k, "Range")) continue;
    if (iequals(k, "Content-Type")) hasContentType = true;
    t.headerList = curl().slistAppend(t.headerList, (k + ": " + v).c_str());
  }
  if (range) t.headerList = curl().slistAppend(t.headerList, ("Range: " + *range).c_str());
  if (hasForm && !hasContentType) {
    t.headerList = curl().slistAppend(t.headerList, "Content-Type: application/x-www-form-urlencoded; charset=utf-8");
  }
  // An empty "Expect:" stops libcurl from sending "Expect: 100-continue" and waiting before a POST
  // body.
  t.headerList = curl().slistAppend(t.headerList, "Expect:");
  if (s.sendCookies) {
    std::string cookie = CookieStore::shared().cookieHeaderForUrl(t.url);
    if (!cookie.empty()) t.headerList = curl().slistAppend(t.headerList, ("Cookie: " + cookie).c_str());
  }
  curl().easySetopt(e, CURLOPT_HTTPHEADER, t.headerList);
  // A ranged answer is never asked to be compressed: servers compress the slice while
  // counting Content-Range in plain bytes.
  if (s.compressed && !t.rangeSent) curl().easySetopt(e, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");

  t.lastActivity = steadyNow();
  t.parked = false;
  t.lastDl = t.lastUl = -1;
  if (curl().multiAddHandle(multi, e) != CURLM_OK) return false;
  return true;
}

// Turns an ended attempt into a result, a retry, a redirect offer or a restart. The transfer's own
// flags override libcurl's code, since a write callback that refused data makes libcurl report
// only a generic write error.
void Engine::finish(Transfer* t, CURLcode rc) {
  int error = mapCurlError(rc);
  std::string message = rc == CURLE_OK ? std::string() : curl().easyStrerror(rc);
  if (t->rangeMismatch) {
    error = kErrorTransport;
    message = "the answer's range does not continue the file";
  } else if (t->tooLarge) {
    error = kErrorBodyTooLarge;
    message = "the answer's body is larger than the request allows";
    if (t->toFile) {
      // A file that may not grow further is no start for a resume either.
      t->closeFile();
      std::error_code ec;
      fs::remove(t->spec.temporary, ec);
    }
  } else if (t->inflatedTooMuch) {
    error = kErrorInflationTooLarge;
    message = "the compressed answer decodes to more than the request allows";
  } else if (t->fileError) {
    error = kErrorFile;
    message = "the download file could not be written: " + t->spec.temporary.string();
  }
  t->closeFile();
  // Only timeouts are retried. The retry asks for the bytes after what the temporary file holds,
  // so a download resumes; with no file the range is "bytes=0-".
  if (error == kErrorTimedOut && t->retriesLeft > 0) {
    t->retriesLeft--;
    t->retriesUsed++;
    uint64_t have = t->spec.temporary.empty() ? 0 : sizeOf(t->spec.temporary);
    if (!configure(*t, "bytes=" + std::to_string(have) + "-")) deliver(t, kErrorTransport, "retry failed");
    return;
  }
  if (error != kErrorNone) {
    deliver(t, error, message);
    return;
  }
  // status comes from the header lines; when none was seen, libcurl's response code is used.
  if (t->status == 0) {
    long code = 0;
    curl().easyGetinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
    t->status = static_cast<int>(code);
  }
  // A redirect the owner wants to see first.
  if (t->status >= 300 && t->status < 400 && t->spec.follow && t->spec.offer) {
    char* location = nullptr;
    curl().easyGetinfo(t->easy, CURLINFO_REDIRECT_URL, &location);
    if (location && *location) {
      // Once 10 offered redirects have been followed, the next one fails instead of being offered.
      if (t->redirects >= 10) {
        deliver(t, kErrorTooManyRedirects, "too many redirects");
        return;
      }
      RunResult snap;
      snap.status = t->status;
      snap.headers = t->headers;
      snap.body = t->body;
      snap.finalUrl = t->url;
      snap.retriesUsed = t->retriesUsed;
      // A parked transfer keeps its easy handle, already out of the multi, until a Follow or
      // Cancel command arrives; checkTimeouts skips it meanwhile.
      t->parked = true;
      postRedirectOffer(t->request, t->generation, std::move(snap), location);
      return;
    }
  }
  // Resume of a file that was already whole: the server answers 416.
  if (t->status == 416 && t->partial > 0 && !t->spec.temporary.empty()) {
    auto cr = headerValue(t->headers, "Content-Range");
    auto parsed = cr ? parseContentRange(*cr) : std::nullopt;
    if (parsed && parsed->second && *parsed->second == t->partial) {
      t->status = 206;
      t->body.clear();
      t->decided = true;
      t->toFile = true;
      t->resumeSupport = t->spec.allowResume ? 1 : t->resumeSupport;
      t->base = t->partial;
      t->expected = t->partial;
      t->received = 0;
      t->wasComplete = true;
      std::error_code ec;
      if (!t->spec.destination.empty()) {
        base::createDirectories(t->spec.destination.parent_path());
        fs::rename(t->spec.temporary, t->spec.destination, ec);
        if (ec) {
          deliver(t, kErrorFile, "could not move the download to " + t->spec.destination.string());
          return;
        }
      }
      deliver(t, kErrorNone, {});
      return;
    }
    // Otherwise the partial file is emptied and fetched once more from byte 0; a second 416 falls
    // through and is delivered with its failing status.
    if (!t->restartedAfter416) {
      // The partial file does not fit what the server has: start it again from byte 0.
      t->restartedAfter416 = true;
      std::error_code ec;
      fs::resize_file(t->spec.temporary, 0, ec);
      if (!configure(*t, std::string("bytes=0-"))) deliver(t, kErrorTransport, "restart failed");
      return;
    }
  }
  if (!t->spec.temporary.empty() && t->status >= 200 && t->status < 300) {
    // A 2xx with an empty body never reached onWrite, so the mode is decided here and decide
    // creates the empty file.
    if (!t->decided) decide(t);
    t->closeFile();
    if (t->rangeMismatch) {
      deliver(t, kErrorTransport, "the answer's range does not continue the file");
      return;
    }
    if (t->fileError) {
      deliver(t, kErrorFile, "the download file could not be written: " + t->spec.temporary.string());
      return;
    }
    if (!t->spec.destination.empty()) {
      std::error_code ec;
      base::createDirectories(t->spec.destination.parent_path());
      // When rename fails, as it does across file systems, the file is copied over the destination
      // and the temporary removed.
      fs::rename(t->spec.temporary, t->spec.destination, ec);
      if (ec) {
        ec.clear();
        fs::copy_file(t->spec.temporary, t->spec.destination, fs::copy_options::overwrite_existing, ec);
        if (!ec) fs::remove(t->spec.temporary, ec);
      }
      if (ec) {
        deliver(t, kErrorFile, "could not move the download to " + t->spec.destination.string());
        return;
      }
    }
  }
  deliver(t, kErrorNone, {});
}

// Moves headers and body into the result, posts it to the main thread and destroys the transfer,
// so t must not be used after this call.
void Engine::deliver(Transfer* t, int error, std::string message) {
  RunResult r;
  r.status = t->status;
  r.headers = std::move(t->headers);
  r.body = std::move(t->body);
  r.error = error;
  r.message = std::move(message);
  char* effective = nullptr;
  // finalUrl prefers libcurl's effective URL, which includes redirects it followed itself; without
  // a handle it is the requested URL.
  if (t->easy) curl().easyGetinfo(t->easy, CURLINFO_EFFECTIVE_URL, &effective);
  r.finalUrl = effective ? effective : t->url;
  r.received = t->base + t->received;
  r.expected = t->expected;
  r.resumeSupport = t->resumeSupport;
  r.retriesUsed = t->retriesUsed;
  r.resumedComplete = error == kErrorNone && t->wasComplete;
  // A forced progress post gives file downloads their end totals even when the last post was
  // throttled.
  if (t->toFile || r.resumedComplete) maybePostProgress(t, true);
  postResult(t->request, t->generation, std::move(r));
  release(t);
}

// Frees the queue slot and re-lists the queue so the next pump can start its next pending run;
// removing the transfer from the list destroys it.
void Engine::release(Transfer* t) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (t->queue) {
      t->queue->running--;
      if (std::find(queues.begin(), queues.end(), t->queue) == queues.end()) queues.push_back(t->queue);
    }
  }
  transfers.remove_if([t](const std::unique_ptr<Transfer>& p) { return p.get() == t; });
}

// Expired transfers are gathered first because finish can destroy a transfer and change the list
// being walked.
void Engine::checkTimeouts() {
  double now = steadyNow();
  std::vector<Transfer*> expired;
  for (auto& t : transfers) {
    // Parked transfers wait on the main thread and are never timed out.
    if (t->parked || !t->easy) continue;
    if (now - t->lastActivity > t->spec.timeout) expired.push_back(t.get());
  }
  for (auto* t : expired) {
    curl().multiRemoveHandle(multi, t->easy);
    finish(t, CURLE_OPERATION_TIMEDOUT);
  }
}

// Applies one command to the transfer with the same request and generation; a command for a
// transfer that already ended finds nothing. Cancel drops the transfer without posting a result;
// Follow acts only on a parked transfer.
void Engine::handle(const Command& c) {
  for (auto& up : transfers) {
    Transfer* t = up.get();
    if (t->request.get() != c.request || t->generation != c.generation) continue;
    if (c.kind == Command::Cancel) {
      if (t->easy && !t->parked) curl().multiRemoveHandle(multi, t->easy);
      t->closeFile();
      release(t);
    } else if (c.kind == Command::Follow && t->parked) {
      t->redirects++;
      // A 303, or a 301 or 302 after a POST, continues as a GET without a body; other codes keep
      // method and body.
      if ((t->status == 303 || ((t->status == 301 || t->status == 302) && t->spec.method == "POST"))) {
        t->spec.method = "GET";
        t->spec.form.clear();
        t->spec.body.clear();
      }
      t->url = c.url;
      if (!validUrl(t->url)) {
        deliver(t, kErrorBadUrl, "no request could be made of the URL \"" + t->url + "\"");
      } else if (!configure(*t, std::nullopt)) {
        deliver(t, kErrorTransport, "the transfer could not be set up");
      }
    }
    // At most one transfer matches, and release may already have removed it from the list, so the
    // walk ends here.
    return;
  }
}

}  // namespace

namespace engine {

std::mutex& mutex() { return theEngine().mutex; }

// Runs once per process: the shutdown hook stops the engine, and the activity count leaves out
// runs waiting in held queues, so 5 in flight with 2 pending in a suspended queue reports 3.
void registerWithBase(Engine& e) {
  static std::once_flag once;
  std::call_once(once, [&e] {
    base::addShutdownHook(&e, [] { engine::shutdown(); });
    // Requests waiting in a queue that was not told to go (or is suspended) cannot finish
    // by themselves, so they are not outstanding work.
    base::addActivitySource(&e, [&e] {
      std::lock_guard<std::mutex> lock(e.mutex);
      int held = 0;
      for (const auto& q : e.queues) {
        if (!q->started || q->suspended) held += static_cast<int>(q->pending.size());
      }
      return std::max(0, e.inFlight.load() - held);
    });
  });
}

// Starts the thread if needed, queues the run and lists its queue so the next pump sees it.
void enqueue(const std::shared_ptr<HttpQueue::State>& queue, PendingRun run) {
  auto& e = theEngine();
  registerWithBase(e);
  {
    std::lock_guard<std::mutex> lock(e.mutex);
    e.ensureThread();
    queue->pending.push_back(std::move(run));
    if (std::find(e.queues.begin(), e.queues.end(), queue) == e.queues.end()) e.queues.push_back(queue);
    // Under the lock: the network thread sets the multi handle under it when it starts.
    e.wake();
  }
}

void kick() {
  auto& e = theEngine();
  std::lock_guard<std::mutex> lock(e.mutex);
  e.wake();
}

// A run still pending is simply taken off its queue with nothing posted; one already handed to the
// thread gets a Cancel command. With the thread not running there is nothing more to do.
void cancel(const std::shared_ptr<HttpQueue::State>& queue, HttpRequest* request, uint64_t generation) {
  auto& e = theEngine();
  std::lock_guard<std::mutex> lock(e.mutex);
  if (queue) {
    auto& p = queue->pending;
    auto it = std::find_if(p.begin(), p.end(), [&](const PendingRun& r) {
      return r.request.get() == request && r.generation == generation;
    });
    if (it != p.end()) {
      p.erase(it);
      return;
    }
  }
  if (!e.running) return;
  e.commands.push_back(Command{Command::Cancel, request, generation, {}});
  e.wake();
}

void follow(HttpRequest* request, uint64_t generation, std::string url) {
  auto& e = theEngine();
  std::lock_guard<std::mutex> lock(e.mutex);
  if (!e.running) return;
  e.commands.push_back(Command{Command::Follow, request, generation, std::move(url)});
  e.wake();
}

// Returns the epoch the count belongs to; countOut with an epoch from before a shutdown is
// ignored, and the count never drops below 0.
uint64_t countIn() {
  auto& e = theEngine();
  std::lock_guard<std::mutex> lock(e.mutex);
  e.inFlight++;
  return e.epoch;
}
void countOut(uint64_t epoch) {
  auto& e = theEngine();
  std::lock_guard<std::mutex> lock(e.mutex);
  if (epoch == e.epoch && e.inFlight > 0) e.inFlight--;
}
int inFlight() { return theEngine().inFlight.load(); }

// Sets stopping, wakes the loop and joins it outside the lock, since the loop takes the same mutex
// each turn. Afterwards pending runs are dropped, counts reset to 0 and the epoch raised, so
// results still queued for the main thread do not count out requests made after it.
void shutdown() {
  auto& e = theEngine();
  std::thread t;
  {
    std::lock_guard<std::mutex> lock(e.mutex);
    if (!e.running) return;
    e.stopping = true;
    e.wake();
    t = std::move(e.thread);
  }
  if (t.joinable()) t.join();
  std::lock_guard<std::mutex> lock(e.mutex);
  for (auto& q : e.queues) {
    q->pending.clear();
    q->running = 0;
  }
  e.queues.clear();
  e.commands.clear();
  if (e.multi) curl().multiCleanup(e.multi);
  e.multi = nullptr;
  e.running = false;
  e.inFlight = 0;
  e.epoch++;
}

}  // namespace engine
}  // namespace net
