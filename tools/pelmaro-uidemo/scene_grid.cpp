// pelmaro-uidemo's "grid" scene: the drawer edition's grid engine with books and folders,
// a folder opened floating above the shelf over a dimming mask.
#include <cstdio>
#include <functional>
#include <string>

#include "Drawer/CustomGridView.h"
#include "Drawer/CustomGridViewCell.h"
#include "gfx/Canvas.h"
#include "gfx/ImageContext.h"
#include "scene_grid.h"
#include "ui/BarLabel.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace uidemo {

namespace {

// show() picks a cover by colour % 6, so colour 7 gets the second entry.
const gfx::Color kCovers[] = {gfx::Color::fromRGBA8(0x7a, 0x9c, 0xc8), gfx::Color::fromRGBA8(0xc8, 0x6b, 0x5a),
                              gfx::Color::fromRGBA8(0x5f, 0x9e, 0x6e), gfx::Color::fromRGBA8(0xd9, 0xa4, 0x41),
                              gfx::Color::fromRGBA8(0x8e, 0x6c, 0xb0), gfx::Color::fromRGBA8(0x4a, 0x8a, 0x9a)};

// A book: a coloured cover with its title, the title again under it. A folder: a pale board
// on which the folder's own grid shows small covers.
class ShelfTile : public CustomGridViewCell {
 public:
  using CustomGridViewCell::CustomGridViewCell;
  // The cover is inserted at index 0, under the base cell's own subviews. The name label is added
  // on top of them.
  void build() override {
    CustomGridViewCell::build();
    cover = std::make_shared<ui::View>(gfx::Rect{0, 0, 84, 118});
    cover->layer().setCornerRadius(3);
    coverTitle = std::make_shared<ui::Label>(gfx::Rect{8, 10, 68, 60});
    coverTitle->setFont(gfx::Font::boldSystemFont(13));
    coverTitle->setTextColor(gfx::Color::white());
    coverTitle->setNumberOfLines(3);
    cover->addSubview(coverTitle);
    name = std::make_shared<ui::Label>(gfx::Rect{0, 122, 84, 20});
    name->setFont(gfx::Font::systemFont(12));
    name->setTextColor(gfx::Color::fromRGBA8(0x33, 0x33, 0x33));
    name->setTextAlignment(gfx::TextAlignment::Center);
    rootView()->insertSubview(cover, 0);
    rootView()->addSubview(name);
  }
  // When mini, the cover fills the whole cell, as a small cover on a closed folder's board.
  // Otherwise the cover is capped at 118 high, so the name at y 122 sits below it.
  void show(const std::string& title, int colour, bool folder, bool mini) {
    const gfx::Size size = bounds().size;
    cover->setFrame({0, 0, size.width, mini ? size.height : std::min(118.0, size.height)});
    cover->setBackgroundColor(folder ? gfx::Color::fromRGBA8(0xef, 0xe6, 0xd2) : kCovers[colour % 6]);
    cover->layer().setBorderWidth(folder ? 1 : 0);
    cover->layer().setBorderColor(gfx::Color::fromRGBA8(0xc9, 0xb8, 0x94));
    coverTitle->setHidden(folder || mini);
    coverTitle->setText(title);
    // An open folder hides its name because feedsViewDidOpenGroupAtIndex gives the panel its own
    // heading.
    name->setHidden(mini || (folder && isGroupOpen()));
    name->setFrame({0, 122, size.width, 20});
    name->setText(title);
    // A folder's small covers lie on the board; an open folder shows its books on a plain panel.
    cover->setHidden(folder && isGroupOpen());
  }
  std::shared_ptr<ui::View> cover;
  std::shared_ptr<ui::Label> coverTitle, name;
};

// An empty books list marks a plain book; a non-empty one marks a folder.
struct Item {
  std::string title;
  std::vector<std::string> books;  // a folder's books
};

// Serves both the top grid (viewType 0) and every folder's inner grid. In the inner grid the view
// is the folder cell itself, so its index() selects the folder's entry in items.
class Shelf : public CustomGridViewDataSource, public CustomGridViewDelegate {
 public:
  std::vector<Item> items;
  // Set by buildGridScene after creation. Folder cells are handed this same Shelf through lock().
  std::weak_ptr<Shelf> self;
  double width = 375;

