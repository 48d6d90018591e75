// The grid shelf's editing side: the edit-mode selection, deleting one tile dragged to the
// bin or the selected books, deleting their cached chapters, moving them to another named
// shelf, and the shelf list behind the title button. The selection holds library positions;
// books are resolved to their records before anything changes, so every operation acts on
// exactly the books chosen, whatever shelf is shown. The library changes on the main thread.
#include "Drawer/XRBookShelfViewController.h"

#include "Drawer/XRBookItemView.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/JWBookShelfManagement.h"
#include "ReadCore/Library/XRBook.h"
#include "Store/JWDownloader.h"
#include "Utilites/AppServices.h"
#include "Utilites/TextHelpers.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "base/Bundle.h"
#include "base/Dispatch.h"
#include "gfx/Font.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/NotificationNames.h"

using textutil::localized;

// doEdit is reached only while the shelf view reports edit mode, so calling this outside edit mode
// never enters it; the selection is cleared either way.
void XRBookShelfViewController::exitShelfEdit() {
  if (auto shelf = shelfView(); shelf && shelf->getShelfEditMode()) shelf->doEdit();
  removeBookDic_.clear();
}

// ------------------------------------------------------------------------------ the grid's edit side

void XRBookShelfViewController::xrGridMoveViewDeleteItemAtIndex(XRGridMoveView&, int64_t index) {
  // On a named shelf `index` counts only that shelf's books. On the all-books shelf the first
  // downloadingBookNum_ tiles are downloads and books follow, so with 2 downloads tile 5 is
  // library position 3. Each book's cached chapters are dropped while its record still exists,
  // before the record is deleted.
  auto& library = JWBookManager::manager();
  if (!allBooksShelf()) {
    if (auto book = library.getBookAtIndex(index, shelfFlag())) {
      removeSwapBook(*book);
      library.deleteBookByIndexWithFlag(index, shelfFlag());
    }
  } else if (index < downloadingBookNum_) {
    auto& downloads = JWDownloader::donwloader();
    if (auto request = downloads.requestAtIndex(index)) downloads.removeRequestAndDeleteFile(request);
    // The count is read back from the downloader rather than decremented, so it matches the
    // download tiles the next reload draws.
    downloadingBookNum_ = int64_t(downloads.numberOfRequests());
  } else if (auto book = library.bookAtIndex(index - downloadingBookNum_)) {
    removeSwapBook(*book);
    library.deleteBookByIndex(index - downloadingBookNum_);
  }
  // Turned off whatever was removed, since the dragged tile has left the bin.
  if (auto shelf = shelfView()) shelf->setDeleteMode(false);
}

void XRBookShelfViewController::xrGridMoveViewItemInsideDeleteRect(XRGridMoveView&, bool inside) {
  // Delete mode follows whether the dragged tile is over the bin, both on entry and on exit.
  if (auto shelf = shelfView()) shelf->setDeleteMode(inside);
}

void XRBookShelfViewController::xrGridMoveViewInEditModeItemAtIndex(XRGridMoveView& view, bool editMode,
                                                                    int64_t index) {
  if (auto shelf = shelfView()) shelf->setEditMode(editMode);
  // Only XRBookItemView tiles take the long-pressed look; any other tile keeps only the shelf-wide
  // edit mode.
  if (auto item = std::dynamic_pointer_cast<XRBookItemView>(view.itemAtIndex(index))) item->setLongPressed(editMode);
}

// ------------------------------------------------------------------------------ the edit bar

void XRBookShelfViewController::doDelete() {
  // An empty selection stops any busy indicator still showing and only shows a toast; nothing is
  // deleted.
  if (removeBookDic_.empty()) {
    JWAnimationView::stopAnimation();
    showToast(kEmptySelection, 1.0);
    return;
  }
  auto confirm = std::make_shared<ui::AlertView>(kTitle, localized("Delete these books"), localized("Cancel"),
                                                 std::vector<std::string>{localized("OK")});
  // The alert can outlive the controller, so its action holds only a weak reference and does
  // nothing once the controller is gone.
  std::weak_ptr<XRBookShelfViewController> weak = self();
  confirm->otherAction = [weak](int) {
    auto s = weak.lock();
    if (!s) return;
    if (auto host = s->navView()) JWAnimationView::animationWithMessage(std::nullopt, *host, true, false, 0);
    auto& library = JWBookManager::manager();
    // Books are resolved from the positions before any deletion, and every position goes to
    // deleteBooks in one call, so a removal never shifts the positions still to be handled.
    const auto positions = s->selection();
    for (auto position : positions)
      if (auto book = library.bookAtIndex(position)) s->removeSwapBook(*book);
    library.deleteBooks(positions);
    // The indicator stop, the reload and the exit from edit mode run on a later turn of the main
    // loop.
    base::postOnMain([weak] {
      JWAnimationView::stopAnimation();
      if (auto s2 = weak.lock()) s2->reloadData();
      base::NotificationCenter::defaultCenter().post(notify::kExitShelfEditMode);
    });
  };
  confirm->show();
}

