/*
 * Downloads fonts by reusing the book downloader's queue, lists, partial files and failure
 * handling, while changing where files land and what a finished transfer does. Each request
 * carries its resource under "res" and its file name under "resName", and the helpers below read
 * them back. fileNameOfRequest returns that name, so the base class's partial and destination
 * paths resolve into the font folder. downloadResourceWithResource checks the name and format,
 * creates the partial file and then enqueues the request. On completion a request either goes
 * through transferFailed or is handed to JWFontManager, retired and announced.
 */
#include "Store/JWResourceDownloadManagement.h"

#include <algorithm>
#include <any>
#include <cctype>

#include "OlderPanels/Records/VQResource.h"
#include "ReadCore/Config/JWFontManager.h"
#include "Utilites/ToolUtility.h"
#include "base/Files.h"
#include "base/Shared.h"
#include "base/TextCodec.h"
#include "base/UrlCoding.h"

namespace {

// Holds the one shared font manager; sharedDonwloader supplies the factory that makes it, separate
// from the book manager's instance.
base::SharedSlot<JWResourceDownloadManagement> gJWResourceDownloadManagementSlot;

constexpr const char* kFontFolder = "ReadCore/TTFFont";

// Returns null both when "res" is absent and when it holds another type, because the pointer form
// of any_cast yields null on a type mismatch.
std::shared_ptr<VQResource> resourceOf(const net::HttpRequest& request) {
  auto& info = const_cast<net::HttpRequest&>(request).userInfo();
  auto it = info.find("res");
  if (it == info.end()) return nullptr;
  if (auto* v = std::any_cast<std::shared_ptr<VQResource>>(&it->second)) return *v;
  return nullptr;
}

// Returns an empty name, by the same rule, when "resName" is missing or is not a string.
std::string resNameOf(const net::HttpRequest& request) {
  auto& info = const_cast<net::HttpRequest&>(request).userInfo();
  auto it = info.find("resName");
  if (it == info.end()) return {};
  if (auto* v = std::any_cast<std::string>(&it->second)) return *v;
  return {};
}

}  // namespace

JWResourceDownloadManagement& JWResourceDownloadManagement::donwloader() { return *sharedDonwloader(); }

std::shared_ptr<JWResourceDownloadManagement> JWResourceDownloadManagement::sharedDonwloader() {
  auto d = gJWResourceDownloadManagementSlot.get([] { return std::make_shared<JWResourceDownloadManagement>(); });
  // Runs on every access, after a shared_ptr owns the instance, which the header says attachQueue
  // needs.
  d->attachQueue();
  return d;
}

std::string JWResourceDownloadManagement::fontDirectory() {
  return ToolUtility::libraryDirectory() + "/" + kFontFolder;
}

void JWResourceDownloadManagement::prepareDownloadDirectory() { base::createDirectories(fontDirectory()); }

// For example "Song.TTF" gives "ttf", while "a.woff" or "ttf" without a dot gives nullopt. Unlike
// the book version, no trailing quotes or blanks are trimmed.
std::optional<std::string> JWResourceDownloadManagement::fontFormatInString(const std::string& text) {
  auto dot = text.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  std::string tail = text.substr(dot + 1);
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* f : {"ttf", "otf", "ttc"}) {
    if (tail == f) return tail;
  }
  return std::nullopt;
}

std::string JWResourceDownloadManagement::destinationPathFor(const std::string& fileName) const {
  return fontDirectory() + "/" + fileName;
}

std::string JWResourceDownloadManagement::fileNameOfRequest(const net::HttpRequest& request) const {
  return resNameOf(request);
}

bool JWResourceDownloadManagement::downloadResourceWithResource(const std::shared_ptr<VQResource>& resource,
                                                                const std::string& fileName) {
  if (!resource || resource->resURL().empty()) {
    showAlert("无效下载链接");
    return false;
  }
  auto safeName = safeFileComponent(fileName);
  auto dot = safeName ? safeName->rfind('.') : std::string::npos;
  // dot == 0 refuses a name that is only an extension, such as ".ttf". npos refuses a name with no
  // extension at all.
  if (!safeName || dot == 0 || dot == std::string::npos) {
    showAlert("无法下载：字体名不能用作文件名。");
    return false;
  }
  auto format = fontFormatInString(*safeName);
  if (!format) {
    showAlert("无法下载：不支持的字体格式“" + safeName->substr(dot + 1) + "”（只支持 ttf、otf、ttc）。");
    return false;
  }
  // The extension in lower case, so the file, its partial file and its record agree.
  const std::string resName = safeName->substr(0, dot + 1) + *format;
  auto request = createHTTPRequestWithResource(resource, resName);
  if (!request) {
    showAlert("无效下载链接");
    return false;
  }
  // The partial file is created before enqueueing, so isFileDowloading reports the font as soon as
  // it is queued.
  createTempFile(resName);
  enqueue(request);
  return true;
}

