/*
 * Serves one folder over HTTP to browsers, behind a six-digit access code that a browser trades
 * for a cookie. Each route, and the static fallback, first passes authorize or hostAllowed.
 * authorize spends from a shared budget of wrong guesses and from one budget per remote address;
 * both refill with time, and all codes are refused while the shared budget is spent.
 * TransferUpload streams uploads part by part into hidden temporaries and links each under its
 * name only after the whole body has arrived and the part has been judged. guard_ protects the
 * code, the cookie pass and the budgets across the server's threads, and mainWaits_ lets routes
 * run work on the main thread until the program ends.
 */
#include "Drawer/TransferServer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "base/Bundle.h"
#include "base/Clock.h"
#include "base/Dispatch.h"
#include "base/Files.h"
#include "base/Log.h"
#include "base/RunLoop.h"
#include "base/Settings.h"
#include "base/TextCodec.h"
#include "base/UrlCoding.h"
#include "Utilites/TextHelpers.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kMiB = 1024ull * 1024ull;

// Strips the port from a Host header and lowercases it: "Reader.Local:20000" gives "reader.local"
// and "[::1]:8080" gives "::1"; a bracket without its closing one keeps the whole text.
std::string hostOf(const std::string& header) {
  std::string host = header;
  if (!host.empty() && host.front() == '[') {
    size_t end = host.find(']');
    host = end == std::string::npos ? host : host.substr(1, end - 1);
  } else {
    size_t colon = host.find(':');
    if (colon != std::string::npos) host = host.substr(0, colon);
  }
  return textutil::lower(host);
}

bool sameCode(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // After the length check every byte is compared and the differences are ORed, so the time taken
  // does not depend on where the first mismatch lies.
  unsigned diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= unsigned(a[i] ^ b[i]);
  return diff == 0;
}

// Numbers the temporaries of all uploads in the process, so two parts written at once get
// different names.
std::atomic<uint64_t> uploadCounter{0};

// Held while an upload takes its files in (judges them, links them under their names, and
// runs its route's completion): two uploads are judged one after the other, each against
// what the other stored.
std::mutex takingIn;

// The value of the cookie `name` in a "Cookie" header, or empty.
std::string cookieValue(const std::string& header, const std::string& name) {
  // Splits on ';' and skips the leading spaces of each item; "a=1; pass=xyz" with name "pass"
  // gives "xyz". A name that only starts the same, as in "passes=1", does not match, because the
  // next character must be '='.
  size_t pos = 0;
  while (pos < header.size()) {
    size_t end = header.find(';', pos);
    if (end == std::string::npos) end = header.size();
    std::string item = header.substr(pos, end - pos);
    size_t first = item.find_first_not_of(' ');
    if (first != std::string::npos && item.compare(first, name.size(), name) == 0 &&
        item.size() > first + name.size() && item[first + name.size()] == '=')
      return item.substr(first + name.size() + 1);
    pos = end + 1;
  }
  return {};
}

// The code a request offers: its "X-Access-Code" header, else its "k" parameter.
std::optional<std::string> offeredCode(const net::ServerRequest& request) {
  // The header wins when both are given.
  auto given = request.header("X-Access-Code");
  if (!given) given = request.param("k");
  return given;
}

// Two hex digits per byte, so 16 bytes give a 32-character value.
std::string randomHex(size_t bytes) {
  std::random_device device;
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < bytes; ++i) {
    const unsigned v = device() & 0xff;
    out.push_back(digits[v >> 4]);
    out.push_back(digits[v & 15]);
  }
  return out;
}

bool isTaken(const fs::path& p) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link also counts as taken.
  return fs::exists(fs::symlink_status(p, ec));
}

using StepObserver = std::function<void(const std::string&, const std::string&)>;

