#pragma once
// What the side panel's tests share: a stand-in for the reading screen on the panel's other
// side (it answers the table and the header the way the reader does: three sections for the
// contents, the book's name, the chapters and the closing ornament; one section for the
// bookmarks) and logs every call it gets; and a fixture with a window of a chosen size.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <base/testing/TestEnvironment.h>
#include <gfx/FontRegistry.h>
#include <gtest/gtest.h>
#include <base/RunLoop.h>
#include <ui/Host.h>
#include <ui/testing/Harness.h>

#include "Reader/JWBookMarkTitleCell.h"
#include "Reader/JWBookMarkView.h"
#include "Reader/TitleTapView.h"

namespace sidepaneltest {

inline const bool kIsolatedFonts = [] {
  base::testing::addSetUpHook([] { gfx::FontRegistry::useIsolatedFontSet(); });
  return true;
}();

inline std::string chapterName(int i) { return "第" + std::to_string(i + 1) + "章 潮声"; }

class FakeReader : public JWBookMarkViewDelegate,
                   public ui::TableViewDataSource,
                   public ui::TableViewDelegate,
                   public TitleTapViewDelegate {
 public:
  int64_t tableType = 1;  // 1 contents, 2 bookmarks
  int chapters = 200;
  int bookmarks = 0;
  int currentChapter = 0;
  std::weak_ptr<JWBookMarkView> panel;
  std::vector<std::string> calls;
  std::vector<ui::IndexPath> selected;

  // ---- panel
  void bookMarkViewWillToFull() override { calls.push_back("willToFull"); }
  void bookMarkViewToFull() override { calls.push_back("toFull"); }
  void bookMarkViewWillToShrink() override { calls.push_back("willToShrink"); }
  void bookMarkViewToShrink() override { calls.push_back("toShrink"); }
  void createTxtTitles() override { calls.push_back("createTxtTitles"); }

  // ---- header: what the reader does on a tab change
  void titleTapViewTypeButtonClicked(TitleTapView&, int64_t type) override {
    calls.push_back("tab " + std::to_string(type));
    auto p = panel.lock();
    if (!p) return;
    if (type == 1 || type == 2) {
      tableType = type;
      p->showSlider(type == 1);
    }
    p->setNeedsLayout();
    p->reloadData();
    if (type == 1 && chapters > 0) {
      p->scrollToIndex(currentChapter);
    } else {
      p->showNoTitleButton(type == 1);
    }
  }

  // ---- table
  int numberOfSectionsInTableView(ui::TableView&) override { return tableType == 1 ? 3 : 1; }
  int tableViewNumberOfRowsInSection(ui::TableView&, int section) override {
    if (tableType == 2) return bookmarks;
    return section == 1 ? chapters : 1;
  }
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
    if (tableType == 2) return 100;
    return ip.section == 0 ? 100 : ip.section == 1 ? 48 : 80;
  }
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& ip) override {
    if (tableType == 2) {
      auto cell = std::dynamic_pointer_cast<JWBookMarkManageCell>(table.dequeueReusableCellWithIdentifier("markCell"));
      if (!cell) cell = std::make_shared<JWBookMarkManageCell>(ui::TableViewCellStyle::Default, "markCell");
      cell->requestWithTitle(chapterName(ip.row), "海风吹过小镇的石桥，灯塔守望远方");
      cell->setHeighLight(false);
      return cell;
    }
    if (ip.section == 0) {
      auto cell = table.dequeueReusableCellWithIdentifier("LogoCell");
      if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "LogoCell");
      cell->textLabel()->setText("潮声");
      return cell;
    }
    if (ip.section == 2) {
      auto cell = table.dequeueReusableCellWithIdentifier("footerCell");
      if (!cell) cell = std::make_shared<JWBookMarkFooterCell>(ui::TableViewCellStyle::Default, "footerCell");
      return cell;
    }
    auto cell = std::dynamic_pointer_cast<JWBookMarkTitleCell>(table.dequeueReusableCellWithIdentifier("titleCell"));
    if (!cell) cell = std::make_shared<JWBookMarkTitleCell>(ui::TableViewCellStyle::Default, "titleCell");
    cell->setTitle(chapterName(ip.row));
    cell->setHeighLight(ip.row == currentChapter);
    cell->setMode(ip.row % 3 == 0 ? JWBookMarkTitleCell::kModeSwaped : JWBookMarkTitleCell::kModeNone);
    return cell;
  }
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override { selected.push_back(ip); }
  // The table moves the slider while the finger is off it.
  void scrollViewDidScroll(ui::ScrollView& view) override {
    auto p = panel.lock();
    if (!p || view.tag() != JWBookMarkView::kTableTag) return;
    const double h = view.contentSize().height;
    if (h > 0 && p->bShouldScroll()) p->setSliderValue(view.contentOffset().y / h);
  }
};

// A window of the given size with a page behind the panel, and the panel as the reader
// places it: y 20, the screen's width, parked at x = -(w + 37).
class SidePanelTest : public base::testing::TestEnvironment {
 protected:
  void open(gfx::Size screen = {375, 667}) {
    harness = std::make_unique<ui::testing::Harness>(screen);
    reader = std::make_shared<FakeReader>();
    const double w = screen.width, h = screen.height;
    page = std::make_shared<ui::View>(gfx::Rect(0, 0, w, h));
    page->setBackgroundColor(gfx::Color::fromRGBA8(0xf6, 0xf0, 0xe0));
    harness->window()->addSubview(page);
    panel = JWBookMarkView::create(gfx::Rect(-(w + 37), 20, w, h - 20));
    panel->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    reader->panel = panel;
    panel->setDelegate(reader);
    page->addSubview(panel);
    panel->layoutIfNeeded();
  }
  // Straight to mode 3 (as the reader's open handle does).
  void openFull() {
    panel->doAnimationToFull(true);
    harness->advance(0.5);
    panel->layoutIfNeeded();
  }
  void SetUp() override {
    TestEnvironment::SetUp();
    ui::resetForTesting();
  }
  void TearDown() override {
    panel.reset();
    page.reset();
    harness.reset();
    base::RunLoop::main().clear();
    TestEnvironment::TearDown();
    ui::resetForTesting();
  }

  std::unique_ptr<ui::testing::Harness> harness;
  std::shared_ptr<FakeReader> reader;
  std::shared_ptr<ui::View> page;
  std::shared_ptr<JWBookMarkView> panel;
};

}  // namespace sidepaneltest