JWResourceDownloadManagement::RequestPtr JWResourceDownloadManagement::createRequest(
    const std::string& url, const std::shared_ptr<VQResource>& resource, const std::string& resName) {
  auto request = net::HttpRequest::create(url);
  configureDownload(*request, resName);
  // These entries are what resourceOf, resNameOf and fileNameOfRequest read for the rest of the
  // transfer.
  request->userInfo()["res"] = resource;
  request->userInfo()["resName"] = resName;
  return request;
}

JWResourceDownloadManagement::RequestPtr JWResourceDownloadManagement::createHTTPRequestWithResource(
    const std::shared_ptr<VQResource>& resource, const std::string& resName) {
  if (!resource) return nullptr;
  // The address is percent-escaped as GB 18030. An address that cannot be escaped gives null,
  // which the caller reports as an invalid link.
  auto escaped = base::percentEscapeUrl(resource->resURL(), base::TextEncoding::Gb18030);
  if (!escaped) return nullptr;
  auto request = createRequest(*escaped, resource, resName);
  request->setTimeout(transferTimeout());
  return request;
}

JWResourceDownloadManagement::RequestPtr JWResourceDownloadManagement::rebuildRequest(const net::HttpRequest& old,
                                                                                      const std::string& url,
                                                                                      bool escape) {
  // With escape false the URL is used as given and no timeout is set here. In both cases the
  // resource and the file name come from the old request.
  std::string address = url;
  if (escape) {
    auto escaped = base::percentEscapeUrl(url, base::TextEncoding::Gb18030);
    if (!escaped) return nullptr;
    address = *escaped;
  }
  auto request = createRequest(address, resourceOf(old), resNameOf(old));
  if (escape) request->setTimeout(transferTimeout());
  return request;
}

bool JWResourceDownloadManagement::destinationInUse(const std::string& fileName) const {
  auto& fonts = JWFontManager::sharedManager();
  // The register's paths have the same relative form that addFinishedRes stores, so a match means
  // the font is already installed.
  const std::string path = std::string(kFontFolder) + "/" + fileName;
  for (const auto& family : fonts.getFontArray()) {
    if (fonts.getFontRealPathFromFontName(family) == path) return true;
  }
  return false;
}

bool JWResourceDownloadManagement::isFileDownloaded(const std::string& fileName) {
  // Unlike the book manager, this checks only that the file exists and deletes nothing. A name
  // with no safe form counts as not downloaded.
  auto safe = safeFileComponent(fileName);
  return safe && base::isRegularFile(destinationPathFor(*safe));
}

JWResourceDownloadManagement::RequestPtr JWResourceDownloadManagement::requestWithURL(const std::string& url) const {
  for (const auto& r : allRequests_) {
    auto resource = resourceOf(*r);
    // Compares the resource's raw address, not the escaped one the request uses.
    if (resource && resource->resURL() == url) return r;
  }
  return nullptr;
}

void JWResourceDownloadManagement::addFinishedRes(const std::shared_ptr<VQResource>& resource,
                                                  const std::string& fileName) {
  if (!resource) return;
  resource->setResourcePath(std::string(kFontFolder) + "/" + fileName);
  JWFontManager::sharedManager().addFontWithTTFResource(resource);
}

void JWResourceDownloadManagement::requestFinished(net::HttpRequest& request) {
  if (!sharedOf(request)) return;
  // failureOf rejects any answer other than 200 or 206, and transferFailed then retires the
  // request, removes its files and posts the failure.
  if (auto why = failureOf(request)) {
    transferFailed(request, *why);
    return;
  }
  // The font is registered before the request is retired, so the register already has it when
  // observers hear of the change.
  addFinishedRes(resourceOf(request), resNameOf(request));
  retire(request);
  postChanged();
}

void JWResourceDownloadManagement::requestWillRedirect(net::HttpRequest& request, const std::string&) {
  // The same request follows the redirect: its file name, partial file and record stay.
  if (!sharedOf(request)) return;
  // No replacement request is built here; observers are only told that something changed.
  postChanged();
}
