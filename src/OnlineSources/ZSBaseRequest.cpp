/*
 * Builds the ZS base request. Each one is a GET with no common arguments and the fixed default
 * user agent. Its answer is decoded as UTF-8 and parsed as lenient JSON within the request's own
 * answer limits, and an object answer's text "detail" becomes its error text. The API and image
 * bases come from ZSBook; the chapter base comes from a setting that is made to end in "/".
 */
#include "OnlineSources/ZSBaseRequest.h"

#include <cstdio>

#include "OnlineSources/Records/ZSBook.h"
#include "Utilites/Network/JWServer.h"
#include "base/DeviceIdentity.h"
#include "base/Json.h"
#include "base/Settings.h"
#include "ui/Screen.h"

ZSBaseRequest::ZSBaseRequest(std::string urlString) : JWRequest(std::move(urlString)) {
  // Both argument maps start empty here, so a subclass's address carries only the arguments it
  // sets itself.
  getArguments().clear();
  postArguments().clear();
  setRequestMethod("GET");
  setUserAgent(std::string(kDefaultUserAgent));
}

std::shared_ptr<ZSBaseRequest> ZSBaseRequest::create(std::string urlString) {
  return std::shared_ptr<ZSBaseRequest>(new ZSBaseRequest(std::move(urlString)));
}

std::optional<JWRequest::Json> ZSBaseRequest::parseBody(std::string_view body) const {
  auto text = base::decodeToUtf8(body, base::TextEncoding::Utf8);
  if (!text) return std::nullopt;
  return base::parseJsonLenient(*text, answerLimits());
}

std::optional<std::string> ZSBaseRequest::errorText() const {
  auto result = parseResult();
  // Only an object answer can carry "detail"; an array, a number or an answer that did not parse
  // gives no error text.
  if (!result || !result->is_object()) return std::nullopt;
  auto it = result->find("detail");
  if (it == result->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::string ZSBaseRequest::initUserAgent() {
  char scale[32];
  std::snprintf(scale, sizeof scale, "%.2f", ui::Screen::main().scale());
  return JWServer::zsClientProduct() + "/2.21.10 (iPhone; iOS " + base::DeviceIdentity::systemVersion() + "; Scale/" +
         scale + ")";
}

std::string ZSBaseRequest::apiBase() { return ZSBook::apiBase(); }
std::string ZSBaseRequest::imageBase() { return ZSBook::imageBase(); }

std::string ZSBaseRequest::chapterBase() {
  std::string base = base::Settings::string("zs_chapter_base", "http://127.0.0.1:18080/zsvcbook/chapter/");
  // An empty or slash-less setting gets a trailing "/", so chapterBase() followed by an encoded
  // link is always one path segment under it. An empty setting becomes just "/".
  if (base.empty() || base.back() != '/') base.push_back('/');
  return base;
}
