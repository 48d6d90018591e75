#pragma once
// Private state shared by the request, the queue and the network engine.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "net/HttpQueue.h"
#include "net/HttpRequest.h"

namespace net {

// What one run sends. The request keeps one as its configuration; each run gets a copy taken
// when it is added, with the defaults filled in.
struct RunSpec {
  std::string url;
  std::string method = "GET";
  Headers headers;
  std::vector<std::pair<std::string, std::string>> form;
  std::string body;
  double timeout = 0;
  int retries = 0;
  std::string userAgent;
  bool sendCookies = false;
  bool storeCookies = true;
  bool follow = true;
  bool offer = false;
  bool compressed = true;
  std::filesystem::path destination;
  std::filesystem::path temporary;
  bool allowResume = false;
  bool addRange = true;
  uint64_t maxBody = 0;  // 0: the defaults
  double maxInflation = kDefaultMaxInflationRatio;
};

// What the network thread hands back to the main thread.
struct RunResult {
  int status = 0;
  Headers headers;
  std::string body;
  int error = 0;
  std::string message;
  std::string finalUrl;
  uint64_t received = 0;
  uint64_t expected = 0;
  int64_t resumeSupport = 0;
  int retriesUsed = 0;
  bool resumedComplete = false;
};

struct HttpRequest::Impl {
  // configuration: what a run sends (copied into the run when it is added, with the client's
  // defaults filled in), and what stays with the request
  RunSpec config;
  bool background = true;
  std::map<std::string, std::any> userInfo;
  double progressValue = 0;

  // events
  std::weak_ptr<HttpRequestDelegate> delegate;
  std::function<void(HttpRequest&)> onStarted, onFinished, onFailed;
  std::function<void(HttpRequest&, uint64_t, uint64_t)> onProgress;
  std::function<void(HttpRequest&, const std::string&)> onWillRedirect;

  // run state (main thread)
  State state = State::Idle;
  uint64_t generation = 0;
  bool counted = false;  // counts in HttpClient::inFlight
  uint64_t countEpoch = 0;
  std::weak_ptr<HttpQueue::State> queue;

  // results of the latest run
  RunResult result;
  RunSpec makeSpec() const;
};

struct PendingRun {
  std::shared_ptr<HttpRequest> request;
  uint64_t generation = 0;
  RunSpec spec;
};

struct HttpQueue::State {
  // guarded by the engine's mutex
  int maxConcurrent = 4;
  bool started = false;
  bool suspended = false;
  std::deque<PendingRun> pending;
  int running = 0;
  // main thread
  std::weak_ptr<HttpRequestDelegate> delegate;
  std::vector<std::weak_ptr<HttpRequest>> members;
};

namespace engine {
// Queues a run (main thread): the request must already carry its new generation.
void enqueue(const std::shared_ptr<HttpQueue::State>& queue, PendingRun run);
// Wakes the network thread to look at the queue again (go, limits, suspension).
void kick();
// Withdraws a run of a request: from its queue, or from the network thread.
void cancel(const std::shared_ptr<HttpQueue::State>& queue, HttpRequest* request, uint64_t generation);
// Continues a run whose redirect was offered and not taken over.
void follow(HttpRequest* request, uint64_t generation, std::string url);
std::mutex& mutex();
// Counting of requests in flight; a shutdown starts a new epoch and forgets the old counts.
uint64_t countIn();
void countOut(uint64_t epoch);
int inFlight();
void shutdown();
}  // namespace engine

std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields);
std::string percentEncodeComponent(std::string_view text);
bool iequals(std::string_view a, std::string_view b);

}  // namespace net
