#pragma once
// Block-based action sheets: a title and buttons stacked at the bottom of a view, the cancel
// button last. Button indices count the other titles from 0, cancel after them. A tap takes
// the sheet away, then calls clickedButtonAtIndex (cancel included). Shown sheets are kept
// alive until answered; tests answer the front one with
// ActionSheet::front()->dismissWithClickedButtonIndex(i). Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/View.h"

namespace ui {

class Button;
class Label;

class ActionSheet : public View {
 public:
  ActionSheet(std::string title, std::string cancelTitle, std::vector<std::string> otherTitles);
  ~ActionSheet() override;

  std::function<void(int buttonIndex)> clickedButtonAtIndex;

  const std::string& title() const { return title_; }
  int numberOfButtons() const { return int(buttonTitles_.size()); }
  int cancelButtonIndex() const { return cancelTitle_.empty() ? -1 : int(otherTitles_.size()); }
  std::string buttonTitleAtIndex(int index) const;

  // Covers `view` (its window when null: the key window).
  void showInView(View* view);
  bool isVisible() const { return visible_; }
  void dismissWithClickedButtonIndex(int index, bool animated = true);

  static std::shared_ptr<ActionSheet> front();

  void layoutSubviews() override;

 private:
  std::string title_, cancelTitle_;
  std::vector<std::string> otherTitles_, buttonTitles_;
  std::shared_ptr<View> panel_;
  std::shared_ptr<Label> titleLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;
  bool visible_ = false;
};

}  // namespace ui
