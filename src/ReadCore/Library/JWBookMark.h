#pragma once
// A marked place in a book: a user's bookmark, or the saved reading position.
// Adds to the contents entry the local time it was marked ("yyyy-MM-dd HH:mm:ss") and the
// name of the chapter that holds it. An empty `time` or `section` means none.
#include <string>

#include "ReadCore/Library/JWBookTitle.h"

class JWBookMark : public JWBookTitle {
 public:
  JWBookMark() = default;

  void initWithDictionary(const Json& dict) override;
  // All six keys, "time" and "section" included (as "" when none).
  std::optional<Json> proxyForJson() const override;

  const std::string& time() const { return time_; }
  void setTime(std::string time) { time_ = std::move(time); }
  const std::string& section() const { return section_; }
  void setSection(std::string section) { section_ = std::move(section); }

 private:
  std::string time_;
  std::string section_;
};
