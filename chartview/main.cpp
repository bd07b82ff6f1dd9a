#include <atomic>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chartview/arguments.h"
#include "chartview/csv_export.h"
#include "chartview/data_file.h"
#include "chartview/view_drawing.h"
#include "chartview/viewer.h"
#include "host/app.h"
#include "host/headless/headless_host.h"
#include "host/posix_file_system.h"
#include "host/picture/psf_font.h"
#include "host/picture/screen_dump.h"
#include "host/termination.h"
#include "host/usage_error.h"
#include "host/virtual_clock.h"

namespace {

constexpr std::string_view program_name = "chartview";
const console::ProgramIdentity identity{.name = std::string(program_name), .watches_break_keys = true};

host::ProgramUsage program_usage() {
  return {std::string(chartview::usage_operands), std::string(chartview::usage_description)};
}

// The viewer as the runner starts it: a program of the console alone.
host::ProgramInfo viewer_program(host::ConsoleProgram body) { return {identity, std::move(body), program_usage()}; }

int usage_error(const std::string& message) {
  std::cerr << host::usage_error_line(program_name, message);
  return 2;
}

// The view drawn on a console that no display shows, saved as a screen
// dump's picture would be.
void write_view_picture(const std::string& path, const chartview::Recordings& recordings, chartview::View view) {
  host::VirtualClock clock;
  const host::PsfGlyphSource glyphs = host::load_pc_glyphs();
  const std::atomic<bool> never{false};
  host::HeadlessHost display(clock, {}, glyphs, never);
  host::PosixFileSystem files;
  console::Console console({display, display, clock}, glyphs, files, identity);
  chartview::draw_view(console, recordings, view);
  host::write_png(host::screen_image(console.screen(), glyphs), path);
}

int export_view(const chartview::Arguments& arguments, const chartview::Recordings& recordings,
                const chartview::View& view) {
  try {
    if (!arguments.csv.empty()) {
      chartview::write_csv_file(arguments.csv, recordings, chartview::requested_selection(arguments));
    }
    if (!arguments.png.empty()) write_view_picture(arguments.png, recordings, view);
  } catch (const std::exception& error) {
    std::cerr << program_name << ": " << error.what() << '\n';
    return 1;
  }
  return 0;
}

// The data file as far as it is written, read into recordings.
struct OpenedData {
  explicit OpenedData(const chartview::Arguments& arguments) : file(arguments.file), reader(recordings) {
    reader.expect_bytes(file.size_at_open());
    file.read_new(reader);
    // A last line without its end may still be being written.
    if (!arguments.follow) reader.finish();
    view = chartview::requested_view(recordings, arguments);
  }

  chartview::DataFile file;
  chartview::Recordings recordings;
  chartview::DataReader reader;
  chartview::View view;
};

int run_viewer(const chartview::Arguments& arguments, OpenedData& data, std::vector<char*>& host_arguments) {
  chartview::FollowedFile followed(data.file, data.reader);
  const host::ProgramInfo program = viewer_program([&](console::Console& console) {
    chartview::Viewer viewer(console, data.recordings);
    viewer.view = data.view;
    chartview::run_viewer(viewer, arguments.follow ? &followed : nullptr);
  });
  return host::run_program(static_cast<int>(host_arguments.size()), host_arguments.data(), program);
}

}  // namespace

int main(int argc, char** argv) {
  chartview::Arguments arguments;
  std::vector<char*> host_arguments{argv[0]};
  try {
    for (int i = 1; i < argc; ++i) {
      if (!chartview::take_argument(arguments, argv[i])) host_arguments.push_back(argv[i]);
    }
    const int host_count = static_cast<int>(host_arguments.size());
    const host::HostOptions host_options =
        host::check_host_arguments(host_count, host_arguments.data(), viewer_program({}));
    if (host_options.help || host_options.version) {
      return host::run_program(host_count, host_arguments.data(), viewer_program({}));
    }
    chartview::check_arguments(arguments);
  } catch (const chartview::ArgumentError& error) {
    return usage_error(error.what());
  } catch (const host::UsageError& error) {
    return usage_error(error.what());
  }
  const bool exports = !arguments.png.empty() || !arguments.csv.empty();
  // The viewer ends as by a break on a termination signal even while it still
  // reads the file; an export is simply ended by one.
  std::optional<host::TerminationHandlers> handlers;
  if (!exports) handlers.emplace();
  std::unique_ptr<OpenedData> data;
  try {
    data = std::make_unique<OpenedData>(arguments);
  } catch (const chartview::ArgumentError& error) {
    return usage_error(error.what());
  } catch (const std::exception& error) {
    std::cerr << program_name << ": " << error.what() << '\n';
    return 2;
  }
  if (exports) return export_view(arguments, data->recordings, data->view);
  return run_viewer(arguments, *data, host_arguments);
}