  // Separate reuse identifiers keep a book cell from being reused as a folder. The title is stored
  // as the accessibility label, and the update call reads it back from there.
  std::shared_ptr<CustomGridViewCell> feedsViewCellAtIndex(CustomGridView& view, uint64_t index) override {
    const bool top = view.viewType() == 0;
    const Item* item = top ? &items.at(index) : nullptr;
    const bool folder = item && !item->books.empty();
    std::string title = item ? item->title : items.at(static_cast<CustomGridViewCell&>(view).index()).books.at(index);
    auto cell = view.dequeueReusableCellWithIdentifier(folder ? "folder" : "book", index);
    if (!cell) {
      cell = CustomGridView::make<ShelfTile>(gfx::Rect{0, 0, 84, 150});
      cell->setIdentify(folder ? "folder" : "book");
    }
    if (folder) {
      cell->setIsGroup(true);
      cell->setIsVerticalScroll(true);
      cell->setDataSource(self.lock());
      cell->setDelegate(self.lock());
    }
    std::static_pointer_cast<ShelfTile>(cell)->setAccessibilityLabel(title);
    return cell;
  }
  void feedsViewCellNeedUpdateAtIndex(CustomGridView& view, uint64_t index) override {
    auto cell = std::static_pointer_cast<ShelfTile>(view.cellAtIndex(index));
    if (!cell) return;
    const bool top = view.viewType() == 0;
    const bool mini = !top && !static_cast<CustomGridViewCell&>(view).isGroupOpen();
    // Inner covers are offset by 3, so a folder's first book takes colour 3, distinct from the
    // shelf's first books.
    cell->show(cell->accessibilityText(), static_cast<int>(index) + (top ? 0 : 3), cell->isGroup(), mini);
    // The folder cell reloads its own inner grid so that its small covers are drawn.
    if (cell->isGroup()) cell->reloadData();
  }
  uint64_t numberOfCellsOfFeedsView(CustomGridView& view) override {
    if (view.viewType() == 0) return items.size();
    return items.at(static_cast<CustomGridViewCell&>(view).index()).books.size();
  }
  uint64_t numberOfColumnOfFeedsView(CustomGridView& view) override {
    if (view.viewType() == 0 || static_cast<CustomGridViewCell&>(view).isGroupOpen()) return 3;
    return 2;
  }
  // A closed board holds two columns of 36: padding 4 + 36 + spacing 4 + 36 + padding 4 = 84, the
  // tile width. Two rows take 8 + 47 + 6 + 47 + 8 = 116, which fits the 118 cover.
  gfx::Size cellSizeOfFeedsView(CustomGridView& view) override {
    if (view.viewType() == 0 || static_cast<CustomGridViewCell&>(view).isGroupOpen()) return {84, 150};
    return {36, 47};
  }
  // At width 375 an open folder is 345 by 360.
  gfx::Size openCellSizeOfFeedsView(CustomGridView&) override { return {width - 30, 360}; }
  gfx::EdgeInsets paddingOfFeedsView(CustomGridView& view) override {
    // Three 84-wide columns with four equal gaps fill the width. At 375 the gap is (375 - 252) / 4
    // = 30.75.
    const double gap = (width - 3 * 84) / 4;
    if (view.viewType() == 0) return {16, gap, 16, gap};
    // The open panel is width - 30 wide, which gives a gap of 23.25 at 375. The top inset of 40
    // leaves room for the heading at y 8.
    if (static_cast<CustomGridViewCell&>(view).isGroupOpen()) return {40, (width - 30 - 3 * 84) / 4, 10, 0};
    return {8, 4, 8, 4};
  }
  gfx::Size spacingOfFeedsView(CustomGridView& view) override {
    if (view.viewType() == 0) return {(width - 3 * 84) / 4, 14};
    if (static_cast<CustomGridViewCell&>(view).isGroupOpen()) return {(width - 30 - 3 * 84) / 4, 10};
    return {4, 6};
  }
  // Runs on opening; styles the folder cell as a rounded white panel and adds the folder's title
  // as its heading.
  void feedsViewDidOpenGroupAtIndex(CustomGridView& grid, uint64_t index) override {
    // The open folder: a white panel with the folder's name.
    auto folder = grid.cellAtIndex(index);
    if (!folder) return;
    folder->rootView()->setBackgroundColor(gfx::Color::white());
    folder->rootView()->layer().setCornerRadius(8);
    auto name = std::make_shared<ui::BarLabel>(gfx::Rect{0, 8, folder->bounds().size.width, 24});
    name->setText(items.at(index).title);
    name->setFont(gfx::Font::boldSystemFont(16));
    name->setTextAlignment(gfx::TextAlignment::Center);
    folder->rootView()->addSubview(name);
  }
};

}  // namespace

