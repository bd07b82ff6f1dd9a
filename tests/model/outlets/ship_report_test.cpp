#include <gtest/gtest.h>

#include <string>

#include "outlets/web/metrics_text.h"
#include "outlets/web/status_json.h"
#include "outlets/web/watched_program.h"

namespace {

// A recorder with a shipper shows it in /status and /metrics; one without
// shows nothing of it.
TEST(ShipReport, StatusAndMetricsShowTheShipperWhenThereIsOne) {
  outlets::web::WatchedProgram program("chartrec", "1.0.0");
  EXPECT_EQ(outlets::web::status_json(program).find("\"ship\""), std::string::npos);
  EXPECT_EQ(outlets::web::metrics_text(program).find("chartrec_ship_"), std::string::npos);

  outlets::ship::ShipStatus status;
  status.store = "http://store.lab:8428/write?precision=ms";
  status.file = "/lab/run.dat";
  status.lag_records = 420;
  status.seconds_behind = 42.5;
  status.errors = 3;
  program.ship = status;
  const std::string json = outlets::web::status_json(program);
  EXPECT_NE(json.find("\"ship\":{\"store\":\"http://store.lab:8428/write?precision=ms\",\"file\":\"/lab/run.dat\","
                      "\"lag_records\":420,\"seconds_behind\":42.5,"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"last_success\":null"), std::string::npos) << json;
  const std::string metrics = outlets::web::metrics_text(program);
  for (const char* sample : {"\nchartrec_ship_lag_records 420\n", "\nchartrec_ship_lag_seconds 42.5\n",
                             "\nchartrec_ship_errors_total 3\n", "# TYPE chartrec_ship_errors_total counter\n"}) {
    EXPECT_NE(metrics.find(sample), std::string::npos) << sample;
  }
  // No success yet: no timestamp of one, rather than a 0 that reads as 1970.
  EXPECT_EQ(metrics.find("last_success_timestamp"), std::string::npos);
}

}  // namespace
