#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chartview/arguments.h"
#include "record_index/csv_export.h"
#include "record_index/data_reader.h"
#include "record_index/events_feed.h"
#include "chartview/record_feed.h"
#include "record_index/saved_index.h"
#include "chartview/view_drawing.h"
#include "chartview/viewer.h"
#include "runner/app.h"
#include "runner/recordings_server.h"
#include "runner/shipping.h"
#include "platform/error_line.h"
#include "event_lines/event_line.h"
#include "platform/files/export_file.h"
#include "platform/files/file_when_present.h"
#include "platform/headless/headless_host.h"
#include "platform/files/index_cache.h"
#include "platform/files/record_files.h"
#include "platform/files/file_source.h"
#include "platform/picture/psf_font.h"
#include "platform/picture/screen_dump.h"
#include "platform/files/posix_file_system.h"
#include "platform/signals/termination.h"
#include "console/usage_error.h"
#include "platform/clocks/virtual_clock.h"

namespace {

constexpr std::string_view program_name = "chartview";
const console::ProgramIdentity identity{.name = std::string(program_name), .watches_break_keys = true};

runner::ProgramUsage program_usage() {
  return {std::string(chartview::usage_operands), std::string(chartview::usage_description)};
}

// The viewer as the runner starts it: a program of the console alone.
runner::ProgramInfo viewer_program(runner::ConsoleProgram body) { return {identity, std::move(body), program_usage()}; }

int usage_error(const std::string& message) {
  std::cerr << runner::usage_error_line(program_name, message);
  return 2;
}

// Work without a display ends as a break only by a termination signal.
int ended_by_signal() {
  platform::print_error_line(program_name, "a termination signal (SIGTERM, SIGHUP or SIGINT) ended it");
  return 1;
}

// Work done without a display: a termination signal ends it as a break, and
// a terminal on standard error is shown how far it has got.
class CommandLineWork : public record_index::LongWork {
 public:
  explicit CommandLineWork(std::string what) : what_(std::move(what)), shown_(isatty(STDERR_FILENO) == 1) {}
  ~CommandLineWork() override {
    if (printed_) std::cerr << '\r' << std::string(what_.size() + 6, ' ') << '\r' << std::flush;
  }
  CommandLineWork(const CommandLineWork&) = delete;
  CommandLineWork& operator=(const CommandLineWork&) = delete;

  void step(double share_done) override {
    if (platform::termination_requested().load()) throw console::UserBreak();
    const auto now = std::chrono::steady_clock::now();
    if (!shown_ || now < next_print_) return;
    next_print_ = now + std::chrono::milliseconds(250);
    std::fprintf(stderr, "\r%s %3d%%", what_.c_str(), static_cast<int>(share_done * 100.0));
    std::fflush(stderr);
    printed_ = true;
  }

 private:
  std::string what_;
  bool shown_;
  bool printed_ = false;
  std::chrono::steady_clock::time_point next_print_ = std::chrono::steady_clock::now();
};

// The view drawn on a console that no display shows, as a screen dump's
// picture would be.
std::string view_picture(const record_index::Recordings& recordings, chartview::View view,
                         const record_index::EventsLog* events) {
  platform::VirtualClock clock;
  const platform::PsfGlyphSource glyphs = platform::load_pc_glyphs();
  const std::atomic<bool> never{false};
  platform::HeadlessHost display(clock, {}, glyphs, never);
  platform::PosixFileSystem files;
  console::Console console({display, display, clock}, glyphs, files, identity);
  chartview::draw_view(console, recordings, view, events);
  return platform::png_bytes(platform::screen_image(console.screen(), glyphs));
}

void export_csv(const chartview::Arguments& arguments, const record_index::Recordings& recordings,
                const record_index::EventsLog* events) {
  platform::ExportFile out(arguments.csv);
  CommandLineWork work(std::string(program_name) + ": writing " + arguments.csv);
  record_index::write_csv(out, recordings, chartview::requested_selection(arguments), work, events);
  out.finish();
}

void export_png(const chartview::Arguments& arguments, const record_index::Recordings& recordings,
                const chartview::View& view, const record_index::EventsLog* events) {
  platform::ExportFile out(arguments.png);
  out.write(view_picture(recordings, view, events));
  if (platform::termination_requested().load()) throw console::UserBreak();
  out.finish();
}

int export_view(const chartview::Arguments& arguments, const record_index::Recordings& recordings,
                const chartview::View& view, const record_index::EventsLog* events) {
  try {
    if (!arguments.csv.empty()) export_csv(arguments, recordings, events);
    if (!arguments.png.empty()) export_png(arguments, recordings, view, events);
  } catch (const console::UserBreak&) {
    return ended_by_signal();
  } catch (const std::exception& error) {
    platform::print_error_line(program_name, error.what());
    return 1;
  }
  return 0;
}

// An export may not overwrite the file it is made from, and only one goes
// to standard output.
void refuse_export_over_input(const chartview::Arguments& arguments) {
  for (const std::string* target : {&arguments.csv, &arguments.png}) {
    const bool to_standard_output = *target == platform::ExportFile::standard_output;
    if (!target->empty() && platform::same_file(to_standard_output ? "/dev/stdout" : *target, arguments.file)) {
      throw console::UsageError("the export " + (to_standard_output ? "to standard output" : *target) +
                                " is the data file itself");
    }
  }
  if (arguments.csv == platform::ExportFile::standard_output && arguments.png == arguments.csv) {
    throw console::UsageError("--csv=- and --png=- cannot both go to standard output");
  }
}

// The data file, its recordings and the reader that brings them in, taken
// up from a saved index when one matches the file.
struct OpenedData {
  explicit OpenedData(const std::string& path)
      : file(path),
        recordings(file),
        reader(file, recordings),
        cache(file.size() >= platform::least_indexed_bytes ? platform::default_cache_folder() : std::string(),
              file.identity()) {
    if (const auto saved = cache.load()) index_kept = record_index::restore_index(*saved, recordings, reader, file);
  }

