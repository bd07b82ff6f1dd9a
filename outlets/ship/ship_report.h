#pragma once

#include <string>

#include "json/json_text.h"
#include "outlets/ship/ship_status.h"

// The shipper's status as those who watch the recorder read it: in /status,
// in /metrics and on the service manager's status line.
namespace outlets::ship {

// {"store":..., "file":..., "lag_records":..., ...} as the value of a key.
void write_ship_json(json::JsonText& json, const ShipStatus& status);
// The chartrec_ship_* families in the Prometheus text format 0.0.4.
void append_ship_metrics(std::string& out, const ShipStatus& status);
// "shipped", "3 records to ship", "store not answering for 42 s, 1200
// records to ship".
std::string ship_summary(const ShipStatus& status);

}  // namespace outlets::ship
