/*
 * Acts as data source and delegate for the shelf's CustomGridView and for the grid cells that act
 * as folders, answering sizes, cells, taps, long presses, moves and folder changes from
 * JWGridBookManager's shared model. Most grid callbacks first split on the asking view. In
 * viewType 0, the top-level shelf, each index is a model item that is either a book or a folder.
 * In viewType 1, a folder cell, indexes are members of the folder at that cell's index, and sizes
 * depend on whether the folder is open. curGroupIndex_ holds the open folder from will-open to
 * did-close, and renaming and deletion use it to address that folder. Changes go to the model
 * first; the grid is reloaded afterwards, and the delegate hears of taps, edit mode and folders
 * opening.
 */
#include "Drawer/JWGridViewOperater.h"

#include "ReadCore/Library/XRIndexPath.h"
#include "ReadCore/Library/JWGridBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Utilites/AppServices.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "base/Bundle.h"
#include "base/Dispatch.h"
#include "base/Log.h"
#include "base/Notifications.h"
#include "ui/AlertView.h"
#include "ui/Device.h"
#include "ui/Window.h"
#include "Utilites/NotificationNames.h"

namespace {

// The single reuse identifier shared by shelf cells and folder members.
constexpr const char* kCellIdentifier = "cell";

// Returns null when no AppServices is current; the messages that need a window are then skipped.
std::shared_ptr<ui::View> appWindow() {
  auto services = AppServices::current();
  return services ? services->window() : nullptr;
}

// Items whose book has adType 80 cannot be moved, grouped with, or long-pressed into edit mode.
bool isDynamicAd(const JWColumnItem::ItemPtr& item) { return item && item->book() && item->book()->adType() == 80; }

// Does nothing for a null book. The updated mark shows only for online books flagged as updated,
// while the online flag is set on every call.
void fillBadge(XRGridCell& cell, const std::shared_ptr<XRBook>& book) {
  if (!book) return;
  if (book->isOnlineBook() && book->bUpdated()) cell.showUpdatedInfo();
  cell.setBOnline(book->isOnlineBook());
}

}  // namespace

// The column count is fixed when the operator is built.
JWGridViewOperater::JWGridViewOperater() : itemPerLine_(defaultItemPerLine()) {}

int64_t JWGridViewOperater::defaultItemPerLine() {
  // Pads get 3 per line. Phones get 4 only on resolution class 7, otherwise 3.
  if (ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad) return 3;
  return UIDeviceResolutions::currentResolution() == 7 ? 4 : 3;
}

int64_t JWGridViewOperater::screenClass() { return UIDeviceResolutions::currentResolution(); }

bool JWGridViewOperater::isOpenGroup(CustomGridView& view) {
  // Only a CustomGridViewCell can be an open folder; the shelf itself never counts as open.
  auto* cell = dynamic_cast<CustomGridViewCell*>(&view);
  return cell && cell->isGroupOpen();
}

double JWGridViewOperater::mainGridWidth() const {
  auto grid = jwGridView();
  // Returns 0 when the shelf grid is gone, so open-folder sizes shrink accordingly.
  return grid ? grid->bounds().width() : 0;
}

// ------------------------------------------------------------------------------ sizes

uint64_t JWGridViewOperater::numberOfCellsOfFeedsView(CustomGridView& view) {
  // On the shelf, each count also tells the delegate whether the shelf is empty, every time the
  // grid asks.
  auto& model = JWGridBookManager::shareManager();
  if (view.viewType() == 0) {
    const auto count = uint64_t(model.itemCount());
    if (auto d = delegate()) d->jwGridOperaterNoItem(count == 0);
    return count;
  }
  // A type-1 view that is not an XRGridCell reports a single cell.
  if (!dynamic_cast<XRGridCell*>(&view)) return 1;
  auto item = model.itemAtIndex(int64_t(static_cast<CustomGridViewCell&>(view).index()));
  // A folder cell lists its model item's members. A missing item or one that is not a folder gives
  // 0.
  return item && item->bGroup() ? item->groupItems().size() : 0;
}

uint64_t JWGridViewOperater::numberOfRowOfFeedsView(CustomGridView& view) {
  const uint64_t cells = numberOfCellsOfFeedsView(view);
  // Rounds up; for example, 7 items at 3 per line gives (7 + 2) / 3 = 3 rows. An itemPerLine_ of 0
  // or less gives 0 rows instead of dividing by zero.
  if (view.viewType() == 0) return itemPerLine_ > 0 ? (cells + uint64_t(itemPerLine_) - 1) / uint64_t(itemPerLine_) : 0;
  if (!dynamic_cast<XRGridCell*>(&view)) return 1;
  // Folder rows are counted at 3 per row; for example, 4 members give (4 + 2) / 3 = 2.
  return (cells + 2) / 3;
}