// One upload: the state of its connection. Parts go to hidden temporaries in the folder;
// only a whole body links them under their names (never over an existing file), each once it
// has been judged whole. A name the route takes again keeps the file that holds it.
class TransferUpload : public net::BodyReceiver {
 public:
  TransferUpload(fs::path folder, uint64_t limit,
                 std::function<std::vector<std::string>(const std::vector<std::string>&)> complete,
                 std::function<bool(const std::string&)> acceptName, TransferServer::UploadJudge judge,
                 std::function<bool(const std::string&)> takeExisting, StepObserver step)
      : folder_(std::move(folder)),
        limit_(limit),
        complete_(std::move(complete)),
        acceptName_(std::move(acceptName)),
        judge_(std::move(judge)),
        takeExisting_(std::move(takeExisting)),
        step_(std::move(step)) {}
  // Any parts still pending when the upload is destroyed, as on a dropped connection, are removed.
  ~TransferUpload() override { discard(); }

  bool beginPart(const net::ServerRequest::Part& part) override {
    // A new part ends the former one, flushing and closing its file.
    closePart();
    if (part.filename.empty()) return true;  // a plain field (or no file chosen): dropped
    ++fileParts_;
    const std::string& name = part.filename;
    // The name is only marked here, and finish then refuses the whole upload; this part's bytes go
    // nowhere, since file_ is null.
    if (!base::isValidUtf8(name)) {
      badName_ = true;
      return true;
    }
    // A name is refused when it is not a single path component, when the route's acceptName
    // rejects it, or when an earlier part of this upload already claimed it or took it again.
    bool taken = !TransferServer::isAcceptableName(name) || (acceptName_ && !acceptName_(name)) ||
                 std::any_of(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.name == name; }) ||
                 std::find(existing_.begin(), existing_.end(), name) != existing_.end();
    if (!taken && isTaken(folder_ / name)) {
      // The file there stays; the part's bytes go nowhere.
      if (takeExisting_ && !TransferServer::fileInFolder(folder_, name).empty() && takeExisting_(name)) {
        existing_.push_back(name);
        return true;
      }
      taken = true;
    }
    if (taken) {
      refused_.push_back(name);
      return true;
    }
    // The part (base::kUploadPartForm) is written through a second descriptor; the first holds the
    // part's lock, which keeps the sweeps of interrupted writes off it, until it has its name or is gone.
    Pending p{name, {}, -1};
    p.held = base::createHeldFile(
        [this] {
          // The leading dot hides the temporary, while the pid and the counter keep names apart
          // across processes and uploads.
          return folder_ / (".upload-" + std::to_string(::getpid()) + "-" + std::to_string(++uploadCounter) + ".part");
        },
        p.temp);
    // F_DUPFD_CLOEXEC gives a separate writing descriptor that child processes do not inherit,
    // while the held descriptor keeps the lock.
    const int fd = p.held >= 0 ? ::fcntl(p.held, F_DUPFD_CLOEXEC, 0) : -1;
    // On any failure only this part is refused and its bytes dropped; the rest of the upload goes
    // on.
    if (fd < 0 || !(file_ = ::fdopen(fd, "wb"))) {
      if (fd >= 0) ::close(fd);
      if (p.held >= 0) release(p);
      base::logError("transfer server: cannot write an upload in " + folder_.string());
      refused_.push_back(name);
      return true;
    }
    pending_.push_back(std::move(p));
    return true;
  }

  bool data(const char* bytes, size_t length) override {
    // Every byte counts toward the limit, including those of dropped or refused parts, so the
    // limit bounds the body, not just what is kept.
    received_ += length;
    if (received_ > limit_) {
      // tooLarge_ makes finish answer 413 when the body then ends incomplete.
      tooLarge_ = true;
      return false;
    }
    if (!file_) return true;
    // A short write drops the part and refuses its name; its later bytes go nowhere, since file_
    // is now null.
    if (std::fwrite(bytes, 1, length, file_) != length) {
      failPart();
    }
    return true;
  }

  void endPart() override {
    const bool written = file_ != nullptr;
    closePart();
    // Only parts that had an open file are reported; refused parts and parts taken again are not.
    if (written && !pending_.empty()) step("written", pending_.back().name);
  }

  void finish(bool complete, const net::ServerRequest&, net::ServerResponse& response) override {
    closePart();
    if (!complete) {
      // An incomplete body keeps nothing: all the temporaries go.
      discard();
      response.status = tooLarge_ ? 413 : 400;
      response.body = tooLarge_ ? "too large" : "incomplete";
      return;
    }
    if (fileParts_ == 0 || badName_) {
      // A name that is not UTF-8 could be neither listed nor named again: nothing is kept.
      discard();
      response.status = 400;
      response.body = badName_ ? "a file name is not UTF-8 text" : "no file";
      return;
    }
    std::vector<std::string> stored;
    {
      std::lock_guard<std::mutex> lock(takingIn);
      // Every pending part is judged, then linked or refused, and its temporary is always released
      // afterwards.
      for (auto& p : pending_) {
        std::optional<std::string> why = judge_ ? judge_(p.temp, p.name) : std::nullopt;
        step("judged", p.name);
        if (why) {
          base::logInfo("transfer server: " + p.name + " not kept: " + *why);
          refused_.push_back(p.name);
        } else if (::link(p.temp.c_str(), (folder_ / p.name).c_str()) == 0) {
          // link() never replaces a file that appeared meanwhile.
          stored.push_back(p.name);
          step("linked", p.name);
        } else {
          refused_.push_back(p.name);
        }
        // Removing the temporary name after a link leaves the data under its new name.
        release(p);
      }
      pending_.clear();
      const std::vector<std::string> linked = stored;
      // complete_ sees both the files linked now and those taken again; e.g. linked {a.txt} and
      // existing {b.txt} give {a.txt, b.txt}.
      stored.insert(stored.end(), existing_.begin(), existing_.end());
      if (!stored.empty() && complete_) {
        // Each name complete_ returns is reported as refused.
        for (auto& name : complete_(stored)) {
          refused_.push_back(name);
          // Only a file this upload put there goes: one taken again stays as it was.
          if (std::find(linked.begin(), linked.end(), name) == linked.end()) continue;
          std::error_code ec;
          fs::remove(folder_ / name, ec);
        }
      }
    }
    step("completed", stored.empty() ? std::string() : stored.front());
    // "YES" with the default status when nothing was refused; otherwise the answer is 409, listing
    // each refused name on its own line, e.g. "refused:\nb.txt" while a.txt stays stored.
    if (refused_.empty()) {
      response.body = "YES";
      return;
    }
    response.status = 409;
    std::string names;
    for (auto& n : refused_) names += (names.empty() ? "" : "\n") + n;
    response.body = "refused:\n" + names;
  }

 private:
  struct Pending {
    std::string name;
    fs::path temp;
    int held;  // the descriptor that holds the part's lock
  };
  // Removes the part's file, then lets go of its lock.
  static void release(Pending& p) {
    std::error_code ec;
    fs::remove(p.temp, ec);
    ::close(p.held);
    p.held = -1;
  }
  void closePart() {
    if (!file_) return;
    // fflush, then fsync, puts the bytes on disk before the part can be linked; if either step or
    // fclose fails, the part is dropped.
    bool ok = std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok) failLast();
  }
  void failPart() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    failLast();
  }
  void failLast() {
    // Only the newest pending part has an open file, so a write or close failure belongs to the
    // last entry.
    if (pending_.empty()) return;
    release(pending_.back());
    refused_.push_back(pending_.back().name);
    pending_.pop_back();
  }
  void step(const char* what, const std::string& name) const {
    if (step_) step_(what, name);
  }
  void discard() {
    // Used on destruction and on a refused body; after a successful finish pending_ is already
    // empty, so linked files stay.
    if (file_) std::fclose(file_);
    file_ = nullptr;
    for (auto& p : pending_) release(p);
    pending_.clear();
  }

  fs::path folder_;
  uint64_t limit_;
  std::function<std::vector<std::string>(const std::vector<std::string>&)> complete_;
  std::function<bool(const std::string&)> acceptName_;
  TransferServer::UploadJudge judge_;
  std::function<bool(const std::string&)> takeExisting_;
  StepObserver step_;
  FILE* file_ = nullptr;
  std::vector<Pending> pending_;
  std::vector<std::string> existing_;  // names whose file there the route takes again
  std::vector<std::string> refused_;
  uint64_t received_ = 0;
  int fileParts_ = 0;
  bool tooLarge_ = false;
  bool badName_ = false;
};

}  // namespace

