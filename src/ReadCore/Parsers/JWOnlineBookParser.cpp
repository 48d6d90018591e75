/*
 * Keeps a process-wide registry of the online section parsers' factories, so the reading core can
 * get parsers without including their sources, and provides the percent arithmetic those parsers
 * share. Every setter and reader locks the single mutex of the static registry. Readers copy the
 * callback under the lock and call it only after releasing the lock, so a provider that registers
 * or looks up parsers itself cannot deadlock on the non-recursive mutex. An empty slot answers
 * nullptr, or for destroy does nothing.
 */
#include "ReadCore/Parsers/JWOnlineBookParser.h"

#include <climits>
#include <cmath>

#include <mutex>

namespace {

struct Registrations {
  std::mutex mutex;
  JWOnlineBookParser::Provider vq;
  JWOnlineBookParser::Provider zs;
  std::function<void()> ysDestroy;
  JWOnlineBookParser::Provider ys;
};

Registrations& registrations() {
  // A function-local static, so it is built on first use with thread-safe initialisation.
  static Registrations r;
  return r;
}

}  // namespace

void JWOnlineBookParser::setParsers(Provider vqOnlineParser, Provider zsOnlineParser) {
  auto& r = registrations();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.vq = std::move(vqOnlineParser);
  r.zs = std::move(zsOnlineParser);
}

void JWOnlineBookParser::setYSDestroy(std::function<void()> destroy) {
  auto& r = registrations();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.ysDestroy = std::move(destroy);
}

void JWOnlineBookParser::setYSParser(Provider ysOnlineParser) {
  auto& r = registrations();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.ys = std::move(ysOnlineParser);
}

std::shared_ptr<JWOnlineBookParser> JWOnlineBookParser::ysOnlineParser() {
  Provider provider;
  {
    auto& r = registrations();
    std::lock_guard<std::mutex> lock(r.mutex);
    provider = r.ys;
  }
  // The provider runs outside the lock, on the copy taken above.
  return provider ? provider() : nullptr;
}

std::shared_ptr<JWOnlineBookParser> JWOnlineBookParser::onlineParserFor(bool isVQOnlineBook) {
  Provider provider;
  {
    auto& r = registrations();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Any book that is not VQ gets the ZS provider.
    provider = isVQOnlineBook ? r.vq : r.zs;
  }
  return provider ? provider() : nullptr;
}

void JWOnlineBookParser::destroyYSParser() {
  std::function<void()> destroy;
  {
    auto& r = registrations();
    std::lock_guard<std::mutex> lock(r.mutex);
    destroy = r.ysDestroy;
  }
  if (destroy) destroy();
}

void JWOnlineBookParser::resetRegistrations() {
  auto& r = registrations();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Only the stored callbacks are dropped; ysDestroy is not called here.
  r.vq = nullptr;
  r.zs = nullptr;
  r.ysDestroy = nullptr;
  r.ys = nullptr;
}

double JWOnlineBookParser::subPercentOf(int64_t count) {
  if (count <= 0) return 0;
  // The quotient is rounded to float before widening. For count 3, this returns 33.33333206176758
  // rather than 33.333333333333336.
  return static_cast<float>(100.0 / static_cast<double>(count));
}

int64_t JWOnlineBookParser::sectionAtPercent(double percent, double sub) {
  if (sub <= 0 || !std::isfinite(percent)) return 0;
  // Truncation goes toward zero. With percent 50 and sub 33.33333206, 1.5 gives section 1; a
  // negative percent such as -10 gives -0.3, which becomes 0.
  const double at = std::trunc(percent / sub);
  // A tiny sub can push the quotient past the 32-bit range, so it is held at INT32_MAX or
  // INT32_MIN before the narrowing cast.
  if (at >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (at <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int64_t>(static_cast<int32_t>(at));
}
