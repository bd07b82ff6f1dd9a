/*
 * The chartview entry point splits the command line into the viewer's own arguments and the
 * runner's host options, and checks both before anything starts. It then serves recordings, ships
 * files, or views one data file. Viewing reads the file whole first when an export or a chosen
 * recording or time range needs it, and opens its events. It then either writes the export without
 * a display or hands a viewer body to run_program, which builds the display around it.
 */
#include "runner/chartview_program.h"

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chartview/arguments.h"
#include "chartview/record_feed.h"
#include "chartview/viewer.h"
#include "console/usage_error.h"
#include "platform/error_line.h"
#include "platform/signals/termination.h"
#include "record_index/data_reader.h"
#include "runner/app.h"
#include "runner/long_work_progress.h"
#include "runner/recordings_server.h"
#include "runner/shipping.h"
#include "runner/view_exports.h"
#include "runner/viewed_files.h"

namespace runner {
namespace {

const console::ProgramIdentity& viewer_identity() {
  // A function-local static, built once on first call, so the returned reference stays valid for
  // the whole run.
  static const console::ProgramIdentity identity{.name = "chartview", .watches_break_keys = true};
  return identity;
}

ProgramUsage program_usage() {
  return {std::string(chartview::usage_operands), chartview::usage_description()};
}

// The viewer as the runner starts it: a program of the console alone.
ProgramInfo viewer_program(ConsoleProgram body) { return {viewer_identity(), std::move(body), program_usage()}; }

// Status 2, the same status run_program gives a usage error.
int usage_error(const std::string& message) {
  std::cerr << usage_error_line(viewer_identity().name, message);
  return 2;
}

int run_viewer(const chartview::Arguments& arguments, ViewedDataFile& data, std::optional<chartview::View> view,
               ViewedEvents& events, std::vector<char*>& host_arguments) {
  // Events appended to a followed file come as its records do.
  chartview::FileFeed feed(data.reader, &events.feed, arguments.follow, [&data] { data.keep_index(); });
  // The file goes on being fed to the viewer while it is shown when it is followed or its reader
  // is still behind. Otherwise reading is finished before the display starts.
  const bool feeds = arguments.follow || data.reader.behind();
  if (!feeds) data.reader.finish();
  // The body captures data, view and events by reference. They outlive it, because run_program
  // returns before run_viewer does.
  const ProgramInfo program = viewer_program([&](console::Console& console) {
    chartview::Viewer viewer(console, data.recordings);
    viewer.view = view.value_or(chartview::starting_view(data.recordings));
    viewer.events = &events.feed.log();
    chartview::run_viewer(viewer, feeds ? &feed : nullptr);
  });
  return run_program(static_cast<int>(host_arguments.size()), host_arguments.data(), program);
}

RecordingsServing serving_of(const chartview::Arguments& arguments) {
  // With a store given, files stays empty. Otherwise the files named on the command line are
  // served.
  RecordingsServing serving{*arguments.serve, arguments.serve_auth, {}, arguments.store.value_or("")};
  if (!arguments.store) serving.files = chartview::given_files(arguments);
  return serving;
}

// The view the arguments ask for needs the whole file read first: a
// recording by its number, or times.
bool view_needs_whole_file(const chartview::Arguments& arguments) {
  return arguments.recording || arguments.from || arguments.to;
}

// The file read, then shown, or exported without a display.
int view_file(const chartview::Arguments& arguments, std::vector<char*>& host_arguments) {
  const std::string& name = viewer_identity().name;
  const bool exports = !arguments.png.empty() || !arguments.csv.empty();
  // A termination signal ends the viewer as a break at any stage: opening the
  // file, reading it, an export.
  const platform::TerminationHandlers handlers;
  try {
    ViewedDataFile data(arguments.file);
    std::optional<chartview::View> view;
    // Only here is view set, so the export below always has one to dereference.
    if (exports || view_needs_whole_file(arguments)) {
      LongWorkProgress work(name + ": reading " + arguments.file);
      record_index::read_whole_file(data.reader, work);
      data.keep_index();
      // A followed file keeps its reader and its events feed open for what is still to come.
      if (!arguments.follow) data.reader.finish();
      view = chartview::requested_view(data.recordings, arguments);
    }
    ViewedEvents events(arguments.file);
    if (!arguments.follow) events.feed.finish();
    if (exports) {
      // The interactive view shows the warning on its bottom row instead.
      if (!events.feed.log().warning.empty()) platform::print_error_line(name, events.feed.log().warning);
      return export_view(viewer_identity(), arguments, data.recordings, *view, events.log());
    }
    return run_viewer(arguments, data, view, events, host_arguments);
  } catch (const console::UserBreak&) {
    return ended_by_signal(name);
  } catch (const console::UsageError& error) {
    return usage_error(error.what());
  } catch (const std::exception& error) {
    platform::print_error_line(name, error.what());
    return 2;
  }
}

}  // namespace

int chartview_main(int argc, char** argv) {
  chartview::Arguments arguments;
  // argv[0] leads the host list so that run_program sees an ordinary argv. Every argument that
  // take_argument does not accept goes on to it.
  std::vector<char*> host_arguments{argv[0]};
  try {
    for (int i = 1; i < argc; ++i) {
      if (!chartview::take_argument(arguments, argv[i])) host_arguments.push_back(argv[i]);
    }
    const int host_count = static_cast<int>(host_arguments.size());
    // An empty body is enough here: the options are only checked. For --help or --version,
    // run_program prints and returns 0 without calling the body.
    const HostOptions host_options = check_host_arguments(host_count, host_arguments.data(), viewer_program({}));
    if (host_options.help || host_options.version) {
      return run_program(host_count, host_arguments.data(), viewer_program({}));
    }
    chartview::check_arguments(arguments);
    refuse_export_over_input(arguments);
    if (arguments.serve) check_recordings_serving(serving_of(arguments));
    if (arguments.ship) parse_ship_url(*arguments.ship);
  } catch (const console::UsageError& error) {
    return usage_error(error.what());
  }
  // When more than one is asked for, serving comes before shipping, and both come before viewing.
  if (arguments.serve) return serve_recordings(viewer_identity().name, serving_of(arguments));
  if (arguments.ship) return backfill(viewer_identity().name, *arguments.ship, chartview::given_files(arguments));
  return view_file(arguments, host_arguments);
}

}  // namespace runner
