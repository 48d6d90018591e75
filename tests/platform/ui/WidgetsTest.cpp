// Text input, switch, slider, page control, progress, alerts and action sheets, and the web
// view's load reporting with a scripted fetcher.
#include <cmath>

#include "base/Notifications.h"
#include "gfx/FontRegistry.h"
#include "ui/ActionSheet.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/AlertView.h"
#include "ui/PageControl.h"
#include "ui/ProgressView.h"
#include "ui/Slider.h"
#include "ui/Switch.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/WebView.h"
#include "ui/testing/Harness.h"
#include "support/IsolatedFontSet.h"

using gfx::Point;
using gfx::Rect;

namespace {

// Logs every text field callback in order. The allow flags let a test refuse beginning, ending or
// clearing, and resignOnReturn makes Return end editing, which adds should-end and did-end after
// should-return.
class FieldDelegate : public ui::TextFieldDelegate {
 public:
  std::vector<std::string> calls;
  bool allowBegin = true, allowEnd = true, allowClear = true;
  bool resignOnReturn = true;
  bool textFieldShouldBeginEditing(ui::TextField&) override {
    calls.push_back("should-begin");
    return allowBegin;
  }
  void textFieldDidBeginEditing(ui::TextField&) override { calls.push_back("did-begin"); }
  bool textFieldShouldEndEditing(ui::TextField&) override {
    calls.push_back("should-end");
    return allowEnd;
  }
  void textFieldDidEndEditing(ui::TextField&) override { calls.push_back("did-end"); }
  bool textFieldShouldClear(ui::TextField&) override {
    calls.push_back("should-clear");
    return allowClear;
  }
  bool textFieldShouldReturn(ui::TextField& f) override {
    calls.push_back("should-return");
    if (resignOnReturn) f.resignFirstResponder();
    return true;
  }
};

class WidgetsTest : public ui::testing::UITest {
 protected:
  // The field is added to the window so that taps reach it. It shows its clear button only while
  // editing.
  std::shared_ptr<ui::TextField> makeField() {
    auto f = std::make_shared<ui::TextField>(Rect(20, 100, 300, 31));
    f->setDelegate(fieldDelegate);
    f->setPlaceholder("Search books");
    f->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    ui().window()->addSubview(f);
    return f;
  }
  std::shared_ptr<FieldDelegate> fieldDelegate = std::make_shared<FieldDelegate>();
};

TEST_F(WidgetsTest, TextFieldEditsThroughTapTypeReturnAndReportsChanges) {
  auto f = makeField();
  std::vector<std::string> edits;
  f->addAction(ui::ControlEventEditingChanged, [&](ui::Control&, const ui::Event*) { edits.push_back(f->text()); });
  int notified = 0;
  auto obs = base::NotificationCenter::defaultCenter().addObserver(ui::kTextFieldTextDidChangeNotification, f.get(),
                                                                   [&](const base::Notification&) { ++notified; });

  ui().tap(*f);
  ASSERT_TRUE(f->isFirstResponder());
  EXPECT_TRUE(f->isEditing());
  // Typing "ab" then a backspace gives texts "a", "ab", "a". Each change fires one editing-changed
  // action and one notification, so the two counts stay equal.
  ASSERT_TRUE(ui().type("ab"));
  ASSERT_TRUE(ui().type("\b"));
  EXPECT_EQ(f->text(), "a");
  EXPECT_EQ(edits.back(), "a");
  EXPECT_EQ(notified, int(edits.size()));
  EXPECT_TRUE(f->isClearButtonVisible());
  // Return asks the delegate, which resigns the field, so editing ends and the clear button hides
  // again.
  ui().type("\n");
  EXPECT_FALSE(f->isFirstResponder());
  EXPECT_FALSE(f->isClearButtonVisible()) << "only while editing";
  EXPECT_EQ(fieldDelegate->calls,
            (std::vector<std::string>{"should-begin", "did-begin", "should-return", "should-end", "did-end"}));
}

TEST_F(WidgetsTest, TextFieldRefusalsKeepItsState) {
  auto f = makeField();
  fieldDelegate->allowBegin = false;
  // A refused should-begin leaves the tap without effect. The flag is then restored so
  // becomeFirstResponder can succeed.
  ui().tap(*f);
  EXPECT_FALSE(f->isFirstResponder());
  fieldDelegate->allowBegin = true;
  ASSERT_TRUE(f->becomeFirstResponder());
  f->insertText("keep");
  fieldDelegate->allowEnd = false;
  // A refused should-end keeps the field first responder. A non-forced endEditing on the window
  // also asks and fails, while the forced one ends editing regardless.
  EXPECT_FALSE(f->resignFirstResponder());
  EXPECT_TRUE(f->isFirstResponder());
  EXPECT_FALSE(ui::TextField::endEditing(*ui().window(), false));
  EXPECT_TRUE(ui::TextField::endEditing(*ui().window(), true)) << "forcing does not ask";
  EXPECT_FALSE(f->isFirstResponder());
  fieldDelegate->allowEnd = true;
  ASSERT_TRUE(f->becomeFirstResponder());
  fieldDelegate->allowClear = false;
  // A refused should-clear leaves the text untouched; once allowed, the same call empties it.
  f->clearButtonTapped();
  EXPECT_EQ(f->text(), "keep");
  fieldDelegate->allowClear = true;
  f->clearButtonTapped();
  EXPECT_EQ(f->text(), "");
}

TEST_F(WidgetsTest, TextFieldReportsMarkedTextWhileComposing) {
  auto f = makeField();
  ASSERT_TRUE(f->becomeFirstResponder());
  f->insertText("re");
  struct Step {
    std::optional<ui::TextRange> marked;
    std::string text;
  };
  std::vector<Step> seen;
  // Records the marked range and text at each editing-changed action. The four marking calls below
  // give exactly four steps.
  f->addAction(ui::ControlEventEditingChanged, [&](ui::Control&, const ui::Event*) {
    seen.push_back({f->markedTextRange(), f->text()});
  });
  // Trace from "re": marking "x" gives "rex". "xi" replaces the composition, so the range starts
  // at 2 and is 2 long. The third call replaces "xi" with its bytes and stays marked, and
  // unmarkText commits with no range left.
  f->setMarkedText("x");
  f->setMarkedText("xi");
  f->setMarkedText("\xE4\xB9\xA0");  // the input method's choice replaces the letters
  f->unmarkText();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].text, "rex");
  EXPECT_EQ(seen[1].marked, (ui::TextRange{2, 2}));
  EXPECT_EQ(seen[2].text, "re\xE4\xB9\xA0");
  EXPECT_TRUE(seen[2].marked.has_value()) << "still composing";
  EXPECT_FALSE(seen[3].marked.has_value()) << "committed";
  EXPECT_EQ(f->text(), "re\xE4\xB9\xA0");
  // Typing while composing replaces the composition and commits.
  f->setMarkedText("ab");
  // Inserting while "ab" is marked replaces the marked "ab" with "!" and ends composition.
  f->insertText("!");
  EXPECT_EQ(f->text(), "re\xE4\xB9\xA0!");
  EXPECT_FALSE(f->markedTextRange());
}

