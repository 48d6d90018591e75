#pragma once
// The YS service's "esid": a value the service hands out with its search answers and expects
// back with every request. Kept in memory only; the empty text until a search stores one.
// Every YS request reads the current value when it is built. Any thread.
#include <memory>
#include <mutex>
#include <string>

class YSESIDManager {
 public:
  static YSESIDManager& shareManager();

  std::string esid() const;
  void setEsid(std::string esid);

 private:
  mutable std::mutex mutex_;
  std::string esid_;
};
