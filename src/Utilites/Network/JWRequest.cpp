/*
 * Implements sending, cancelling and answer parsing for requests that JWServer runs. start hands a
 * shared_ptr of the request to the server, and handler-based sends wrap the two handlers in a
 * HandlerAnswer that the request owns. The kept parse is tagged with a run serial and is served
 * only while it matches runSerial_.
 */
#include "Utilites/Network/JWRequest.h"

#include "Utilites/Network/JWServer.h"
#include "base/Log.h"

JWRequest::JWRequest(std::string urlString) : urlString_(std::move(urlString)) {}

std::shared_ptr<JWRequest> JWRequest::create(std::string urlString) {
  // Uses plain new because the constructor is protected, and make_shared cannot reach a protected
  // constructor.
  return std::shared_ptr<JWRequest>(new JWRequest(std::move(urlString)));
}

void JWRequest::start() {
  // The lock fails for a request that no shared_ptr owns, and the server needs a shared_ptr to
  // hold the request.
  auto self = weak_from_this().lock();
  if (!self) {
    base::logError("JWRequest: start of a request not made by create() (" + urlString_ + ")");
    return;
  }
  cancelled_ = false;
  JWServer::server().addRequest(self);
}

namespace {

// The consumer of a request sent with handlers.
class HandlerAnswer final : public JWRequestDelegate {
 public:
  HandlerAnswer(JWRequest::Handler completed, JWRequest::Handler failed)
      : completed_(std::move(completed)), failed_(std::move(failed)) {}
  void requestCompleted(const std::shared_ptr<JWRequest>& request) override {
    if (completed_) completed_(request);
  }
  void requestFailed(const std::shared_ptr<JWRequest>& request) override {
    if (failed_) failed_(request);
  }

 private:
  JWRequest::Handler completed_;
  JWRequest::Handler failed_;
};

}  // namespace

void JWRequest::start(Handler completed, Handler failed) {
  auto answer = std::make_shared<HandlerAnswer>(std::move(completed), std::move(failed));
  // delegate_ only points weakly at the HandlerAnswer; answer_ is what keeps it alive until the
  // next send, setDelegate or cancel.
  delegate_ = answer;
  answer_ = std::move(answer);
  start();
}

void JWRequest::cancel() {
  delegate_.reset();
  answer_.reset();
  cancelled_ = true;
  // Raising the serial makes any callback already posted for the old run, and any kept parse, no
  // longer match.
  ++runSerial_;
  // Without a sender nothing can be in flight.
  if (auto server = JWServer::existingServer()) server->cancelRequest(*this);
}

std::optional<std::string> JWRequest::textWithEncoding(base::TextEncoding encoding) const {
  return base::decodeToUtf8(receiveData_, encoding);
}

std::optional<std::string> JWRequest::textWithUTF8Encoding() const {
  return textWithEncoding(base::TextEncoding::Utf8);
}

std::optional<JWRequest::Json> JWRequest::parseBody(std::string_view) const { return std::nullopt; }

std::optional<JWRequest::Json> JWRequest::parseResult() const {
  {
    std::lock_guard<std::mutex> lock(parsedMutex_);
    // A kept parse counts only for the current run; otherwise the body is parsed here, on the
    // calling thread.
    if (haveParsed_ && parsedSerial_ == runSerial_) return parsed_;
  }
  return parseBody(receiveData_);
}

bool JWRequest::answeredObject() const {
  auto result = parseResult();
  return result && result->is_object();
}

void JWRequest::keepParsed(uint64_t serial, std::optional<Json> parsed) {
  std::lock_guard<std::mutex> lock(parsedMutex_);
  haveParsed_ = true;
  parsedSerial_ = serial;
  parsed_ = std::move(parsed);
}

void JWRequest::forgetParsed() {
  std::lock_guard<std::mutex> lock(parsedMutex_);
  haveParsed_ = false;
  parsed_.reset();
}