std::shared_ptr<GridScene> buildGridScene(const std::shared_ptr<ui::Window>& window) {
  auto scene = std::make_shared<GridScene>();
  scene->window = window;
  const gfx::Size size = window->bounds().size;
  auto root = std::make_shared<ui::ViewController>();
  ui::setRootViewController(*window, root);
  auto view = root->view();
  view->setBackgroundColor(gfx::Color::fromRGBA8(0xf6, 0xf1, 0xe6));

  // A 64-high bar whose title starts at y 20, below the status bar area.
  auto bar = std::make_shared<ui::View>(gfx::Rect{0, 0, size.width, 64});
  bar->setBackgroundColor(gfx::Color::fromRGBA8(0x3b, 0xb0, 0xfa));
  auto title = std::make_shared<ui::BarLabel>(gfx::Rect{0, 20, size.width, 44});
  title->setText("书架");
  title->setFont(gfx::Font::boldSystemFont(17));
  title->setTextColor(gfx::Color::white());
  title->setTextAlignment(gfx::TextAlignment::Center);
  bar->addSubview(title);
  view->addSubview(bar);

  auto shelf = std::make_shared<Shelf>();
  shelf->self = shelf;
  shelf->width = size.width;
  const char* names[] = {"三国演义", "水浒传",   "西游记",   "红楼梦",   "聊斋志异", "儒林外史",
                         "镜花缘",   "封神演义", "老残游记", "浮生六记", "世说新语"};
  // Eleven books plus the folder inserted after the fourth give 12 items. The folder sits at index
  // 4 with five books, which is what runGridScript opens and checks.
  for (int i = 0; i < 11; ++i) {
    shelf->items.push_back({names[i], {}});
    if (i == 3) shelf->items.push_back({"武侠", {"射雕英雄传", "天龙八部", "笑傲江湖", "鹿鼎记", "倚天屠龙记"}});
  }
  // The grids hold the data source weakly, so the scene keeps the Shelf alive.
  scene->keep.push_back(shelf);

  auto grid = CustomGridView::make<CustomGridView>(gfx::Rect{0, 64, size.width, size.height - 64});
  grid->setIsVerticalScroll(true);
  grid->setDataSource(shelf);
  grid->setDelegate(shelf);
  // A translucent black mask dims the shelf behind an open folder.
  auto mask = std::make_shared<ui::ImageView>();
  mask->setBackgroundColor(gfx::Color{0, 0, 0, 0.45});
  grid->setGroupMaskView(mask);
  view->addSubview(grid);
  // The grid is added after the bar and would cover it, so the bar is raised again.
  view->bringSubviewToFront(bar.get());
  grid->reloadData();
  scene->grid = grid;
  return scene;
}

bool runGridScript(GridScene& scene, const std::function<void(double)>& advance) {
  // The first advance lets the shelf lay out. The 0.8 advance lets the folder's opening animation
  // finish.
  advance(0.1);
  scene.grid->groupOpenAtIndex(4, true);
  advance(0.8);
  auto folder = scene.grid->groupOpenCell();
  bool ok = true;
  // The folder passes only if it is the grid's open cell, is a direct subview of the grid, is open
  // and shows five books.
  if (!folder || folder->superview() != scene.grid || !folder->isGroupOpen() || folder->cellsCount() != 5) {
    std::fprintf(stderr, "pelmaro-uidemo: grid scene: the folder did not open\n");
    ok = false;
  } else {
    // The folder's bounds are converted with a null target and must lie wholly inside the window's
    // bounds.
    const gfx::Rect onScreen = folder->convertRectTo(folder->bounds(), nullptr);
    if (!scene.window->bounds().contains(onScreen)) {
      std::fprintf(stderr, "pelmaro-uidemo: grid scene: the open folder does not fit the window\n");
      ok = false;
    }
  }
  return ok;
}

}  // namespace uidemo
