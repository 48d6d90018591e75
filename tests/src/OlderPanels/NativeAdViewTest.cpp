// The full-screen frame of a network-B native ad: the label and the close button placed from
// the ad's frame, the first second's touch shield, one impression report a second after the
// ad arrives (closed or not), and one dismissal notice.
#include <gtest/gtest.h>
#include <base/Notifications.h>
#include <svc/AdNetworks.h>
#include <ui/ImageView.h>
#include <ui/Label.h>

#include "Ads/BDNativeAdView.h"
#include "OlderPanels/AppWall/XRBaiduNativeScreenView.h"
#include "Utilites/Widgets/StrokeLabel.h"
#include "src/OlderPanels/OlderPanelsTestSupport.h"
#include "Utilites/NotificationNames.h"

namespace {

class NativeAdScreenTest : public olderpanels::PagesTest {
 protected:
  std::shared_ptr<BDNativeAdView> makeAd(const gfx::Rect& frame) {
    auto title = std::make_shared<ui::Label>(gfx::Rect(10, 10, 200, 30));
    auto text = std::make_shared<ui::Label>(gfx::Rect(10, 50, 200, 30));
    auto icon = std::make_shared<ui::ImageView>(gfx::Rect(10, 90, 60, 60));
    auto ad = BDNativeAdView::create(frame, title, text, icon);
    ad->setBackgroundColor(gfx::Color::fromRGBA8(40, 120, 200));
    auto networkAd = std::make_shared<svc::NetworkAd>();
    networkAd->network = svc::AdNetwork::B;
    networkAd->adId = "b-77";
    networkAd->title = "Tide Tables";
    networkAd->description = "High and low water.";
    ad->loadAndDisplayNativeAd(networkAd, [](bool) {});
    return ad;
  }
};

TEST_F(NativeAdScreenTest, ShowsItsLabelAndCloseButtonShieldsTheFirstSecondAndReportsOneImpression) {
  auto window = ui().window();
  auto screen = XRBaiduNativeScreenView::create(window->bounds());
  window->addSubview(screen);
  int dismissals = 0;
  auto watch = base::NotificationCenter::defaultCenter().addObserver(notify::kNativeScreenAdDismiss, nullptr,
                                                                     [&](const base::Notification&) { ++dismissals; });
  auto ad = makeAd({20, 100, 335, 420});
  screen->requestLayoutWithAdView(ad);
  runFor(0.1);
  screen->layoutIfNeeded();
  EXPECT_EQ(screen->adLabel()->text(), "广告");
  EXPECT_EQ(screen->adLabel()->frame(), gfx::Rect(30, 490, 40, 20));               // bottom-left of the ad
  EXPECT_EQ(screen->closeView()->frame(), gfx::Rect(20 + 335 - 55, 110, 45, 45));  // top-right
  // A later change of the ad's frame does not move them.
  ad->setFrame({0, 0, 375, 667});
  screen->setNeedsLayout();
  runFor(0.1);
  screen->layoutIfNeeded();
  EXPECT_EQ(screen->adLabel()->frame(), gfx::Rect(30, 490, 40, 20));
  ui().screenshot("native-ad");

  // Within the first second a tap on the close button reaches nothing.
  ui().tap(*screen->closeView());
  EXPECT_TRUE(screen->superview());
  EXPECT_EQ(dismissals, 0);
  EXPECT_TRUE(svc::AdNetworks::impressions().empty());
  runFor(1.0);
  ASSERT_EQ(svc::AdNetworks::impressions().size(), 1u);
  EXPECT_EQ(svc::AdNetworks::impressions()[0], "B:b-77");
  ui().tap(*screen->closeView());
  EXPECT_FALSE(screen->superview());
  EXPECT_EQ(dismissals, 1);
  runFor(2.0);
  EXPECT_EQ(svc::AdNetworks::impressions().size(), 1u);
}

TEST_F(NativeAdScreenTest, TheImpressionIsReportedEvenWhenTheFrameClosesFirst) {
  auto window = ui().window();
  std::weak_ptr<XRBaiduNativeScreenView> weak;
  {
    auto screen = XRBaiduNativeScreenView::create(window->bounds());
    weak = screen;
    window->addSubview(screen);
    screen->requestLayoutWithAdView(makeAd({0, 0, 375, 667}));
    runFor(0.2);
    screen->doClose();
  }
  runFor(1.0);
  EXPECT_EQ(svc::AdNetworks::impressions().size(), 1u);
  runFor(0.5);
  EXPECT_FALSE(weak.lock());  // nothing keeps it once the timer and the report have run
}

}  // namespace
