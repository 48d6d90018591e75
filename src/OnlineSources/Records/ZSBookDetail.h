#pragma once
// A book page of the ZS service: the book plus "isSerial", "longIntro", "updated",
// "lastChapter" and "type".
#include <optional>
#include <string>

#include "OnlineSources/Records/ZSBook.h"

class ZSBookDetail : public ZSBook {
 public:
  void initWithDictionary(const Json& dict) override;
  // The book's keys, then "longIntro", "type", "updated", "lastChapter", "isSerial".
  std::optional<Json> proxyForJson() const override;

  // YES while the serial runs.
  bool isSerial() const { return isSerial_; }
  void setIsSerial(bool v) { isSerial_ = v; }
  const std::string& longIntro() const { return longIntro_; }
  void setLongIntro(std::string v) { longIntro_ = std::move(v); }
  const std::string& updated() const { return updated_; }
  void setUpdated(std::string v) { updated_ = std::move(v); }
  const std::string& lastChapter() const { return lastChapter_; }
  void setLastChapter(std::string v) { lastChapter_ = std::move(v); }
  const std::string& type() const { return type_; }
  void setType(std::string v) { type_ = std::move(v); }

  // "updated" as "<date> <time>": the date before the first "T", the time between it and the
  // first "." after it. nullopt without a "T" or without that ".".
  std::optional<std::string> getFormatUpdated() const;

 private:
  bool isSerial_ = false;
  std::string longIntro_;
  std::string updated_;
  std::string lastChapter_;
  std::string type_;
};