TransferServer::TransferServer(fs::path documentRoot, fs::path folder)
    : documentRoot_(std::move(documentRoot)),
      sharedRoot_(sharedPageRoot()),
      folder_(std::move(folder)),
      server_(std::make_unique<net::HttpServer>()),
      mainWaits_(std::make_shared<base::MainWaits>()) {
  net::ServerLimits limits;
  // Plain request bodies are capped at 64 KiB; uploads count against their own limit in
  // TransferUpload.
  limits.maxPlainBody = 64 * 1024;
  server_->setLimits(limits);
  // The server's access check uses carriesAccess, which spends no budget.
  server_->setAccessCheck([this](const net::ServerRequest& r) { return carriesAccess(r); });
  // Any request that no route takes is served from the page folders.
  server_->setFallback([this](const net::ServerRequest& r, net::ServerResponse& out) { serveStatic(r, out); });
  // At the program's end the main loop runs no more: a route waiting for it must go on.
  base::addShutdownHook(this, [waits = mainWaits_] { waits->release(); });
}

TransferServer::~TransferServer() {
  // stop releases the routes waiting on the main thread before the server's threads are joined.
  stop();
  base::removeShutdownHook(this);
}

bool TransferServer::ending() { return base::RunLoop::main().endRequested(); }

void TransferServer::refuseEnding(net::ServerResponse& response) {
  response.status = 503;
  response.body = "the transfer is ending";
}