TEST_F(WidgetsTest, TextViewReadOnlyLaysOutAttributedTextWithinInsets) {
  auto tv = std::make_shared<ui::TextView>(Rect(0, 0, 300, 100));
  ui().window()->addSubview(tv);
  tv->setEditable(false);
  // The insets read top 8, left 8, bottom 5, right 8. The label sits at x 8 + kPadding and y 8,
  // its width is 300 − 16 − 2·kPadding, and the content height is the label height plus 8 + 5 =
  // 13, rounded up.
  tv->setTextContainerInset({8, 8, 5, 8});
  ui::AttributedText t;
  t.text = std::string(40, 'w') + " words words words words words words words words words words words";
  t.lineSpacing = 8;
  t.font = gfx::Font::systemFont(15);
  tv->setAttributedText(t);
  tv->layoutIfNeeded();
  const Rect text = tv->textLabel()->frame();
  EXPECT_DOUBLE_EQ(text.x(), 8 + ui::TextView::kPadding);
  EXPECT_DOUBLE_EQ(text.y(), 8);
  EXPECT_DOUBLE_EQ(text.width(), 300 - 16 - 2 * ui::TextView::kPadding);
  EXPECT_DOUBLE_EQ(tv->contentSize().height, std::ceil(text.height() + 13));
  // A tap on a non-editable text view does not make it first responder.
  ui().tap(*tv);
  EXPECT_FALSE(tv->isFirstResponder()) << "read-only";
}

