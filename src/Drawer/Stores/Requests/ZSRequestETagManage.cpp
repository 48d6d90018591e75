/*
 * Keeps, per request key, the last ETag in one JSON file and the matching answer body in a file of
 * its own. The single instance loads the tag file once, at construction. setTag() and
 * rememberAnswer() rewrite it whole, and prepareRequest() decides from the body file whether a
 * request sends "If-None-Match".
 */
#include "Drawer/Stores/Requests/ZSRequestETagManage.h"

#include "Utilites/Network/JWRequest.h"
#include "Utilites/ToolUtility.h"
#include "base/Files.h"
#include "base/Hash.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Shared.h"

namespace {
base::SharedSlot<ZSRequestETagManage> gETagStoreSlot;
}  // namespace

ZSRequestETagManage& ZSRequestETagManage::shareManage() {
  return *gETagStoreSlot.get([] { return std::make_shared<ZSRequestETagManage>(); });
}

void ZSRequestETagManage::destroy() { gETagStoreSlot.reset(); }

std::string ZSRequestETagManage::etagFilePath() { return ToolUtility::libraryDirectory() + "/AdSHowManage/etag"; }
std::string ZSRequestETagManage::bodyFolder() { return ToolUtility::libraryDirectory() + "/ZSRequestETag"; }

ZSRequestETagManage::ZSRequestETagManage() {
  base::createDirectories(bodyFolder());
  const std::string path = etagFilePath();
  bool readable = false;
  if (auto text = base::readFile(path)) {
    auto parsed = base::parseJsonLenient(*text);
    if (parsed && parsed->is_object()) {
      readable = true;
      // Only string values are loaded; any others are dropped from memory and disappear from the
      // file at the next save.
      for (const auto& [key, value] : parsed->items())
        if (value.is_string()) etagDic_[key] = value.get<std::string>();
    } else {
      base::setAsideBrokenFile(path);
    }
  }
  // A missing file, or one set aside, is replaced at once by the empty object "{}"; a file read
  // well is not rewritten here.
  if (!readable) save();
}

void ZSRequestETagManage::save() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, tag] : etagDic_) out[key] = tag;
  // A failed write is only logged; the entries in memory stay, and the next save writes the whole
  // map again.
  if (!base::writeFileAtomically(etagFilePath(), out.dump(), base::Saved::Cache))
    base::logError("the ETag file was not written");
}

std::optional<std::string> ZSRequestETagManage::getTagWithRequestId(const std::string& key) const {
  auto it = etagDic_.find(key);
  if (it == etagDic_.end()) return std::nullopt;
  return it->second;
}

void ZSRequestETagManage::setTag(const std::string& tag, const std::string& key) {
  auto it = etagDic_.find(key);
  if (it != etagDic_.end() && it->second == tag) return;
  etagDic_[key] = tag;
  save();
}

std::string ZSRequestETagManage::bodyPath(const std::string& key) const {
  // Keys come from the service (ranking ids): the file is named by the key's hash.
  return bodyFolder() + "/" + base::hashString(key);
}

std::optional<std::string> ZSRequestETagManage::bodyForRequestId(const std::string& key) const {
  return base::readFile(bodyPath(key));
}

void ZSRequestETagManage::prepareRequest(JWRequest& request, const std::string& key,
                                         const std::string& defaultTag) const {
  // Without a body file a 304 would leave nothing to read, so no ETag is sent; when a body is kept
  // but the key was never tagged, defaultTag is sent.
  if (!base::fileExists(bodyPath(key))) {
    request.setNoneMatch(std::nullopt);
    return;
  }
  request.setNoneMatch(getTagWithRequestId(key).value_or(defaultTag));
}

std::optional<nlohmann::json> ZSRequestETagManage::keptAnswer(const std::string& key) const {
  auto kept = bodyForRequestId(key);
  if (!kept) return std::nullopt;
  return base::parseJsonLenient(*kept);
}

void ZSRequestETagManage::rememberAnswer(const JWRequest& request, const std::string& key) {
  // An empty body, as a 304 brings, keeps the old body. A failed write returns before the tag is
  // touched, so the stored ETag never moves ahead of the body on disk.
  if (!request.receiveData().empty() &&
      !base::writeFileAtomically(bodyPath(key), request.receiveData(), base::Saved::Cache)) {
    base::logError("the answer kept for an ETag was not written");
    return;
  }
  if (request.noneMatch()) setTag(*request.noneMatch(), key);
}
