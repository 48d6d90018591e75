/*
 * Supplies a scripted shelf for exercising CustomGridView: ShelfModel acts as both data source and
 * delegate, keeps the shelf as a list of Entry values, and rewrites that list whenever the grid
 * reports a move, a grouping or an ungrouping. Every notice is also appended to a log. Folder
 * cells get the same model as their own source and delegate, through its weak self pointer. As a
 * result, one model answers for the top grid (viewType 0) and for each folder grid, which it finds
 * by the folder cell's index. GridTest sets self before open() builds the window and the grid;
 * tiles and slot centres are read from the live grid.
 */
#pragma once
// A grid shelf model for the grid engine's tests: books and folders of books, a data source
// and delegate that answer for the top-level grid and for every folder cell (as the shelf's
// operator does), tiles that count the hooks they hear, and a fixture that puts a grid into a
// window of a given screen size on the virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Drawer/CustomGridView.h"
#include "Drawer/CustomGridViewCell.h"
#include "base/RunLoop.h"
#include "gfx/FontRegistry.h"
#include "ui/Host.h"
#include "ui/Label.h"
#include "ui/ViewController.h"
#include "ui/testing/Harness.h"

namespace drawer_testing {

// An inline variable, so the program holds one copy and registers the isolated-font hook once,
// during static initialisation, before any test's set-up runs.
inline const bool kFonts = [] {
  base::testing::addSetUpHook([] { gfx::FontRegistry::useIsolatedFontSet(); });
  return true;
}();

// A book or folder tile: a coloured root view with its title, and counters of the hooks.
class Tile : public CustomGridViewCell {
 public:
  // Counts every Tile constructed, so tests can check reuse; GridTest zeroes it in SetUp and
  // restart.
  explicit Tile(const gfx::Rect& frame) : CustomGridViewCell(frame) { ++made; }
  // The label exists only after build; feedsViewCellAtIndex writes to it on every cell it hands
  // out.
  void build() override {
    CustomGridViewCell::build();
    label = std::make_shared<ui::Label>(gfx::Rect{0, 0, 10, 10});
    label->setFont(gfx::Font::systemFont(11));
    rootView()->addSubview(label);
  }
  void touchDown() override { ++touchDowns; }
  void touchUp() override { ++touchUps; }
  void longPressedBegin() override { ++lifts; }
  void longPressedEnd() override { ++ends; }
  void longPressedCancel() override { ++cancels; }
  void beInGroupZone() override { ++highlights; }
  void beOutGroupZone() override { ++unhighlights; }
  std::string title;
  std::shared_ptr<ui::Label> label;
  // Each counter goes up by one per call of its hook, and none is ever reset, so a reused tile
  // carries counts from earlier slots.
  int touchDowns = 0, touchUps = 0, lifts = 0, ends = 0, cancels = 0, highlights = 0, unhighlights = 0;
  static inline int made = 0;
};

// isFolder decides which field counts: book for a single book, folder for a folder.
struct Entry {
  std::string book;                 // a single book (empty for a folder)
  std::vector<std::string> folder;  // the books of a folder
  bool isFolder = false;
};

class ShelfModel : public CustomGridViewDataSource, public CustomGridViewDelegate {
 public:
  std::vector<Entry> entries;
  std::vector<std::string> log;  // the delegate's notices, in order
  gfx::Size tile{84, 150};
  // The size of a book inside a closed folder; cellSizeOfFeedsView switches to tile once the
  // folder is open.
  gfx::Size mini{36, 47};
  gfx::Size open{300, 340};
  gfx::EdgeInsets padding{10, 10, 10, 10};
  gfx::EdgeInsets cellPadding;
  gfx::Size spacing{10, 10};
  // Top-grid column count; folder grids ignore it and use 2 closed or 3 open.
  uint64_t columns = 3, rows = 0;
  bool canMove = true, canGroup = true, refuseLongPress = false, refuseTouch = false;
  std::vector<uint64_t> pageIndexes;
  int pullDowns = 0, endPullDowns = 0, didScrolls = 0;

  // Replaces the whole shelf with n books named B0 to B(n-1); setBooks(0) empties it.
  void setBooks(int n) {
    entries.clear();
    for (int i = 0; i < n; ++i) entries.push_back({"B" + std::to_string(i), {}, false});
  }
  // What the shelf shows: "B3" for a book, "[B1,B2]" for a folder.
  std::vector<std::string> shelf() const {
    std::vector<std::string> out;
    for (const auto& e : entries) {
      if (!e.isFolder) {
        out.push_back(e.book);
        continue;
      }
      std::string s = "[";
      // The separator is added only once s holds more than "[", so {B1,B2} gives "[B1,B2]" and an
      // empty folder gives "[]".
      for (const auto& b : e.folder) s += (s.size() > 1 ? "," : "") + b;
      out.push_back(s + "]");
    }
    return out;
  }
  // Exact match against whole log lines, such as "move 0 2".
  bool saw(const std::string& notice) const { return std::find(log.begin(), log.end(), notice) != log.end(); }