TEST_F(WidgetsTest, TextViewNeverStartsALineWithClosingPunctuation) {
  auto tv = std::make_shared<ui::TextView>(Rect(0, 0, 300, 400));
  ui().window()->addSubview(tv);
  tv->setFont(gfx::Font::systemFont(15));
  // The advance of one wide character is the unit of line width. The test relies on the repeated
  // character having the same advance.
  const double perChar = tv->font().advance("中");
  // Each mark falls exactly where a full line would end, at several widths.
  for (const char* mark : {"、", "，", "。", "」", "！"}) {
    for (int fit : {8, 13}) {
      SCOPED_TRACE(std::string(mark) + " after " + std::to_string(fit));
      // The width holds exactly fit wide characters plus both paddings, and the extra 0.5 keeps
      // rounding from dropping the last one. The mark would therefore land first on the next line.
      tv->setFrame(Rect(0, 0, fit * perChar + 2 * ui::TextView::kPadding + 0.5, 400));
      std::string text;
      for (int i = 0; i < 3; ++i) text += std::string("本站所有小说均来自网络") + "书目" + mark;
      std::string line;
      for (int i = 0; i < fit; ++i) line += "字";
      tv->setText(line + mark + "其余的文字" + text);
      tv->layoutIfNeeded();
      auto lines = tv->textLabel()->displayedLines();
      ASSERT_GT(lines.size(), 1u);
      // rfind(mark, 0) == 0 is a starts-with check, so no displayed line may begin with the mark.
      for (const auto& l : lines) EXPECT_NE(l.rfind(mark, 0), 0u) << "a line starts with " << mark << ": " << l;
      // Each of these characters takes 3 bytes in UTF-8, so the expected first line is the filler
      // minus its last character, which wraps together with the mark.
      EXPECT_EQ(lines[0], line.substr(0, line.size() - 3)) << "the last character goes down with the mark";
    }
  }
}

TEST_F(WidgetsTest, TextViewEditableAsksAndReportsChanges) {
  struct D : ui::TextViewDelegate {
    std::vector<std::string> calls;
    bool textViewShouldBeginEditing(ui::TextView&) override {
      calls.push_back("should-begin");
      return true;
    }
    // The test expects typing "hi" to produce one change with the whole string, not one per
    // letter.
    void textViewDidChange(ui::TextView& v) override { calls.push_back("change " + v.text()); }
    bool textViewShouldEndEditing(ui::TextView&) override {
      calls.push_back("should-end");
      return true;
    }
  };
  auto d = std::make_shared<D>();
  auto tv = std::make_shared<ui::TextView>(Rect(0, 0, 300, 100));
  tv->setDelegate(d);
  ui().window()->addSubview(tv);
  ui().tap(*tv);
  ASSERT_TRUE(tv->isFirstResponder());
  ui().type("hi");
  tv->resignFirstResponder();
  EXPECT_EQ(d->calls, (std::vector<std::string>{"should-begin", "change hi", "should-end"}));
}

TEST_F(WidgetsTest, SwitchToggledByTapSendsValueChanged) {
  auto s = std::make_shared<ui::Switch>(Rect(100, 100, 0, 0));
  ui().window()->addSubview(s);
  std::vector<bool> values;
  s->addAction(ui::ControlEventValueChanged,
               [&](ui::Control& c, const ui::Event*) { values.push_back(static_cast<ui::Switch&>(c).isOn()); });
  // Each user tap flips the switch and sends the new state: true, then false.
  ui().tap(*s);
  ui().tap(*s);
  EXPECT_EQ(values, (std::vector<bool>{true, false}));
  // Setting the value in code sends no action, so the count stays at two.
  s->setOn(true);
  EXPECT_EQ(values.size(), 2u) << "programmatic changes send nothing";
}