uint64_t JWGridViewOperater::numberOfColumnOfFeedsView(CustomGridView& view) {
  if (view.viewType() == 0) return uint64_t(itemPerLine_);
  if (!dynamic_cast<XRGridCell*>(&view)) return 1;
  // An open folder shows 3 columns of normal covers, a closed one 2 columns of mini covers.
  return isOpenGroup(view) ? 3 : 2;
}

gfx::Size JWGridViewOperater::cellSizeOfFeedsView(CustomGridView& view) {
  if (view.viewType() == 0) return XRGridCell::kNormalSize;
  if (!dynamic_cast<XRGridCell*>(&view)) return {};
  return isOpenGroup(view) ? XRGridCell::kNormalSize : XRGridCell::kMiniSize;
}

gfx::Size JWGridViewOperater::openCellSizeOfFeedsView(CustomGridView&) {
  const auto cls = screenClass();
  // Spans the shelf width less 20. The height is 300 on screen classes 2 and 4, otherwise 380.
  return {mainGridWidth() - 20, (cls == 2 || cls == 4) ? 300.0 : 380.0};
}

gfx::EdgeInsets JWGridViewOperater::paddingOfFeedsView(CustomGridView& view) {
  const auto cls = screenClass();
  if (view.viewType() == 0) {
    // The side padding is 24 on screen class 6 and 14 elsewhere.
    const double s = cls == 6 ? 24 : 14;
    return {20, s, 20, s};
  }
  if (!dynamic_cast<XRGridCell*>(&view)) return {10, 20, 10, 20};
  if (isOpenGroup(view)) {
    const double s = cls == 6 ? 24 : (cls == 7 ? 34 : 14);
    return {20, s, 20, s};
  }
  // A closed folder packs its mini covers with small insets.
  return {8, 4, 8, 4};
}

gfx::EdgeInsets JWGridViewOperater::marginOfFeedsView(CustomGridView& view) {
  // The 49-point top margin of an open folder leaves room for the 49-point name header from
  // viewForMarginHeaderOfFeedsView.
  if (view.viewType() != 0 && dynamic_cast<XRGridCell*>(&view) && isOpenGroup(view)) return {49, 0, 0, 0};
  return {};
}

gfx::Size JWGridViewOperater::spacingOfFeedsView(CustomGridView& view) {
  const auto cls = screenClass();
  const double e = cls == 6 ? 48 : 28;
  if (view.viewType() == 0) {
    if (itemPerLine_ <= 1) return {0, 20};
    // Spreads the leftover width evenly between 84-point covers. For example, width 320, a class
    // other than 6 (e = 28) and 3 per line give (320 - 28 - 3*84) / 2 = 20 points.
    return {((view.bounds().width() - e) - double(itemPerLine_) * 84) / double(itemPerLine_ - 1), 20};
  }
  if (!dynamic_cast<XRGridCell*>(&view)) return {20, 40};
  if (isOpenGroup(view)) {
    // 252 is three covers of 84. For example, a 320-wide shelf on a class other than 6 and 7 gives
    // (320 - 20 - 28 - 252) / 2 = 10 points between members.
    double room = mainGridWidth() - 20 - e - 252;
    if (cls == 7) room -= 40;
    return {room / 2, 20};
  }
  return {4, 8};
}

std::shared_ptr<ui::View> JWGridViewOperater::viewForHeaderOfFeedsView(CustomGridView& view) {
  if (view.viewType() != 0) return nullptr;
  // A new header is built on every call and kept in headerView_, so updateHeaderOfFeedsView can
  // reload it later.
  headerView_ = XRShelfHeaderView::initWithFrame({0, 0, view.frame().width(), 170});
  headerView_->setDelegate(weak_from_this());
  headerView_->setBEdit(view.bEditMode());
  return headerView_;
}

std::optional<double> JWGridViewOperater::lengthForHeaderOfFeedsView(CustomGridView& view) {
  return view.viewType() == 0 ? kHeaderLength : 0;
}

