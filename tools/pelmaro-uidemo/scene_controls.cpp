// pelmaro-uidemo's "controls" scene: a search field, a paging scroll view with a page
// control, a table with sections, subtitles, accessories and a switch, and a button that
// shows an alert. The headless script pages, flicks the table, types into the field and
// opens the alert before the screenshot.
#include "scene_controls.h"

#include <cstdio>

#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/ScrollView.h"
#include "ui/Switch.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/Window.h"

namespace uidemo {

namespace {

// One blue is shared by the first carousel page, the current page dot and the alert button's
// background.
const gfx::Color kBlue = gfx::Color::fromRGBA8(0x3b, 0xb0, 0xfa);

// The chapters of two books, with a switch on the first row.
class Chapters : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  // Section 0 holds three setting rows and section 1 forty chapter rows; the names table in the
  // cell method relies on section 0 having exactly three rows.
  int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
  int tableViewNumberOfRowsInSection(ui::TableView&, int section) override { return section == 0 ? 3 : 40; }
  std::string tableViewTitleForHeaderInSection(ui::TableView&, int section) override {
    return section == 0 ? "Settings" : "孙子兵法";
  }
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& t,
                                                                    const ui::IndexPath& ip) override {
    // Each identifier must be one that buildControlsScene registers: "setting" makes Default-style
    // cells and "chapter" makes Subtitle-style cells. A dequeued cell may carry accessories from
    // an earlier row, so every branch below sets its accessory explicitly.
    auto cell = t.dequeueReusableCellWithIdentifier(ip.section == 0 ? "setting" : "chapter", ip);
    if (ip.section == 0) {
      static const char* names[] = {"Night mode", "Font size", "Turn pages by volume keys"};
      cell->textLabel()->setText(names[ip.row]);
      if (ip.row == 0) {
        auto sw = std::make_shared<ui::Switch>();
        sw->setOn(true);
        cell->setAccessoryView(sw);
        // The switch row shows no selection highlight when tapped.
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
      } else {
        // A reused "setting" cell may still hold row 0's switch, so the accessory view is cleared
        // before the disclosure indicator is set.
        cell->setAccessoryView(nullptr);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
      }
    } else {
      static const char* titles[] = {"始计篇", "作战篇", "谋攻篇", "军形篇", "兵势篇", "虚实篇", "军争篇"};
      // Titles cycle every seven rows: row 9 reads "第10章 " followed by titles[2], and its detail
      // line says 1200 + 37 × 9 = 1533 characters.
      cell->textLabel()->setText(std::string("第") + std::to_string(ip.row + 1) + "章 " + titles[ip.row % 7]);
      cell->detailTextLabel()->setText("Chapter " + std::to_string(ip.row + 1) + " · " +
                                       std::to_string(1200 + 37 * ip.row) + " characters");
      // Every other chapter row sets None, so a reused cell cannot keep row 2's checkmark.
      cell->setAccessoryType(ip.row == 2 ? ui::TableViewCellAccessoryType::Checkmark
                                         : ui::TableViewCellAccessoryType::None);
    }
    return cell;
  }
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
    return ip.section == 0 ? 44.0 : 56.0;
  }
  void tableViewDidSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
    // Deselecting with animation means a tapped row does not stay highlighted.
    t.deselectRowAtIndexPath(ip, true);
  }
};

class PageSync : public ui::ScrollViewDelegate {
 public:
  // Held weakly because the window owns the page control, while scene->keep keeps this delegate
  // alive.
  std::weak_ptr<ui::PageControl> pages;
  void scrollViewDidEndDecelerating(ui::ScrollView& s) override {
    // Rounds the offset to the nearest page. With a width of 375, an offset of 375 gives 1.0 +
    // 0.5, so page 1; an offset of 190 gives about 1.006, also page 1. The dots change only once
    // deceleration ends.
    if (auto p = pages.lock()) p->setCurrentPage(int(s.contentOffset().x / s.bounds().width() + 0.5));
  }
};

}  // namespace

