/*
 * Checks that text from a source given to add_to_status ends the service's STATUS line after a
 * semicolon. A change in the shipper's state alone is told with the next scan, once more than a
 * second has passed. The notifier is built with std::nullopt where the other notifier tests give a
 * watchdog interval.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "outlets/ship/ship_report.h"
#include "outlets/service/service_notifier.h"

namespace {

using namespace std::chrono_literals;

// The service's status line ends with the shipper's state, which changes
// without the recording's: told with the next scan a second later.
TEST(ShipStatusLine, TheServicesStatusLineEndsWithTheShippersState) {
  std::vector<std::string> sent;
  double seconds = 100.0;
  outlets::ship::ShipStatus shipping;
  outlets::ServiceNotifier notifier([&sent](std::string_view message) { sent.emplace_back(message); }, std::nullopt,
                                   [&seconds] { return seconds; });
  // The lambda reads shipping by reference, so later changes to it show in the next status line
  // without telling the notifier.
  notifier.add_to_status([&shipping] { return outlets::ship::ship_summary(shipping); });
  events::RecordingStart start;
  start.data_file_path = "/lab/run.dat";
  notifier.tell(start);
  notifier.tell(events::ProgramState::recording);
  events::Scan scan;
  scan.number = 1;
  scan.data_file_bytes = 20;
  notifier.tell(scan);
  // The status line is second to last because READY=1 follows the first scan's status.
  EXPECT_EQ(sent.at(sent.size() - 2), "STATUS=recording: 1 scans, 0 missed, /lab/run.dat 20 bytes; shipped");
  shipping.lag_records = 420;
  // 41.6 s of no answer is shown rounded, as 42 s.
  shipping.unanswered_seconds = 41.6;
  // Moving 1.5 s past the last line clears the one-second limit, so scan 2 sends a fresh status
  // line.
  seconds += 1.5;
  scan.number = 2;
  notifier.tell(scan);
  EXPECT_EQ(sent.back(),
            "STATUS=recording: 2 scans, 0 missed, /lab/run.dat 20 bytes; store not answering for 42 s, 420 records to ship");
}

}  // namespace
