#pragma once
// Process-wide settings and bookkeeping of the HTTP client. Transfers run on one network
// thread (started on first use, joined by base::shutdown); base::RunLoop::runUntilIdle
// waits for requests in flight.
#include <memory>
#include <string>

#include "net/HttpQueue.h"

namespace net {

class HttpClient {
 public:
  // Time-out of requests that set none (30 s).
  static void setDefaultTimeout(double seconds);
  static double defaultTimeout();
  static void setDefaultUserAgent(std::string userAgent);
  static std::string defaultUserAgent();

  // The queue that HttpRequest::start uses (limit 4, running).
  static std::shared_ptr<HttpQueue> sharedQueue();

  // Requests queued, running or with an event still to deliver.
  static int inFlight();
  // Cancels everything, stops and joins the network thread (it restarts on next use).
  static void shutdown();
};

}  // namespace net
