#pragma once
// A queue of HTTP requests with its own limit of transfers at once. Requests wait in the
// order they were added and start once the queue is told to go; one failing does not
// cancel the others. Main thread.
#include <memory>

#include "net/HttpRequest.h"

namespace net {

class HttpQueue : public std::enable_shared_from_this<HttpQueue> {
 public:
  static std::shared_ptr<HttpQueue> create(int maxConcurrent = 4);
  ~HttpQueue();

  void setMaxConcurrent(int maxConcurrent);
  int maxConcurrent() const;
  // Receives the events of every request of the queue, after the request's own delegate.
  void setDelegate(std::weak_ptr<HttpRequestDelegate> delegate);
  std::shared_ptr<HttpRequestDelegate> delegate() const;

  // Adds a request (one that is already in flight is ignored); it starts when the queue
  // runs and a place is free. The run begins with an empty body.
  void add(const std::shared_ptr<HttpRequest>& request);
  // Lets the queue run (requests added later start as places free up).
  void go();
  // A suspended queue starts nothing new; running transfers go on.
  void setSuspended(bool suspended);
  bool isSuspended() const;
  // Cancels every request of the queue; nothing is delivered for them.
  void cancelAll();

  int requestCount() const;  // waiting + running
  int runningCount() const;

  struct State;
  const std::shared_ptr<State>& state() const { return state_; }

 private:
  explicit HttpQueue(int maxConcurrent);
  std::shared_ptr<State> state_;
};

}  // namespace net
