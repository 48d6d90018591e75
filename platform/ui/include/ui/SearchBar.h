#pragma once
// A search bar: a rounded text field with a placeholder and, when shown, a "Cancel" button at
// its right. It tells its delegate when editing begins and ends, on every change of the text
// (typing, deleting, an input method's composition, the field's clear button), when the
// return key is pressed (the search button) and when the cancel button is tapped. Setting
// the text in code tells nobody. Main thread only.
#include <memory>
#include <string>

#include "ui/TextField.h"
#include "ui/View.h"

namespace ui {

class Button;
class SearchBar;

enum class BarStyle { Default, Black };

// Optional calls.
class SearchBarDelegate {
 public:
  virtual ~SearchBarDelegate() = default;
  virtual bool searchBarShouldBeginEditing(SearchBar& /*bar*/) { return true; }
  virtual void searchBarTextDidBeginEditing(SearchBar& /*bar*/) {}
  virtual void searchBarTextDidEndEditing(SearchBar& /*bar*/) {}
  virtual void searchBarTextDidChange(SearchBar& /*bar*/, const std::string& /*text*/) {}
  virtual void searchBarSearchButtonClicked(SearchBar& /*bar*/) {}
  virtual void searchBarCancelButtonClicked(SearchBar& /*bar*/) {}
};

class SearchBar : public View {
 public:
  static constexpr double kCancelWidth = 60;

  static std::shared_ptr<SearchBar> create(const gfx::Rect& frame = {});
  ~SearchBar() override;

  const std::string& text() const;
  void setText(std::string text);
  const std::string& placeholder() const;
  void setPlaceholder(std::string text);
  bool showsCancelButton() const { return showsCancel_; }
  // Shows or hides the cancel button; animated slides the field's width.
  void setShowsCancelButton(bool shows, bool animated = false);
  bool autocorrection() const { return autocorrection_; }
  void setAutocorrection(bool on) { autocorrection_ = on; }
  bool autocapitalization() const { return autocapitalization_; }
  void setAutocapitalization(bool on) { autocapitalization_ = on; }
  KeyboardType keyboardType() const;
  void setKeyboardType(KeyboardType type);
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool on);
  BarStyle barStyle() const { return barStyle_; }
  void setBarStyle(BarStyle style);
  void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }

  bool isEditing() const;
  // Makes the field first responder (the delegate may refuse).
  bool beginEditing();
  // Resigns the field when it is first responder.
  void endEditing();

  const std::shared_ptr<TextField>& textField() const { return field_; }
  const std::shared_ptr<Button>& cancelButton() const { return cancel_; }

  void layoutSubviews() override;
  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  bool drawsContent() const override { return true; }

 protected:
  explicit SearchBar(const gfx::Rect& frame);

 private:
  struct FieldDelegate;
  void build();
  std::shared_ptr<TextField> field_;
  std::shared_ptr<Button> cancel_;
  std::shared_ptr<FieldDelegate> fieldDelegate_;
  std::weak_ptr<SearchBarDelegate> delegate_;
  bool showsCancel_ = false;
  bool autocorrection_ = true;
  bool autocapitalization_ = true;
  bool translucent_ = false;
  BarStyle barStyle_ = BarStyle::Default;
};

}  // namespace ui
