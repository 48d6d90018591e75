#pragma once
// One HTTP exchange of the client. A request is configured on the main thread, added to a
// queue (HttpQueue) and runs on the client's network thread; every event it has (started,
// progress, redirect offer, finished, failed) is delivered on the main run loop on a later
// turn, never inside the call that caused it.
//
// A cancelled request delivers nothing from then on. Each run starts with an empty body;
// a request that ended may be started again.
#include <any>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

// Failure codes of errorCode(). 0 means the transport had no error (an answer of status
// 400 or above is a failure with code 0 and its body kept).
enum ErrorCode : int {
  kErrorNone = 0,
  kErrorConnectionFailed = 1,  // refused, reset, host not found, connection dropped
  kErrorTimedOut = 2,          // nothing moved for the request's time-out
  kErrorTransport = 3,         // any other failure of the transport
  kErrorCancelled = 4,         // never delivered, only readable afterwards
  kErrorBadUrl = 5,            // no request could be made of the URL
  kErrorFile = 6,              // the download file could not be written or moved
  kErrorTooManyRedirects = 7,
  kErrorBodyTooLarge = 8,       // the answer's body passed the request's body limit
  kErrorInflationTooLarge = 9,  // a compressed answer grew past the request's inflation limit
};

// Limits of an answer's body when a request sets none: held in memory, and streamed to the
// download file of a request that has one.
constexpr uint64_t kDefaultMaxBodyBytes = 64ull << 20;
constexpr uint64_t kDefaultMaxFileBodyBytes = 8ull << 30;
// A compressed answer may decode to this many times the bytes that came over the wire
// (checked once it has decoded past kInflationAllowance bytes).
constexpr double kDefaultMaxInflationRatio = 200;
constexpr uint64_t kInflationAllowance = 1ull << 20;

using Headers = std::vector<std::pair<std::string, std::string>>;
// The first value of `name` (case-insensitive), or nullopt.
std::optional<std::string> headerValue(const Headers& headers, std::string_view name);

class HttpRequest;
class HttpQueue;

