/*
 * Sends JWRequest objects through one shared HTTP queue and hands each answer back to the
 * request's delegate on the main thread. addRequest builds a transport request with
 * createHTTPRequest, records it in requestTable_ under a key made from the request's address, and
 * starts the queue. The queue's events reach requestFinished or requestFailed through Private.
 * Those store the body and ETag on the request, then deliver parses the body (on a worker when it
 * is not empty) and posts the callback to the main loop. runSerial_ ties each delivery to one run,
 * so a cancelRequest or a new addRequest in between makes a pending callback drop itself.
 */
#include "Utilites/Network/JWServer.h"

#include <any>
#include <cstdint>

#include "Utilites/NSStringEx.h"
#include "base/DeviceIdentity.h"
#include "base/Dispatch.h"
#include "base/RunLoop.h"
#include "base/Settings.h"
#include "base/Shared.h"
#include "net/HttpClient.h"
#include "net/HttpQueue.h"
#include "net/HttpRequest.h"

namespace {
// server() passes a factory to get, so the sender is made on first use; existingServer() only
// peeks and never creates one.
base::SharedSlot<JWServer> gJWServerSlot;

// Recovers the JWRequest that createHTTPRequest stored under "request". Returns nullptr when the
// key is absent or holds another type, so the event handlers ignore transports that carry no
// request.
std::shared_ptr<JWRequest> requestOf(net::HttpRequest& transport) {
  auto& info = transport.userInfo();
  auto it = info.find("request");
  if (it == info.end()) return nullptr;
  // any_cast on a pointer yields null on a type mismatch instead of throwing.
  if (auto p = std::any_cast<std::shared_ptr<JWRequest>>(&it->second)) return *p;
  return nullptr;
}
}  // namespace

// Forwards the queue's events; held by the sender, weakly by the queue.
struct JWServer::Private : net::HttpRequestDelegate {
  JWServer* owner = nullptr;  // the sender owns this object and outlives it
  void requestStarted(net::HttpRequest& r) override { owner->requestStarted(r); }
  void requestFinished(net::HttpRequest& r) override { owner->requestFinished(r); }
  void requestFailed(net::HttpRequest& r) override { owner->requestFailed(r); }
};

JWServer& JWServer::server() {
  return *gJWServerSlot.get([] { return std::make_shared<JWServer>(); });
}

std::shared_ptr<JWServer> JWServer::existingServer() { return gJWServerSlot.peek(); }

// Every transport whose request gives a time-out below 1 keeps the client default of 30 set here.
JWServer::JWServer() : networkQueue_(net::HttpQueue::create(4)), private_(std::make_shared<Private>()) {
  // The owner is set before the delegate is installed, so no forwarded event can reach a null
  // owner.
  private_->owner = this;
  net::HttpClient::setDefaultTimeout(30);
  networkQueue_->setDelegate(private_);
}

JWServer::~JWServer() {
  // The delegate is detached first, so the cancellations below raise no events into a sender that
  // is being destroyed.
  networkQueue_->setDelegate({});
  networkQueue_->cancelAll();
}

std::string JWServer::zsDomainWord() { return base::Settings::string("zs_domain_word", "zsvcbook"); }
std::string JWServer::refererHost() { return base::Settings::string("maker_referer_host", "www.vaquel.example"); }
std::string JWServer::zsClientProduct() { return base::Settings::string("zs_client_product", "ZuvUzeZe"); }

bool JWServer::isZSURL(const std::string& url) {
  std::string word = zsDomainWord();
  // This is a substring match anywhere in the URL. An empty setting never matches, so every URL
  // then gets the "Referer" rules.
  return !word.empty() && url.find(word) != std::string::npos;
}

std::string JWServer::initUserAgent() {
  return zsClientProduct() + "/2.21.10 (iPhone; iOS " + base::DeviceIdentity::systemVersion() + "; Scale/2.00)";
}

std::string JWServer::stringUrlEncoded(std::string_view text) { return NSStringHTML::URLEncodedString(text); }

std::string JWServer::keyOf(const JWRequest& request) {
  // The key is the request's address in decimal, so one object has at most one table entry while
  // it is in flight.
  return std::to_string(reinterpret_cast<std::uintptr_t>(&request));
}

size_t JWServer::requestCount() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return requestTable_.size();
}

std::shared_ptr<net::HttpRequest> JWServer::createHTTPRequest(const std::shared_ptr<JWRequest>& request) {
  if (!request) return nullptr;
  const std::string& url = request->urlString();
  std::shared_ptr<net::HttpRequest> transport;
  // The method must be exactly "POST". Any other method sends the GET arguments in the query
  // instead of a body.
  if (request->requestMethod() == "POST") {
    transport = net::HttpRequest::create(url);
    if (request->bUsePostString()) {
      transport->setHeader("Content-Type", "text/plain;charset=UTF-8");
      // A POST string that is not set is sent as an empty body.
      transport->setBody(request->postString().value_or(std::string()));
    } else {
      for (const auto& [key, value] : request->postArguments()) transport->addFormField(key, value);
    }
  } else {
    std::string full = url;
    bool first = true;
    for (const auto& [key, value] : request->getArguments()) {
      full += first ? "?" : "&";
      full += key + "=" + NSStringHTML::URLEncodedString(value);
      first = false;
    }
    transport = net::HttpRequest::create(full);
  }
  transport->setMethod(request->requestMethod());
  // A time-out of 0 or any value below 1 keeps the client default.
  if (request->timeoutSeconds() >= 1) transport->setTimeout(static_cast<double>(request->timeoutSeconds()));
  // A user agent set on the request only switches this on; the value sent is always
  // initUserAgent().
  if (request->userAgent()) transport->setUserAgent(initUserAgent());
  transport->setSendsStoredCookies(request->applyCookies());
  transport->setContinuesInBackground(true);
  transport->setAcceptsCompressed(true);
  // This shared pointer keeps the JWRequest alive as long as the transport, and it is how
  // requestOf finds the request again.
  transport->userInfo()["request"] = request;
  if (isZSURL(url)) {
    transport->setHeader("Accept-Language", "zh-Hans;q=1");
    transport->setHeader("Accept", "*/*");
    transport->setAddRange(false);
    // The ETag stored by an earlier answer is sent back, which makes the request conditional.
    if (request->noneMatch()) transport->setHeader("If-None-Match", *request->noneMatch());
  } else {
    transport->setHeader("Referer", refererHost());
    transport->setAddRange(true);
  }
  return transport;
}

