/*
 * Checks the text sent to the store in line protocol form. record_fields parses a data-file line
 * into its elapsed seconds and channel values. The append functions and RecordLineWriter turn
 * records, marks and alarm changes into tagged lines, each ending with a millisecond timestamp. A
 * record gives one line per channel switched on. Tag values escape spaces, commas, equals signs
 * and backslashes, and a line end becomes an escaped space.
 */
#include <gtest/gtest.h>

#include <string>

#include "outlets/ship/line_protocol.h"

namespace outlets::ship {
namespace {

const SeriesTags tags{"rig-1", "run.dat"};
// Base time in milliseconds; timestamp_ms adds a record's elapsed seconds to it, so 1.50 s gives
// 1772874001500.
constexpr std::int64_t at = 1772874000000;

TEST(ShipLines, RecordLinesCarryTheFileValuesAndTheirChannel) {
  struct Case {
    const char* line;
    std::array<bool, 2> channels;
    const char* lines;
  };
  // The channels array picks which values become lines. Values are written in their shortest form,
  // not with the file's digits: 0.000 becomes 0 and -0.500 becomes -0.5.
  const Case cases[] = {
      {"    1.50  1234.567 \r", {true, false}, "chartrec,host=rig-1,file=run.dat,channel=0 reading_mv=1234.567 1772874001500\n"},
      {"    1.50    -0.500 \r", {false, true}, "chartrec,host=rig-1,file=run.dat,channel=1 reading_mv=-0.5 1772874001500\n"},
      {"    0.01     0.000    12.001 \r", {true, true},
       "chartrec,host=rig-1,file=run.dat,channel=0 reading_mv=0 1772874000010\n"
       "chartrec,host=rig-1,file=run.dat,channel=1 reading_mv=12.001 1772874000010\n"},
      // A value too wide for its field, in the overflow form.
      {"99999.99 %123456.789 \r", {true, false},
       "chartrec,host=rig-1,file=run.dat,channel=0 reading_mv=123456.789 1772973999990\n"},
  };
  for (const Case& c : cases) {
    const auto record = record_fields(c.line);
    ASSERT_TRUE(record) << c.line;
    std::string out;
    // The timestamp is worked out by the caller and passed in, so append_record_lines only
    // formats.
    append_record_lines(out, tags, *record, c.channels, timestamp_ms(at, record->elapsed));
    EXPECT_EQ(out, c.lines) << c.line;
  }
}

TEST(ShipLines, LinesThatAreNotRecordsGiveNothing) {
  // Rejected are an empty line, blanks only, a time with no value, a word, four columns where at
  // most a time and two values fit, and infinite or NaN values.
  for (const char* line : {"", "   \r", "1.00", "abc 1.0", "1.0 2.0 3.0 4.0", "1.0 inf", "1.0 nan"}) {
    EXPECT_FALSE(record_fields(line)) << line;
  }
}

TEST(ShipLines, TagsEscapeTheProtocolsSeparatorsAndLineEnds) {
  const auto record = record_fields("0.00 1.000");
  ASSERT_TRUE(record);
  std::string out;
  // The newline inside the file tag comes out as an escaped space, so the output stays one line.
  append_record_lines(out, {"lab pc,2", "a=b\\c\nd.dat"}, *record, {true, false}, at);
  EXPECT_EQ(out, "chartrec,host=lab\\ pc\\,2,file=a\\=b\\\\c\\ d.dat,channel=0 reading_mv=1 1772874000000\n");
}

// A channel's meaning in its lines: millivolts unscaled as ever, whatever
// else is said of them; any other told by its quantity and unit.
TEST(ShipLines, AChannelOtherThanPlainMillivoltsCarriesItsQuantityAndUnit) {
  // Flags and digits alone leave the line plain: reading_mv with no quantity or unit tag.
  quantities::ChannelMeaning instrument_volts;
  instrument_volts.flags.add(quantities::Flag::dc);
  instrument_volts.digits = 3;
  quantities::ChannelMeaning pressure;
  // For a voltage channel the scale works on volts: 2500 mV is 2.5 V, times 20 plus 0 gives
  // scaled=50.
  pressure.scaling = quantities::Scaling{"bar", 20.0, 0.0};
  quantities::ChannelMeaning temperature{quantities::Quantity::temperature, "degC"};
  quantities::ChannelMeaning humidity{quantities::Quantity::relative_humidity, "%"};
  // A non-voltage reading is scaled as read: 2500 times 2 gives scaled=5000, and the % unit
  // becomes the field name reading_pct.
  humidity.scaling = quantities::Scaling{"%", 2.0, 0.0};
  // A scale is in volts: a channel turned to ohms ships its ohms unscaled.
  const quantities::ChannelMeaning ohms = quantities::with_scaling(
      {quantities::Quantity::resistance, "ohm"}, quantities::Scaling{"bar", 20.0, 0.0});
  struct Case {
    quantities::ChannelMeaning meaning;
    const char* line;
  };
  const Case cases[] = {
      {instrument_volts, "chartrec,host=rig-1,file=run.dat,channel=0 reading_mv=2500 1772874000000\n"},
      {pressure, "chartrec,host=rig-1,file=run.dat,channel=0,quantity=voltage,unit=bar reading_mv=2500,scaled=50 "
                 "1772874000000\n"},
      {temperature, "chartrec,host=rig-1,file=run.dat,channel=0,quantity=temperature,unit=degC reading_degC=2500 "
                    "1772874000000\n"},
      {humidity, "chartrec,host=rig-1,file=run.dat,channel=0,quantity=relative_humidity,unit=% reading_pct=2500,"
                 "scaled=5000 1772874000000\n"},
      {ohms, "chartrec,host=rig-1,file=run.dat,channel=0,quantity=resistance,unit=ohm reading_ohm=2500 "
             "1772874000000\n"},
  };
  const auto record = record_fields("    0.00  2500.000 ");
  ASSERT_TRUE(record);
  for (const Case& c : cases) {
    std::string out;
    // The writer takes the tags and the meanings of both channels once, the second meaning left
    // default, then appends the lines of each record.
    RecordLineWriter(tags, {c.meaning, {}}).append(out, *record, {true, false}, at);
    EXPECT_EQ(out, c.line);
  }
}

TEST(ShipLines, MarksAndAlarmChangesAreLinesOfTheirOwn) {
  std::string out;
  // A mark line carries no channel tag. Mark and scan are integer fields with the i suffix, and an
  // empty note adds no note tag.
  append_mark_line(out, tags, 3, 120, "", at + 12000);
  events::AlarmChange change;
  change.channel = 1;
  change.kind = events::AlarmKind::below;
  // Thresholds and readings chosen exact in float, so -250.5 and -300.25 print without rounding
  // noise.
  change.threshold_millivolts = -250.5f;
  change.active = true;
  change.millivolts = -300.25f;
  append_alarm_line(out, tags, change, at + 13000);
  EXPECT_EQ(out,
            "chartrec_mark,host=rig-1,file=run.dat mark=3i,scan=120i 1772874012000\n"
            "chartrec_alarm,host=rig-1,file=run.dat,channel=1,kind=below active=1i,threshold_mv=-250.5,"
            "reading_mv=-300.25 1772874013000\n");
}

// A note is a tag, its separators escaped: the store gives the label back
// as typed. A mark without one has the line it always had.
TEST(ShipLines, AMarksNoteIsATagWithItsSeparatorsEscaped) {
  struct Case {
    const char* note;
    const char* tags;
  };
  // Each case pairs a note with its expected tag text. Quotes pass through unchanged. Spaces,
  // commas, equals signs and backslashes are escaped, leading and trailing spaces are kept, and
  // non-ASCII text passes as typed.
  const Case cases[] = {
      {"door opened", ",note=door\\ opened"},
      {"he said \"hi\", a=b", ",note=he\\ said\\ \"hi\"\\,\\ a\\=b"},
      {" C:\\temp\\ ", ",note=\\ C:\\\\temp\\\\\\ "},
      {"Reagenz zugegeben, 25 °C, 日本語", ",note=Reagenz\\ zugegeben\\,\\ 25\\ °C\\,\\ 日本語"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_mark_line(out, tags, 4, 7, c.note, at);
    EXPECT_EQ(out, std::string("chartrec_mark,host=rig-1,file=run.dat") + c.tags + " mark=4i,scan=7i 1772874000000\n")
        << c.note;
  }
}

}  // namespace
}  // namespace outlets::ship
