/*
 * Writes a viewer's CSV and PNG exports without any display. export_view runs the CSV export
 * first, then the PNG. A termination during either gives ended_by_signal's status, and any other
 * exception is printed and gives 1. refuse_export_over_input refuses an export whose target is the
 * data file itself, or both exports sent to standard output.
 */
#include "runner/view_exports.h"

#include <atomic>
#include <string>

#include "chartview/view_drawing.h"
#include "platform/clocks/virtual_clock.h"
#include "platform/error_line.h"
#include "platform/files/export_file.h"
#include "platform/files/file_source.h"
#include "platform/files/posix_file_system.h"
#include "platform/headless/headless_host.h"
#include "platform/picture/psf_font.h"
#include "platform/picture/screen_dump.h"
#include "platform/signals/termination.h"
#include "record_index/csv_export.h"
#include "runner/long_work_progress.h"

namespace runner {
namespace {

// The view drawn on a console that no display shows, as a screen dump's
// picture would be.
std::string view_picture(const console::ProgramIdentity& viewer, const record_index::Recordings& recordings,
                         chartview::View view, const record_index::EventsLog* events) {
  // The console is built over a headless host on a virtual clock, with a flag that nothing sets,
  // so drawing the view needs no terminal and no real time. Its screen is then turned into PNG
  // bytes with the same glyphs.
  platform::VirtualClock clock;
  const platform::PsfGlyphSource glyphs = platform::load_pc_glyphs();
  const std::atomic<bool> never{false};
  platform::HeadlessHost display(clock, {}, glyphs, never);
  platform::PosixFileSystem files;
  console::Console console({display, display, clock}, glyphs, files, viewer);
  chartview::draw_view(console, recordings, view, events);
  return platform::png_bytes(platform::screen_image(console.screen(), glyphs));
}

void export_csv(const console::ProgramIdentity& viewer, const chartview::Arguments& arguments,
                const record_index::Recordings& recordings, const record_index::EventsLog* events) {
  platform::ExportFile out(arguments.csv);
  LongWorkProgress work(viewer.name + ": writing " + arguments.csv);
  record_index::write_csv(out, recordings, chartview::requested_selection(arguments), work, events);
  // finish is reached only when write_csv returns; an exception leaves it uncalled.
  out.finish();
}

void export_png(const console::ProgramIdentity& viewer, const chartview::Arguments& arguments,
                const record_index::Recordings& recordings, const chartview::View& view,
                const record_index::EventsLog* events) {
  platform::ExportFile out(arguments.png);
  out.write(view_picture(viewer, recordings, view, events));
  // A termination during drawing is noticed only here, after the picture is written, and it skips
  // finish.
  if (platform::termination_requested().load()) throw console::UserBreak();
  out.finish();
}

}  // namespace

void refuse_export_over_input(const chartview::Arguments& arguments) {
  for (const std::string* target : {&arguments.csv, &arguments.png}) {
    // Standard output is compared as /dev/stdout, so --csv=- whose output is redirected onto the
    // data file itself is refused as well.
    const bool to_standard_output = *target == platform::ExportFile::standard_output;
    if (!target->empty() && platform::same_file(to_standard_output ? "/dev/stdout" : *target, arguments.file)) {
      throw console::UsageError("the export " + (to_standard_output ? "to standard output" : *target) +
                                " is the data file itself");
    }
  }
  // Both targets being the standard-output marker would interleave two exports in one stream.
  if (arguments.csv == platform::ExportFile::standard_output && arguments.png == arguments.csv) {
    throw console::UsageError("--csv=- and --png=- cannot both go to standard output");
  }
}

int export_view(const console::ProgramIdentity& viewer, const chartview::Arguments& arguments,
                const record_index::Recordings& recordings, const chartview::View& view,
                const record_index::EventsLog* events) {
  try {
    // The CSV goes first, so a failure in it leaves the PNG unwritten.
    if (!arguments.csv.empty()) export_csv(viewer, arguments, recordings, events);
    if (!arguments.png.empty()) export_png(viewer, arguments, recordings, view, events);
  } catch (const console::UserBreak&) {
    return ended_by_signal(viewer.name);
  } catch (const std::exception& error) {
    platform::print_error_line(viewer.name, error.what());
    return 1;
  }
  return 0;
}

}  // namespace runner
