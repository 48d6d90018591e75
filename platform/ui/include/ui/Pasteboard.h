#pragma once
// The general pasteboard: plain text and PNG images. Text goes through the host (the window
// system's clipboard where a window is open); images are kept by the host too, which by
// default holds them in this process. Setting one kind replaces the other. Main thread only.
#include <optional>
#include <string>

namespace ui {

class Pasteboard {
 public:
  static constexpr const char* kTypePNG = "public.png";
  static constexpr const char* kTypeText = "public.utf8-plain-text";

  static Pasteboard& general();

  std::string string() const;
  void setString(const std::string& text);
  // The bytes held under `type` (kTypePNG or kTypeText), or nullopt.
  std::optional<std::string> dataForType(const std::string& type) const;
  // Only kTypePNG and kTypeText are taken; false for any other type.
  bool setData(const std::string& data, const std::string& type);
};

}  // namespace ui
