#pragma once
// The in-app web server of a transfer page (books here, fonts on the font upload panel):
// the page's web page from a resource folder (what the transfer pages share, their script and
// style, from "TransferPage" among the resources), a fresh access code of 6 digits each time it
// starts, the Host check, the checks of the file names that requests carry, and uploads
// written under temporary names and renamed into place only when the whole body arrived.
//
// Anyone on the local network can reach the server, so every route that lists, reads,
// writes or deletes files asks for the code (header "X-Access-Code" or query "k") and
// answers 403 without it; the static page loads without it and asks for it. A request
// whose Host names neither the shown address nor the loopback gets 403 as well (a page
// of another site rebound to this address cannot reach the files).
//
// Guessing the code is bounded in all, whatever the number of addresses it comes from: every
// code that is looked at and found wrong spends one look of a budget that all peers share
// (kLooksAtOnce, filled again at kLooksPerMinute), and one of the peer's own share (by address:
// kPeerLooksAtOnce, one more each kPeerSecondsPerLook), so that one address cannot spend the
// budget alone. While the budget is spent every code from a browser without the cookie is
// answered 429 (with "Retry-After") unlooked at; a peer past its share likewise. In an hour at
// most kLooksAtOnce + 60 * kLooksPerMinute = 915 of the 1,000,000 codes are looked at: less than
// one chance in a thousand. The code never changes while the server runs. A right code sets a
// cookie that lets that browser in without the code (and without spending anything) for as
// long as the server runs, so guessing never locks out a browser that showed the code. A peer
// is kept only until its share is whole again, so the table holds at most kMostPeers.
//
// What a peer may send is limited before any of this (net::ServerLimits): headers in 10 s,
// bodies at a minimum rate, 64 KiB for any body but an upload's, no encoded bodies. A request
// without the code or the cookie has no body read (it is answered first) and its connection may
// be closed to make room for others; one with them is never closed to make room.
//
// Once the program is asked to end (ending()), every request is answered 503 and a route waiting
// for the main thread is let go with its work undone: peers cannot hold the end.
//
// Settings: "wifi_transfer_port" (20000; 0 picks a free port), "wifi_upload_max_mb" (2048).
// Route handlers run on the server's threads.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Dispatch.h"
#include "net/HttpServer.h"

class TransferServer {
 public:
  // `documentRoot`: the folder of the web page (its "index.html"); a file it lacks is looked up
  // in sharedPageRoot(). `folder`: the files.
  TransferServer(std::filesystem::path documentRoot, std::filesystem::path folder);
  ~TransferServer();  // stops

  // Makes a fresh access code and listens on `address` (the shown address; "127.0.0.1"
  // when the device has none) at the configured port. False (logged) when it could not.
  bool start(const std::string& address);
  void stop();
  bool isRunning() const;
  int port() const;
  std::string accessCode() const;
  const std::string& address() const { return address_; }
  // Runs on a server thread when codes begin to be refused for every browser without the cookie
  // (someone spends the shared budget); the page hands it to the main thread without waiting and
  // asks codesRefused() until the refusal ends. Set before start.
  void onGuessing(std::function<void()> handler) { guessing_ = std::move(handler); }
  // While the shared budget is spent, and kCalmSeconds after the last code refused for it.
  bool codesRefused() const;
  // Peers whose share is not whole (tests).
  size_t peerCount() const;

  static constexpr double kLooksAtOnce = 15;
  static constexpr double kLooksPerMinute = 15;
  static constexpr double kPeerLooksAtOnce = 5;
  static constexpr double kPeerSecondsPerLook = 20;
  static constexpr double kCalmSeconds = 5;
  // A peer is kept at most kPeerLooksAtOnce * kPeerSecondsPerLook seconds after its last miss,
  // and a new one only after a miss: no more peers than looks fit in that time.
  static constexpr size_t kMostPeers =
      size_t(kLooksAtOnce + kLooksPerMinute * kPeerLooksAtOnce * kPeerSecondsPerLook / 60);
  static constexpr const char* kCookieName = "pelmaro_transfer";
  // "ADDR:PORT/?k=CODE", the text the page shows after "http://".
  std::string shownAddress() const;
  const std::filesystem::path& folder() const { return folder_; }
  net::HttpServer& server() { return *server_; }

  // True when the request names an allowed host and carries the code (or the cookie a right
  // code set); else fills 403, or 429 (unlooked at) while the peer's share or the shared budget
  // of looks is spent.
  bool authorize(const net::ServerRequest& request, net::ServerResponse& response);
  // True when authorize would let the request in, judged without spending anything: the server
  // asks it of every request before its route sees it (net::HttpServer::setAccessCheck), so that
  // no request without the code or the cookie holds the server, and one with them is never cut to
  // make room.
  bool carriesAccess(const net::ServerRequest& request) const;
  // True when the request names the shown address or the loopback; else fills 403.
  bool hostAllowed(const net::ServerRequest& request, net::ServerResponse& response) const;

