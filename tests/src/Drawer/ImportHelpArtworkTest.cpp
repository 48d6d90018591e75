// The cloud-disk help page's three pictures show its three steps: three different drawings, not
// one mock-up repeated.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Utilites/UIImageEx.h"
#include "base/testing/TestEnvironment.h"
#include "ui/Device.h"

namespace {

class ImportHelpArtwork : public base::testing::TestEnvironment {};

double differingShare(const gfx::Image& a, const gfx::Image& b) {
  int differing = 0, all = 0;
  for (int y = 0; y < a.pixelHeight(); y += 2)
    for (int x = 0; x < a.pixelWidth(); x += 2) {
      ++all;
      const gfx::Color p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 0.1) ++differing;
    }
  return all ? double(differing) / all : 0;
}

TEST_F(ImportHelpArtwork, EachStepHasAPictureOfItsOwn) {
  ui::useScreenProfile(ui::ScreenProfile::Phone375x667);
  std::vector<gfx::Image> steps;
  for (const char* name : {"weipan_1", "weipan_2", "weipan_3"}) {
    steps.push_back(UIImageEx::imageNamed(name));
    ASSERT_FALSE(steps.back().isEmpty()) << name;
    // The page lays each out 189 points high across the page's width.
    EXPECT_EQ(steps.back().size(), gfx::Size(320, 189)) << name;
  }
  for (size_t i = 0; i < steps.size(); ++i)
    for (size_t j = i + 1; j < steps.size(); ++j)
      EXPECT_GT(differingShare(steps[i], steps[j]), 0.2) << "weipan_" << i + 1 << " and weipan_" << j + 1;
}

}  // namespace