bool TransferServer::runOnMain(const std::function<void()>& task) {
  // Once the end has been asked for, no new work is queued.
  if (ending()) return false;
  bool ran = false;
  const bool reached = mainWaits_->run([&] {
    // The end was asked for while the route waited: the main thread leaves the work undone, and
    // the route answers that it was not done.
    if (ending()) return;
    task();
    ran = true;
  });
  // True only when the main thread both took the task and ran it; a release during the wait, or an
  // end asked for meanwhile, gives false.
  return reached && ran;
}

fs::path TransferServer::sharedPageRoot() {
  // The page folder is the directory that holds transfer.js among the bundle's "TransferPage"
  // resources, else resourcePath()/TransferPage.
  auto script = base::Bundle::pathForResource("transfer", "js", "TransferPage");
  return script ? script->parent_path() : base::Bundle::resourcePath() / "TransferPage";
}

bool TransferServer::refuseNonUtf8(const std::string& name, net::ServerResponse& response) {
  if (base::isValidUtf8(name)) return true;
  response.status = 400;
  response.body = "the file name is not UTF-8 text";
  return false;
}

bool TransferServer::isAcceptableName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The three-character string holds '/', '\\' and NUL, so an accepted name is exactly one path
  // component.
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

fs::path TransferServer::fileInFolder(const fs::path& folder, const std::string& name) {
  if (!isAcceptableName(name)) return {};
  fs::path file = folder / name;
  std::error_code ec;
  // Only a regular file counts; a symlink, even one pointing to a file, gives an empty path,
  // because the link is not followed.
  return fs::is_regular_file(fs::symlink_status(file, ec)) ? file : fs::path();
}

void TransferServer::notFound(net::ServerResponse& response) {
  response.status = 404;
  response.body = "not found";
}

std::string TransferServer::makeAccessCode() {
  // Six decimal digits give 1,000,000 possible codes, which is why authorize limits guessing.
  std::random_device device;  // the system's random source
  std::uniform_int_distribution<int> digit(0, 9);
  std::string code;
  for (int i = 0; i < 6; ++i) code.push_back(char('0' + digit(device)));
  return code;
}

// The port is read on each call, so a changed setting applies at the next start.
int TransferServer::configuredPort() { return int(base::Settings::number("wifi_transfer_port", 20000, 0, 65535)); }

uint64_t TransferServer::uploadLimitBytes() {
  double mb = base::Settings::number("wifi_upload_max_mb", 2048);
  // Megabytes become bytes, so 1.5 gives 1,572,864; a zero or negative setting falls back to 2048
  // MiB.
  return mb > 0 ? uint64_t(mb * double(kMiB)) : 2048 * kMiB;
}

