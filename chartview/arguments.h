#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record_index/csv_export.h"
#include "record_index/recordings.h"
#include "chartview/view.h"
#include "console/option_table.h"
#include "console/usage_error.h"

namespace chartview {

// The viewer's own command line: the data file, following it, the exports
// and the view they (or the display) start with; or serving the files.
struct Arguments {
  std::string file;
  std::vector<std::string> more_files;  // only for --serve and --ship
  std::optional<std::string> serve;     // --serve's [ADDRESS:]PORT, perhaps empty
  std::string serve_auth;
  std::optional<std::string> ship;      // --ship's store URL: ship the files instead
  std::optional<std::string> store;     // --store's base URL: serve the lab's recorders from it
  bool follow = false;
  std::string png;
  std::string csv;
  std::optional<std::size_t> recording;  // numbered from 1
  std::optional<double> from;            // seconds
  std::optional<double> to;
  std::optional<double> plus;  // millivolts
  std::optional<double> minus;
};

// The viewer's own options, each read into `arguments`. A new option is a
// new row.
std::vector<console::Option> argument_table(Arguments& arguments);

// Takes the argument when it is the viewer's own (the file, or one of its
// options) and returns whether it was; any other belongs to the host.
bool take_argument(Arguments& arguments, std::string_view text);
// The file is given (several only to serve), and the full scales asked for
// lie the right way round.
void check_arguments(const Arguments& arguments);

// The file and the more files, in the order given.
std::vector<std::string> given_files(const Arguments& arguments);

// The view asked for: the whole of the last recording between the
// recorder's start-up full scales, unless the arguments choose otherwise.
View requested_view(const record_index::Recordings& recordings, const Arguments& arguments);
// The records a CSV export holds: all, unless a recording or times are
// chosen.
record_index::Selection requested_selection(const Arguments& arguments);

// The lines that --help shows for them.
inline constexpr std::string_view usage_operands = " FILE...";
std::string usage_description();

}  // namespace chartview