  // Once the file is read as far as it goes, before a torn last line is
  // counted: the index serves a followed file too.
  void keep_index() {
    if (!index_kept) cache.save(record_index::saved_index(recordings, reader, file));
    index_kept = true;
  }

  platform::FileSource file;
  record_index::Recordings recordings;
  record_index::DataReader reader;
  platform::IndexCache cache;
  bool index_kept = false;
};

// What happened during the recordings, from the events file beside the data
// file as far as it is sound; without one everything shows as it always did.
struct OpenedEvents {
  explicit OpenedEvents(const std::string& data_file_path)
      : file(event_lines::events_file_path(data_file_path)), feed(file) {}

  const record_index::EventsLog* log() const { return file.present() ? &feed.log() : nullptr; }

  platform::FileWhenPresent file;
  record_index::EventsFeed feed;
};

int run_viewer(const chartview::Arguments& arguments, OpenedData& data, std::optional<chartview::View> view,
               OpenedEvents& events, std::vector<char*>& host_arguments) {
  // Events appended to a followed file come as its records do.
  chartview::FileFeed feed(data.reader, &events.feed, arguments.follow, [&data] { data.keep_index(); });
  const bool feeds = arguments.follow || data.reader.behind();
  if (!feeds) data.reader.finish();
  const runner::ProgramInfo program = viewer_program([&](console::Console& console) {
    chartview::Viewer viewer(console, data.recordings);
    viewer.view = view.value_or(chartview::starting_view(data.recordings));
    viewer.events = &events.feed.log();
    chartview::run_viewer(viewer, feeds ? &feed : nullptr);
  });
  return runner::run_program(static_cast<int>(host_arguments.size()), host_arguments.data(), program);
}

runner::RecordingsServing serving_of(const chartview::Arguments& arguments) {
  runner::RecordingsServing serving{*arguments.serve, arguments.serve_auth, {arguments.file}};
  serving.files.insert(serving.files.end(), arguments.more_files.begin(), arguments.more_files.end());
  return serving;
}

// The view the arguments ask for needs the whole file read first: a
// recording by its number, or times.
bool view_needs_whole_file(const chartview::Arguments& arguments) {
  return arguments.recording || arguments.from || arguments.to;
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
    const runner::HostOptions host_options =
        runner::check_host_arguments(host_count, host_arguments.data(), viewer_program({}));
    if (host_options.help || host_options.version) {
      return runner::run_program(host_count, host_arguments.data(), viewer_program({}));
    }
    chartview::check_arguments(arguments);
    refuse_export_over_input(arguments);
    if (arguments.serve) runner::check_recordings_serving(serving_of(arguments));
    if (arguments.ship) runner::parse_ship_url(*arguments.ship);
  } catch (const console::UsageError& error) {
    return usage_error(error.what());
  }
  if (arguments.serve) return runner::serve_recordings(program_name, serving_of(arguments));
  if (arguments.ship) return runner::backfill(program_name, *arguments.ship, chartview::given_files(arguments));
  const bool exports = !arguments.png.empty() || !arguments.csv.empty();
  // A termination signal ends the viewer as a break at any stage: opening the
  // file, reading it, an export.
  platform::TerminationHandlers handlers;
  try {
    OpenedData data(arguments.file);
    std::optional<chartview::View> view;
    if (exports || view_needs_whole_file(arguments)) {
      CommandLineWork work(std::string(program_name) + ": reading " + arguments.file);
      record_index::read_whole_file(data.reader, work);
      data.keep_index();
      if (!arguments.follow) data.reader.finish();
      view = chartview::requested_view(data.recordings, arguments);
    }
    OpenedEvents events(arguments.file);
    if (!arguments.follow) events.feed.finish();
    if (exports) {
      // The interactive view shows the warning on its bottom row instead.
      if (!events.feed.log().warning.empty()) platform::print_error_line(program_name, events.feed.log().warning);
      return export_view(arguments, data.recordings, *view, events.log());
    }
    return run_viewer(arguments, data, view, events, host_arguments);
  } catch (const console::UserBreak&) {
    return ended_by_signal();
  } catch (const console::UsageError& error) {
    return usage_error(error.what());
  } catch (const std::exception& error) {
    platform::print_error_line(program_name, error.what());
    return 2;
  }
}