std::shared_ptr<ui::View> JWGridViewOperater::viewForMarginHeaderOfFeedsView(CustomGridView& view) {
  if (view.viewType() == 0 || !isOpenGroup(view)) return nullptr;
  // The folder's name header is titled from the model item at the folder's index. This operator is
  // its text-field delegate, so editing the name ends in updateGroupName.
  auto item = JWGridBookManager::shareManager().itemAtIndex(int64_t(static_cast<CustomGridViewCell&>(view).index()));
  auto header = XRShelfGroupHeaderView::initWithFrame({0, 0, view.bounds().width(), 49});
  header->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(shared_from_this()));
  header->setTitle(item ? item->groupName() : std::string());
  return header;
}

void JWGridViewOperater::updateHeaderOfFeedsView(CustomGridView& view) {
  if (view.viewType() == 0 && headerView_) headerView_->reloadData();
}

// ------------------------------------------------------------------------------ cells

std::shared_ptr<CustomGridViewCell> JWGridViewOperater::feedsViewCellAtIndex(CustomGridView& view, uint64_t index) {
  auto& model = JWGridBookManager::shareManager();
  // Any view type dequeues with the same identifier. A reused view that is not an XRGridCell is
  // replaced by a new cell.
  auto reused = view.dequeueReusableCellWithIdentifier(kCellIdentifier, index);
  auto cell = std::dynamic_pointer_cast<XRGridCell>(reused);
  // New cells are made at normal size, with touches off on their root view and this operator as
  // selection delegate. Reused cells keep those settings, and reset clears what the previous index
  // left.
  if (!cell) {
    cell = CustomGridView::make<XRGridCell>(gfx::Rect{{0, 0}, XRGridCell::kNormalSize});
    cell->setIdentify(kCellIdentifier);
    cell->rootView()->setUserInteractionEnabled(false);
    cell->setSelectedDelegate(std::weak_ptr<XRGridCellDelegate>(shared_from_this()));
  }
  cell->reset();

  // Non-null only when a folder cell is asking.
  auto* group = view.viewType() == 1 ? dynamic_cast<XRGridCell*>(&view) : nullptr;
  if (view.viewType() == 0) {
    // Shelf cells get group -1. Folder members get a path only while their folder is open.
    cell->setIndexPath(XRIndexPath::indexByGroupIndex(-1, int64_t(index)));
  } else if (group && group->isGroupOpen()) {
    cell->setIndexPath(XRIndexPath::indexByGroupIndex(int64_t(group->index()), int64_t(index)));
  }

  if (group) {
    auto member = model.itemAtGroupIndex(int64_t(group->index()), int64_t(index));
    const bool open = group->isGroupOpen();
    // Closed-folder members are mini. Only open folders show each member's selection.
    cell->setBMini(!open);
    if (member) {
      cell->requestLayoutWithBook(member->book(), std::nullopt);
      fillBadge(*cell, member->book());
      if (open) cell->setCellSelected(member->bSelected());
    }
    cell->layoutWithSize(open ? XRGridCell::kNormalSize : XRGridCell::kMiniSize);
    cell->setBEditMode(view.bEditMode());
    return cell;
  }

  // On the shelf every cell, folder or book, is laid out at normal size and follows the grid's
  // edit mode.
  cell->setBMini(false);
  cell->layoutWithSize(XRGridCell::kNormalSize);
  cell->setBEditMode(view.bEditMode());
  auto item = model.itemAtIndex(int64_t(index));
  if (!item) return cell;
  // A folder cell becomes a nested grid with this operator as its delegate and data source, which
  // is how the type-1 callbacks reach here. It is laid out with no book and the folder's name.
  if (item->bGroup()) {
    cell->setIsGroup(true);
    cell->setDelegate(weak_from_this());
    cell->setDataSource(weak_from_this());
    cell->setIsVerticalScroll(true);
    cell->requestLayoutWithBook(nullptr, item->groupName());
  } else {
    cell->setIsGroup(false);
    cell->requestLayoutWithBook(item->book(), std::nullopt);
    fillBadge(*cell, item->book());
  }
  cell->setCellSelected(item->bSelected());
  cell->update();
  return cell;
}

