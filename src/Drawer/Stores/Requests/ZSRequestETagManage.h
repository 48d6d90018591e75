#pragma once
// The ETag store of the ZS service's store requests: per request key ("ranking", a ranking's
// id, a category request's key) the last ETag the service sent, kept across launches in the
// file "AdSHowManage/etag" of the data folder as one JSON object {key: ETag}, and beside it,
// in the folder "ZSRequestETag", the body of the answer that ETag names. A request carries
// "If-None-Match" only while a body is kept for its key, so an answer of 304 ("not modified",
// empty body) always has a body to read. Files are written whole, atomically; the folder is
// created when missing. A file that cannot be read as a JSON object is set aside and the
// store starts empty. Main thread.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class JWRequest;

class ZSRequestETagManage {
 public:
  // The ETags sent while no body is kept yet for these keys (the service's usual first values).
  static constexpr const char* kRankingDefaultTag = "W/\"30b-4252155130\"";
  static constexpr const char* kCategoryDefaultTag = "W/\"ad-1260885706\"";

  static ZSRequestETagManage& shareManage();
  // Drops the single instance; the next use reads the file again.
  static void destroy();

  std::optional<std::string> getTagWithRequestId(const std::string& key) const;
  // Replaces the entry and rewrites the file when the ETag differs from the stored one; an
  // equal ETag leaves the file untouched.
  void setTag(const std::string& tag, const std::string& key);

  // The body kept for a key, or nullopt.
  std::optional<std::string> bodyForRequestId(const std::string& key) const;

  // Before a request is started: "If-None-Match" with the stored ETag (or `defaultTag`) when
  // a body is kept for the key; none otherwise.
  void prepareRequest(JWRequest& request, const std::string& key, const std::string& defaultTag) const;
  // The body kept for a key read as JSON (what a 304 of a request of that key answers);
  // nullopt when none is kept or it does not read.
  std::optional<nlohmann::json> keptAnswer(const std::string& key) const;
  // After an answer the screen could read: keeps the request's ETag and, when the answer
  // brought one, its body.
  void rememberAnswer(const JWRequest& request, const std::string& key);

  static std::string etagFilePath();
  static std::string bodyFolder();

  ZSRequestETagManage();

 private:
  void save() const;
  std::string bodyPath(const std::string& key) const;
  std::map<std::string, std::string> etagDic_;
};