std::string TransferServer::accessCode() const {
  std::lock_guard<std::mutex> lock(guard_);
  return code_;
}

bool TransferServer::start(const std::string& address) {
  // A running server keeps its code and cookie pass; only a fresh start makes new ones.
  if (server_->isRunning()) return true;
  {
    std::lock_guard<std::mutex> lock(guard_);
    // A new code, a new 32-hex-digit cookie pass, a full shared budget and no per-peer records, so
    // cookies from a former run no longer match.
    code_ = makeAccessCode();
    pass_ = randomHex(16);
    shared_ = Looks{kLooksAtOnce, base::Clock::now()};
    refusedOnce_ = false;
    peers_.clear();
  }
  // Routes can wait on the main thread again after a former stop released them.
  mainWaits_->reopen();
  // An empty address or "error" falls back to loopback, which hostAllowed also accepts.
  address_ = address.empty() || address == "error" ? "127.0.0.1" : address;
  if (server_->start(address_, configuredPort()) < 0) {
    base::logError("transfer server: " + server_->startError());
    return false;
  }
  return true;
}

void TransferServer::stop() {
  // First the routes waiting for the main thread, which may be this one: then the server's
  // threads can be joined.
  mainWaits_->release();
  server_->stop();
}
bool TransferServer::isRunning() const { return server_->isRunning(); }
// Before a start, the configured port is shown.
int TransferServer::port() const { return server_->isRunning() ? server_->port() : configuredPort(); }

std::string TransferServer::shownAddress() const {
  return address_ + ":" + std::to_string(port()) + "/?k=" + accessCode();
}

bool TransferServer::hostAllowed(const net::ServerRequest& request, net::ServerResponse& response) const {
  std::string host = hostOf(request.header("Host").value_or(""));
  // Only the address served on and the loopback names pass; any other Host gets 403.
  if (host == address_ || host == "127.0.0.1" || host == "localhost" || host == "::1") return true;
  response.status = 403;
  response.body = "forbidden";
  return false;
}

double TransferServer::Looks::by(double now, double most, double perSecond) const {
  // A refilling budget: what was left at `at`, plus perSecond for each second since, capped at
  // most. E.g. left 0.5, read 30 seconds later at 0.05 per second, gives 2 (or most, if smaller).
  // A clock that went back adds nothing.
  return std::min(most, left + std::max(0.0, now - at) * perSecond);
}

bool TransferServer::refusingAt(double now) const {
  // Codes stay refused while the shared budget holds less than one look, and also for kCalmSeconds
  // after the last refusal, so a budget that has just refilled does not reopen at once.
  return shared_.by(now, kLooksAtOnce, kLooksPerMinute / 60) < 1 || (refusedOnce_ && now - lastRefused_ < kCalmSeconds);
}

bool TransferServer::codesRefused() const {
  std::lock_guard<std::mutex> lock(guard_);
  // Without a code nothing is refused, since there is nothing to guess.
  return !code_.empty() && refusingAt(base::Clock::now());
}

size_t TransferServer::peerCount() const {
  std::lock_guard<std::mutex> lock(guard_);
  return peers_.size();
}