void JWGridViewOperater::feedsViewCellNeedUpdateAtIndex(CustomGridView& view, uint64_t index) {
  auto& model = JWGridBookManager::shareManager();
  // Refreshes an existing cell in place and returns if the grid has none at `index`.
  auto cell = std::dynamic_pointer_cast<XRGridCell>(view.cellAtIndex(index));
  if (!cell) return;
  if (view.viewType() == 1) {
    auto* group = dynamic_cast<XRGridCell*>(&view);
    if (!group) return;
    if (auto member = model.itemAtGroupIndex(int64_t(group->index()), int64_t(index)))
      cell->requestLayoutWithBook(member->book(), std::nullopt);
    // Forces mini size only when the folder is closed; an open folder's member keeps its current
    // size.
    if (!group->isGroupOpen()) cell->setBMini(true);
    return;
  }
  auto item = model.itemAtIndex(int64_t(index));
  if (!item) return;
  if (item->bGroup()) {
    // An open folder scrolls over its whole cell, a closed one only within the front view's frame.
    if (cell->isGroupOpen()) {
      cell->setCustomNeedCellScroll(false);
      cell->setCustomCellScrollFrame(cell->bounds());
    } else {
      cell->setCustomNeedCellScroll(true);
      cell->setCustomCellScrollFrame(XRGridCell::frontViewFrame());
    }
    cell->update();
    return;
  }
  cell->requestLayoutWithBook(item->book(), std::nullopt);
  cell->setCustomNeedCellScroll(false);
  cell->setCustomCellScrollFrame({});
  std::weak_ptr<XRGridCell> weak = cell;
  // The book cell's update is posted to the main queue rather than run now. The weak pointer skips
  // a cell that was dropped in the meantime.
  base::postOnMain([weak] {
    if (auto c = weak.lock()) c->update();
  });
}

void JWGridViewOperater::xrGridCellSelected(XRGridCell& cell) {
  // Cells without an index path, such as members of a closed folder, are not written to the model.
  if (cell.indexPath()) JWGridBookManager::shareManager().updateColumnSelected(cell.bSelected(), *cell.indexPath());
}

// ------------------------------------------------------------------------------ taps

std::shared_ptr<ui::View> JWGridViewOperater::placeholderFor(CustomGridView& grid, uint64_t index, double dx) const {
  // Converts the cell's rect from the scroll view's content to the grid's coordinates, then shifts
  // it 64 down and by dx at a fixed 85x113. The result is an empty view the delegate receives with
  // the tapped book.
  gfx::Rect frame = grid.cellRectAtIndex(index);
  frame = grid.scrollView()->convertRectTo(frame, &grid);
  auto holder = std::make_shared<ui::View>(gfx::Rect{frame.x() + dx, frame.y() + 64, 85, 113});
  holder->setBackgroundColor(gfx::Color::clear());
  return holder;
}

void JWGridViewOperater::feedsViewDidSelectCellAtIndex(CustomGridView& view, uint64_t index) {
  auto& model = JWGridBookManager::shareManager();
  auto d = delegate();
  if (view.viewType() == 0) {
    auto item = model.itemAtIndex(int64_t(index));
    if (!item) return;
    if (item->bGroup()) {
      // Tapping a folder opens it, even in edit mode.
      view.groupOpenAtIndex(index, true);
      return;
    }
    // In edit mode a tap toggles the cell's selection and stores it, instead of opening the book.
    if (view.bEditMode()) {
      if (auto cell = std::dynamic_pointer_cast<XRGridCell>(view.cellAtIndex(index))) {
        cell->setSelected();
        if (cell->indexPath()) model.updateColumnSelected(cell->bSelected(), *cell->indexPath());
      }
      return;
    }
    if (!d) return;
    d->jwGridOperaterItemClickedWithBook(item->book(), placeholderFor(view, index, 0), false);
    if (item->book()) {
      // Opening a book clears its updated flag and writes the item back at the same index.
      item->book()->setBUpdated(false);
      model.updateColumnAtIndex(item, int64_t(index));
    }
    return;
  }
  auto* group = dynamic_cast<XRGridCell*>(&view);
  if (!group) return;
  auto member = model.itemAtGroupIndex(int64_t(group->index()), int64_t(index));
  if (!member || !d) return;
  if (view.bEditMode()) {
    if (auto cell = std::dynamic_pointer_cast<XRGridCell>(view.cellAtIndex(index))) {
      cell->setSelected();
      if (cell->indexPath()) model.updateColumnSelected(cell->bSelected(), *cell->indexPath());
    }
    return;
  }
  // Member placeholders are shifted 10 points right of the cell's converted position.
  d->jwGridOperaterItemClickedWithBook(member->book(), placeholderFor(view, index, 10), false);
  if (member->book()) {
    member->book()->setBUpdated(false);
    model.updateColumnAtGIndexInnerIndex(member, int64_t(group->index()), int64_t(index));
  }
}

