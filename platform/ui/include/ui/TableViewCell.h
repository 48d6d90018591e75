#pragma once
// A row of a table: a content view holding a text label, a detail label (subtitle style)
// and an image view, made on first use; background and selected-background views; an
// accessory (disclosure, checkmark or a custom view); a selection style; and, while
// editing, a delete control. Cells are reused: the table calls prepareForReuse when one
// is dequeued. Main thread only.
#include <memory>
#include <string>

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace ui {

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

class TableViewCell : public View {
 public:
  explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});
  ~TableViewCell() override;

  TableViewCellStyle style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }

  // Subviews (made on first use; the labels and image view live in the content view).
  std::shared_ptr<View> contentView();
  std::shared_ptr<Label> textLabel();
  // Null for the default style.
  std::shared_ptr<Label> detailTextLabel();
  std::shared_ptr<ImageView> imageView();

  std::shared_ptr<View> backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);
  std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(std::shared_ptr<View> view);

  TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(TableViewCellAccessoryType type);
  std::shared_ptr<View> accessoryView() const { return accessoryView_; }
  // A custom accessory (a switch) replaces the type's.
  void setAccessoryView(std::shared_ptr<View> view);

  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { setSelected(selected, false); }
  // The selected background shows while selected or highlighted (unless style None);
  // animated deselection fades it out in 0.3 s.
  virtual void setSelected(bool selected, bool animated);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated);

  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated);
  // Shown at the right while a delete is offered (swipe, or the editing control tapped).
  bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }
  // Called before the table hands the cell out again; the default resets nothing visible.
  virtual void prepareForReuse() {}
  // Called once by a table right after a registered factory made the cell (the cell is in
  // its shared_ptr now, which its constructor cannot rely on): build subviews here.
  virtual void setUpSubviews() {}

  // Indentation of the content while editing (room for the delete control).
  static constexpr double kEditingIndent = 38;

  void layoutSubviews() override;
  void didMoveToSuperview() override;

 private:
  friend class TableView;
  void ensureSubviews();
  void updateSelectionViews(bool animated);
  void showDeleteConfirmation(const std::string& title, std::function<void()> onDelete);
  void hideDeleteConfirmation();
  void setSeparator(TableViewCellSeparatorStyle style, gfx::Color color, double leftInset);
  TableViewCellStyle style_;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> selectedBackgroundView_;
  std::shared_ptr<View> defaultSelectedBackground_;
  std::shared_ptr<View> accessoryView_;
  std::shared_ptr<View> typeAccessory_;
  std::shared_ptr<View> separator_;
  std::shared_ptr<View> editControl_;
  std::shared_ptr<View> deleteButton_;
  TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
  double separatorInset_ = 15;
  bool selected_ = false;
  bool highlighted_ = false;
  bool editing_ = false;
};

}  // namespace ui
