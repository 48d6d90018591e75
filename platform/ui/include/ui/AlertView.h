#pragma once
// Block-based alerts: a title, a message, a cancel button and other buttons, shown over the
// key window (dimmed) until a button is tapped. Button indices: with a cancel title, cancel
// is 0 and the others follow from 1; without one the others start at 0. A tap (or
// dismissWithClickedButtonIndex) takes the alert away first, then runs the cancel action or
// the other action (given the index among the other titles, from 0), then the clicked
// callback with the button index. Shown alerts are kept alive until answered; the newest is
// in front, and tests answer it with AlertView::front()->dismissWithClickedButtonIndex(i).
// However long the message, the box fits the screen: the message scrolls inside it.
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/View.h"

namespace ui {

class Button;
class Label;
class ScrollView;

class AlertView : public View {
 public:
  AlertView(std::string title, std::string message, std::string cancelTitle, std::vector<std::string> otherTitles);
  ~AlertView() override;

  // What a tap runs (any may be empty).
  std::function<void()> cancelAction;
  std::function<void(int otherIndex)> otherAction;
  std::function<void(int buttonIndex)> clickedButtonAtIndex;

  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  int numberOfButtons() const { return int(buttonTitles_.size()); }
  // -1 without a cancel button.
  int cancelButtonIndex() const { return cancelTitle_.empty() ? -1 : 0; }
  std::string buttonTitleAtIndex(int index) const;

  // Covers the key window (nothing happens without one: logged).
  void show();
  bool isVisible() const { return visible_; }
  // Runs the button's actions as a tap would; an index out of range only dismisses (logged).
  void dismissWithClickedButtonIndex(int index, bool animated = true);

  // The alert in front (the last shown), or null.
  static std::shared_ptr<AlertView> front();
  static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

  void layoutSubviews() override;

 private:
  void build();
  std::string title_, message_, cancelTitle_;
  std::vector<std::string> otherTitles_;
  std::vector<std::string> buttonTitles_;
  std::shared_ptr<View> box_;
  std::shared_ptr<Label> titleLabel_, messageLabel_;
  // Holds the message: never taller than the screen leaves beside the title and buttons.
  std::shared_ptr<ScrollView> messageScroll_;
  std::vector<std::shared_ptr<Button>> buttons_;
  bool visible_ = false;
};

}  // namespace ui