  // --- data source ---
  std::shared_ptr<CustomGridViewCell> feedsViewCellAtIndex(CustomGridView& view, uint64_t index) override {
    // viewType 0 marks the top grid; any other grid passed in here is a folder cell, which the
    // static_cast below relies on.
    const bool top = view.viewType() == 0;
    const Entry* entry = nullptr;
    std::string title;
    if (top) {
      // An index past the shelf yields no cell rather than an out-of-range read.
      if (index >= entries.size()) return nullptr;
      entry = &entries[index];
      title = entry->isFolder ? "folder" : entry->book;
    } else {
      auto& g = static_cast<CustomGridViewCell&>(view);
      // The folder cell's own index() picks the Entry; a stale folder or a member index past its
      // end yields no cell.
      if (g.index() >= entries.size() || index >= entries[g.index()].folder.size()) return nullptr;
      title = entries[g.index()].folder[index];
    }
    // entry stays null in the folder branch, so every cell inside a folder is a book.
    const bool folder = entry && entry->isFolder;
    const std::string id = folder ? "folder" : "book";
    // Reuses a queued cell with the same identifier, so a book cell is never reused as a folder
    // cell or the reverse.
    auto cell = view.dequeueReusableCellWithIdentifier(id, index);
    if (!cell) {
      cell = CustomGridView::make<Tile>(gfx::Rect{0, 0, tile.width, tile.height});
      cell->setIdentify(id);
    }
    auto t = std::static_pointer_cast<Tile>(cell);
    t->title = title;
    t->label->setText(title);
    t->rootView()->setBackgroundColor(folder ? gfx::Color::fromRGBA8(0xe8, 0xd8, 0xb0)
                                             : gfx::Color::fromRGBA8(0x7a, 0x9c, 0xc8));
    if (folder) {
      t->setIsGroup(true);
      t->setIsVerticalScroll(true);
      // The folder's own grid asks this same model; if self has expired, lock() gives an empty
      // pointer.
      t->setDataSource(self.lock());
      t->setDelegate(self.lock());
    }
    return cell;
  }
  void feedsViewCellNeedUpdateAtIndex(CustomGridView& view, uint64_t index) override {
    auto cell = view.cellAtIndex(index);
    // A folder refreshes its members; afterwards every Tile's title is laid out as a 14-point
    // strip, inset 2 points from the cell's edges.
    if (cell && cell->isGroup()) cell->reloadData();
    if (auto t = std::dynamic_pointer_cast<Tile>(cell))
      t->label->setFrame({2, 2, t->rootView()->bounds().size.width - 4, 14});
  }
  uint64_t numberOfCellsOfFeedsView(CustomGridView& view) override {
    if (view.viewType() == 0) return entries.size();
    auto& g = static_cast<CustomGridViewCell&>(view);
    // A folder cell whose index no longer names an entry reports zero members.
    return g.index() < entries.size() ? entries[g.index()].folder.size() : 0;
  }
  uint64_t numberOfRowOfFeedsView(CustomGridView&) override { return rows; }
  uint64_t numberOfColumnOfFeedsView(CustomGridView& view) override {
    if (view.viewType() == 0) return columns;
    // A closed folder shows its members two across at mini size; once open they go three across at
    // full tile size.
    return static_cast<CustomGridViewCell&>(view).isGroupOpen() ? 3 : 2;
  }
  gfx::Size cellSizeOfFeedsView(CustomGridView& view) override {
    if (view.viewType() == 0) return tile;
    return static_cast<CustomGridViewCell&>(view).isGroupOpen() ? tile : mini;
  }
  gfx::Size openCellSizeOfFeedsView(CustomGridView&) override { return open; }
  gfx::EdgeInsets paddingOfFeedsView(CustomGridView& view) override {
    // Folder grids use fixed 4-point padding and spacing and no cell padding, whatever the
    // top-grid fields say.
    return view.viewType() == 0 ? padding : gfx::EdgeInsets{4, 4, 4, 4};
  }
  gfx::EdgeInsets cellPaddingOfFeedsView(CustomGridView& view) override {
    return view.viewType() == 0 ? cellPadding : gfx::EdgeInsets{};
  }
  gfx::Size spacingOfFeedsView(CustomGridView& view) override {
    return view.viewType() == 0 ? spacing : gfx::Size{4, 4};
  }

