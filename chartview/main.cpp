#include <atomic>
#include <iostream>
#include <memory>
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
#include "host/virtual_clock.h"

namespace {

constexpr std::string_view program_name = "chartview";
const console::ProgramIdentity identity{.name = std::string(program_name), .watches_break_keys = true};

host::ProgramUsage program_usage() {
  return {std::string(chartview::usage_operands), std::string(chartview::usage_description)};
}

int usage_error(const std::string& message) {
  std::cerr << program_name << ": " << message << '\n' << host::usage_text(program_name, program_usage());
  return 2;
}

bool asks_for_help_or_version(const std::vector<char*>& host_arguments) {
  for (std::string_view argument : host_arguments) {
    if (argument == "--help" || argument == "-h" || argument == "--version" || argument == "-V") return true;
  }
  return false;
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
  const host::ProgramInfo program{
      identity,
      [&](console::Console& console, board::PortIo&) {
        chartview::Viewer viewer(console, data.recordings);
        viewer.view = data.view;
        chartview::run_viewer(viewer, arguments.follow ? &followed : nullptr);
      },
      program_usage(),
  };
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
    if (asks_for_help_or_version(host_arguments)) {
      return host::run_program(static_cast<int>(host_arguments.size()), host_arguments.data(),
                               {identity, {}, program_usage()});
    }
    chartview::check_arguments(arguments);
  } catch (const chartview::ArgumentError& error) {
    return usage_error(error.what());
  }
  std::unique_ptr<OpenedData> data;
  try {
    data = std::make_unique<OpenedData>(arguments);
  } catch (const chartview::ArgumentError& error) {
    return usage_error(error.what());
  } catch (const std::exception& error) {
    std::cerr << program_name << ": " << error.what() << '\n';
    return 2;
  }
  if (!arguments.png.empty() || !arguments.csv.empty()) return export_view(arguments, data->recordings, data->view);
  return run_viewer(arguments, *data, host_arguments);
}