TEST_F(WidgetsTest, SliderFollowsTheThumbAndReportsByContinuity) {
  auto sl = std::make_shared<ui::Slider>(Rect(20, 200, 228, 30));
  sl->setMinimumValue(40);
  sl->setMaximumValue(100);
  sl->setValue(40);
  ui().window()->addSubview(sl);
  std::vector<std::string> events;
  sl->addAction(ui::ControlEventValueChanged, [&](ui::Control&, const ui::Event*) { events.push_back("value"); });
  sl->addAction(ui::ControlEventTouchDown, [&](ui::Control&, const ui::Event*) { events.push_back("down"); });
  sl->addAction(ui::ControlEventTouchUpInside, [&](ui::Control&, const ui::Event*) { events.push_back("up"); });
  const Point thumb = sl->convertPointTo(sl->thumbRect().center(), nullptr);
  // The track's travel is 200 points (228 less the thumb): 100 points is half the range.
  ui().drag(thumb, {thumb.x + 100, thumb.y}, 0.5, 10);
  EXPECT_NEAR(sl->value(), 70, 0.01);
  EXPECT_EQ(events.front(), "down");
  EXPECT_EQ(events.back(), "up");
  EXPECT_GT(std::count(events.begin(), events.end(), "value"), 3);

  events.clear();
  // Not continuous, so a single value change is sent at the end of the drag. Dragging 300 points
  // left overshoots and clamps at the minimum, 40.
  sl->setContinuous(false);
  const Point t2 = sl->convertPointTo(sl->thumbRect().center(), nullptr);
  ui().drag(t2, {t2.x - 300, t2.y}, 0.5, 10);
  EXPECT_DOUBLE_EQ(sl->value(), 40) << "clamped at the minimum";
  EXPECT_EQ(std::count(events.begin(), events.end(), "value"), 1);

  // A touch away from the thumb does not move it.
  events.clear();
  // The slider spans x 20–248 and its thumb sits at the left end at value 40. A drag starting at x
  // 240 therefore misses the thumb and leaves the value alone.
  ui().drag({240, 215}, {200, 215}, 0.5, 10);
  EXPECT_DOUBLE_EQ(sl->value(), 40);
  // Values beyond the maximum clamp to 100.
  sl->setValue(500, true);
  EXPECT_DOUBLE_EQ(sl->value(), 100);
}

TEST_F(WidgetsTest, RotatedSliderTracksAlongItsOwnAxis) {
  auto sl = std::make_shared<ui::Slider>(Rect(0, 0, 228, 30));
  sl->setCenter({187, 300});
  // After a quarter turn, the slider's own x axis points down on screen. The downward drag is thus
  // along its track, and half of the travel reads 0.5 with the range the test expects.
  sl->setTransform(gfx::AffineTransform::rotation(M_PI / 2));
  ui().window()->addSubview(sl);
  const Point thumb = sl->convertPointTo(sl->thumbRect().center(), nullptr);
  ui().drag(thumb, {thumb.x, thumb.y + 100}, 0.5, 10);
  EXPECT_NEAR(sl->value(), 0.5, 0.01);
}

TEST_F(WidgetsTest, PageControlTapsStepOnePageAndProgressClamps) {
  auto pc = std::make_shared<ui::PageControl>(Rect(0, 600, 375, 37));
  pc->setNumberOfPages(3);
  ui().window()->addSubview(pc);
  int changes = 0;
  pc->addAction(ui::ControlEventValueChanged, [&](ui::Control&, const ui::Event*) { ++changes; });
  // Taps right of the control's center step forward one page. The third tap is already on the last
  // page, so it changes nothing and only two changes are counted.
  ui().tap(Point(300, 618));
  ui().tap(Point(300, 618));
  ui().tap(Point(300, 618));
  EXPECT_EQ(pc->currentPage(), 2);
  EXPECT_EQ(changes, 2);
  // A tap left of center steps back one page.
  ui().tap(Point(50, 618));
  EXPECT_EQ(pc->currentPage(), 1);
  pc->setHidesForSinglePage(true);
  // With hidesForSinglePage set, dropping to one page hides the control.
  pc->setNumberOfPages(1);
  EXPECT_TRUE(pc->isHidden());

  ui::ProgressView p(Rect(0, 0, 200, 2));
  // Progress is drawn as a fraction of the width, so 0.25 × 200 = 50. Out-of-range values clamp to
  // 1, and NaN becomes 0.
  p.setProgress(0.25);
  EXPECT_DOUBLE_EQ(p.progressRect().width(), 50);
  p.setProgress(3);
  EXPECT_DOUBLE_EQ(p.progress(), 1);
  p.setProgress(std::nan(""));
  EXPECT_DOUBLE_EQ(p.progress(), 0);

  auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
  ui().window()->addSubview(spinner);
  // The spinner is visible only while animating.
  EXPECT_TRUE(spinner->isHidden());
  spinner->startAnimating();
  EXPECT_FALSE(spinner->isHidden());
  spinner->stopAnimating();
  EXPECT_TRUE(spinner->isHidden());
}