// Same confirmation flow as doDelete, but only the selected books' cached chapters are cleared;
// their records stay on the shelf.
void XRBookShelfViewController::doSwapDelete() {
  if (removeBookDic_.empty()) {
    JWAnimationView::stopAnimation();
    showToast(kEmptySelection, 1.0);
    return;
  }
  auto confirm =
      std::make_shared<ui::AlertView>(kTitle, kSwapDeleteMessage, "取消", std::vector<std::string>{localized("OK")});
  std::weak_ptr<XRBookShelfViewController> weak = self();
  confirm->otherAction = [weak](int) {
    auto s = weak.lock();
    if (!s) return;
    if (auto host = s->navView()) JWAnimationView::animationWithMessage(std::nullopt, *host, true, false, 0);
    JWBookManager::manager().clearSwapChapterOfBooks(s->selection());
    base::postOnMain([weak] {
      JWAnimationView::stopAnimation();
      if (auto s2 = weak.lock()) s2->reloadData();
      base::NotificationCenter::defaultCenter().post(notify::kExitShelfEditMode);
    });
  };
  confirm->show();
}

// Deletes without asking, with the busy indicator over the controller's own view rather than the
// navigation view.
void XRBookShelfViewController::removeBooks() {
  if (removeBookDic_.empty()) return;
  if (auto host = view()) JWAnimationView::animationWithMessage(std::nullopt, *host, true, false, 0);
  auto& library = JWBookManager::manager();
  const auto positions = selection();
  for (auto position : positions)
    if (auto book = library.bookAtIndex(position)) removeSwapBook(*book);
  library.deleteBooks(positions);
  std::weak_ptr<XRBookShelfViewController> weak = self();
  base::postOnMain([weak] {
    JWAnimationView::stopAnimation();
    if (auto s = weak.lock()) {
      s->reloadData();
      // The selection is cleared only after the reload, because those positions no longer name the
      // same books.
      s->removeBookDic_.clear();
    }
  });
}

void XRBookShelfViewController::doMoveBook() {
  if (removeBookDic_.empty()) {
    alert(localized("Selected book you want move"));
    return;
  }
  // navBtnClicked toggles the list, so if a list is already open it closes, shelfListView_ becomes
  // null and move mode is not set.
  navBtnClicked();
  if (shelfListView_) shelfListView_->setBMoveToMode(true);
}

// ------------------------------------------------------------------------------ title button, shelf list

void XRBookShelfViewController::setNavTitleBtn() {
  // The title is rebuilt from the selected shelf each time, so it follows changes of selection.
  // With no selected shelf the name is empty and the button is 25 wide.
  navigationItem().setTitleView(nullptr);
  auto shelf = JWBookShelfManagement::shareManager().selectedBookShelfItem();
  const std::string name = shelf ? shelf->shelfName() : std::string();
  const gfx::Font font = gfx::Font::boldSystemFont(22);
  // 25 points beyond the text make room for the 15-point arrow at width-20. A name measuring 100
  // gives a 125-wide button with a 100-wide label; one measuring 300 is capped at 220, leaving a
  // 195-wide label.
  const double width = std::min(220.0, font.measure(name, {1000, 40}).width + 25);

  auto button = ui::Button::create();
  button->setFrame({0, 0, width, 40});
  button->setBackgroundColor(gfx::Color::clear());
  std::weak_ptr<XRBookShelfViewController> weak = self();
  button->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto s = weak.lock()) s->navBtnClicked();
  });
  auto label = std::make_shared<ui::Label>(gfx::Rect{0, 0, width - 25, 40});
  label->setBackgroundColor(gfx::Color::clear());
  label->setFont(font);
  label->setTextColor(gfx::Color::white());
  label->setText(name);
  label->setTag(kTitleLabelTag);
  button->addSubview(label);
  auto arrow = std::make_shared<ui::ImageView>(gfx::Rect{width - 20, 13, 15, 15});
  arrow->setImage(UIImageEx::imageNamed("shelf_down"));
  arrow->setContentMode(ui::ContentMode::ScaleAspectFit);
  arrow->setTag(kTitleArrowTag);
  button->addSubview(arrow);
  navigationItem().setTitleView(button);
}

void XRBookShelfViewController::updateShelfItem() {
  // shelfFlag() reads this cached copy, so it must be refreshed after the selected shelf changes
  // or the grid keeps showing the old shelf.
  shelfItem_ = JWBookShelfManagement::shareManager().selectedBookShelfItem();
}

void XRBookShelfViewController::navBtnClicked() {
  // A second tap closes the open list instead of stacking another one.
  if (shelfListView_) {
    shelfListView_->hide();
    shelfListView_.reset();
    return;
  }
  // Below the navigation bar, over the shelf.
  const gfx::Rect bounds = view()->bounds();
  // 64 points are left at the top so the list starts below the navigation bar.
  shelfListView_ = XRBookShelfListView::initWithFrame({0, 64, bounds.width(), bounds.height() - 64});
  shelfListView_->setDelegate(self());
  shelfListView_->showInView(view());
}

