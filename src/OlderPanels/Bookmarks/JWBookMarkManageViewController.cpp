/*
 * Builds the bookmark manager page: a view with a stretched background, its own navigation bar and
 * a clear table, and a controller that feeds the table from the stored bookmark list. loadView
 * creates the view and makes the controller its delegate, which also wires the table and builds
 * the bar's back and edit items. It then reads the list for filePath_ and the book's online flag.
 * Selecting a row locks touches and runs the jump, either through jumpRunner_ or on a background
 * queue. jumpEnded unlocks touches, posts the update notice and closes the page through
 * leftAction.
 */
#include "OlderPanels/Bookmarks/JWBookMarkManageViewController.h"

#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/JWBookMarkTitleCell.h"
#include "Reader/ReaderPanelLook.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/Widgets/MCBarButtonItem.h"
#include "base/Dispatch.h"
#include "base/Notifications.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"
#include "Utilites/NotificationNames.h"

// ---- View.

JWBookMarkManageView::JWBookMarkManageView(const gfx::Rect& frame) : ui::View(frame) {}

// build runs only after construction, so markTable_ already exists when setDelegate hands it the
// data source.
std::shared_ptr<JWBookMarkManageView> JWBookMarkManageView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<JWBookMarkManageView>(frame);
  view->build();
  return view;
}

void JWBookMarkManageView::build() {
  setBackgroundColor(gfx::Color::clear());
  const gfx::Image bg = readerpanel::image("bookmark_bg.png");
  // The background image is made stretchable only when it loaded; an empty image is passed through
  // unchanged.
  bgImageView_ = std::make_shared<ui::ImageView>(bg.isEmpty() ? bg : bg.stretchable(50, 0));
  bgImageView_->setFrame(bounds());
  // Flexible width and height keep the background filling the view, because layoutSubviews never
  // sets its frame.
  bgImageView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  addSubview(bgImageView_);
  navBar_ = std::make_shared<ui::NavigationBar>(gfx::Rect(0, 0, bounds().width(), 44));
  addSubview(navBar_);
  // The table starts with an empty frame; layoutSubviews places it below the 44-point bar.
  markTable_ = std::make_shared<ui::TableView>(gfx::Rect(), ui::TableViewStyle::Plain);
  markTable_->setBackgroundColor(gfx::Color::clear());
  addSubview(markTable_);
}

void JWBookMarkManageView::buildNavigationItem() {
  // Both buttons get their art through this helper, which stretches each image only when it is not
  // empty.
  const auto art = [](const char* name) {
    const gfx::Image image = readerpanel::image(name);
    return image.isEmpty() ? image : image.stretchable(6, 32);
  };
  // The buttons capture a weak copy of the delegate, so the bar does not keep the controller
  // alive, and a tap after it is gone does nothing.
  auto weak = delegate_;
  leftItem_ = MCBarButtonItem::initWithTitle(kBackTitle, art("btn.png"), art("btn_pressed.png"), [weak] {
    if (auto d = weak.lock()) d->leftAction();
  });
  rightItem_ = MCBarButtonItem::initWithTitle(kEditTitle, art("btn.png"), art("btn_pressed.png"), [weak] {
    if (auto d = weak.lock()) d->rightAction();
  });
  // These casts give null when an item's custom view is not a Button, which is why setTableEdit
  // checks backButton_ before using it.
  backButton_ = std::dynamic_pointer_cast<ui::Button>(leftItem_->customView());
  editButton_ = std::dynamic_pointer_cast<ui::Button>(rightItem_->customView());
  auto item = std::make_shared<ui::NavigationItem>();
  item->setLeftBarButtonItem(leftItem_);
  item->setRightBarButtonItem(rightItem_);
  auto title = std::make_shared<ui::Label>();
  title->setText(kTitle);
  title->setTextColor(readerpanel::hexColor("4c1d06"));
  title->setFont(gfx::Font::systemFont(18));
  title->setBackgroundColor(gfx::Color::clear());
  title->sizeToFit();
  item->setTitleView(title);
  const gfx::Image bar = readerpanel::image("navTitleBackground.png");
  if (!bar.isEmpty()) navBar_->setBackgroundImage(bar);
  navBar_->pushNavigationItem(item, true);
}

bool JWBookMarkManageView::isTableEditing() const { return markTable_->isEditing(); }

// Entering edit mode disables the back button, so the page cannot close mid-edit, and swaps the
// right item's title to the done title. Leaving edit mode restores both.
void JWBookMarkManageView::setTableEdit(bool editing) {
  markTable_->setEditing(editing, true);
  if (backButton_) backButton_->setEnabled(!editing);
  if (rightItem_) rightItem_->setTitle(editing ? kDoneTitle : kEditTitle);
}

void JWBookMarkManageView::layoutSubviews() {
  const double w = bounds().width(), h = bounds().height();
  // The bar spans the main screen's width, not the view's. The table is inset 10 on each side: in
  // a 320 by 480 view it sits at (10, 44), 300 wide and 436 high.
  navBar_->setFrame(gfx::Rect(0, 0, mainScreenWidth(), 44));
  markTable_->setFrame(gfx::Rect(10, 44, w - 20, h - 44));
}