TEST_F(WidgetsTest, AlertAnsweredByIndexRunsItsAction) {
  std::vector<std::string> ran;
  // The cancel button is index 0 and the other buttons follow from 1, so index 2 is "Archive".
  auto alert = std::make_shared<ui::AlertView>("Delete book?", "It leaves the shelf.", "Cancel",
                                               std::vector<std::string>{"Delete", "Archive"});
  alert->cancelAction = [&] { ran.push_back("cancel"); };
  alert->otherAction = [&](int i) { ran.push_back("other " + std::to_string(i)); };
  alert->clickedButtonAtIndex = [&](int i) { ran.push_back("clicked " + std::to_string(i)); };
  alert->show();
  // Dropping the test's reference is fine because the shown alert stays reachable through front().
  alert.reset();  // the shown alert keeps itself
  auto front = ui::AlertView::front();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->buttonTitleAtIndex(2), "Archive");
  EXPECT_TRUE(ui().findByText("It leaves the shelf."));
  // Index 2 runs otherAction with 1, the position of "Archive" among the other titles, and then
  // clickedButtonAtIndex with the full index 2. Dismissing removes the alert from front() and from
  // the view tree.
  front->dismissWithClickedButtonIndex(2);
  EXPECT_EQ(ran, (std::vector<std::string>{"other 1", "clicked 2"}));
  EXPECT_FALSE(ui::AlertView::front());
  EXPECT_FALSE(ui().findByText("Delete book?"));

  // A tap on the cancel button does the same through touches.
  ran.clear();
  auto second = std::make_shared<ui::AlertView>("Offline", "", "OK", std::vector<std::string>{});
  second->cancelAction = [&] { ran.push_back("cancel"); };
  second->show();
  // Time is advanced before tapping, presumably so the alert's presentation has finished and the
  // button is in place.
  ui().advance(0.3);
  ui().tap(*ui().findByText("OK"));
  EXPECT_EQ(ran, (std::vector<std::string>{"cancel"}));
}

TEST_F(WidgetsTest, ALongAlertMessageScrollsInsideTheScreenAndTheButtonStaysReachable) {
  // A push of 1,000 characters, and a message far beyond what anyone reads.
  for (size_t characters : {size_t(1000), size_t(100000)}) {
    SCOPED_TRACE(characters);
    std::string message;
    for (size_t i = 0; i < characters; ++i) message += "长";
    bool closed = false;
    auto alert = std::make_shared<ui::AlertView>("Pelmaro", message, "OK", std::vector<std::string>{});
    alert->cancelAction = [&] { closed = true; };
    alert->show();
    ui().advance(0.3);
    auto ok = ui().findByText("OK");
    ASSERT_TRUE(ok);
    // The OK button's rectangle is converted to window coordinates and must lie between the top
    // and bottom of the screen, even with a very long message.
    const gfx::Rect button = ok->convertRectTo(ok->bounds(), nullptr);
    const gfx::Rect screen = ui().window()->bounds();
    EXPECT_GE(button.y(), 0);
    EXPECT_LE(button.maxY(), screen.height());
    // The message is kept whole, not cut to what is shown.
    EXPECT_EQ(alert->message(), message);
    ui().tap(*ok);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(ui::AlertView::front());
  }
}

