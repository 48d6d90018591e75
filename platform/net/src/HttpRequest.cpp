/*
 * Keeps a request's settings, events and latest result, and the queue that starts its runs.
 * HttpQueue::add takes a snapshot of the settings through makeSpec, tags it with a new generation
 * and hands it to the engine as a PendingRun. cancel moves the request to the next generation, so
 * the withdrawn run's generation no longer matches the request's. The counted flag and its epoch
 * tie each run to the in-flight count: add counts in, cancel counts out, and a request that is
 * still counted cannot be added again. Queue settings that the network thread also reads are
 * written under the engine's mutex, and a kick follows once the lock is released.
 */
#include "net/HttpRequest.h"

#include <algorithm>
#include <cctype>

#include "HttpInternal.h"
#include "net/HttpClient.h"

namespace net {

// Compares ASCII letters without regard to case. Lengths are checked first, so "Host" against
// "host" is true, while "Host" against "Hosts" fails before any character is compared.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values,
    // which is undefined behaviour.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Returns the first header whose name matches without regard to case; later duplicates added by
// addHeader are not seen here.
std::optional<std::string> headerValue(const Headers& headers, std::string_view name) {
  for (const auto& [k, v] : headers) {
    if (iequals(k, name)) return v;
  }
  return std::nullopt;
}

std::string percentEncodeComponent(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // Every byte other than a letter, a digit or one of - _ . ~ becomes %XX in uppercase hex, so a
  // space gives "%20" and '/' gives "%2F". Reserving three bytes per input byte covers the case
  // where every byte is escaped.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

// Joins the pairs as key=value with '&' between them, percent-encoding both sides. A space becomes
// %20 rather than '+', so ("a b","1") encodes to "a%20b=1". An empty list gives an empty string.
std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  for (const auto& [k, v] : fields) {
    if (!out.empty()) out.push_back('&');
    out += percentEncodeComponent(k);
    out.push_back('=');
    out += percentEncodeComponent(v);
  }
  return out;
}

// Fills unset values with the client's defaults on a copy, so the stored configuration stays as
// the caller set it. A timeout of 0 or less takes the default timeout, and a destination of
// "x.zip" with no temporary file gets "x.zip.download".
RunSpec HttpRequest::Impl::makeSpec() const {
  RunSpec s = config;
  if (s.timeout <= 0) s.timeout = HttpClient::defaultTimeout();
  if (s.userAgent.empty()) s.userAgent = HttpClient::defaultUserAgent();
  if (s.maxInflation <= 0) s.maxInflation = kDefaultMaxInflationRatio;
  if (s.temporary.empty() && !s.destination.empty()) {
    s.temporary = s.destination;
    s.temporary += ".download";
  }
  return s;
}

HttpRequest::HttpRequest(std::string url) : impl_(std::make_unique<Impl>()) { impl_->config.url = std::move(url); }
HttpRequest::~HttpRequest() = default;

std::shared_ptr<HttpRequest> HttpRequest::create(std::string url) {
  // The request is always owned by a shared_ptr, because start() depends on shared_from_this.
  return std::shared_ptr<HttpRequest>(new HttpRequest(std::move(url)));
}

const std::string& HttpRequest::url() const { return impl_->config.url; }
void HttpRequest::setUrl(std::string url) { impl_->config.url = std::move(url); }
const std::string& HttpRequest::method() const { return impl_->config.method; }
void HttpRequest::setMethod(std::string method) { impl_->config.method = std::move(method); }

// Drops every existing header of that name, in any case, and puts the new one last; addHeader
// keeps duplicates instead.
void HttpRequest::setHeader(const std::string& name, std::string value) {
  removeHeader(name);
  impl_->config.headers.emplace_back(name, std::move(value));
}
void HttpRequest::addHeader(std::string name, std::string value) {
  impl_->config.headers.emplace_back(std::move(name), std::move(value));
}
void HttpRequest::removeHeader(const std::string& name) {
  auto& h = impl_->config.headers;
  h.erase(std::remove_if(h.begin(), h.end(), [&](const auto& p) { return iequals(p.first, name); }), h.end());
}
std::optional<std::string> HttpRequest::requestHeader(const std::string& name) const {
  return headerValue(impl_->config.headers, name);
}
const Headers& HttpRequest::requestHeaders() const { return impl_->config.headers; }

void HttpRequest::addFormField(std::string key, std::string value) {
  impl_->config.form.emplace_back(std::move(key), std::move(value));
}
const std::vector<std::pair<std::string, std::string>>& HttpRequest::formFields() const { return impl_->config.form; }
void HttpRequest::appendBody(std::string_view bytes) { impl_->config.body.append(bytes); }
void HttpRequest::setBody(std::string bytes) { impl_->config.body = std::move(bytes); }
const std::string& HttpRequest::body() const { return impl_->config.body; }

void HttpRequest::setTimeout(double seconds) { impl_->config.timeout = seconds; }
double HttpRequest::timeout() const { return impl_->config.timeout; }
// A negative retry count is stored as 0.
void HttpRequest::setTimeoutRetries(int retries) { impl_->config.retries = std::max(0, retries); }
int HttpRequest::timeoutRetries() const { return impl_->config.retries; }
void HttpRequest::setUserAgent(std::string userAgent) { impl_->config.userAgent = std::move(userAgent); }
const std::string& HttpRequest::userAgent() const { return impl_->config.userAgent; }
void HttpRequest::setSendsStoredCookies(bool on) { impl_->config.sendCookies = on; }
bool HttpRequest::sendsStoredCookies() const { return impl_->config.sendCookies; }
void HttpRequest::setStoresReceivedCookies(bool on) { impl_->config.storeCookies = on; }
void HttpRequest::setFollowsRedirects(bool on) { impl_->config.follow = on; }
void HttpRequest::setOffersRedirects(bool on) { impl_->config.offer = on; }
void HttpRequest::setAcceptsCompressed(bool on) { impl_->config.compressed = on; }
void HttpRequest::setMaxBodyBytes(uint64_t bytes) { impl_->config.maxBody = bytes; }
uint64_t HttpRequest::maxBodyBytes() const { return impl_->config.maxBody; }
void HttpRequest::setMaxInflationRatio(double ratio) { impl_->config.maxInflation = ratio; }
// Reports the default when the stored ratio is 0 or negative, which is the same value makeSpec
// gives the run.
double HttpRequest::maxInflationRatio() const {
  return impl_->config.maxInflation > 0 ? impl_->config.maxInflation : kDefaultMaxInflationRatio;
}
void HttpRequest::setContinuesInBackground(bool on) { impl_->background = on; }
std::map<std::string, std::any>& HttpRequest::userInfo() { return impl_->userInfo; }

void HttpRequest::setDownloadDestination(std::filesystem::path destination) {
  impl_->config.destination = std::move(destination);
}
const std::filesystem::path& HttpRequest::downloadDestination() const { return impl_->config.destination; }
void HttpRequest::setTemporaryFile(std::filesystem::path temporaryFile) {
  impl_->config.temporary = std::move(temporaryFile);
}
const std::filesystem::path& HttpRequest::temporaryFile() const { return impl_->config.temporary; }
void HttpRequest::setAllowsResume(bool on) { impl_->config.allowResume = on; }
bool HttpRequest::allowsResume() const { return impl_->config.allowResume; }
void HttpRequest::setAddRange(bool on) { impl_->config.addRange = on; }
bool HttpRequest::addRange() const { return impl_->config.addRange; }
int64_t HttpRequest::isSupportResumeDownload() const { return impl_->result.resumeSupport; }
double HttpRequest::progressValue() const { return impl_->progressValue; }
void HttpRequest::setProgressValue(double value) { impl_->progressValue = value; }

void HttpRequest::setDelegate(std::weak_ptr<HttpRequestDelegate> delegate) { impl_->delegate = std::move(delegate); }
std::shared_ptr<HttpRequestDelegate> HttpRequest::delegate() const { return impl_->delegate.lock(); }
void HttpRequest::onStarted(std::function<void(HttpRequest&)> handler) { impl_->onStarted = std::move(handler); }
void HttpRequest::onFinished(std::function<void(HttpRequest&)> handler) { impl_->onFinished = std::move(handler); }
void HttpRequest::onFailed(std::function<void(HttpRequest&)> handler) { impl_->onFailed = std::move(handler); }
void HttpRequest::onProgress(std::function<void(HttpRequest&, uint64_t, uint64_t)> handler) {
  impl_->onProgress = std::move(handler);
}
void HttpRequest::onWillRedirect(std::function<void(HttpRequest&, const std::string&)> handler) {
  impl_->onWillRedirect = std::move(handler);
}
void HttpRequest::clearDelegates() {
  impl_->delegate.reset();
  impl_->onStarted = nullptr;
  impl_->onFinished = nullptr;
  impl_->onFailed = nullptr;
  impl_->onProgress = nullptr;
  impl_->onWillRedirect = nullptr;
}

// Always uses the client's shared queue; HttpQueue::add ignores the call while the request is
// still counted in flight.
void HttpRequest::start() { HttpClient::sharedQueue()->add(shared_from_this()); }

void HttpRequest::cancel() {
  auto& I = *impl_;
  // There is nothing to withdraw unless a run is queued, running or still counted; otherwise the
  // latest result is left untouched.
  if (I.state != State::Queued && I.state != State::Running && !I.counted) return;
  auto queue = I.queue.lock();
  // The old generation is kept so the engine can find the run, while the request itself moves on
  // to the next generation.
  uint64_t gen = I.generation;
  I.generation++;  // whatever is still on its way for the old run is dropped
  I.state = State::Cancelled;
  I.result.error = kErrorCancelled;
  I.result.message = "cancelled";
  // Clearing counted before counting out means a second cancel cannot count the same run out
  // again; the epoch recorded by add is passed along with it.
  if (I.counted) {
    I.counted = false;
    engine::countOut(I.countEpoch);
  }
  // If the queue has already gone away, lock() yields a null pointer and that is what is passed
  // on.
  engine::cancel(queue, this, gen);
}

void HttpRequest::clearDelegatesAndCancel() {
  clearDelegates();
  cancel();
}

HttpRequest::State HttpRequest::state() const { return impl_->state; }
bool HttpRequest::isInFlight() const { return impl_->counted; }

int HttpRequest::status() const { return impl_->result.status; }
const Headers& HttpRequest::responseHeaders() const { return impl_->result.headers; }
std::optional<std::string> HttpRequest::responseHeader(std::string_view name) const {
  return headerValue(impl_->result.headers, name);
}
const std::string& HttpRequest::responseBody() const { return impl_->result.body; }
int HttpRequest::errorCode() const { return impl_->result.error; }
const std::string& HttpRequest::errorMessage() const { return impl_->result.message; }
const std::string& HttpRequest::finalUrl() const { return impl_->result.finalUrl; }
uint64_t HttpRequest::bytesReceived() const { return impl_->result.received; }
uint64_t HttpRequest::bytesExpected() const { return impl_->result.expected; }
int HttpRequest::timeoutRetriesUsed() const { return impl_->result.retriesUsed; }
bool HttpRequest::resumedCompleteFile() const { return impl_->result.resumedComplete; }

// ---- HttpQueue

HttpQueue::HttpQueue(int maxConcurrent) : state_(std::make_shared<State>()) {
  // A limit below 1 is raised to 1.
  state_->maxConcurrent = std::max(1, maxConcurrent);
}
// Any request from this queue that is still in flight is cancelled when the queue is destroyed.
HttpQueue::~HttpQueue() { cancelAll(); }

std::shared_ptr<HttpQueue> HttpQueue::create(int maxConcurrent) {
  return std::shared_ptr<HttpQueue>(new HttpQueue(maxConcurrent));
}

void HttpQueue::setMaxConcurrent(int maxConcurrent) {
  {
    // The network thread also reads this limit, so it is written under the engine's mutex; the
    // kick happens after the lock is released.
    std::lock_guard<std::mutex> lock(engine::mutex());
    state_->maxConcurrent = std::max(1, maxConcurrent);
  }
  engine::kick();
}
int HttpQueue::maxConcurrent() const {
  std::lock_guard<std::mutex> lock(engine::mutex());
  return state_->maxConcurrent;
}
void HttpQueue::setDelegate(std::weak_ptr<HttpRequestDelegate> delegate) { state_->delegate = std::move(delegate); }
std::shared_ptr<HttpRequestDelegate> HttpQueue::delegate() const { return state_->delegate.lock(); }

void HttpQueue::add(const std::shared_ptr<HttpRequest>& request) {
  if (!request) return;
  auto& I = request->impl();
  // Adding a request that is already in flight does nothing, so one request never has two runs
  // counted at once.
  if (I.counted) return;  // already in flight
  // The generation is advanced before enqueue, which relies on the new value, and the previous
  // run's result is cleared.
  I.generation++;
  I.state = HttpRequest::State::Queued;
  I.result = RunResult{};
  I.queue = state_;
  I.counted = true;
  I.countEpoch = engine::countIn();
  auto& members = state_->members;
  // Each add prunes members that have expired or are no longer in flight, so the list grows only
  // with live runs.
  members.erase(std::remove_if(members.begin(), members.end(),
                               [](const std::weak_ptr<HttpRequest>& w) {
                                 auto r = w.lock();
                                 return !r || !r->isInFlight();
                               }),
                members.end());
  members.push_back(request);
  // The spec is taken now, so changes made to the request after add do not reach this run.
  engine::enqueue(state_, PendingRun{request, I.generation, I.makeSpec()});
}

void HttpQueue::go() {
  {
    std::lock_guard<std::mutex> lock(engine::mutex());
    state_->started = true;
  }
  engine::kick();
}

void HttpQueue::setSuspended(bool suspended) {
  {
    std::lock_guard<std::mutex> lock(engine::mutex());
    state_->suspended = suspended;
  }
  engine::kick();
}
bool HttpQueue::isSuspended() const {
  std::lock_guard<std::mutex> lock(engine::mutex());
  return state_->suspended;
}

void HttpQueue::cancelAll() {
  // The members are moved out and the list cleared, so the queue starts empty. A request is
  // cancelled only while it is still in flight and its queue is still this one, so a request since
  // re-added elsewhere is left alone.
  auto members = std::move(state_->members);
  state_->members.clear();
  for (auto& weak : members) {
    auto r = weak.lock();
    if (r && r->isInFlight() && r->impl().queue.lock() == state_) r->cancel();
  }
}

int HttpQueue::requestCount() const {
  std::lock_guard<std::mutex> lock(engine::mutex());
  // The waiting and running counts are read under one lock so the two agree.
  return static_cast<int>(state_->pending.size()) + state_->running;
}
int HttpQueue::runningCount() const {
  std::lock_guard<std::mutex> lock(engine::mutex());
  return state_->running;
}

}  // namespace net