  // --- delegate ---
  bool feedsViewCanTouchCellAtIndex(CustomGridView&, uint64_t) override { return !refuseTouch; }
  bool feedsViewCanLongPressCellAtIndex(CustomGridView&, uint64_t) override { return !refuseLongPress; }
  bool feedsViewCanMoveCellFromIndexToIndex(CustomGridView&, uint64_t, uint64_t) override { return canMove; }
  bool feedsViewCanGroupCellFromIndexToIndex(CustomGridView& view, uint64_t, uint64_t) override {
    // Grouping is offered only in the top grid, so folders never nest.
    return canGroup && view.viewType() == 0;
  }
  void feedsViewDidSelectCellAtIndex(CustomGridView&, uint64_t i) override { note("select", i); }
  void feedsViewDidTapViewAtPoint(CustomGridView&, gfx::Point) override { log.push_back("tap view"); }
  void feedsViewPullDownScrollView(CustomGridView&, ui::ScrollView&) override { ++pullDowns; }
  void feedsViewEndPullDownScrollView(CustomGridView&, ui::ScrollView&) override { ++endPullDowns; }
  void feedsViewPageIndexChangeTo(CustomGridView&, uint64_t p) override { pageIndexes.push_back(p); }
  void feedsViewPageCountChangeTo(CustomGridView&, uint64_t n) override { note("pages", n); }
  void scrollViewDidScroll(ui::ScrollView&) override { ++didScrolls; }
  void feedsViewLongPressedCellBeginAtIndexWithWindowPoint(CustomGridView&, uint64_t i, gfx::Point) override {
    note("lift", i);
  }
  void feedsViewLongPressedCellEndAtIndexWithWindowPoint(CustomGridView&, uint64_t i, gfx::Point) override {
    note("end", i);
  }
  // Reports inside a folder are logged as "inner move" and reorder that folder's books instead of
  // the shelf.
  void feedsViewDidMoveCellFromIndexToIndex(CustomGridView& view, uint64_t f, uint64_t t) override {
    note(view.viewType() == 0 ? "move" : "inner move", f, t);
    if (view.viewType() == 0) {
      // Erasing first means t indexes the shortened list: moving 0 to 2 on [B0,B1,B2] gives
      // [B1,B2,B0].
      Entry e = entries[f];
      entries.erase(entries.begin() + f);
      entries.insert(entries.begin() + t, e);
    } else {
      auto& books = entries[static_cast<CustomGridViewCell&>(view).index()].folder;
      std::string b = books[f];
      books.erase(books.begin() + f);
      books.insert(books.begin() + t, b);
    }
  }
  void feedsViewDidCovertCellToGroupAtIndex(CustomGridView&, uint64_t i) override {
    note("to folder", i);
    // The book at i becomes a one-book folder in place, and the entry's own name is cleared.
    entries[i] = Entry{"", {entries[i].book}, true};
  }
  void feedsViewDidCovertGroupToCellAtIndex(CustomGridView&, uint64_t i) override {
    note("to book", i);
    // Undone only for a folder holding exactly one book; otherwise only the notice is logged.
    if (entries[i].isFolder && entries[i].folder.size() == 1) entries[i] = Entry{entries[i].folder[0], {}, false};
  }
  void feedsViewDidMoveCellFromIndexToGroupIndexInnerIndex(CustomGridView&, uint64_t f, uint64_t g,
                                                           uint64_t k) override {
    note("into folder", f, g, k);
    std::string book = entries[f].book;
    auto& books = entries[g].folder;
    // k is clamped to the folder's size. With [B0,[B1],B2], moving f=2 into g=1 at k=5 inserts at
    // 1, then drops B2, giving [B0,[B1,B2]].
    books.insert(books.begin() + std::min<size_t>(k, books.size()), book);
    entries.erase(entries.begin() + f);
  }
  void feedsViewDidMoveCellOutFromGroupIndexColumnIndexToIndex(CustomGridView&, uint64_t g, uint64_t k,
                                                               uint64_t t) override {
    note("out of folder", g, k, t);
    // The book leaves folder g and lands as a single book at top index t. The folder entry stays
    // in place even when emptied; the model itself never removes a folder.
    std::string book = entries[g].folder[k];
    entries[g].folder.erase(entries[g].folder.begin() + k);
    entries.insert(entries.begin() + t, Entry{book, {}, false});
  }
  void feedsViewDidRemoveGroupAtIndex(CustomGridView&, uint64_t i) override { note("folder emptied", i); }
  void feedsViewWillOpenGroupAtIndex(CustomGridView&, uint64_t i) override { note("will open", i); }
  void feedsViewDidOpenGroupAtIndex(CustomGridView&, uint64_t i) override { note("did open", i); }
  void feedsViewWillCloseGroupAtIndex(CustomGridView&, uint64_t i) override { note("will close", i); }
  void feedsViewDidCloseGroupAtIndex(CustomGridView&, uint64_t i) override { note("did close", i); }

