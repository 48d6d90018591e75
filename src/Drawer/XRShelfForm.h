#pragma once
// The form the grid shelf shows its books in, one object per form, chosen by XRBookShelfView
// when the form is set (as the reading screen chooses its page turn object):
//   - the movable grid: XRGridMoveView with the edit bar as its header, the shelf's first form;
//   - the grouped grid: a CustomGridView over the grouped shelf model, made by the shelf's owner;
//   - the list: a table whose rows the owner gives, the edit bar above its first row.
// The shelf view keeps its bars, the rubbish zone and the overlays; the form puts its body below
// the navigation bar and answers edit mode, reloads and the few duties only one form has. Once
// the movable grid has given way, the form stays. Nothing outside the choice asks which form is
// shown. Defined with the shelf view, in XRBookShelfView.cpp. Main thread only.
#include <memory>

class CustomGridView;
class XRBookShelfView;
class XRBookShelfViewDelegate;
class XRGridMoveView;
namespace ui {
class TableView;
class TableViewDataSource;
class TableViewDelegate;
class View;
}  // namespace ui

class XRShelfForm {
 public:
  static std::unique_ptr<XRShelfForm> movableGrid(XRBookShelfView& shelf);
  static std::unique_ptr<XRShelfForm> groupedGrid(XRBookShelfView& shelf, std::shared_ptr<CustomGridView> grid);
  static std::unique_ptr<XRShelfForm> list(XRBookShelfView& shelf,
                                           const std::shared_ptr<ui::TableViewDataSource>& dataSource,
                                           const std::shared_ptr<ui::TableViewDelegate>& delegate);
  virtual ~XRShelfForm() = default;
  XRShelfForm(const XRShelfForm&) = delete;
  XRShelfForm& operator=(const XRShelfForm&) = delete;

  // The view that shows the books.
  virtual std::shared_ptr<ui::View> body() const = 0;
  // Puts the form's views into the shelf; takes them out for good.
  virtual void install() = 0;
  virtual void uninstall();
  // The shelf's owner, which answers the movable grid's protocols.
  virtual void setDelegate(const std::shared_ptr<XRBookShelfViewDelegate>&) {}
  // Frames for the shelf's bounds: the body below the navigation bar.
  virtual void layout() = 0;
  // Shelf edit mode on or off.
  virtual void setEditing(bool on) = 0;
  virtual void reloadData() = 0;
  // The body over the rubbish zone again (the grouped grid stays where it is).
  virtual void bringToFront() {}
  // The list's top inset while its edit bar is pulled into view.
  virtual void setInsetsForEdit(bool, double) {}
  // The grouped grid's blurred mask behind an opening group; its group closed at once.
  virtual void maskOpeningGroup() {}
  virtual void closeGroup() {}

  // The form's own view, for the owner and tests (null in the other forms).
  virtual std::shared_ptr<XRGridMoveView> gridMoveView() const { return nullptr; }
  virtual std::shared_ptr<CustomGridView> jwGridView() const { return nullptr; }
  virtual std::shared_ptr<ui::TableView> tbTableView() const { return nullptr; }

 protected:
  explicit XRShelfForm(XRBookShelfView& shelf) : shelf_(shelf) {}
  XRBookShelfView& shelf_;
};