// Receives a request's events on the main thread. Held weakly by requests and queues.
class HttpRequestDelegate {
 public:
  virtual ~HttpRequestDelegate() = default;
  virtual void requestStarted(HttpRequest&) {}
  virtual void requestFinished(HttpRequest&) {}
  virtual void requestFailed(HttpRequest&) {}
  // Bytes of the file or body so far, and the expected total (0 when unknown). For a resumed
  // download both count the part that was already on disk.
  virtual void requestProgress(HttpRequest&, uint64_t /*received*/, uint64_t /*expected*/) {}
  // Offered before a redirect is followed (only for requests with setOffersRedirects(true)).
  // The answer's status and headers (Location, Content-Type, ...) are readable on the request.
  // Cancelling the request here takes the redirect over; otherwise the client follows it.
  virtual void requestWillRedirect(HttpRequest&, const std::string& /*newUrl*/) {}
};

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
 public:
  enum class State { Idle, Queued, Running, Finished, Failed, Cancelled };

  static std::shared_ptr<HttpRequest> create(std::string url);
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // ---- What to send (set before start; a running request keeps what it started with).
  const std::string& url() const;
  void setUrl(std::string url);
  const std::string& method() const;  // "GET" unless set
  void setMethod(std::string method);

  // Replaces every header of that name (case-insensitive); addHeader keeps earlier ones.
  void setHeader(const std::string& name, std::string value);
  void addHeader(std::string name, std::string value);
  void removeHeader(const std::string& name);
  std::optional<std::string> requestHeader(const std::string& name) const;
  const Headers& requestHeaders() const;

  // A form field, sent "application/x-www-form-urlencoded" (keys and values percent-encoded).
  // A request with form fields is a POST unless another method was set.
  void addFormField(std::string key, std::string value);
  const std::vector<std::pair<std::string, std::string>>& formFields() const;
  // A raw body (sent as is; set "Content-Type" yourself). Ignored when form fields exist.
  void appendBody(std::string_view bytes);
  void setBody(std::string bytes);
  const std::string& body() const;

  // Seconds without any progress after which the run fails with kErrorTimedOut;
  // 0 or less: the client's default (HttpClient::defaultTimeout, 30 s).
  void setTimeout(double seconds);
  double timeout() const;
  // Retries after a time-out. Before each retry the Range header is set again from the
  // bytes already in the temporary file ("bytes=N-", or "bytes=0-" when none), whatever
  // addRange() says.
  void setTimeoutRetries(int retries);
  int timeoutRetries() const;

  // Empty: the client's default user agent.
  void setUserAgent(std::string userAgent);
  const std::string& userAgent() const;

  // Sends the shared cookie store's cookies for the URL (off by default). Received
  // "Set-Cookie" headers are stored unless setStoresReceivedCookies(false).
  void setSendsStoredCookies(bool on);
  bool sendsStoredCookies() const;
  void setStoresReceivedCookies(bool on);

  // Redirects are followed (up to 10) unless setFollowsRedirects(false), which delivers the
  // 30x answer itself. With setOffersRedirects(true) each redirect is first offered to the
  // delegates (requestWillRedirect) on the main thread.
  void setFollowsRedirects(bool on);
  void setOffersRedirects(bool on);
  // Accepts gzip/deflate answers (decoded before delivery). Never asked for on a request
  // that sends "Range".
  void setAcceptsCompressed(bool on);
  // The most body bytes (after decoding) an answer may bring; past it the run fails with
  // kErrorBodyTooLarge and what arrived is dropped. 0: kDefaultMaxBodyBytes for a body held
  // in memory, kDefaultMaxFileBodyBytes for a download streamed to its file.
  void setMaxBodyBytes(uint64_t bytes);
  uint64_t maxBodyBytes() const;
  // How many times its size on the wire a compressed answer may decode to; past it the run
  // fails with kErrorInflationTooLarge. 0 or less: kDefaultMaxInflationRatio.
  void setMaxInflationRatio(double ratio);
  double maxInflationRatio() const;
  // Kept for callers that state it; transfers always run on while the program is in the background.
  void setContinuesInBackground(bool on);

  // Free values for the owner (the client never reads them).
  std::map<std::string, std::any>& userInfo();

  // ---- Downloads to a file.
  // The body goes to `temporaryFile` while it arrives and is moved to `destination` when the
  // answer is a success (status below 300). Without a temporary file one is named after the
  // destination (+ ".download"). Answers of status 300 and above never touch either file;
  // their body is kept in memory.
  void setDownloadDestination(std::filesystem::path destination);
  const std::filesystem::path& downloadDestination() const;
  void setTemporaryFile(std::filesystem::path temporaryFile);
  const std::filesystem::path& temporaryFile() const;
  // Resume from a partial temporary file (off by default: the file is rewritten).
  void setAllowsResume(bool on);
  bool allowsResume() const;
  // true for every new request: send "Range: bytes=0-", or "bytes=N-" when N bytes of a
  // partial download lie in the temporary file (and resuming is allowed). false: no Range at
  // all, not even to resume.
  void setAddRange(bool on);
  bool addRange() const;
  // 0 until decided; for a download into a named temporary file with resuming allowed and a
  // Range sent, at the answer: 1 when it carries "Content-Range" or "Accept-Ranges", else -1.
  int64_t isSupportResumeDownload() const;
  // A value for the owner to keep with the request and copy to a resumed one; never changed here.
  double progressValue() const;
  void setProgressValue(double value);

  // ---- Events (all on the main thread).
  void setDelegate(std::weak_ptr<HttpRequestDelegate> delegate);
  std::shared_ptr<HttpRequestDelegate> delegate() const;
  void onStarted(std::function<void(HttpRequest&)> handler);
  void onFinished(std::function<void(HttpRequest&)> handler);
  void onFailed(std::function<void(HttpRequest&)> handler);
  void onProgress(std::function<void(HttpRequest&, uint64_t, uint64_t)> handler);
  void onWillRedirect(std::function<void(HttpRequest&, const std::string&)> handler);
  // Forgets the delegate and every handler.
  void clearDelegates();

  // ---- Running.
  // Adds the request to the client's shared queue (at most 4 at once).
  void start();
  // Withdraws the request; nothing is delivered from then on (errorCode() becomes 4).
  void cancel();
  void clearDelegatesAndCancel();
  State state() const;
  bool isInFlight() const;  // queued, running, or with an event still to deliver

  // ---- Results (after an event; describe the latest run).
  int status() const;  // 0 when no answer came
  const Headers& responseHeaders() const;
  std::optional<std::string> responseHeader(std::string_view name) const;
  const std::string& responseBody() const;  // empty for a download delivered to a file
  int errorCode() const;
  const std::string& errorMessage() const;
  const std::string& finalUrl() const;  // the URL of the last answer
  uint64_t bytesReceived() const;       // includes a resumed file's earlier bytes
  uint64_t bytesExpected() const;       // 0 when unknown
  int timeoutRetriesUsed() const;
  // A resume asked for the bytes after the end of a file that was already whole (416);
  // the download is then delivered as finished with status 206 and an empty body.
  bool resumedCompleteFile() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  explicit HttpRequest(std::string url);
  std::unique_ptr<Impl> impl_;
};

}  // namespace net