void JWGridViewOperater::feedsViewDidTapViewAtPoint(CustomGridView& view, gfx::Point point) {
  // Only open-folder cells react. A tap inside the folder's scroll area ends text editing, such as
  // in the name field; a tap outside closes the folder.
  if (view.viewType() != 1 || !dynamic_cast<XRGridCell*>(&view)) return;
  if (view.scrollView()->frame().contains(point)) {
    ui::TextField::endEditing(view, true);
  } else if (auto grid = jwGridView()) {
    grid->groupCloseAnimated(true);
  }
}

void JWGridViewOperater::clickItemAtIndex(uint64_t index) {
  // Runs the same path as a user tap on the shelf at `index`.
  if (auto grid = jwGridView()) feedsViewDidSelectCellAtIndex(*grid, index);
}

// ------------------------------------------------------------------------------ long press

bool JWGridViewOperater::feedsViewCanLongPressCellAtIndex(CustomGridView& view, uint64_t index) {
  if (view.viewType() != 0) return true;
  if (!isDynamicAd(JWGridBookManager::shareManager().itemAtIndex(int64_t(index)))) return true;
  // For an ad item the long press is refused with an alert instead of starting edit mode.
  auto refusal = std::make_shared<ui::AlertView>(kTitle, kLongPressRefused, "确定", std::vector<std::string>{});
  refusal->show();
  return false;
}

void JWGridViewOperater::feedsViewLongPressedCellBeginAtIndexWithWindowPoint(CustomGridView& view, uint64_t index,
                                                                             gfx::Point) {
  base::logInfo("long pressed cell begin at index :" + std::to_string(index));
  if (auto cell = std::dynamic_pointer_cast<XRGridCell>(view.cellAtIndex(index))) cell->setLongPressed(true);
  // Only the first long press while bInEdit_ is false tells the delegate that editing started.
  if (bInEdit_) return;
  bInEdit_ = true;
  if (auto d = delegate()) d->jwGridOperaterStartLongPressed();
}

void JWGridViewOperater::feedsViewLongPressedCellEndAtIndexWithWindowPoint(CustomGridView& view, uint64_t index,
                                                                           gfx::Point) {
  // Index 0 clears the pressed state of every shelf cell and every member of every folder cell.
  // Any other index clears only that cell.
  if (index != 0) {
    if (auto cell = std::dynamic_pointer_cast<XRGridCell>(view.cellAtIndex(index))) cell->setLongPressed(false);
    return;
  }
  for (uint64_t i = 0; i < view.cellsCount(); ++i) {
    auto cell = std::dynamic_pointer_cast<XRGridCell>(view.cellAtIndex(i));
    if (!cell) continue;
    cell->setLongPressed(false);
    for (uint64_t k = 0; k < cell->cellsCount(); ++k)
      if (auto inner = std::dynamic_pointer_cast<XRGridCell>(cell->cellAtIndex(k))) inner->setLongPressed(false);
  }
}

// ------------------------------------------------------------------------------ moving and folders

bool JWGridViewOperater::feedsViewCanMoveCellFromIndexToIndex(CustomGridView& view, uint64_t from, uint64_t to) {
  if (view.viewType() != 0) return true;
  auto& model = JWGridBookManager::shareManager();
  // Inside folders every move is allowed. On the shelf neither end of a move may be an ad item.
  return !isDynamicAd(model.itemAtIndex(int64_t(from))) && !isDynamicAd(model.itemAtIndex(int64_t(to)));
}

bool JWGridViewOperater::feedsViewCanGroupCellFromIndexToIndex(CustomGridView& view, uint64_t from, uint64_t to) {
  // Folders can be formed only on the shelf, and under the same ad rule as moves.
  if (view.viewType() != 0) return false;
  return feedsViewCanMoveCellFromIndexToIndex(view, from, to);
}

void JWGridViewOperater::feedsViewDidMoveCellFromIndexToIndex(CustomGridView& view, uint64_t from, uint64_t to) {
  auto& model = JWGridBookManager::shareManager();
  if (view.viewType() == 0) {
    base::logInfo("move " + std::to_string(from) + " to " + std::to_string(to));
    // Dropping a cell back on its own index leaves the model untouched.
    if (from != to) model.moveColumnItemFromIndexToIndex(int64_t(from), int64_t(to));
    return;
  }
  // Inside a folder the move is applied within the folder at that cell's index.
  if (auto* group = dynamic_cast<CustomGridViewCell*>(&view))
    model.moveColumnItemFromIndexToIndexInGroupIndex(int64_t(from), int64_t(to), int64_t(group->index()));
}

