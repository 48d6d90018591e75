/*
 * Backs two ad networks with one HTTP ad server. NativeAdLoader asks
 * "<ad_network_base>/a|b/<format>" for ads, turns the JSON answer into NetworkAd objects and hands
 * them to its delegate. InterstitialAd wraps a network A loader and holds one ad through its load,
 * present and report calls. A per-process State, made on first use, keeps the configurations, the
 * impression and click labels and the count of load attempts. Each loader carries a generation
 * number: cancel and every new load raise it, and any answer or delayed delivery from an older
 * generation is dropped.
 */
#include "svc/AdNetworks.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "base/Clock.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/RunLoop.h"
#include "base/Settings.h"
#include "base/Shared.h"
#include "base/UrlCoding.h"
#include "net/HttpRequest.h"

namespace svc {
namespace {
// Shared by every loader and interstitial; the aSet and bSet flags tell a configured network from
// one still holding default settings.
struct State {
  AdNetworkAConfig a;
  AdNetworkBConfig b;
  bool aSet = false;
  bool bSet = false;
  std::vector<std::string> impressions;
  std::vector<std::string> clicks;
  int loads = 0;
};
base::SharedSlot<State> slot;
State& state() {
  return *slot.get([] { return std::make_shared<State>(); });
}
// Example: an ad of network B with id "17" is recorded as "B:17".
std::string label(const NetworkAd& ad) { return std::string(ad.network == AdNetwork::A ? "A:" : "B:") + ad.adId; }

// An empty string stands for a missing key or for a value that is not text.
std::string text(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The ads of an answer, expired ones left out; nullopt when the answer is not usable.
std::optional<std::vector<std::shared_ptr<NetworkAd>>> adsOf(AdNetwork network, const std::string& body,
                                                             std::string& error) {
  auto json = base::parseJsonLenient(body);
  if (!json || !json->is_object()) {
    error = "not an ad answer";
    return std::nullopt;
  }
  // An "error" key of any type makes the whole answer a failure, even when ads are listed too.
  if (auto e = json->find("error"); e != json->end()) {
    error = e->is_string() ? e->get<std::string>() : "error";
    return std::nullopt;
  }
  auto list = json->find("ads");
  if (list == json->end() || !list->is_array()) {
    error = "no ads";
    return std::nullopt;
  }
  std::vector<std::shared_ptr<NetworkAd>> ads;
  const double now = base::Clock::wallNow();
  for (const auto& item : *list) {
    if (!item.is_object()) continue;
    auto ad = std::make_shared<NetworkAd>();
    ad->network = network;
    if (auto id = item.find("id"); id != item.end())
      ad->adId = id->is_string() ? id->get<std::string>() : id->is_number() ? id->dump() : std::string();
    ad->title = text(item, "title");
    ad->description = text(item, "desc");
    ad->iconUrl = text(item, "icon");
    ad->imageUrl = text(item, "img");
    ad->storeId = text(item, "store_id");
    // expires_in is seconds from now: 60 at wall time 1000 gives expiresAt 1060, while 0 or a
    // negative value makes the ad already expired, so it is left out below.
    if (auto ttl = item.find("expires_in"); ttl != item.end() && ttl->is_number())
      ad->expiresAt = now + ttl->get<double>();
    if (!ad->isExpired()) ads.push_back(std::move(ad));
  }
  // A list whose items were all skipped or expired fails the same way as a missing list.
  if (ads.empty()) {
    error = "no ads";
    return std::nullopt;
  }
  return ads;
}
}  // namespace

// An expiresAt of 0 or below never expires.
bool NetworkAd::isExpired() const { return expiresAt > 0 && base::Clock::wallNow() >= expiresAt; }

void AdNetworks::configureNetworkA(const AdNetworkAConfig& config) {
  state().a = config;
  state().aSet = true;
}
void AdNetworks::configureNetworkB(const AdNetworkBConfig& config) {
  state().b = config;
  state().bSet = true;
}
const AdNetworkAConfig& AdNetworks::networkA() { return state().a; }
const AdNetworkBConfig& AdNetworks::networkB() { return state().b; }
bool AdNetworks::isNetworkAConfigured() { return state().aSet; }
bool AdNetworks::isNetworkBConfigured() { return state().bSet; }
void AdNetworks::trackImpression(const NetworkAd& ad) { state().impressions.push_back(label(ad)); }
void AdNetworks::trackClick(const NetworkAd& ad) { state().clicks.push_back(label(ad)); }
std::vector<std::string> AdNetworks::impressions() { return state().impressions; }
std::vector<std::string> AdNetworks::clicks() { return state().clicks; }
int AdNetworks::loadCount() { return state().loads; }

// ---- NativeAdLoader

struct NativeAdLoader::Impl {
  // The request in flight; isLoading reports true while it is set.
  std::shared_ptr<net::HttpRequest> request;
  // Raised by cancel; callbacks compare it with the value captured when their load started and do
  // nothing on a mismatch.
  uint64_t generation = 0;
};

std::shared_ptr<NativeAdLoader> NativeAdLoader::create(AdNetwork network, std::string appId, std::string placementId) {
  return std::shared_ptr<NativeAdLoader>(new NativeAdLoader(network, std::move(appId), std::move(placementId)));
}

NativeAdLoader::NativeAdLoader(AdNetwork network, std::string appId, std::string placementId)
    : network_(network), appId_(std::move(appId)), placementId_(std::move(placementId)), impl_(new Impl) {}

NativeAdLoader::~NativeAdLoader() { cancel(); }

bool NativeAdLoader::isLoading() const { return impl_->request != nullptr; }

void NativeAdLoader::cancel() {
  ++impl_->generation;
  // Removes delayed deliveries, which are registered under the Impl pointer.
  base::RunLoop::main().cancelPerforms(impl_.get());
  if (impl_->request) impl_->request->clearDelegatesAndCancel();
  impl_->request.reset();
}

void NativeAdLoader::loadAds(int count) {
  // Only one load runs per loader: a new call abandons the previous request and any pending
  // delivery.
  cancel();
  std::string app = appId_, placement = placementId_;
  // Network B takes the publisher and placement ids from a live delegate instead of those given at
  // creation.
  if (network_ == AdNetwork::B) {
    if (auto d = delegate_.lock()) {
      app = d->publisherId();
      placement = d->apId();
    }
  }
  // Counted before the server check, so attempts that fail for want of a server count too.
  ++state().loads;
  const uint64_t generation = impl_->generation;
  // shared_from_this needs the loader to be owned by a shared_ptr, which create ensures; callbacks
  // hold it weakly so a destroyed loader receives nothing.
  std::weak_ptr<NativeAdLoader> weak = shared_from_this();
  auto fail = [weak, generation](const std::string& error) {
    auto self = weak.lock();
    if (!self || self->impl_->generation != generation) return;
    self->impl_->request.reset();
    if (auto d = self->delegate_.lock()) d->nativeAdsFailed(error);
  };
  auto base = base::Settings::get("ad_network_base");
  if (!base || base->empty()) {
    base::logInfo("ad network: no ad server configured");
    // Posted rather than called, so the delegate never hears of a failure from inside loadAds
    // itself.
    base::RunLoop::main().post([fail] { fail("no ad server"); });
    return;
  }
  std::string url = *base + (network_ == AdNetwork::A ? "/a/" : "/b/") + format_ + "?app=" + base::urlEncode(app) +
                    "&placement=" + base::urlEncode(placement) + "&count=" + std::to_string(count);
  auto r = net::HttpRequest::create(url);
  r->setAddRange(false);
  r->setTimeout(30);
  const AdNetwork network = network_;
  r->onFinished([weak, generation, network, fail](net::HttpRequest& done) {
    auto self = weak.lock();
    if (!self || self->impl_->generation != generation) return;
    std::string error;
    auto ads = adsOf(network, done.responseBody(), error);
    if (!ads) return fail(error);
    // Cleared before the delay, so isLoading turns false while the ads wait to be handed over.
    self->impl_->request.reset();
    // The network may take its time to hand the ads over ("delay", run-loop seconds).
    double delay = 0;
    if (auto json = base::parseJsonLenient(done.responseBody()); json && json->is_object())
      if (auto d = json->find("delay"); d != json->end() && d->is_number()) delay = d->get<double>();
    // Checks the generation again, since cancel or a new load may come during the delay.
    auto deliver = [weak, generation, list = *ads] {
      auto me = weak.lock();
      if (!me || me->impl_->generation != generation) return;
      if (auto d = me->delegate_.lock()) d->nativeAdsLoaded(list);
    };
    if (delay > 0)
      base::RunLoop::main().performAfter(self->impl_.get(), delay, deliver);
    else
      deliver();
  });
  // The delegate hears "status " plus the HTTP status, e.g. "status 500".
  r->onFailed([fail](net::HttpRequest& failed) { fail("status " + std::to_string(failed.status())); });
  impl_->request = r;
  r->start();
}

// ---- InterstitialAd

struct InterstitialRelay : NativeAdLoaderDelegate {
  // Weak, because the interstitial owns the relay through relay_ and a strong link back would keep
  // both alive.
  std::weak_ptr<InterstitialAd> owner;
  void nativeAdsLoaded(const std::vector<std::shared_ptr<NetworkAd>>& ads) override {
    auto self = owner.lock();
    if (!self) return;
    // Only the first ad is used; adsOf never yields an empty list, so front() has an element.
    self->ad_ = ads.front();
    self->shown_ = false;
    if (auto d = self->delegate_.lock()) d->interstitialDidLoad();
  }
  void nativeAdsFailed(const std::string& error) override {
    auto self = owner.lock();
    if (!self) return;
    if (auto d = self->delegate_.lock()) d->interstitialDidFail(error);
  }
};

std::shared_ptr<InterstitialAd> InterstitialAd::create(std::string appId, std::string placementId) {
  auto ad = std::shared_ptr<InterstitialAd>(new InterstitialAd(std::move(appId), std::move(placementId)));
  auto relay = std::make_shared<InterstitialRelay>();
  relay->owner = ad;
  ad->relay_ = relay;
  // Interstitials always load from network A with the "interstitial" format, one ad at a time
  // (loadAd asks for 1).
  ad->loader_ = NativeAdLoader::create(AdNetwork::A, ad->appId_, ad->placementId_);
  ad->loader_->setFormat("interstitial");
  ad->loader_->setDelegate(relay);
  return ad;
}

InterstitialAd::InterstitialAd(std::string appId, std::string placementId)
    : appId_(std::move(appId)), placementId_(std::move(placementId)) {}

InterstitialAd::~InterstitialAd() {
  // Stops the loader so no answer reaches this interstitial's delegate after it is gone.
  if (loader_) loader_->cancel();
}

void InterstitialAd::loadAd() {
  // Dropping the old ad makes isReady false until the new one arrives.
  ad_.reset();
  shown_ = false;
  loader_->loadAds(1);
}

void InterstitialAd::cancel() { loader_->cancel(); }

// Ready means loaded, not yet presented and not expired.
bool InterstitialAd::isReady() const { return ad_ && !shown_ && !ad_->isExpired(); }

std::shared_ptr<NetworkAd> InterstitialAd::present() {
  if (!isReady()) return nullptr;
  // Marks the ad shown, so a second present returns null until loadAd brings a new one.
  shown_ = true;
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->interstitialWillPresent();
  return ad_;
}

void InterstitialAd::reportPresented() {
  // Impressions and clicks are recorded only while an ad is held.
  if (ad_) AdNetworks::trackImpression(*ad_);
  if (auto d = delegate_.lock()) d->interstitialDidPresent();
}

void InterstitialAd::reportClicked() {
  if (ad_) AdNetworks::trackClick(*ad_);
  if (auto d = delegate_.lock()) d->interstitialClicked();
}

void InterstitialAd::reportDismissed() {
  if (auto d = delegate_.lock()) d->interstitialDidDismiss();
}

}  // namespace svc
