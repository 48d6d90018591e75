/*
 * Serves each app's online config, the file catalogue/analytics/<id>/online_config.json, byte for
 * byte, and answers not found when that file is absent.
 */
#include "standin/AnalyticsRoutes.h"

#include <optional>
#include <regex>

#include <base/Files.h>

#include "standin/RouteSupport.h"

namespace standin {

void installAnalyticsRoutes(StandinServer& server) {
  const std::filesystem::path catalogue = server.catalogue();
  server.route("GET", "/analytics/[A-Za-z0-9_-]+/online_config",
               [catalogue](const net::ServerRequest& req, net::ServerResponse& res) {
                 // The route pattern only selects this handler; the path is matched again to pull
                 // out the id. The id's characters exclude "/" and ".", so the file always lies in
                 // a folder directly under analytics.
                 static const std::regex pattern("/analytics/([A-Za-z0-9_-]+)/online_config");
                 std::smatch m;
                 const std::string path = req.path;
                 if (!std::regex_match(path, m, pattern)) return notFound(res);
                 auto file = catalogue / "analytics" / m[1].str() / "online_config.json";
                 auto text = base::fileExists(file) ? base::readFile(file) : std::nullopt;
                 if (!text) return notFound(res);
                 res.status = 200;
                 res.contentType = "application/json";
                 res.body = *text;
               });
}

}  // namespace standin