void JWGridViewOperater::feedsViewDidMoveCellFromIndexToGroupIndexInnerIndex(CustomGridView&, uint64_t from,
                                                                             uint64_t group, uint64_t inner) {
  // A cell dropped onto its own index is not folded into itself.
  if (from == group) return;
  base::logInfo("cell move from " + std::to_string(from) + " to group " + std::to_string(group));
  JWGridBookManager::shareManager().moveColumnItemFromIndexToGroupIndexInnerIndex(int64_t(from), int64_t(group),
                                                                                  int64_t(inner));
}

void JWGridViewOperater::feedsViewDidMoveCellOutFromGroupIndexColumnIndexToIndex(CustomGridView& view, uint64_t group,
                                                                                 uint64_t inner, uint64_t to) {
  if (view.viewType() != 0) return;
  auto& model = JWGridBookManager::shareManager();
  auto item = model.itemAtIndex(int64_t(group));
  // Only a shelf item that is a folder can give up a member.
  if (!item || !item->bGroup()) return;
  model.moveColumnItemFromGroupIndexInnerIndexToIndex(int64_t(group), int64_t(inner), int64_t(to));
}

void JWGridViewOperater::feedsViewDidRemoveGroupAtIndex(CustomGridView& view, uint64_t index) {
  if (view.viewType() != 0) return;
  // Removes from the model first, then from the grid without animation.
  JWGridBookManager::shareManager().removeColumnItemAtIndex(int64_t(index));
  view.removeCellAtIndex(index, false);
}

namespace {
// The top-level grid's item at `index` stored as a folder or as a single book.
void storeGroupFlag(const CustomGridView& view, uint64_t index, bool group) {
  // Only shelf items are flagged. The item is written back at the same index so the model keeps
  // the change.
  if (view.viewType() != 0) return;
  auto& model = JWGridBookManager::shareManager();
  if (auto item = model.itemAtIndex(int64_t(index))) {
    item->setBGroup(group);
    model.updateColumnAtIndex(item, int64_t(index));
  }
}
}  // namespace

void JWGridViewOperater::feedsViewDidCovertCellToGroupAtIndex(CustomGridView& view, uint64_t index) {
  storeGroupFlag(view, index, true);
}

void JWGridViewOperater::feedsViewDidCovertGroupToCellAtIndex(CustomGridView& view, uint64_t index) {
  storeGroupFlag(view, index, false);
}

void JWGridViewOperater::feedsViewDidInsertCellAtIndex(CustomGridView& view, uint64_t index) {
  auto cell = view.cellAtIndex(index);
  // A newly inserted folder reloads so that its members appear.
  if (cell && cell->isGroup()) cell->reloadData();
}

// ------------------------------------------------------------------------------ opening and closing folders

void JWGridViewOperater::setMemberLabelsHidden(CustomGridView& grid, uint64_t index, bool hidden) {
  // Shows or hides the detail labels of every member of the folder at `index`.
  auto group = grid.cellAtIndex(index);
  if (!group) return;
  for (uint64_t k = 0; k < group->cellsCount(); ++k)
    if (auto member = std::dynamic_pointer_cast<XRGridCell>(group->cellAtIndex(k))) member->hideDetailLabelInfo(hidden);
}

void JWGridViewOperater::feedsViewWillOpenGroupAtIndex(CustomGridView& view, uint64_t index) {
  // Clipping is turned off and the drawer gesture is disabled until the folder closes. Member
  // labels stay hidden until did-open.
  view.setClipsToBounds(false);
  setDrawerGesture(false);
  setMemberLabelsHidden(view, index, true);
  if (auto d = delegate()) d->jwGridOperaterGroupWillOpen();
  // From here until did-close, renaming and deletion address this folder.
  curGroupIndex_ = int64_t(index);
  if (auto cell = std::dynamic_pointer_cast<XRGridCell>(view.cellAtIndex(index))) cell->updateMaskImg(true);
}

void JWGridViewOperater::feedsViewDidOpenGroupAtIndex(CustomGridView& view, uint64_t index) {
  setMemberLabelsHidden(view, index, false);
  if (auto d = delegate()) d->jwGridOperaterGroupDidOpen();
}

