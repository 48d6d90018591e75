#pragma once
// The shelf tab. Today: the library's books as a grid of covers and names, and an add
// tile that asks the tab root for the store ("gotoBookStore"). It hides the navigation bar
// while it is shown. A tap on the cover of an online book opens it: in the reader when the
// book has a source, else through the source picker first; local files and house-ad tiles
// open nothing here.
#include <cstdint>
#include <memory>

#include "OnlineSources/OLBookSourceView.h"
#include "ui/ViewController.h"

class XRBook;

namespace ui {
class NavigationController;
class View;
}

class HVZBookShelfVC : public ui::ViewController, public OLBookSourceViewDelegate {
 public:
  static constexpr const char* kGotoBookStoreNotification = "gotoBookStore";

  // Keeps the root's navigation controller (not owned) for the screens the shelf pushes.
  void setNavController(const std::shared_ptr<ui::NavigationController>& nav) { nav_ = nav; }
  std::shared_ptr<ui::NavigationController> navController() const { return nav_.lock(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Lays the library out again.
  void reloadShelf();
  // What the add tile does.
  void addTileTapped();

  // A tap on the entry's cover.
  void bookTapped(const std::shared_ptr<XRBook>& book);
  // Opens a library entry (at `index` of the library, -1 when unknown): an online book with a
  // source in the reader (clearing its update badge), one without through the source picker.
  void prepareForReading(const std::shared_ptr<XRBook>& book, int64_t index);
  // Shows a new source picker for the book over the navigation controller's view.
  void showSourcePicker(const XRBook& book);
  // Opens the reader on the book.
  virtual void openReading(const std::shared_ptr<XRBook>& book);
  void olBookSourceViewSourceDidSelected(OLBookSourceView& view, const std::shared_ptr<ZSBookSource>& source) override;

  // The source picker on screen, or null.
  const std::shared_ptr<OLBookSourceView>& bookSourceView() const { return bookSourceView_; }

 private:
  std::weak_ptr<ui::NavigationController> nav_;
  std::shared_ptr<ui::View> grid_;
  std::shared_ptr<OLBookSourceView> bookSourceView_;
};