// ---- Controller.

std::shared_ptr<JWBookMarkManageViewController> JWBookMarkManageViewController::create() {
  return std::shared_ptr<JWBookMarkManageViewController>(new JWBookMarkManageViewController());
}

// With no reader or no book this is false, so the offline list is the one read and deleted from.
bool JWBookMarkManageViewController::isOnline() const {
  return textReader_ && textReader_->book() && textReader_->book()->isOnlineBook();
}

void JWBookMarkManageViewController::loadView() {
  manageView_ = JWBookMarkManageView::create(gfx::Rect(0, 0, mainScreenWidth(), mainScreenHeight()));
  manageView_->setDelegate(std::static_pointer_cast<JWBookMarkManageViewController>(sharedController()));
  setView(manageView_);
  // getMarkArray may return null; the page then holds an empty list and the table shows zero rows.
  auto marks = ReadBehaveManager::shareManager().getMarkArray(filePath_, isOnline());
  bookMarkArray_ = marks ? *marks : std::vector<std::shared_ptr<JWBookMark>>{};
}

int JWBookMarkManageViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(bookMarkArray_.size());
}

std::shared_ptr<ui::TableViewCell> JWBookMarkManageViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
  // A cell is reused under "markCell" when the dequeued one is a JWBookMarkManageCell, otherwise a
  // new one is made. A row outside the list gets a cell with no title set.
  auto cell = std::dynamic_pointer_cast<JWBookMarkManageCell>(table.dequeueReusableCellWithIdentifier("markCell"));
  if (!cell) cell = std::make_shared<JWBookMarkManageCell>(ui::TableViewCellStyle::Default, "markCell");
  const auto row = static_cast<size_t>(indexPath.row);
  if (row < bookMarkArray_.size()) cell->requestWithTitle(bookMarkArray_[row]->section(), bookMarkArray_[row]->name());
  return cell;
}

void JWBookMarkManageViewController::tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& table,
                                                                                  ui::TableViewCellEditingStyle style,
                                                                                  const ui::IndexPath& indexPath) {
  // Only the delete style is handled; any other commit is ignored.
  if (style != ui::TableViewCellEditingStyle::Delete) return;
  const auto row = static_cast<size_t>(indexPath.row);
  // Rows outside the list are ignored, so the stored list and bookMarkArray_ stay in step.
  if (indexPath.row < 0 || row >= bookMarkArray_.size()) return;
  // The list is the stored list in its order: the row's place names its own bookmark, also when
  // another one carries the same words.
  ReadBehaveManager::shareManager().deleteMarkMarkIndexIsOnline(filePath_, indexPath.row, isOnline());
  // The array shrinks before the table deletes the row, so the row count it reads is already one
  // fewer.
  bookMarkArray_.erase(bookMarkArray_.begin() + static_cast<std::ptrdiff_t>(row));
  table.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Left);
}

void JWBookMarkManageViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                      const ui::IndexPath& indexPath) {
  // The row is deselected first, so the highlight clears even when the tap is then ignored.
  table.deselectRowAtIndexPath(indexPath, true);
  const auto row = static_cast<size_t>(indexPath.row);
  // With no reader, or with a jump already running, the tap does nothing, so a second tap cannot
  // start a second jump.
  if (!textReader_ || jumping_ || indexPath.row < 0 || row >= bookMarkArray_.size()) return;
  // jumping_ and the disabled touches hold until jumpEnded runs.
  jumping_ = true;
  view()->setUserInteractionEnabled(false);
  auto mark = bookMarkArray_[row];
  // done holds the controller weakly, so a finished jump does nothing if the page is already gone.
  std::weak_ptr<JWBookMarkManageViewController> weak =
      std::static_pointer_cast<JWBookMarkManageViewController>(sharedController());
  auto done = [weak] {
    if (auto me = weak.lock()) me->jumpEnded();
  };
  // When a runner is set, it takes over the whole jump, including when done is called.
  if (jumpRunner_) {
    jumpRunner_(mark, done);
    return;
  }
  // The reader and the mark are copied into the task, so the worker holds its own references to
  // both.
  auto reader = textReader_;
  base::async(base::Queue::Default, [reader, mark, done] {
    reader->updateWithBookMark(mark);
    // done is posted back to the main queue, because jumpEnded touches the view.
    base::postOnMain(done);
  });
}

// After a jump both notices are posted: the bookmark update here, then the logo update in
// leftAction as the page closes.
void JWBookMarkManageViewController::jumpEnded() {
  jumping_ = false;
  view()->setUserInteractionEnabled(true);
  base::NotificationCenter::defaultCenter().post(notify::kBookmarkUpdate);
  leftAction();
}

void JWBookMarkManageViewController::leftAction() {
  base::NotificationCenter::defaultCenter().post(notify::kBookmarkLogoUpdate);
  dismissViewController(true);
}

void JWBookMarkManageViewController::rightAction() {
  // Toggles edit mode; it does nothing before the view is loaded.
  if (manageView_) manageView_->setTableEdit(!manageView_->isTableEditing());
}