  // Weak, so the model does not keep itself alive; the fixture sets it right after creating the
  // model.
  std::weak_ptr<ShelfModel> self;

 private:
  // Optional arguments below zero are left out, so note("lift", 3) logs "lift 3" and note("into
  // folder", 2, 1, 0) logs "into folder 2 1 0".
  void note(const std::string& what, uint64_t a, int64_t b = -1, int64_t c = -1) {
    std::string s = what + " " + std::to_string(a);
    if (b >= 0) s += " " + std::to_string(b);
    if (c >= 0) s += " " + std::to_string(c);
    log.push_back(s);
  }
};

// A window of a screen profile with a root controller whose view holds one grid.
class GridTest : public base::testing::TestEnvironment {
 protected:
  // Each test starts with reset UI state, a zero Tile count and a new model; open() must follow
  // before grid, tile() or slotCenter() are used.
  void SetUp() override {
    TestEnvironment::SetUp();
    ui::resetForTesting();
    Tile::made = 0;
    model = std::make_shared<ShelfModel>();
    model->self = model;
  }
  void TearDown() override {
    // The window and grid go before the base environment is torn down.
    closeWindow();
    TestEnvironment::TearDown();
    ui::resetForTesting();
  }
  // Drops the window, the grid and what the main loop still holds (completions of the
  // grid's animations must not outlive it).
  void closeWindow() {
    // Grid, controller and harness are released in that order. The main loop is then cleared so no
    // queued animation completion runs against a grid that is gone.
    grid.reset();
    root.reset();
    harness.reset();
    base::RunLoop::main().clear();
  }
  // A fresh window and model, for another screen profile within one test.
  void restart() {
    // Does what TearDown and SetUp would, without the base environment's steps. Any settings made
    // on the old model are lost.
    closeWindow();
    ui::resetForTesting();
    Tile::made = 0;
    model = std::make_shared<ShelfModel>();
    model->self = model;
  }

  // The grid fills the window; three columns spread evenly over its width.
  void open(gfx::Size screen = {375, 667}, bool vertical = true) {
    harness = std::make_unique<ui::testing::Harness>(screen, 2);
    root = std::make_shared<ui::ViewController>();
    ui::setRootViewController(*harness->window(), root);
    // The width left after three tiles is shared by four gaps, the two side paddings and the two
    // spacings. On a 375-point screen that is 375 - 3 × 84 = 123 points.
    const double gap = (screen.width - 3 * model->tile.width) / 4;
    model->spacing = {gap, 10};
    model->padding = {10, gap, 10, gap};
    grid = CustomGridView::make<CustomGridView>(gfx::Rect{0, 0, screen.width, screen.height});
    grid->setIsVerticalScroll(vertical);
    grid->setDataSource(model);
    grid->setDelegate(model);
    root->view()->addSubview(grid);
    // Data is loaded only after both roles are set and the grid is in the window; the short clock
    // advance lets pending work run before the test reads the grid.
    grid->reloadData();
    harness->advance(0.01);
  }
  ui::testing::Harness& ui() { return *harness; }
  std::shared_ptr<Tile> tile(uint64_t i, CustomGridView* in = nullptr) {
    // Empty when slot i has no cell or the cell is not a Tile.
    return std::dynamic_pointer_cast<Tile>((in ? in : grid.get())->cellAtIndex(i));
  }
  // The centre of slot i on screen (window coordinates).
  gfx::Point slotCenter(uint64_t i, CustomGridView* in = nullptr) {
    CustomGridView* g = in ? in : grid.get();
    // The slot's centre is kept in the scroll view's content coordinates; converting to a null
    // view gives window coordinates. i must be a valid slot, as it is not checked.
    return g->scrollView()->convertPointTo(g->cellsInfoArray()[i]->center, nullptr);
  }
  // Lifts slot i with a held finger (the press is recognised after 0.5 s).
  void lift(uint64_t i) {
    ui().touchDown(slotCenter(i));
    // 0.7 s passes the 0.5 s press threshold; the finger stays down, so the test must move or
    // release it.
    ui().advance(0.7);
  }

  std::shared_ptr<ShelfModel> model;
  std::unique_ptr<ui::testing::Harness> harness;
  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<CustomGridView> grid;
};

}  // namespace drawer_testing
