#pragma once
// Variants of the analytics service's online configuration, one folder each under
// <catalogue>/analytics/ (the default configuration stays at /analytics/online_config):
//   GET /analytics/<variant>/online_config   <catalogue>/analytics/<variant>/online_config.json;
//                                            404 when the variant has no such file
// A client picks a variant by its configuration address ("analytics_config_url",
// PELMARO_ANALYTICS_CONFIG_URL in scripts/run).
#include "standin/StandinServer.h"

namespace standin {

void installAnalyticsRoutes(StandinServer& server);

}  // namespace standin