void JWServer::addRequest(const std::shared_ptr<JWRequest>& request) {
  if (!request) return;
  std::string key = keyOf(*request);
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A request already in the table is not sent again; its running transfer stays as it is.
    if (requestTable_.count(key)) return;
  }
  auto transport = createHTTPRequest(request);
  if (!transport) return;
  // The previous run's body and parsed result are dropped. The serial is bumped so that a delivery
  // still pending from an earlier run fails its serial check.
  request->receiveData_.clear();
  request->forgetParsed();
  ++request->runSerial_;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    requestTable_[key] = transport;
  }
  networkQueue_->add(transport);
  networkQueue_->go();
}

void JWServer::cancelRequest(JWRequest& request) {
  std::shared_ptr<net::HttpRequest> transport;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::string key = keyOf(request);
    // The delegate and answer are cleared and the serial is bumped even when the request is not in
    // flight. A callback already posted by deliver is then discarded.
    request.delegate_.reset();
    request.answer_.reset();
    ++request.runSerial_;
    auto it = requestTable_.find(key);
    if (it == requestTable_.end()) return;
    transport = it->second;
    requestTable_.erase(it);
  }
  // The transport is cancelled outside the lock.
  transport->clearDelegatesAndCancel();
}

void JWServer::requestStarted(net::HttpRequest&) {}

void JWServer::deliver(const std::shared_ptr<JWRequest>& request, bool completed) {
  std::weak_ptr<JWRequestDelegate> target;
  uint64_t serial = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto delegate = request->delegate();
    // Without a delegate, nothing is parsed or posted.
    if (!delegate) return;
    target = delegate;
    serial = request->runSerial_;
  }
  // The request stays alive until delivery; the consumer is held weakly and is called only
  // when it still exists, is still the request's delegate and the request has been neither
  // cancelled nor started again in between.
  auto hand = [request, target, serial, completed](std::optional<JWRequest::Json> parsed) {
    auto delegate = target.lock();
    if (!delegate || request->runSerial() != serial || request->delegate() != delegate) return;
    request->keepParsed(serial, std::move(parsed));
    if (completed) {
      delegate->requestCompleted(request);
    } else {
      delegate->requestFailed(request);
    }
  };
  if (request->receiveData_.empty()) {
    // An empty body is parsed here and not on a worker.
    base::RunLoop::main().post([hand, parsed = request->parseBody({})]() mutable { hand(std::move(parsed)); });
    return;
  }
  // The answer is parsed on a worker: a long one never holds the main thread.
  auto body = std::make_shared<const std::string>(request->receiveData_);
  base::async(base::Queue::Default, [request, body, hand] {
    auto parsed = request->parseBody(*body);
    base::RunLoop::main().post([hand, parsed = std::move(parsed)]() mutable { hand(std::move(parsed)); });
  });
}

void JWServer::requestFinished(net::HttpRequest& transport) {
  auto request = requestOf(transport);
  if (!request) return;
  request->receiveData_ = transport.responseBody();
  if (auto etag = transport.responseHeader("ETag")) request->noneMatch_ = *etag;
  // An answer with status 400 or above counts as a failure with errCode_ 0, which separates it
  // from transport errors that have their own code.
  if (transport.status() >= 400) {
    request->errCode_ = 0;
    deliver(request, false);
  } else {
    deliver(request, true);
  }
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = requestTable_.find(keyOf(*request));
  // The entry is erased only if it still maps to this transport. After a cancel and a new
  // addRequest, the same key may already hold the newer transport.
  if (it != requestTable_.end() && it->second.get() == &transport) requestTable_.erase(it);
}

void JWServer::requestFailed(net::HttpRequest& transport) {
  auto request = requestOf(transport);
  if (!request) return;
  // A status above 0 means the server answered.
  if (transport.status() > 0) {
    // An answer of status 400 or above: its body and ETag are kept as for any answer.
    request->receiveData_ = transport.responseBody();
    if (auto etag = transport.responseHeader("ETag")) request->noneMatch_ = *etag;
  }
  request->errCode_ = transport.errorCode();
  // Cancelled transfers produce no callback.
  if (request->errCode_ != net::kErrorCancelled) deliver(request, false);
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = requestTable_.find(keyOf(*request));
  if (it != requestTable_.end() && it->second.get() == &transport) requestTable_.erase(it);
}