namespace {
// The arrow is found by its tag in the title button; without a title view, or if the tagged view
// is not an image view, nothing changes.
void setTitleArrow(ui::ViewController& controller, const char* image) {
  auto title = controller.navigationItem().titleView();
  if (!title) return;
  if (auto arrow =
          std::dynamic_pointer_cast<ui::ImageView>(title->viewWithTag(XRBookShelfViewController::kTitleArrowTag)))
    arrow->setImage(UIImageEx::imageNamed(image));
}
}  // namespace

void XRBookShelfViewController::xrBookShelfListViewDidAppear(XRBookShelfListView&) {
  // The drawer's gesture is off while the list is shown and comes back when it disappears.
  setDrawerGesture(false);
  setTitleArrow(*this, "shelf_up");
}

void XRBookShelfViewController::xrBookShelfListViewDidDisAppear(XRBookShelfListView& panel) {
  setDrawerGesture(true);
  // Only the current panel is forgotten, so a stale panel disappearing late cannot drop a newer
  // one.
  if (shelfListView_.get() == &panel) shelfListView_.reset();
  setTitleArrow(*this, "shelf_down");
}

void XRBookShelfViewController::xrBookShelfListViewShelfSelected(XRBookShelfListView& panel,
                                                                 const VQBookShelfItem& shelf) {
  // In move mode the chosen shelf is a destination, not a shelf to show.
  if (panel.bMoveToMode()) {
    // The selected records move, found by their library positions, whatever shelf is shown.
    auto& library = JWBookManager::manager();
    std::vector<std::shared_ptr<XRBook>> books;
    for (auto position : selection())
      if (auto book = library.bookAtIndex(position); book && book->extType() != 0) books.push_back(book);
    for (const auto& book : books) {
      const int64_t at = library.indexOfBook(*book);
      if (at < 0) continue;
      book->setBookShelfFlag(shelf.shelfFlag());
      library.updateBookInfoAtIndex(*book, at);
    }
    if (auto host = view())
      JWAnimationView::animationWithMessage(
          textutil::formatted(localized("Selected books have been put in %@ Category"), shelf.shelfName()), *host,
          false, true, 2.0);
    if (auto shelfV = shelfView()) shelfV->editDone();
  } else {
    // A copy is stored, since `shelf` belongs to the panel and is only borrowed here.
    shelfItem_ = std::make_shared<VQBookShelfItem>(shelf);
    JWBookShelfManagement::shareManager().setSelectedShelfItem(shelf);
    setNavTitleBtn();
  }
  reloadData();
  panel.hide();
}

void XRBookShelfViewController::xrBookShelfListViewShelfRemoved(XRBookShelfListView&, const VQBookShelfItem& shelf) {
  // The shelf is kept until the sheet answers, because the answer arrives later in
  // actionSheetClickedButtonAtIndex.
  deleteShelfItem_ = std::make_shared<VQBookShelfItem>(shelf);
  auto sheet = std::make_shared<ui::ActionSheet>(
      kTitle, localized("Cancel"),
      std::vector<std::string>{localized("Delete Books And Category"), localized("Only Delete Category")});
  std::weak_ptr<XRBookShelfViewController> weak = self();
  sheet->clickedButtonAtIndex = [weak](int index) {
    if (auto s = weak.lock()) s->actionSheetClickedButtonAtIndex(index);
  };
  sheet->showInView(navView().get());
}

void XRBookShelfViewController::returnToAllBooksShelf() {
  // The order matters: the title and shelfItem_ read the new selection, and the reload needs
  // shelfFlag() to be 0 already.
  JWBookShelfManagement::shareManager().setSelectedIndex(0);
  setNavTitleBtn();
  updateShelfItem();
  reloadData();
}

void XRBookShelfViewController::actionSheetClickedButtonAtIndex(int buttonIndex) {
  // The pending shelf is taken and cleared first, so a repeated answer finds nothing to act on.
  auto target = deleteShelfItem_;
  deleteShelfItem_.reset();
  if (target && (buttonIndex == 0 || buttonIndex == 1)) {
    auto& shelves = JWBookShelfManagement::shareManager();
    auto& library = JWBookManager::manager();
    // This is checked before removal, while the shelf can still be matched against the selection.
    const bool wasSelected = shelves.shelfItemIsCurrentSelected(*target);
    if (buttonIndex == 1) {
      // Only the shelf's own books go back to the all-books shelf; house-ad tiles keep theirs.
      for (const auto& book : library.allBooks()) {
        if (book->bookShelfFlag() != target->shelfFlag() || book->extType() == 0) continue;
        const int64_t at = library.indexOfBook(*book);
        book->setBookShelfFlag(0);
        library.updateBookInfoAtIndex(*book, at);
      }
      shelves.removeBookShelf(*target);
      if (wasSelected) returnToAllBooksShelf();
    } else {
      // Deleting a shelf that is not shown reloads only on the all-books shelf, which also showed
      // those books.
      library.deleteAllBookWithFlag(target->shelfFlag());
      shelves.removeBookShelf(*target);
      if (wasSelected)
        returnToAllBooksShelf();
      else if (allBooksShelf())
        reloadData();
    }
  }
  // Every answer, cancel included, closes the open shelf list.
  if (shelfListView_) {
    shelfListView_->hide();
  }
}