void JWGridViewOperater::feedsViewWillCloseGroupAtIndex(CustomGridView& view, uint64_t index) {
  // Clipping returns and labels hide as soon as closing starts. The mask image is reset in the
  // animation callback.
  view.setClipsToBounds(true);
  setMemberLabelsHidden(view, index, true);
  if (auto d = delegate()) d->jwGridOperaterGroupClosed();
}

void JWGridViewOperater::feedsViewAnimationCloseGroupAtIndex(CustomGridView& view, uint64_t index) {
  if (auto cell = std::dynamic_pointer_cast<XRGridCell>(view.cellAtIndex(index))) cell->updateMaskImg(false);
}

void JWGridViewOperater::feedsViewDidCloseGroupAtIndex(CustomGridView&, uint64_t) {
  setDrawerGesture(true);
  // -1 means no folder is open; doDelete and doSwapDelete test curGroupIndex_ >= 0.
  curGroupIndex_ = -1;
}

void JWGridViewOperater::updateGroupName(const std::string& name) {
  auto& model = JWGridBookManager::shareManager();
  // Only acts when the item at curGroupIndex_ exists and is a folder.
  auto item = model.itemAtIndex(curGroupIndex_);
  if (!item || !item->bGroup()) return;
  item->setGroupName(name);
  model.updateColumnAtIndex(item, curGroupIndex_);
}

// Editing is refused from ending while the name is empty.
bool JWGridViewOperater::textFieldShouldEndEditing(ui::TextField& field) { return !field.text().empty(); }

void JWGridViewOperater::textFieldDidEndEditing(ui::TextField& field) {
  updateGroupName(field.text());
  field.resignFirstResponder();
}

bool JWGridViewOperater::textFieldShouldReturn(ui::TextField& field) {
  // Return does nothing while the name is empty; otherwise the keyboard goes away and the name is
  // stored.
  if (field.text().empty()) return false;
  field.resignFirstResponder();
  updateGroupName(field.text());
  return true;
}

// ------------------------------------------------------------------------------ header

int64_t JWGridViewOperater::itemNumOfHeaderView() { return JWGridBookManager::shareManager().latestReadBookCount(); }

std::shared_ptr<XRShelfHeaderItem> JWGridViewOperater::shelfHeaderViewItemAtIndex(XRShelfHeaderView&, int64_t index) {
  auto book = JWGridBookManager::shareManager().latestReadBookAtIndex(index);
  // When the index has no book, returns an empty item, so the header still gets one.
  return book ? XRShelfHeaderItem::initWithBook(*book) : XRShelfHeaderItem::create();
}

void JWGridViewOperater::shelfHeaderViewItemClickedAtIndex(XRShelfHeaderView&, int64_t index, const gfx::Rect& frame) {
  auto& model = JWGridBookManager::shareManager();
  auto book = model.latestReadBookAtIndex(index);
  auto d = delegate();
  if (!book || !d) return;
  auto grid = jwGridView();
  const double offset = grid ? grid->scrollView()->contentOffset().y : 0;
  // Moves the header item's frame 64 points down less the scroll offset, with its bottom at 150.
  // For example, a 113-point item with no scroll lands at y = 150 - 113 + 64 = 101.
  auto holder = std::make_shared<ui::View>(
      gfx::Rect{frame.x(), 150 - frame.height() + 64 - offset, frame.width(), frame.height()});
  holder->setBackgroundColor(gfx::Color::clear());
  // true tells the delegate that the tap came from the header rather than the grid.
  d->jwGridOperaterItemClickedWithBook(book, holder, true);
  if (auto item = model.itemWithBook(*book); item && item->book()) {
    item->book()->setBUpdated(false);
    model.updateColumn(item);
  }
  // The book moves to the front of the recent list after the delegate has been told.
  model.insertLatestReadBook(book.get(), 0);
}

void JWGridViewOperater::shelfHeaderViewCloseClickedAtIndex(XRShelfHeaderView& header, int64_t index) {
  // Removes from the model first, then reloads the header so it recounts.
  JWGridBookManager::shareManager().removeLatestReadBookAtIndex(index);
  header.reloadData();
}

gfx::Rect JWGridViewOperater::headerFirstItemFrame() const {
  auto grid = jwGridView();
  if (!grid) return {};
  const double width = grid->scrollView()->bounds().width();
  const double offset = grid->scrollView()->contentOffset().y;
  // Centres a 268-wide row, so width 320 gives x = 26. y is 64 + 37 less the scroll offset.
  return {(width - 268) / 2, 64 - offset + 37, 85, 113};
}