// The checks come in this order: the program's end (503), Host (403), no code set (403), the
// cookie (passes without spending), no code offered (403), the peer's share (429), the shared
// budget (429), and only then the code itself.
bool TransferServer::authorize(const net::ServerRequest& request, net::ServerResponse& response) {
  if (ending()) {
    refuseEnding(response);
    return false;
  }
  if (!hostAllowed(request, response)) return false;
  auto refuse = [&] {
    response.status = 403;
    response.body = "access code needed";
    return false;
  };
  auto wait = [&](double seconds, const char* why) {
    // Not even looked at: whoever is refused learns nothing, whatever the code.
    response.status = 429;
    response.setHeader("Retry-After", std::to_string(std::max(1, int(std::ceil(seconds)))));
    response.body = why;
    return false;
  };
  constexpr double kSharedPerSecond = kLooksPerMinute / 60;
  bool told = false;
  {
    std::lock_guard<std::mutex> lock(guard_);
    if (code_.empty()) return refuse();
    // A cookie matching pass_ passes without spending a look, so browsers that entered the code
    // keep working while codes are refused.
    if (holdsCookieLocked(request)) return true;
    const auto given = offeredCode(request);
    if (!given) return refuse();  // nothing tried
    const double now = base::Clock::now();
    const bool wasRefusing = refusingAt(now);
    auto peer = peers_.find(request.remoteAddress);
    const double own =
        peer == peers_.end() ? kPeerLooksAtOnce : peer->second.by(now, kPeerLooksAtOnce, 1 / kPeerSecondsPerLook);
    // E.g. own 0.25 gives a wait of 0.75 × kPeerSecondsPerLook seconds, rounded up by wait to at
    // least 1.
    if (own < 1) return wait((1 - own) * kPeerSecondsPerLook, "too many wrong access codes; try again later");
    const double left = shared_.by(now, kLooksAtOnce, kSharedPerSecond);
    if (left < 1) {
      lastRefused_ = now;
      refusedOnce_ = true;
      // Only the change into refusing is reported, so one run of guessing is logged once.
      told = !wasRefusing;
      wait((1 - left) / kSharedPerSecond,
           "someone is guessing the access code: codes are refused for now; browsers that showed the right code "
           "keep working");
    } else if (sameCode(*given, code_)) {
      // A right code forgives the peer's misses and spends nothing from the shared budget.
      if (peer != peers_.end()) peers_.erase(peer);
      std::string cookie = kCookieName;
      // The cookie carries pass_, not the code, and is HttpOnly and sent on same-site requests
      // only.
      cookie.append("=").append(pass_).append("; Path=/; HttpOnly; SameSite=Strict");
      response.setHeader("Set-Cookie", std::move(cookie));
      return true;
    } else {
      // A miss spends a look of the budget and of the peer's share.
      shared_ = Looks{left - 1, now};
      if (peer == peers_.end()) {
        // Peers whose share is whole again are as good as new: forgotten.
        std::erase_if(peers_, [&](const auto& p) {
          return p.second.by(now, kPeerLooksAtOnce, 1 / kPeerSecondsPerLook) >= kPeerLooksAtOnce;
        });
        peer = peers_.emplace(request.remoteAddress, Looks{}).first;
      }
      peer->second = Looks{own - 1, now};
      // told is set only by the miss that brings the shared budget into refusing.
      told = !wasRefusing && refusingAt(now);
      refuse();
    }
  }
  // The log and guessing_ run after guard_ is released, so a callback that reads the server, as
  // through accessCode, does not wait on a lock its own thread holds.
  if (told) {
    base::logInfo("transfer server: someone is guessing the access code; codes are refused for now");
    if (guessing_) guessing_();
  }
  return false;
}

bool TransferServer::holdsCookieLocked(const net::ServerRequest& request) const {
  // The caller holds guard_, since pass_ is read here.
  const auto cookie = request.header("Cookie");
  return cookie && sameCode(cookieValue(*cookie, kCookieName), pass_);
}

bool TransferServer::carriesAccess(const net::ServerRequest& request) const {
  // The response Host refusal writes is thrown away; only the yes or no answer matters here.
  net::ServerResponse unused;
  if (ending() || !hostAllowed(request, unused)) return false;
  std::lock_guard<std::mutex> lock(guard_);
  if (code_.empty()) return false;
  if (holdsCookieLocked(request)) return true;
  const auto given = offeredCode(request);
  if (!given) return false;
  // As authorize judges it, but nothing is spent: a code it would not look at is not looked at.
  const double now = base::Clock::now();
  auto peer = peers_.find(request.remoteAddress);
  if (peer != peers_.end() && peer->second.by(now, kPeerLooksAtOnce, 1 / kPeerSecondsPerLook) < 1) return false;
  if (shared_.by(now, kLooksAtOnce, kLooksPerMinute / 60) < 1) return false;
  return sameCode(*given, code_);
}

