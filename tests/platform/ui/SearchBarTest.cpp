// The search bar: what it tells its delegate as the user taps, types, composes, clears,
// searches and cancels, and where its field and cancel button go.
#include "gfx/FontRegistry.h"
#include "ui/Button.h"
#include "ui/SearchBar.h"
#include "ui/testing/Harness.h"

namespace {

const bool kSearchBarFonts = [] {
  // Runs during static initialisation to register a set-up hook that switches to the isolated font
  // set; the bool exists only so the lambda runs.
  base::testing::addSetUpHook([] { gfx::FontRegistry::useIsolatedFontSet(); });
  return true;
}();

// Acts as an app would: shows the cancel button on begin, hides it on end, and ends editing on
// cancel.
struct Listener : ui::SearchBarDelegate {
  std::vector<std::string> calls;
  bool allowBegin = true;
  bool searchBarShouldBeginEditing(ui::SearchBar&) override {
    calls.push_back("should-begin");
    // When false, a tap records only should-begin and the bar does not edit.
    return allowBegin;
  }
  void searchBarTextDidBeginEditing(ui::SearchBar& bar) override {
    calls.push_back("begin");
    bar.setShowsCancelButton(true, true);
  }
  void searchBarTextDidEndEditing(ui::SearchBar& bar) override {
    calls.push_back("end");
    bar.setShowsCancelButton(false, true);
  }
  void searchBarTextDidChange(ui::SearchBar&, const std::string& text) override { calls.push_back("text:" + text); }
  void searchBarSearchButtonClicked(ui::SearchBar& bar) override { calls.push_back("search:" + bar.text()); }
  void searchBarCancelButtonClicked(ui::SearchBar& bar) override {
    calls.push_back("cancel");
    bar.endEditing();
  }
};

class SearchBarTest : public ui::testing::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    bar = ui::SearchBar::create({0, 20, 320, 50});
    bar->setPlaceholder("Search");
    listener = std::make_shared<Listener>();
    bar->setDelegate(listener);
    ui().window()->addSubview(bar);
    ui().window()->layoutIfNeeded();
  }
  std::shared_ptr<ui::SearchBar> bar;
  std::shared_ptr<Listener> listener;
};

TEST_F(SearchBarTest, TellsItsDelegateOfEditingTypingSearchingAndCancelling) {
  EXPECT_EQ(bar->textField()->placeholder(), "Search");
  // With the cancel button hidden the field spans the width less 16; once shown, less 8 and
  // kCancelWidth.
  EXPECT_EQ(bar->textField()->frame().width(), 320 - 16);
  EXPECT_TRUE(bar->cancelButton()->isHidden());

  ui().tap(*bar->textField());
  EXPECT_TRUE(bar->isEditing());
  // Waits out the animated showing of the cancel button.
  ui().advance(0.5);
  EXPECT_FALSE(bar->cancelButton()->isHidden());
  EXPECT_EQ(bar->textField()->frame().width(), 320 - 8 - ui::SearchBar::kCancelWidth);

  ASSERT_TRUE(ui().type("星"));
  // Each change reports the whole text: marking gives 星he, unmarking reports 星he again, the two
  // deletes give 星h then 星.
  bar->textField()->setMarkedText("he");  // an input method's composition is a change too
  bar->textField()->unmarkText();
  bar->textField()->deleteBackward();
  bar->textField()->deleteBackward();
  ASSERT_TRUE(ui().type("河"));
  // Return reports search with the current text and no text change; setText below adds no call.
  ASSERT_TRUE(ui().type("\n"));  // the return key
  bar->setText("in code");       // tells nobody
  ui().tap(*bar->cancelButton());
  ui().advance(0.5);
  EXPECT_FALSE(bar->isEditing());
  EXPECT_TRUE(bar->cancelButton()->isHidden());
  EXPECT_EQ(listener->calls,
            (std::vector<std::string>{"should-begin", "begin", "text:星", "text:星he", "text:星he", "text:星h",
                                      "text:星", "text:星河", "search:星河", "cancel", "end"}));

  // A refusing delegate keeps the bar from editing.
  listener->calls.clear();
  listener->allowBegin = false;
  ui().tap(*bar->textField());
  EXPECT_FALSE(bar->isEditing());
  EXPECT_EQ(listener->calls, std::vector<std::string>{"should-begin"});
}

}  // namespace
