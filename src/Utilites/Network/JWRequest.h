#pragma once
// One network request of the system and the consumer that receives its result.
//
// A consumer makes a request with create(), keeps it, and sends it with the handlers of its
// answer: start(owner, &Owner::xCompleted, &Owner::xFailed). The request then carries its own
// consumer (in place of a delegate), so a consumer with several requests never tells their
// answers apart: each answer lands in the handler given when that request was sent. A consumer
// may instead set itself as delegate (held weakly) and call start(). The shared sender JWServer
// runs the request and later, on the main run loop and never inside the call that caused it,
// calls requestCompleted or requestFailed of its consumer. A callback is delivered only while the
// request still names that consumer and has been neither cancelled nor started again since the
// result arrived. Consumers cancel the requests they still hold before they go away, and cancel a
// request they replace by a newer one. Main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Json.h"
#include "base/TextCodec.h"

class JWRequest;

class JWRequestDelegate {
 public:
  virtual ~JWRequestDelegate() = default;
  // An answer of status below 400 (a 304 arrives here with an empty body).
  virtual void requestCompleted(const std::shared_ptr<JWRequest>& request) = 0;
  // An answer of status 400 or above (errCode 0, its body in receiveData) or a transport
  // failure (errCode the client's code: 2 timed out, 5 unusable URL, ...).
  virtual void requestFailed(const std::shared_ptr<JWRequest>& request) = 0;
};

class JWRequest : public std::enable_shared_from_this<JWRequest> {
 public:
  using Arguments = std::map<std::string, std::string>;
  using Json = nlohmann::json;

  static std::shared_ptr<JWRequest> create(std::string urlString);
  virtual ~JWRequest() = default;
  JWRequest(const JWRequest&) = delete;
  JWRequest& operator=(const JWRequest&) = delete;

  // Receives the answer of a request started with handlers.
  using Handler = std::function<void(const std::shared_ptr<JWRequest>&)>;

  // Hands the request to the shared sender (a request already in flight is not sent again); its
  // answer goes to the consumer it has: its delegate, or the handlers it was last sent with.
  void start();
  // Sends the request with its own consumer: its answer goes to `completed` (status below 400)
  // or `failed` (an empty handler drops it) and to no delegate. The request keeps the handlers
  // until it is sent again, given a delegate or cancelled; a cancelled request never hands a
  // late answer to them. A handler receives the request: capturing it would keep it alive.
  void start(Handler completed, Handler failed);
  // The same with member functions of `owner` (held weakly: nothing is called once it is gone),
  // each taking the request or nothing; `failed` may be nullptr when a failure needs no handling.
  template <class Owner, class Completed, class Failed>
  void start(const std::weak_ptr<Owner>& owner, Completed completed, Failed failed) {
    start(memberHandler(owner, completed), memberHandler(owner, failed));
  }
  template <class Owner, class Completed, class Failed>
  void start(const std::shared_ptr<Owner>& owner, Completed completed, Failed failed) {
    start(std::weak_ptr<Owner>(owner), completed, failed);
  }
  // Forgets the delegate (or handlers) first, then withdraws the request; no callback follows.
  void cancel();
  // Whether it was cancelled since it was last sent: a consumer that cancels every request it
  // replaces or drops asks this to tell whether a failed request is still the one it holds.
  bool cancelled() const { return cancelled_; }

  // The parsed answer: parseBody of receiveData, read once per answer (the sender parses it on
  // a worker before the delegate hears of it, so consumers never parse on the main thread).
  std::optional<Json> parseResult() const;
  // Whether the answer parsed to a JSON object (a screen that tells a bad answer from an
  // answer without what it shows asks this; the records come from the request's own readers).
  bool answeredObject() const;
  // Parses an answer's body as this request reads it; the base reads none. Any thread.
  virtual std::optional<Json> parseBody(std::string_view body) const;
  // What one answer may hold: the rows of a list, the values of a document. An answer beyond it
  // is a bad answer (parseBody gives none). Lists of screens hold hundreds of rows; requests
  // that answer chapter lists or short lists say so.
  static constexpr size_t kListRows = 2000;
  static constexpr size_t kShortListRows = 100;
  static constexpr size_t kChapterListRows = 50000;
  // `rows` elements in any one list, and about `valuesPerRow` values for each.
  static base::JsonLimits rowsLimits(size_t rows, size_t valuesPerRow) { return {rows, rows * valuesPerRow}; }
  virtual base::JsonLimits answerLimits() const { return rowsLimits(kListRows, 40); }
  // A server error text; the base has none.
  virtual std::optional<std::string> errorText() const { return std::nullopt; }
  // receiveData decoded (strictly); nullopt when it is not valid in that encoding.
  std::optional<std::string> textWithEncoding(base::TextEncoding encoding) const;
  std::optional<std::string> textWithUTF8Encoding() const;