void TransferServer::addListingRoutes(std::function<std::string()> listing) {
  TransferServer* self = this;
  server_->get("/files", [self, listing](const net::ServerRequest& r, net::ServerResponse& out) {
    // Each route authorizes on its own, so a wrong code sent to it still spends from the budgets.
    if (!self->authorize(r, out)) return;
    out.contentType = "application/json; charset=utf-8";
    out.body = listing();
  });
  server_->get("/files/(.*)", [self](const net::ServerRequest& r, net::ServerResponse& out) {
    // The captured name is checked for UTF-8, and then by fileInFolder for being a single
    // component, before any file is looked up.
    if (!self->authorize(r, out) || !refuseNonUtf8(r.matches.at(1), out)) return;
    fs::path file = fileInFolder(self->folder_, r.matches.at(1));
    if (file.empty()) return notFound(out);
    out.setFile(r, file, "application/octet-stream");
    // The attachment name is set only when a file body is sent, whole or as a range, and is
    // percent-encoded as UTF-8.
    if (out.status == 200 || out.status == 206) {
      out.setHeader("Content-Disposition", "attachment; filename*=UTF-8''" + base::urlEncode(r.matches.at(1)));
    }
  });
}

void TransferServer::addUploadRoute(const std::string& path,
                                    std::function<void(const std::vector<std::string>&)> complete,
                                    std::function<bool(const std::string&)> acceptName) {
  // Plain upload routes refuse nothing after storing: their completion returns no names, and they
  // judge no part and take no existing file.
  addCheckedUploadRoute(
      path,
      [complete](const std::vector<std::string>& stored) {
        if (complete) complete(stored);
        return std::vector<std::string>();
      },
      std::move(acceptName));
}

void TransferServer::addCheckedUploadRoute(
    const std::string& path, std::function<std::vector<std::string>(const std::vector<std::string>&)> complete,
    std::function<bool(const std::string&)> acceptName, UploadJudge judge,
    std::function<bool(const std::string&)> takeExisting) {
  server_->postStream(
      path, [=, this](const net::ServerRequest& r, net::ServerResponse& refusal) -> std::unique_ptr<net::BodyReceiver> {
        // Access is judged from the headers before any byte of the body is read.
        if (!authorize(r, refusal)) return nullptr;
        // A multipart form with a boundary, or nothing is taken.
        std::string type = r.header("Content-Type").value_or("");
        if (type.rfind("multipart/form-data", 0) != 0 || type.find("boundary=") == std::string::npos) {
          refusal.status = 400;
          refusal.body = "a multipart form is expected";
          return nullptr;
        }
        // A declared length over the limit is refused at once; a missing or unreadable one passes
        // (strtoull gives 0), and TransferUpload counts the bytes themselves.
        if (auto length = r.header("Content-Length")) {
          if (std::strtoull(length->c_str(), nullptr, 10) > uploadLimitBytes()) {
            refusal.status = 413;
            refusal.body = "too large";
            return nullptr;
          }
        }
        // The limit is read again for each upload, so a changed setting applies to the next one.
        return std::make_unique<TransferUpload>(folder_, uploadLimitBytes(), complete, acceptName, judge, takeExisting,
                                                uploadStep_);
      });
}

void TransferServer::serveStatic(const net::ServerRequest& request, net::ServerResponse& response) const {
  if (ending()) return refuseEnding(response);
  if (!hostAllowed(request, response)) return;
  // Only GET and HEAD serve pages; any other method gets 404.
  if (request.method != "GET" && request.method != "HEAD") return notFound(response);
  std::string path = request.path == "/" ? "/index.html" : request.path;
  fs::path relative;
  // Each component between slashes must be acceptable. "/css/site.css" gives css/site.css, while
  // "/a/../b", "/a//b" or a trailing slash hold a refused part and give 404.
  size_t pos = 1;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (!isAcceptableName(part)) return notFound(response);
    relative /= part;
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  std::error_code ec;
  fs::path file = documentRoot_ / relative;
  // The document root wins; a file missing there is looked for under the shared page folder, and
  // neither place serves a symlink.
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) file = sharedRoot_ / relative;
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return notFound(response);
  response.setFile(request, file);
}