  // Why a whole file part, still under its temporary name `temp`, may not take the name `name`
  // (nullopt: it may).
  using UploadJudge =
      std::function<std::optional<std::string>(const std::filesystem::path& temp, const std::string& name)>;

  // A multipart upload at `path` (POST). Each file part is written to a hidden temporary of the
  // folder; once the whole body is in, `judge` looks at each whole temporary and only a file it
  // takes is linked under its name (never over a file that is there), so a refused file never
  // shows in the folder under its name. A name that a regular file of the folder holds is taken
  // only when `takeExisting` says so: the part's bytes are dropped, the file there stays as it
  // is, and its name is among those stored (unjudged: `complete` looks at it). `complete` then
  // runs with the names stored and answers those it could not use after all: the files this
  // upload linked under them are removed, a file that was there before stays. Refused parts (a
  // bad name, a name taken, a failed write, a name `acceptName` refuses, a file `judge` refuses,
  // a name `complete` answers) are answered 409 with their names. The judging, linking and
  // `complete` of one upload run while no other upload of the process takes its files in. All
  // on the server's thread.
  void addUploadRoute(const std::string& path, std::function<void(const std::vector<std::string>& stored)> complete,
                      std::function<bool(const std::string& name)> acceptName = {});
  void addCheckedUploadRoute(const std::string& path,
                             std::function<std::vector<std::string>(const std::vector<std::string>& stored)> complete,
                             std::function<bool(const std::string& name)> acceptName = {}, UploadJudge judge = {},
                             std::function<bool(const std::string& name)> takeExisting = {});
  // Runs on the server's thread at each step of an upload's end ("written", "judged",
  // "linked", "completed", each with the part's name; the last with the first name stored, or
  // empty): tests look at what another thread sees at that moment. Set before start.
  void onUploadStep(std::function<void(const std::string& step, const std::string& name)> observer) {
    uploadStep_ = std::move(observer);
  }

  // Runs `task` on the main thread and waits until it has run: a route's work that only the
  // main thread may do and that its answer reports. False, with `task` never run, when the
  // server stops or the program ends before the main thread began it (the main thread may be
  // the one stopping the server, and neither would ever go on), and when the end was asked for
  // (ending()) before the main thread began it. Called on the main thread (a request served
  // without threads) it runs `task` at once, unless the end was asked for.
  bool runOnMain(const std::function<void()>& task);
  // Whether the program was asked to end (base::RunLoop::requestEnd: a signal, the window's
  // close, the end of a run). From then on every request is answered 503 ("the transfer is
  // ending") before anything else is looked at, and carries no access: the server takes no new
  // work while the program ends, however steadily peers send. A request whose route took it
  // before goes on (an upload whose body is in is kept and answered as ever).
  static bool ending();
  static void refuseEnding(net::ServerResponse& response);

  // GET "/files" answers `listing()` as JSON; GET "/files/NAME" sends the regular file of that
  // acceptable name in the folder as an attachment (404 for anything else). Both need the code.
  void addListingRoutes(std::function<std::string()> listing);

  // One non-empty path component of UTF-8 text: no "/", "\", NUL, "." or "..".
  static bool isAcceptableName(const std::string& name);
  // Fills 400 for a name that is not UTF-8 text (no listing could carry it); true otherwise.
  static bool refuseNonUtf8(const std::string& name, net::ServerResponse& response);
  // The regular file (not a link) of that acceptable name in `folder`, or empty.
  static std::filesystem::path fileInFolder(const std::filesystem::path& folder, const std::string& name);
  // The folder of the script and style every transfer page loads.
  static std::filesystem::path sharedPageRoot();
  static std::string makeAccessCode();
  // Fills the 404 answer ("not found") of a route that has nothing at its path.
  static void notFound(net::ServerResponse& response);
  static int configuredPort();
  static uint64_t uploadLimitBytes();

 private:
  void serveStatic(const net::ServerRequest& request, net::ServerResponse& response) const;

  std::filesystem::path documentRoot_;
  std::filesystem::path sharedRoot_;
  std::filesystem::path folder_;
  std::unique_ptr<net::HttpServer> server_;
  // Looks at `at`, filled again at `perSecond` up to `most` by `now`.
  struct Looks {
    double left = 0;
    double at = 0;
    double by(double now, double most, double perSecond) const;
  };
  bool refusingAt(double now) const;  // under guard_
  // Whether the request carries the cookie of a browser that showed the code (under guard_).
  bool holdsCookieLocked(const net::ServerRequest& request) const;

  mutable std::mutex guard_;  // the code, the budget and the peers
  std::string code_;
  std::string pass_;  // the cookie's value
  Looks shared_;
  double lastRefused_ = 0;
  bool refusedOnce_ = false;
  std::unordered_map<std::string, Looks> peers_;
  std::function<void()> guessing_;
  std::function<void(const std::string&, const std::string&)> uploadStep_;
  std::string address_;
  // The routes waiting in runOnMain, let go by stop() and by the program's end (a shutdown
  // hook, which may outlive the server: hence shared).
  std::shared_ptr<base::MainWaits> mainWaits_;
};