  // ---- Properties.
  std::shared_ptr<JWRequestDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<JWRequestDelegate> delegate) {
    delegate_ = std::move(delegate);
    answer_.reset();
  }
  const std::string& urlString() const { return urlString_; }
  void setUrlString(std::string url) { urlString_ = std::move(url); }
  // A free tag for the consumer; the request layer never reads it.
  const std::optional<std::string>& objId() const { return objId_; }
  void setObjId(std::optional<std::string> objId) { objId_ = std::move(objId); }
  // Form fields of a POST and query arguments of a GET (sent in the table's order).
  Arguments& postArguments() { return postArguments_; }
  const Arguments& postArguments() const { return postArguments_; }
  void setPostArguments(Arguments args) { postArguments_ = std::move(args); }
  Arguments& getArguments() { return getArguments_; }
  const Arguments& getArguments() const { return getArguments_; }
  void setGetArguments(Arguments args) { getArguments_ = std::move(args); }
  // The body of the latest run that got an answer (empty from the start of each run).
  const std::string& receiveData() const { return receiveData_; }
  void setReceiveData(std::string data) {
    receiveData_ = std::move(data);
    forgetParsed();
  }
  // Seconds; applied when at least 1, else the client's default of 30 s. 15 initially.
  int64_t timeoutSeconds() const { return timeoutSeconds_; }
  void setTimeoutSeconds(int64_t seconds) { timeoutSeconds_ = seconds; }
  const std::string& requestMethod() const { return requestMethod_; }  // "GET" or "POST"
  void setRequestMethod(std::string method) { requestMethod_ = std::move(method); }
  std::vector<std::string>& cookies() { return cookies_; }
  bool applyCookies() const { return applyCookies_; }
  void setApplyCookies(bool on) { applyCookies_ = on; }
  // Any value switches on the ZS client's user agent (the text itself is not sent).
  const std::optional<std::string>& userAgent() const { return userAgent_; }
  void setUserAgent(std::optional<std::string> ua) { userAgent_ = std::move(ua); }
  // -1 never failed; 0 an answer of status 400 or above; else the transport's code.
  int64_t errCode() const { return errCode_; }
  void setErrCode(int64_t code) { errCode_ = code; }
  // The ETag: sent as "If-None-Match" on ZS URLs; replaced by every "ETag" answered.
  const std::optional<std::string>& noneMatch() const { return noneMatch_; }
  void setNoneMatch(std::optional<std::string> etag) { noneMatch_ = std::move(etag); }
  bool bUsePostString() const { return bUsePostString_; }
  void setBUsePostString(bool on) { bUsePostString_ = on; }
  const std::optional<std::string>& postString() const { return postString_; }
  void setPostString(std::optional<std::string> text) { postString_ = std::move(text); }

  // Counts starts and cancels; a posted callback is dropped when it changed meanwhile.
  uint64_t runSerial() const { return runSerial_; }

 protected:
  explicit JWRequest(std::string urlString);

 private:
  friend class JWServer;
  template <class Owner, class Member>
  static Handler memberHandler(const std::weak_ptr<Owner>& owner, Member member) {
    if constexpr (std::is_same_v<Member, std::nullptr_t>) {
      return {};
    } else {
      return [weak = owner, member](const std::shared_ptr<JWRequest>& request) {
        auto alive = weak.lock();
        if (!alive) return;
        if constexpr (std::is_invocable_v<Member, Owner*, const std::shared_ptr<JWRequest>&>) {
          std::invoke(member, alive.get(), request);
        } else {
          std::invoke(member, alive.get());
        }
      };
    }
  }
  // The parse of the body of run `serial`, kept by the sender.
  void keepParsed(uint64_t serial, std::optional<Json> parsed);
  void forgetParsed();

  std::weak_ptr<JWRequestDelegate> delegate_;
  // The consumer made of the handlers given at send; delegate_ names it while it holds.
  std::shared_ptr<JWRequestDelegate> answer_;
  std::string urlString_;
  std::optional<std::string> objId_;
  Arguments postArguments_;
  Arguments getArguments_;
  std::string receiveData_;
  int64_t timeoutSeconds_ = 15;
  std::string requestMethod_ = "GET";
  std::vector<std::string> cookies_;
  bool applyCookies_ = false;
  std::optional<std::string> userAgent_;
  int64_t errCode_ = -1;
  std::optional<std::string> noneMatch_;
  bool bUsePostString_ = false;
  std::optional<std::string> postString_;
  uint64_t runSerial_ = 0;
  bool cancelled_ = false;
  mutable std::mutex parsedMutex_;
  bool haveParsed_ = false;
  uint64_t parsedSerial_ = 0;
  std::optional<Json> parsed_;
};