std::shared_ptr<ControlsScene> buildControlsScene(const std::shared_ptr<ui::Window>& window) {
  auto scene = std::make_shared<ControlsScene>();
  scene->window = window;
  window->setBackgroundColor(gfx::Color::fromRGBA8(239, 239, 244));
  const double w = window->bounds().width();
  const double h = window->bounds().height();

  // Top to bottom, the field spans y 28–60, the pager 70–220, the dots 220–240, the table 244 to
  // h−60 and the button h−52 to h−8. The script checks that these frames fit the window.
  auto field = std::make_shared<ui::TextField>(gfx::Rect(12, 28, w - 24, 32));
  field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
  field->setPlaceholder("Search books");
  field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
  field->setReturnKeyType(ui::ReturnKeyType::Search);
  window->addSubview(field);
  scene->field = field;

  auto pager = std::make_shared<ui::ScrollView>(gfx::Rect(0, 70, w, 150));
  pager->setPagingEnabled(true);
  pager->setShowsHorizontalScrollIndicator(false);
  // The content is three widths wide, so paging snaps to offsets of 0, w and 2w.
  pager->setContentSize({w * 3, 150});
  const gfx::Color colours[] = {kBlue, gfx::Color::fromRGBA8(0xf2, 0x8c, 0x28),
                                gfx::Color::fromRGBA8(0x4c, 0xaf, 0x50)};
  const char* captions[] = {"New this week", "Continue reading", "Ranked by readers"};
  for (int i = 0; i < 3; ++i) {
    // Each page is inset 12 on both sides of its slot. Its caption starts 16 in and is w−56 wide,
    // leaving 16 on the right of the w−24 page.
    auto page = std::make_shared<ui::View>(gfx::Rect(w * i + 12, 0, w - 24, 150));
    page->setBackgroundColor(colours[i]);
    page->layer().setCornerRadius(10);
    auto caption = std::make_shared<ui::Label>(gfx::Rect(16, 100, w - 56, 30));
    caption->setText(captions[i]);
    caption->setFont(gfx::Font::boldSystemFont(20));
    caption->setTextColor(gfx::Color::white());
    page->addSubview(caption);
    pager->addSubview(page);
  }
  window->addSubview(pager);
  scene->pager = pager;

  auto dots = std::make_shared<ui::PageControl>(gfx::Rect(0, 220, w, 20));
  dots->setNumberOfPages(3);
  dots->setPageIndicatorTintColor(gfx::Color::white(0.75));
  dots->setCurrentPageIndicatorTintColor(kBlue);
  window->addSubview(dots);
  scene->dots = dots;
  auto sync = std::make_shared<PageSync>();
  sync->pages = dots;
  pager->setDelegate(sync);
  // The scroll view holds its delegate weakly, so without this entry PageSync would be freed and
  // the dots would never follow.
  scene->keep.push_back(sync);

  auto table = std::make_shared<ui::TableView>(gfx::Rect(0, 244, w, h - 244 - 60), ui::TableViewStyle::Plain);
  auto chapters = std::make_shared<Chapters>();
  table->registerCell("setting", [](const std::string& id) {
    return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, id);
  });
  table->registerCell("chapter", [](const std::string& id) {
    return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, id);
  });
  table->setDataSource(chapters);
  table->setDelegate(chapters);
  table->setTableFooterView(std::make_shared<ui::View>());
  window->addSubview(table);
  scene->table = table;
  // Chapters is both data source and delegate, and this entry alone keeps it alive.
  scene->keep.push_back(chapters);

  auto button = std::make_shared<ui::Button>(gfx::Rect(20, h - 52, w - 40, 44));
  button->setTitle("Show alert");
  button->setTitleColor(gfx::Color::white());
  button->setTitleColor(gfx::Color::white(1, 0.6), ui::ControlStateHighlighted);
  button->setBackgroundColor(kBlue);
  button->layer().setCornerRadius(8);
  button->titleLabel()->setFont(gfx::Font::boldSystemFont(17));
  // The scene owns the button, and the button owns this action. Capturing the scene strongly would
  // keep it alive through its own button.
  std::weak_ptr<ControlsScene> weakScene = scene;
  button->addAction(ui::ControlEventTouchUpInside, [weakScene](ui::Control&, const ui::Event*) {
    auto alert = std::make_shared<ui::AlertView>("Remove from shelf?", "The book stays in Documents.", "Cancel",
                                                 std::vector<std::string>{"Remove"});
    // The index is ignored because "Remove" is the only other button.
    alert->otherAction = [weakScene](int) {
      if (auto s = weakScene.lock()) s->alertAnswer = "Remove";
    };
    alert->cancelAction = [weakScene] {
      if (auto s = weakScene.lock()) s->alertAnswer = "Cancel";
    };
    alert->show();
  });
  window->addSubview(button);
  scene->button = button;
  return scene;
}

bool runControlsScript(ControlsScene& scene, const Driver& drive) {
  auto& d = drive;
  const gfx::Size size = scene.window->bounds().size;
  d.advance(0.1);
  // Page the carousel with a quick flick to the left.
  d.drag({size.width * 0.8, 145}, {size.width * 0.4, 145}, 0.1, 5);
  // This lets the carousel finish paging before the table is touched.
  d.advance(0.6);
  // Flick the table up (from near its bottom, whatever the screen's height) and let it settle.
  const gfx::Rect table = scene.table->frame();
  // The table is a direct subview of the window, so its frame is already in the window coordinates
  // the Driver expects.
  d.drag({size.width / 2, table.maxY() - 20}, {size.width / 2, table.minY() + 20}, 0.12, 6);
  // Three seconds give the flick time to decelerate fully, which the isDecelerating check below
  // requires.
  d.advance(3);
  // Type into the search field.
  const gfx::Point fieldCentre = scene.field->convertPointTo(scene.field->bounds().center(), nullptr);
  // The tap comes before typing so that the field receives the text.
  d.tap(fieldCentre);
  d.type("Art of War");
  // Open the alert.
  const gfx::Point buttonCentre = scene.button->convertPointTo(scene.button->bounds().center(), nullptr);
  d.tap(buttonCentre);
  d.advance(0.4);
  bool ok = true;
  // Failures are collected rather than returned early, so one run reports every check that failed.
  auto fail = [&ok](const char* what) {
    std::fprintf(stderr, "pelmaro-uidemo: controls scene: %s\n", what);
    ok = false;
  };
  // Exact equality requires paging to land precisely on the second page's offset.
  if (scene.pager->contentOffset().x != scene.pager->bounds().width()) fail("the carousel did not page");
  if (scene.dots->currentPage() != 1) fail("the page control did not follow");
  if (scene.table->contentOffset().y <= 0 || scene.table->isDecelerating()) fail("the table did not scroll and settle");
  if (scene.field->text() != "Art of War") fail("typing did not reach the field");
  // Only the alert's presence is checked; no alert button is tapped, so alertAnswer stays empty.
  if (!ui::AlertView::front()) fail("the alert is not showing");
  // The page control is not among the views checked against the window bounds.
  for (const auto& v :
       {std::static_pointer_cast<ui::View>(scene.field), std::static_pointer_cast<ui::View>(scene.pager),
        std::static_pointer_cast<ui::View>(scene.table), std::static_pointer_cast<ui::View>(scene.button)})
    if (!scene.window->bounds().contains(v->frame())) fail("a control does not fit the window");
  return ok;
}

}  // namespace uidemo