TEST_F(WidgetsTest, ActionSheetCountsCancelLast) {
  std::vector<int> clicked;
  auto sheet = std::make_shared<ui::ActionSheet>("Share", "Cancel", std::vector<std::string>{"Copy link", "Mail"});
  sheet->clickedButtonAtIndex = [&](int i) { clicked.push_back(i); };
  sheet->showInView(ui().window().get());
  // The cancel index equals the number of other buttons, so it comes last: 2 here.
  EXPECT_EQ(sheet->cancelButtonIndex(), 2);
  // "Mail" is the second other button, index 1.
  ui().tap(*ui().findByText("Mail"));
  EXPECT_EQ(clicked, (std::vector<int>{1}));
  // Showing again with no view still makes the sheet front(). Dismissing with the cancel index
  // reports 2 through the same callback.
  sheet->showInView(nullptr);
  ui::ActionSheet::front()->dismissWithClickedButtonIndex(2);
  EXPECT_EQ(clicked, (std::vector<int>{1, 2}));
}

// Answers fetches when told; counts cancels.
class ScriptedFetcher : public ui::WebFetcher {
 public:
  // Completion handlers are held by fetch id until the test answers them. Ids start at 1.
  std::map<int, std::function<void(ui::WebResponse)>> pending;
  int cancels = 0;
  std::vector<std::string> deletedDomains;
  int fetch(const ui::WebRequest&, std::function<void(ui::WebResponse)> done) override {
    pending[++next] = std::move(done);
    return next;
  }
  // Only ids still pending are counted, because erase returns 0 for an id already answered or
  // unknown.
  void cancel(int id) override { cancels += int(pending.erase(id)); }
  void deleteCookiesForDomain(const std::string& d) override { deletedDomains.push_back(d); }
  void answer(int id, ui::WebResponse r) {
    // The handler is copied out and its entry erased before it runs. A handler that starts a new
    // fetch then finds the map already without its own entry.
    auto done = pending[id];
    pending.erase(id);
    done(r);
  }
  int next = 0;
};

TEST_F(WidgetsTest, WebViewReportsStartAndOneEndPerLoad) {
  struct Events : ui::WebViewDelegate {
    std::vector<std::string> calls;
    void webViewDidStartLoad(ui::WebView&) override { calls.push_back("start"); }
    void webViewDidFinishLoad(ui::WebView&) override { calls.push_back("finish"); }
    void webViewDidFailLoadWithError(ui::WebView&, const std::string& e) override { calls.push_back("fail " + e); }
  };
  auto fetcher = std::make_shared<ScriptedFetcher>();
  auto events = std::make_shared<Events>();
  auto web = std::make_shared<ui::WebView>(Rect(0, 0, 375, 600));
  web->setFetcher(fetcher);
  web->setDelegate(events);
  ui().window()->addSubview(web);
  // The second load cancels fetch 1, which the view reports as "fail cancelled" before "start" for
  // the new load.
  web->loadUrl("http://127.0.0.1:1/a");
  web->loadUrl("http://127.0.0.1:1/b");
  EXPECT_EQ(fetcher->cancels, 1);
  // The response fields are given as status, url, content type, body and error. A 200 answer to
  // fetch 2 finishes the load.
  fetcher->answer(2, {200, "http://127.0.0.1:1/b", "text/html", "<title>B</title><p>Body</p>", ""});
  web->loadUrl("http://127.0.0.1:1/c");
  // Status 0 with "timed out" fails load 3. The title and text stay from page B, since a failed
  // load does not replace the page.
  fetcher->answer(3, {0, "", "", "", "timed out"});
  EXPECT_EQ(events->calls,
            (std::vector<std::string>{"start", "fail cancelled", "start", "finish", "start", "fail timed out"}));
  EXPECT_EQ(web->title(), "B");
  EXPECT_EQ(web->readableText(), "Body");
  // With no shared fetcher, the static deletion logs this error and returns false. The expected
  // log is declared before the call.
  expectErrorLog("no fetcher installed to delete cookies");
  EXPECT_FALSE(ui::WebView::deleteCookiesForDomain(".example.com"));
  ui::WebView::setSharedFetcher(fetcher);
  EXPECT_TRUE(ui::WebView::deleteCookiesForDomain(".example.com"));
  EXPECT_EQ(fetcher->deletedDomains, std::vector<std::string>{".example.com"});
  // The shared fetcher is removed again so later tests start with none installed.
  ui::WebView::setSharedFetcher(nullptr);
}

}  // namespace
