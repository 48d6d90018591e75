#pragma once
// The click on a house ad that points to an app: the store's product sheet of the app opens
// inside the program over the given controller (ids of at least 3 characters), and the ad's
// link is sent as a click ping whose answer is ignored. Main thread.
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ViewController;
}
class JWRequest;
class StoreProductViewController;
class VQAdvertiseApp;

class XRAdvertiseJumpManager {
 public:
  static XRAdvertiseJumpManager& shareManager();
  static void destroy();

  // The click on a house ad: the store sheet from `viewController` when the ad's target is an
  // app of the store with an id, else the system opens the ad's link. Nothing without a link.
  static void openAdvertiseApp(const VQAdvertiseApp& app, const std::shared_ptr<ui::ViewController>& viewController);
  void jumpWithURL(const std::string& url, const std::string& appID,
                   const std::shared_ptr<ui::ViewController>& viewController);
  // The sheet of the app over the presenting controller, with the loading animation until the
  // product is loaded.
  void showAppstoreWithID(const std::string& appID);
  // The user closed the sheet.
  void productViewControllerDidFinish(StoreProductViewController& sheet);
  // The text after "id" up to the next "?" (or the end); nullopt without "id" or when shorter
  // than 2 characters.
  static std::optional<std::string> getAppIDFromURL(const std::string& url);

  std::shared_ptr<ui::ViewController> presentingController() const { return presenter_.lock(); }

 private:
  std::weak_ptr<ui::ViewController> presenter_;
  std::shared_ptr<JWRequest> ping_;
};
