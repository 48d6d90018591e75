#pragma once
// The store jump of house ads (least form): sends the link as a click ping and presents the
// store's product sheet of the app id over the given controller.
#include <memory>
#include <string>

namespace net {
class HttpRequest;
}
namespace ui {
class ViewController;
}

class XRAdvertiseJumpManager {
 public:
  static XRAdvertiseJumpManager& shareManager();
  void jumpWithURL(const std::string& url, const std::string& appID, const std::shared_ptr<ui::ViewController>& viewController);

 private:
  std::shared_ptr<net::HttpRequest> ping_;
};
