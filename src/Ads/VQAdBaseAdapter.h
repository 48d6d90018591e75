#pragma once
// One ad source behind one interface, for the ad switchers: network A's interstitial
// (GDTInterstitialAdapter), network A's native ads (GDTNativeAdapter), the house natives of slot
// 60 (VQNativeAdapter) and network B's native ads (BDNativeAdapter). A network load gives up
// after 15 s (a one-shot run-loop timer); a stopped adapter swallows every later callback.
// Native ads are also handed out as VQAdvertiseApp records so lists can draw them like house
// ads. Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/RunLoop.h"

namespace ui {
class View;
class ViewController;
}  // namespace ui
namespace svc {
struct NetworkAd;
}
class VQAdvertiseApp;
class VQAdBaseAdapter;

class VQAdAdapterDelegate {
 public:
  virtual ~VQAdAdapterDelegate() = default;
  virtual void adapterDidStartRequestAd(VQAdBaseAdapter& /*adapter*/) {}
  virtual void adapterDidReceiveInterstitialScreenAd(VQAdBaseAdapter& /*adapter*/) {}
  virtual void adapterDidReceiveNativeAd(VQAdBaseAdapter& /*adapter*/) {}
  virtual void adapterDidShowAd(VQAdBaseAdapter& /*adapter*/) {}
  virtual void adapterDidFailAd(VQAdBaseAdapter& /*adapter*/) {}
  virtual void adapterDidDismissScreen(VQAdBaseAdapter& /*adapter*/) {}
  virtual void adapterWillPresent(VQAdBaseAdapter& /*adapter*/) {}
  virtual void adapterDidClicked(VQAdBaseAdapter& /*adapter*/, const std::shared_ptr<VQAdvertiseApp>& /*app*/) {}
  virtual std::shared_ptr<ui::ViewController> rootViewControllerForPresent() { return nullptr; }
};

class VQAdBaseAdapter : public VQAdAdapterDelegate, public std::enable_shared_from_this<VQAdBaseAdapter> {
 public:
  static constexpr double kLoadTimeout = 15.0;
  // The number of ads network A's native loader asks for.
  static constexpr int kNativeLoadCount = 3;

  ~VQAdBaseAdapter() override;

  // The random numbers of the ad draws (which ad of a network's answer, which source); tests
  // fix them. Null restores the system's generator.
  static void setRandomSource(std::function<uint32_t()> source);
  static uint32_t randomValue();

  void setDelegate(std::weak_ptr<VQAdAdapterDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<VQAdAdapterDelegate> delegate() const { return delegate_.lock(); }
  // The decimal text of this adapter's identity; tags its image downloads.
  std::string selfTag() const;

  virtual void getAd() {}
  bool isReady() const { return isReady_; }
  bool isReadyPresentInterstitial() const { return isReady_; }
  virtual void presentAd() {}
  virtual std::shared_ptr<VQAdvertiseApp> getNativeAd() { return nullptr; }
  // The network's own ad object, where there is one.
  virtual std::shared_ptr<svc::NetworkAd> getOriData() { return nullptr; }
  virtual void showInView(const std::shared_ptr<ui::View>& /*view*/) {}
  virtual void doClick() {}
  virtual void stopAd() {}
  virtual int adType() const = 0;
  bool isStopped() const { return isStop_; }
  bool isLoading() const { return timer_ != nullptr; }

 protected:
  VQAdBaseAdapter() = default;
  // Starts (or restarts) the load time-out; on firing, unless stopped: onTimeout().
  void startTimer();
  void dropTimer();
  virtual void onTimeout() {}
  // Tells the delegate, keeping this adapter alive for the call.
  template <class F>
  void tell(F&& f) {
    auto keep = shared_from_this();
    if (auto d = delegate_.lock()) f(*d);
  }

  std::weak_ptr<VQAdAdapterDelegate> delegate_;
  std::shared_ptr<base::Timer> timer_;
  bool isReady_ = false;
  bool isStop_ = false;
  bool canRemove_ = true;
};