// ------------------------------------------------------------------------------ deletion

void JWGridViewOperater::finishDeletion(bool groupWasOpen, bool groupEmptied) {
  JWAnimationView::stopAnimation();
  auto grid = jwGridView();
  if (grid) {
    // There are three cases. With no folder open, the shelf reloads. If the open folder was
    // emptied, it closes and then the shelf reloads. Otherwise only the open folder cell reloads.
    if (!groupWasOpen) {
      grid->reloadData();
    } else if (groupEmptied) {
      grid->groupCloseAnimated(true);
      grid->reloadData();
    } else if (auto open = grid->groupOpenCell()) {
      open->reloadData();
    }
  }
  // Edit mode ends through this notification in every case, even without a grid.
  base::NotificationCenter::defaultCenter().post(notify::kExitShelfEditMode);
}

void JWGridViewOperater::doDelete() {
  auto& model = JWGridBookManager::shareManager();
  // With nothing selected, shows a short message instead of asking for confirmation.
  if (!model.haveSelectedItem()) {
    JWAnimationView::stopAnimation();
    if (auto window = appWindow()) JWAnimationView::animationWithMessage(kEmptySelection, *window, false, true, 1.0);
    return;
  }
  auto confirm = std::make_shared<ui::AlertView>(kTitle, base::Bundle::localizedString("Delete these books"),
                                                 base::Bundle::localizedString("Cancel"),
                                                 std::vector<std::string>{base::Bundle::localizedString("OK")});
  // The confirmation holds only a weak pointer, so a dismissed operator skips the deletion.
  std::weak_ptr<JWGridViewOperater> weak = weak_from_this();
  confirm->otherAction = [weak](int) {
    auto s = weak.lock();
    if (!s) return;
    // Starts the message-less animation before removing; finishDeletion stops it.
    if (auto window = appWindow()) JWAnimationView::animationWithMessage(std::nullopt, *window, true, false, 0);
    // The grouped model changes here, on the main thread.
    auto& m = JWGridBookManager::shareManager();
    // Inside an open folder only that folder's selection is removed. The result says whether the
    // folder was emptied.
    const bool groupOpen = s->curGroupIndex_ >= 0;
    bool emptied = false;
    if (groupOpen)
      emptied = m.removeSelectedItemInGroupIndex(s->curGroupIndex_);
    else
      m.removeSelectedItem();
    // The reload is posted to run after the current callback returns. groupOpen and emptied are
    // captured by value.
    base::postOnMain([weak, groupOpen, emptied] {
      if (auto s2 = weak.lock()) s2->finishDeletion(groupOpen, emptied);
    });
  };
  confirm->show();
}

// Follows the same flow as doDelete but uses the model's swap removals. Afterwards it stops the
// animation, shows a completion alert and ends edit mode, without reloading the grid.
void JWGridViewOperater::doSwapDelete() {
  auto& model = JWGridBookManager::shareManager();
  if (!model.haveSelectedItem()) {
    if (auto window = appWindow())
      JWAnimationView::animationWithMessage(kEmptySwapSelection, *window, false, true, 1.0);
    return;
  }
  auto confirm = std::make_shared<ui::AlertView>(kTitle, kSwapDeleteMessage, base::Bundle::localizedString("Cancel"),
                                                 std::vector<std::string>{base::Bundle::localizedString("OK")});
  std::weak_ptr<JWGridViewOperater> weak = weak_from_this();
  confirm->otherAction = [weak](int) {
    auto s = weak.lock();
    if (!s) return;
    if (auto window = appWindow()) JWAnimationView::animationWithMessage(std::nullopt, *window, true, false, 0);
    auto& m = JWGridBookManager::shareManager();
    if (s->curGroupIndex_ >= 0)
      m.removeSwapOfSelectedItemInGroupIndex(s->curGroupIndex_);
    else
      m.removeSwapOfSelectedItem();
    // Captures nothing; it runs even if the operator is gone by then.
    base::postOnMain([] {
      JWAnimationView::stopAnimation();
      auto done = std::make_shared<ui::AlertView>(kTitle, kSwapDeleted, "确认", std::vector<std::string>{});
      done->show();
      base::NotificationCenter::defaultCenter().post(notify::kExitShelfEditMode);
    });
  };
  confirm->show();
}
