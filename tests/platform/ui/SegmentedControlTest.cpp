// The segmented control: equal segments over its background, a selection that follows the
// user's touches, and a delegate told only of changes the user makes.
#include "ui/SegmentedControl.h"
#include "ui/testing/Harness.h"

using gfx::Color;
using gfx::Rect;

namespace {

struct SegmentRecorder : ui::SegmentedControlDelegate {
  std::vector<int> touched;
  // One entry for each time the control reports a user's touch, in order.
  void segmentedControlTouchedAtIndex(ui::SegmentedControl&, int index) override { touched.push_back(index); }
};

class SegmentedControlTest : public ui::testing::UITest {
 protected:
  std::shared_ptr<ui::SegmentedControl> control;
  std::shared_ptr<SegmentRecorder> recorder = std::make_shared<SegmentRecorder>();

  // Three segments in a 300 x 40 control at (30, 100): red background, blue while selected.
  void build(int segments) {
    // The frame's origin (30, 100) is added back in centreOf and in the pixel lookups, since
    // segment frames are in the control's coordinates.
    control = std::make_shared<ui::SegmentedControl>(Rect(30, 100, 300, 40));
    control->setBackgroundImage(gfx::Image::withColor(Color::red(), {4, 4}));
    for (int i = 0; i < segments; ++i) {
      auto b = std::make_shared<ui::Button>();
      // Blue only in the selected state, so an unselected segment lets the red background show.
      b->setBackgroundImage(gfx::Image::withColor(Color::blue(), {4, 4}), ui::ControlStateSelected);
      control->addSegment(b);
    }
    control->setDelegate(recorder);
    ui().window()->addSubview(control);
    ui().window()->layoutIfNeeded();
  }
  gfx::Point centreOf(int i) const {
    const Rect f = control->segmentFrame(i);
    // Converts the segment's centre from control to window coordinates.
    return {30 + f.midX(), 100 + f.midY()};
  }
};

TEST_F(SegmentedControlTest, TouchesSelectOtherSegmentsAndReportOnlyChanges) {
  build(3);
  control->setSelectedIndex(1);
  EXPECT_TRUE(recorder->touched.empty()) << "a programmatic selection reports nothing";
  EXPECT_TRUE(control->segmentAtIndex(1)->isSelected());

  ui().tap(centreOf(1));
  // Touching the segment already selected reports nothing; so the second tap on 2 adds nothing and
  // the list ends as {2, 0}.
  EXPECT_TRUE(recorder->touched.empty()) << "the selected segment reports nothing";
  ui().tap(centreOf(2));
  ui().tap(centreOf(2));
  ui().tap(centreOf(0));
  EXPECT_EQ(recorder->touched, (std::vector<int>{2, 0}));
  EXPECT_EQ(control->selectedIndex(), 0);
  EXPECT_TRUE(control->segmentAtIndex(0)->isSelected());
  EXPECT_FALSE(control->segmentAtIndex(2)->isSelected());

  // A touch that leaves the segment before lifting chooses nothing.
  ui().drag(centreOf(1), {centreOf(1).x, 400});
  EXPECT_EQ(control->selectedIndex(), 0);
  EXPECT_EQ(recorder->touched.size(), 2u);

  // An index past the three segments leaves kNoSegment selected.
  control->setSelectedIndex(7);
  EXPECT_EQ(control->selectedIndex(), ui::SegmentedControl::kNoSegment);
  ui().tap(centreOf(1));
  EXPECT_EQ(recorder->touched.back(), 1) << "with none selected the first touch reports";
}

TEST_F(SegmentedControlTest, SegmentsShareTheContentAreaAndShowTheirSelectedImage) {
  build(2);
  control->setContentInsets({5, 10, 5, 10});
  control->setSeparatorImage(gfx::Image::withColor(Color::green(), {2, 2}));
  control->layoutIfNeeded();
  // Insets take 10 off each side and 5 off top and bottom, leaving 280 × 30; less a 2-point
  // separator that is 278, or 139 each, so the second starts at 10 + 139 + 2 = 151.
  EXPECT_EQ(control->segmentFrame(0), Rect(10, 5, 139, 30));
  EXPECT_EQ(control->segmentFrame(1), Rect(151, 5, 139, 30));
  EXPECT_EQ(control->segmentAtIndex(1)->frame(), control->segmentFrame(1));
  // An index past the end gives an empty rect.
  EXPECT_EQ(control->segmentFrame(2), Rect());

  control->setSelectedIndex(1);
  const gfx::Image shot = ui().render();
  // Pixels per point: the render's pixel width over the 375-point window.
  const double s = shot.pixelWidth() / 375.0;
  auto at = [&](double x, double y) { return shot.pixelColor(int((30 + x) * s), int((100 + y) * s)); };
  EXPECT_EQ(at(80, 20), Color::red()) << "an unselected segment shows the control's background";
  EXPECT_EQ(at(220, 20), Color::blue()) << "the selected segment shows its selected image";
  // x 150 lies in the separator between 149 and 151.
  EXPECT_EQ(at(150, 20), Color::green()) << "the separator stands between the segments";
  EXPECT_EQ(at(3, 20), Color::red()) << "the insets show the background";

  // New segments replace the old ones and clear the selection.
  control->setSegments({std::make_shared<ui::Button>()});
  EXPECT_EQ(control->numberOfSegments(), 1);
  EXPECT_EQ(control->selectedIndex(), ui::SegmentedControl::kNoSegment);
  EXPECT_EQ(control->subviews().size(), 1u);
}

}  // namespace
