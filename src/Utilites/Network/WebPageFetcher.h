#pragma once
// How the program's web views reach the network: pages come through the HTTP client and
// share its cookie store (sent and stored), so removing a domain's cookies here affects
// both. "file://" addresses are answered only for files inside the application's bundle;
// any other local file is refused. Main thread only.
#include <map>
#include <memory>
#include <string>

#include "ui/WebView.h"

namespace net {
class HttpRequest;
}

class WebPageFetcher : public ui::WebFetcher {
 public:
  WebPageFetcher();
  ~WebPageFetcher() override;

  int fetch(const ui::WebRequest& request, std::function<void(ui::WebResponse)> done) override;
  void cancel(int id) override;
  void deleteCookiesForDomain(const std::string& domain) override;

  // Fetches still running.
  size_t runningCount() const;

 private:
  int fetchFile(const std::string& url, std::function<void(ui::WebResponse)> done);
  struct State;
  std::shared_ptr<State> state_;
};
