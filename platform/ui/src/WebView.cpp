/*
 * Shows a fetched page as plain text: a title label and a body label stacked inside a scroll view.
 * A load gets an id, and responses for ids that are no longer current are dropped, so replaced or
 * stopped loads never update the page. The delegate hears start, then one of finish or failure.
 * Fetches go through a per-view fetcher or, failing that, a process-wide one.
 */
#include "ui/WebView.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "base/Xml.h"
#include "Internal.h"
#include "ui/Label.h"

namespace ui {

namespace {

std::shared_ptr<WebFetcher>& sharedSlot() {
  static std::shared_ptr<WebFetcher> slot;
  return slot;
}

// Ids start at 1, so 0 in loadId_ means no load is running.
int nextLoadId() {
  static int id = 0;
  return ++id;
}

// The charset named in a Content-Type header, or "".
std::string charsetOf(const std::string& contentType) {
  // Searches a lowercased copy but cuts from the original, keeping the value's case. Example:
  // "text/html; Charset=\"UTF-8\"" gives UTF-8; 8 is the length of "charset=".
  std::string lower = contentType;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  const auto at = lower.find("charset=");
  if (at == std::string::npos) return {};
  std::string cs = contentType.substr(at + 8);
  const auto end = cs.find_first_of("; ");
  if (end != std::string::npos) cs.resize(end);
  if (!cs.empty() && cs.front() == '"') cs = cs.substr(1, cs.size() - 2);
  return cs;
}

}  // namespace

WebView::WebView() {
  setBackgroundColor(gfx::Color::white());
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(gfx::Font::boldSystemFont(20));
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
  textLabel_ = std::make_shared<Label>();
  textLabel_->setFont(gfx::Font::systemFont(16));
  textLabel_->setNumberOfLines(0);
  textLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
}

WebView::WebView(const gfx::Rect& frame) : WebView() { setFrame(frame); }

WebView::~WebView() {
  if (loadId_ != 0)
    if (auto f = fetcher()) f->cancel(fetchId_);
}

void WebView::setSharedFetcher(std::shared_ptr<WebFetcher> fetcher) { sharedSlot() = std::move(fetcher); }
std::shared_ptr<WebFetcher> WebView::sharedFetcher() { return sharedSlot(); }

// Only the shared fetcher is used, never a per-view one.
bool WebView::deleteCookiesForDomain(const std::string& domain) {
  auto f = sharedSlot();
  if (!f) {
    base::logError("WebView: no fetcher installed to delete cookies of " + domain);
    return false;
  }
  f->deleteCookiesForDomain(domain);
  return true;
}

std::shared_ptr<WebFetcher> WebView::fetcher() const { return fetcher_ ? fetcher_ : sharedSlot(); }

void WebView::didMoveToSuperview() {
  ScrollView::didMoveToSuperview();
  // The labels are added here rather than in the constructor, because addSubview needs this view
  // to be owned by a shared_ptr.
  if (!titleLabel_->superview() && weak_from_this().lock()) {
    addSubview(titleLabel_);
    addSubview(textLabel_);
  }
}

void WebView::setScalesPageToFit(bool on) {
  scalesPageToFit_ = on;
  setNeedsLayout();
}

void WebView::fail(const std::string& error) {
  // The load is marked ended before the delegate runs, so the delegate may start a new one.
  loadId_ = 0;
  if (auto d = webDelegate()) d->webViewDidFailLoadWithError(*this, error);
}

void WebView::loadRequest(const WebRequest& request) {
  detail::checkMainThread("WebView::loadRequest");
  // A load in progress is stopped first, which reports "cancelled" to the delegate.
  if (loadId_ != 0) stopLoading();
  lastRequest_ = request;
  auto f = fetcher();
  const int id = nextLoadId();
  loadId_ = id;
  if (auto d = webDelegate()) d->webViewDidStartLoad(*this);
  if (loadId_ != id) return;  // the delegate started another load or stopped
  if (!f) {
    base::logError("WebView: no fetcher installed; cannot load " + request.url);
    fail("no network");
    return;
  }
  // A view not owned by a shared_ptr gets an empty weak link, so its response is dropped.
  std::weak_ptr<View> weak = weak_from_this().lock() ? shared() : nullptr;
  fetchId_ = f->fetch(request, [weak, id](WebResponse response) {
    if (auto self = std::static_pointer_cast<WebView>(weak.lock())) self->finished(id, response);
  });
}

void WebView::reload() {
  if (!lastRequest_.url.empty()) loadRequest(lastRequest_);
}

void WebView::stopLoading() {
  if (loadId_ == 0) return;
  if (auto f = fetcher()) f->cancel(fetchId_);
  fail("cancelled");
}

void WebView::finished(int id, const WebResponse& response) {
  if (id != loadId_) return;  // a load that was replaced or stopped
  if (!response.error.empty()) {
    fail(response.error);
    return;
  }
  // Status 400 or above counts as failure, even when a body is present.
  if (response.status >= 400) {
    fail("HTTP " + std::to_string(response.status));
    return;
  }
  const base::HtmlText page = base::htmlToText(response.body, charsetOf(response.contentType));
  title_ = page.title;
  text_ = page.text;
  url_ = response.url.empty() ? lastRequest_.url : response.url;
  titleLabel_->setText(title_);
  textLabel_->setText(text_);
  relayoutPage();
  // A new page starts scrolled to the top, and the load is marked ended before the delegate hears
  // of it.
  setContentOffset({0, 0});
  loadId_ = 0;
  if (auto d = webDelegate()) d->webViewDidFinishLoad(*this);
}

void WebView::relayoutPage() {
  // Pages are laid out for a 320-point-wide screen; scaling to fit fits that to the width.
  const double width = bounds().width();
  // Example: at width 200 without scaling, the page is 320 wide and the labels get 304 after two
  // 8-point margins. With scaling, the page is 200 wide.
  const double pageWidth = scalesPageToFit_ ? width : std::max(width, 320.0);
  const double margin = 8;
  const double inner = std::max(0.0, pageWidth - 2 * margin);
  const gfx::Size ts = titleLabel_->sizeThatFits({inner, 0});
  titleLabel_->setFrame({margin, margin, inner, title_.empty() ? 0 : ts.height});
  // An empty title takes no height and no margin, so the text starts at the top margin.
  const double y = margin + (title_.empty() ? 0 : ts.height + margin);
  const gfx::Size xs = textLabel_->sizeThatFits({inner, 0});
  textLabel_->setFrame({margin, y, inner, text_.empty() ? 0 : xs.height});
  setContentSize({pageWidth, std::ceil(y + xs.height + margin)});
}

void WebView::layoutSubviews() {
  ScrollView::layoutSubviews();
  relayoutPage();
}

}  // namespace ui
