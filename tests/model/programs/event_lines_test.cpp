/*
 * Tests the event-line codec from both sides: each event written by line_text must read back equal
 * through read_event_line, lines that break JSON or the event's rules read as a LineFault, and
 * thin or foreign lines read with defaults. read_event_line returns a variant holding either an
 * EventLine or a LineFault, so each check first asserts which alternative came back before
 * comparing. Channel meanings are checked both as exact text and as they read back, and the
 * wall-time helpers are checked for parsing and for advancing a start time while keeping its
 * offset.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "event_lines/event_line.h"
#include "event_lines/line_reading.h"
#include "event_lines/line_text.h"
#include "event_lines/wall_time.h"
#include "quantities/quantity.h"

namespace {

using namespace event_lines;

// Each event the recorder writes, read back from its line: the same event,
// its numbers kept to the line's decimals.
TEST(EventLines, ALineWrittenReadsBackAsTheSameEvent) {
  // The three Moment values land in a line as its time, elapsed and record members, and elapsed is
  // written to two decimals, so 12.3 appears as 12.30.
  const Moment at{"2026-03-07T10:00:01.25+01:00", 12.3, 123};
  // As the restart text further down shows, the full scales and the vertical index are held in
  // volts and written in millivolts, so 5.0f, -2.5f and 1.0f appear as 5000.000, -2500.000 and
  // 1000.000.
  const events::RecordingSettings settings{{true, false}, 0.5f, 4, 5.0f, -2.5f, 1.0f, 30.0f, 560, "3.58 MHz"};
  // A restart carries neither base address nor clock class, so a Restart only compares equal after
  // its round trip if these are already at their empty values.
  events::RecordingSettings chart_settings = settings;
  chart_settings.channel_on = {false, true};
  chart_settings.base_address = 0;  // the start's, not told again
  chart_settings.clock_class.clear();
  events::RecordingSettings meant = settings;
  // Both channels are switched on because meanings are written only for recorded channels; with
  // channel 1 off its meaning would not survive the round trip.
  meant.channel_on = {true, true};
  // A Scaling is written as a unit, a gain and an offset, the same order the later scale text
  // shows.
  meant.meanings[0].scaling = quantities::Scaling{"bar", 20.7, -0.1};
  // A gain of one third, an offset near the bottom of the double range and digits of -1 must all
  // compare equal after reading back.
  meant.meanings[1] = {.quantity = quantities::Quantity::temperature,
                       .unit = "degC",
                       .flags = quantities::Flags{}.add(quantities::Flag::ac).add(quantities::Flag::rms),
                       .digits = -1,
                       .scaling = quantities::Scaling{"%", 1.0 / 3.0, 1e-300}};
  events::RecordingSettings meant_chart = meant;
  meant_chart.base_address = 0;
  meant_chart.clock_class.clear();
  // Every alternative is written with awkward values: UTF-8 file names and notes, quotes, a
  // newline and a backslash inside a message, an empty message, and an event name the reader does
  // not know.
  const EventLine lines[] = {
      Start{at, newest_format, {"chartrec", "1.0.0", "sim", ""}, meant, "run.dat", 0, {}},
      Restart{at, meant_chart},
      Start{at, newest_format, {"chartrec", "1.0.0", "sim", "ch0=sine:1:0.1"}, settings, "R\xc3\x89SULTAT.DAT", 4096,
            {}},
      Start{at, newest_format, {"chartrec", "1.0.0", "ports", ""}, settings, "run.dat", 0, 3512.5},
      Start{at, newest_format, {"chartrec", "1.0.0", "sigrok", "", "demo:samplerate=10"}, settings, "run.dat", 0, {}},
      Restart{at, chart_settings},
      MarkPlaced{at, 9, 122},
      MarkPlaced{at, 3, 122, "reagent \"B\" added \xc2\xb7 \xe8\xa9\xa6\xe8\x96\xac"},
      AlarmChanged{at, {1, events::AlarmKind::below, -250.0f, true, -312.5f, 122, 12.3f}},
      AlarmChanged{at, {0, events::AlarmKind::above, 4999.999f, false, 0.125f, 7, 12.3f}},
      Missed{at, 3, 130, 14.75},
      MeaningChanged{at, 1, 131, meant.meanings[1]},
      MeaningChanged{at, 0, 132, {.quantity = quantities::Quantity::resistance, .unit = "ohm"}},
      Ended{at, events::EndCause::fault, "Disk \"full\"\n\\"},
      Ended{at, events::EndCause::signal, ""},
      OtherEvent{at, "future"},
  };
  for (const EventLine& line : lines) {
    const std::string text = line_text(line);
    // A message holding a newline must still come out as one line, so line_text has to escape it.
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    const auto read = read_event_line(text);
    ASSERT_TRUE(std::holds_alternative<EventLine>(read)) << text;
    EXPECT_EQ(std::get<EventLine>(read), line) << text;
  }
}

// A key's mark has no note, and its line is as it always was.
TEST(EventLines, AMarkWithoutANoteHasNoNoteMember) {
  const Moment at{"2026-03-07T10:00:01.25+01:00", 12.3, 123};
  // The exact text fixes the member order, and it shows that a mark without a note writes no note
  // member at all, not even an empty one.
  EXPECT_EQ(line_text(MarkPlaced{at, 9, 122}),
            R"({"event":"mark","time":"2026-03-07T10:00:01.25+01:00","elapsed":12.30,"record":123,"mark":9,"scan":122})");
  // When a note is given it is placed after scan and closes the object.
  EXPECT_NE(line_text(MarkPlaced{at, 9, 122, "door"}).find(R"("scan":122,"note":"door"})"), std::string::npos);
}

// A line is sound when it is one whole JSON object with the event's name,
// elapsed time and records; a start also needs its layout, a wall time and
// the data file's bytes before it, and one of a newer layout is not read.
TEST(EventLines, ALineThatIsNotSoundIsNotRead) {
  // The prefix leaves the value of an unknown member x open, so each case supplies only a value
  // and the closing brace, and a valid value is simply ignored.
  const std::string mark = R"({"event":"mark","elapsed":1.5,"record":15,"mark":1,"x":)";
  std::string deepest = "0";
  for (int i = 0; i < 15; ++i) deepest = "[" + deepest + "]";
  // Fifteen nested arrays are accepted here, while the case below that adds one more level reads
  // as damaged.
  EXPECT_TRUE(std::holds_alternative<EventLine>(read_event_line(mark + deepest + "}")));
  struct Case {
    std::string line;
    LineFault fault;
  };
  // These cover JSON the grammar forbids, such as leading zeros, a bare dot, a raw tab inside a
  // string, lone surrogates and a number beyond the double range. They also cover required members
  // that are missing or of the wrong type, and a record that is negative or fractional.
  const Case cases[] = {
      {"", LineFault::damaged},
      {"[]", LineFault::damaged},
      {R"("a")", LineFault::damaged},
      {"{", LineFault::damaged},
      {R"({"event":"mark","elapsed":1.5,"record":15}})", LineFault::damaged},
      {R"({"event":"mark","elapsed":1.5,"record":15} x)", LineFault::damaged},
      {R"({"event":"mark","elapsed":1.5,"record":15,})", LineFault::damaged},
      {R"({"event":"mark","elapsed":1.5,"record" 15})", LineFault::damaged},
      {R"({event:"mark","elapsed":1.5,"record":15})", LineFault::damaged},
      {mark + "01}", LineFault::damaged},
      {mark + "1.}", LineFault::damaged},
      {mark + ".5}", LineFault::damaged},
      {mark + "1e}", LineFault::damaged},
      {mark + "-}", LineFault::damaged},
      {mark + "+1}", LineFault::damaged},
      {mark + "tru}", LineFault::damaged},
      {mark + "[1,]}", LineFault::damaged},
      {mark + "\"x\ty\"}", LineFault::damaged},
      {mark + R"("\x"})", LineFault::damaged},
      {mark + R"("\u12"})", LineFault::damaged},
      {mark + R"("\udc00"})", LineFault::damaged},
      {mark + R"("\ud800x"})", LineFault::damaged},
      {mark + "1e999}", LineFault::damaged},
      {mark + "\"open}", LineFault::damaged},
      {mark + "[" + deepest + "]}", LineFault::damaged},
      {R"({"elapsed":1.5,"record":15})", LineFault::damaged},
      {R"({"event":"","elapsed":1.5,"record":15})", LineFault::damaged},
      {R"({"event":"mark","record":15})", LineFault::damaged},
      {R"({"event":"mark","elapsed":"1.5","record":15})", LineFault::damaged},
      {R"({"event":"mark","elapsed":1.5,"record":-1})", LineFault::damaged},
      {R"({"event":"mark","elapsed":1.5,"record":1.5})", LineFault::damaged},
      {R"({"event":"start","time":"2026-03-07T10:00:00.00+00:00","elapsed":0,"record":0,"format":1})",
       LineFault::damaged},
      {R"({"event":"start","time":"yesterday","elapsed":0,"record":0,"format":1,"data_file_bytes_before":0})",
       LineFault::damaged},
      {R"({"event":"start","time":"2026-03-07T10:00:00.00+00:00","elapsed":0,"record":0,"data_file_bytes_before":0})",
       LineFault::damaged},
      {R"({"event":"start","elapsed":0,"record":0,"format":2})", LineFault::newer_format},
  };
  // The format 2 start has no time and no data_file_bytes_before, yet it reads as newer_format, so
  // a newer format is reported ahead of the members a start would otherwise lack.
  for (const Case& c : cases) {
    const auto read = read_event_line(c.line);
    ASSERT_TRUE(std::holds_alternative<LineFault>(read)) << c.line;
    EXPECT_EQ(std::get<LineFault>(read), c.fault) << c.line;
  }
}

// A recording of plain millivolts is written as before meanings were told,
// and read so; a channel not recorded is not told, and a channel whose unit
// could not be one is read as plain millivolts.
TEST(EventLines, MeaningsAreToldOnlyForRecordedChannelsThatAreNotPlainMillivolts) {
  // Channel 1 has a scale but is switched off, so the exact text below has no meanings member at
  // all.
  events::RecordingSettings settings{{true, false}, 0.5f, 4, 5.0f, -2.5f, 1.0f, 30.0f, 560, "3.58 MHz"};
  settings.meanings[1].scaling = quantities::Scaling{"bar", 20.0, 0.0};
  // A named moment: GCC 12's optimised build warns falsely of a moment made
  // in place being read uninitialised.
  const Moment at{"", 1.0, 1};
  const Restart one_channel{at, settings};
  const std::string plain = line_text(one_channel);
  // The empty time string is still written as a time member.
  EXPECT_EQ(plain, R"({"event":"restart","time":"","elapsed":1.00,"record":1,"settings":{"channels":[0],)"
                   R"("plot_interval":0.5,"averaging_count":4,"positive_full_scale_mv":5000.000,)"
                   R"("negative_full_scale_mv":-2500.000,"vertical_index_mv":1000.000,"horizontal_index":30}})");
  settings.channel_on = {true, true};
  const Restart two_channels{at, settings};
  // Once channel 1 is on, both recorded channels are listed, and channel 0 is listed as voltage in
  // mV even though it is plain.
  EXPECT_NE(line_text(two_channels)
                .find(R"("horizontal_index":30,"meanings":[{"channel":0,"quantity":"voltage","unit":"mV"},)"
                      R"({"channel":1,"quantity":"voltage","unit":"mV","scale":{"unit":"bar","gain":20,"offset":0}}]}})"),
            std::string::npos);

  // The list given is placed as the meanings member of a restart with both channels on, and the
  // meanings it reads as are returned.
  const auto meanings_read = [](const std::string& list) {
    const auto read = read_event_line(R"({"event":"restart","elapsed":1,"record":1,"settings":{"channels":[0,1],)"
                                      R"("meanings":)" + list + "}}");
    return std::get<Restart>(std::get<EventLine>(read)).settings.meanings;
  };
  const quantities::ChannelMeanings plain_meanings{};
  // A line with no meanings member reads back as the default meanings for every channel.
  EXPECT_EQ(std::get<Restart>(std::get<EventLine>(read_event_line(plain))).settings.meanings, plain_meanings);
  // An empty list and a value that is not a list also leave every channel at its default.
  EXPECT_EQ(meanings_read("[]"), plain_meanings);
  EXPECT_EQ(meanings_read("7"), plain_meanings);
  // Entries are dropped for a unit with a space or angle brackets, for channel 2, for a missing
  // channel and for a bare number.
  EXPECT_EQ(meanings_read(R"([{"channel":1,"quantity":"voltage","unit":"m V"},{"channel":2,"unit":"A"},)"
                          R"({"channel":0,"unit":"<b>"},{"unit":"A"},3])"),
            plain_meanings);
  // A newer program's quantity or flag, or a scale that cannot be, is
  // passed over; the unit is kept.
  const quantities::ChannelMeanings read = meanings_read(
      R"([{"channel":1,"quantity":"luminance","unit":"lx","flags":["ac","glow"],"digits":2.5,)"
      R"("scale":{"unit":"klx","gain":0,"offset":0}}])");
  // Channel 0 is not listed, so it keeps its default meaning.
  EXPECT_EQ(read[0], quantities::ChannelMeaning{});
  // For the entry given, the unknown quantity reads as other, the unknown flag and the fractional
  // digits are dropped, and the zero-gain scale is discarded.
  EXPECT_EQ(read[1], (quantities::ChannelMeaning{.quantity = quantities::Quantity::other,
                                                 .unit = "lx",
                                                 .flags = quantities::Flags{}.add(quantities::Flag::ac)}));
}

// A meter's switch turned: the channel's new meaning, as a start tells it.
TEST(EventLines, AChangeOfMeaningIsALineOfItsOwn) {
  const quantities::ChannelMeaning degrees{.quantity = quantities::Quantity::temperature,
                                           .unit = "degF",
                                           .flags = quantities::Flags{}.add(quantities::Flag::hold),
                                           .digits = 1};
  const Moment at{"2026-03-07T10:00:01.25+01:00", 12.3, 123};
  const MeaningChanged change{at, 1, 124, degrees};
  // Unlike the nested scale inside settings, a meaning change places quantity, unit, flags and
  // digits directly in the event object, after channel and scan.
  EXPECT_EQ(line_text(change),
            R"({"event":"meaning","time":"2026-03-07T10:00:01.25+01:00","elapsed":12.30,"record":123,)"
            R"("channel":1,"scan":124,"quantity":"temperature","unit":"degF","flags":["hold"],"digits":1})");
  // One that does not say which channel, or to what, is passed over.
  const Moment read_at{"", 1.0, 1};
  const OtherEvent passed_over{read_at, "meaning"};
  // Channel 2, a missing channel, and a unit with a space each turn the whole event into an
  // OtherEvent named meaning, rather than a change with default values.
  for (const char* members : {R"("channel":2,"unit":"A")", R"("unit":"A")", R"("channel":0,"unit":"a b")"}) {
    const auto read = read_event_line(std::string(R"({"event":"meaning","elapsed":1,"record":1,)") + members + "}");
    EXPECT_EQ(std::get<EventLine>(read), EventLine(passed_over)) << members;
  }
}

// What another program or an older one wrote: members not given are the
// event's defaults, escapes are read as UTF-8, and an alarm that does not
// say which alarm it is, or how it stands, is passed over.
TEST(EventLines, AThinLineReadsWithDefaults) {
  const Moment at{"", 2.5, 25};
  struct Case {
    std::string line;
    EventLine event;
  };
  // Whitespace around the object is accepted and 25e-1 reads as 2.5. A mark giving only a mark
  // number reads as mark 0 and scan 0, escapes including a surrogate pair are read into UTF-8
  // bytes, and an unknown cause reads as no cause. When event appears twice, the later value names
  // the event.
  const Case cases[] = {
      {R"( {"event":"restart","elapsed":25e-1,"record":25} )", Restart{at, {}}},
      {R"({"event":"mark","elapsed":2.5,"record":25,"mark":12})", MarkPlaced{at, 0, 0}},
      {R"({"event":"end","elapsed":2.5,"record":25,"message":"\u00e9\ud83d\ude00\/"})",
       Ended{at, std::nullopt, "\xc3\xa9\xf0\x9f\x98\x80/"}},
      {R"({"event":"end","elapsed":2.5,"record":25,"cause":"unplugged"})", Ended{at, std::nullopt, ""}},
      {R"({"event":"alarm","elapsed":2.5,"record":25,"channel":0,"active":true})", OtherEvent{at, "alarm"}},
      {R"({"event":"alarm","elapsed":2.5,"record":25,"channel":2,"kind":"above","active":true})",
       OtherEvent{at, "alarm"}},
      {R"({"event":"alarm","elapsed":2.5,"record":25,"channel":1,"kind":"above","active":"yes"})",
       OtherEvent{at, "alarm"}},
      {R"({"event":"future","elapsed":2.5,"record":25,"what":{"x":[1,"2",{}]},"event":"later"})",
       OtherEvent{at, "later"}},
  };
  for (const Case& c : cases) {
    const auto read = read_event_line(c.line);
    ASSERT_TRUE(std::holds_alternative<EventLine>(read)) << c.line;
    EXPECT_EQ(std::get<EventLine>(read), c.event) << c.line;
  }
  // This start has only the members a start requires, so every other field of the expected Start
  // stays at its default.
  const auto start = read_event_line(
      R"({"event":"start","time":"2026-03-07T10:00:00.00+00:00","elapsed":0,"record":7,"format":1,)"
      R"("data_file_bytes_before":840})");
  ASSERT_TRUE(std::holds_alternative<EventLine>(start));
  // Member by member: GCC 12 takes a string of the whole aggregate for
  // uninitialized in the optimised build.
  Start expected;
  expected.at = {"2026-03-07T10:00:00.00+00:00", 0.0, 7};
  expected.format = 1;
  expected.data_file_bytes_before = 840;
  EXPECT_EQ(std::get<EventLine>(start), EventLine(expected));
}

TEST(WallTime, ReadAndWrittenWithItsOffset) {
  struct Case {
    std::string_view start;
    double seconds;
    std::string_view text;
  };
  // Each case adds the seconds to the start and writes the result in hundredths, so 12.345 shows
  // as 12.35. A non-leap February's end rolls over into March with the -05:30 offset kept, and in
  // a leap year two days from the 28th pass through the 29th.
  const Case cases[] = {
      {"2026-03-07T10:00:00.00+00:00", 0.0, "2026-03-07T10:00:00.00+00:00"},
      {"2026-03-07T10:00:00.00+01:00", 12.345, "2026-03-07T10:00:12.35+01:00"},
      {"2026-02-28T23:59:59.99-05:30", 0.01, "2026-03-01T00:00:00.00-05:30"},
      {"2024-02-28T12:00:00.00+00:00", 86400.0 * 2, "2024-03-01T12:00:00.00+00:00"},
  };
  for (const Case& c : cases) {
    const auto start = parse_wall_time(c.start);
    ASSERT_TRUE(start) << c.start;
    EXPECT_EQ(wall_time_text(*start, c.seconds), c.text) << c.start;
  }
  // Parsing is refused for an empty text, a missing offset, a space in place of T, a day February
  // lacks, hour 24, an offset sign other than + or -, and a non-digit inside the minutes.
  for (std::string_view bad : {"", "2026-03-07T10:00:00.00", "2026-03-07 10:00:00.00+00:00",
                               "2026-02-30T10:00:00.00+00:00", "2026-03-07T24:00:00.00+00:00",
                               "2026-03-07T10:00:00.00*01:00", "2026-03-07T10:0a:00.00+00:00"}) {
    EXPECT_FALSE(parse_wall_time(bad)) << bad;
  }
}

}  // namespace
