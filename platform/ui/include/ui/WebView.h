#pragma once
// A page viewer without scripts: loads a URL through a WebFetcher (the program installs
// one backed by its HTTP client, which shares the client's cookie store), then shows the
// page's title and readable text (scripts and styles dropped) scaled to the view's width.
// For each load the delegate hears WebViewDidStartLoad once and then exactly one of
// WebViewDidFinishLoad or WebViewDidFailLoadWithError: a load replaced by a newer one or
// stopped fails with "cancelled"; a status of 400 or more fails with "HTTP <status>".
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ui/ScrollView.h"

namespace ui {

class Label;
class WebView;

struct WebRequest {
  std::string url;
  std::map<std::string, std::string> headers;
  double timeout = 30;
};

struct WebResponse {
  int status = 0;
  std::string url;  // after redirects
  std::string contentType;
  std::string body;
  std::string error;  // empty on success (the transport's message otherwise)
};

// How web views reach the network. `done` must be called exactly once, on the main
// thread (a fetcher working elsewhere posts it there). Cancel may be called before it.
class WebFetcher {
 public:
  virtual ~WebFetcher() = default;
  // Returns an id for cancel().
  virtual int fetch(const WebRequest& request, std::function<void(WebResponse)> done) = 0;
  // The fetch will not call `done`.
  virtual void cancel(int id) = 0;
  // Removes the stored cookies of a domain (".example.com" covers its subdomains).
  virtual void deleteCookiesForDomain(const std::string& domain) = 0;
};

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  virtual void webViewDidStartLoad(WebView& /*webView*/) {}
  virtual void webViewDidFinishLoad(WebView& /*webView*/) {}
  virtual void webViewDidFailLoadWithError(WebView& /*webView*/, const std::string& /*error*/) {}
};

class WebView : public ScrollView {
 public:
  WebView();
  explicit WebView(const gfx::Rect& frame);
  ~WebView() override;

  // The fetcher of every web view without its own (the program sets it at start-up).
  static void setSharedFetcher(std::shared_ptr<WebFetcher> fetcher);
  static std::shared_ptr<WebFetcher> sharedFetcher();
  // Deletes the cookies of `domain` in the shared fetcher's store; false without one.
  static bool deleteCookiesForDomain(const std::string& domain);

  void setFetcher(std::shared_ptr<WebFetcher> fetcher) { fetcher_ = std::move(fetcher); }
  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { webDelegate_ = std::move(delegate); }
  std::shared_ptr<WebViewDelegate> webDelegate() const { return webDelegate_.lock(); }

  void loadRequest(const WebRequest& request);
  void loadUrl(const std::string& url) { loadRequest(WebRequest{url, {}, 30}); }
  void reload();
  void stopLoading();
  bool isLoading() const { return loadId_ != 0; }

  // The page shown (the last one that finished).
  const std::string& title() const { return title_; }
  const std::string& readableText() const { return text_; }
  const std::string& url() const { return url_; }
  bool scalesPageToFit() const { return scalesPageToFit_; }
  void setScalesPageToFit(bool on);

  void layoutSubviews() override;
  void didMoveToSuperview() override;

 private:
  void finished(int loadId, const WebResponse& response);
  void fail(const std::string& error);
  std::shared_ptr<WebFetcher> fetcher() const;
  void relayoutPage();
  std::shared_ptr<WebFetcher> fetcher_;
  std::weak_ptr<WebViewDelegate> webDelegate_;
  WebRequest lastRequest_;
  std::shared_ptr<Label> titleLabel_, textLabel_;
  std::string title_, text_, url_;
  int loadId_ = 0;
  int fetchId_ = 0;
  bool scalesPageToFit_ = false;
};

}  // namespace ui
