/*
 * Checks chartrec's chart screen through `ChartrecRun` key scripts: the legend text and colours on
 * rows 27 to 29, the grid dots and the axis ticks. It also checks the chart functions
 * `vertical_grid_step`, `horizontal_grid`, `is_grid_column` and `plot_row_for` with tables that
 * reach their clamps and extreme floats. `start_keys` begins a recording, and a script that runs
 * out ends the run as a user break.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "chart/grid.h"
#include "chart/scaling.h"
#include "tests/chartrec_scenario.h"

namespace {

using chartrec_testing::ChartrecRun;
using chartrec_testing::End;
using chartrec_testing::start_keys;

// Palette indexes the pixel and colour checks compare against.
constexpr int green = 2;
constexpr int orange = 3;
constexpr int grey = 7;
constexpr int white = 15;

// A row laid out from (column, text) pieces, padded to 80.
std::string row_of(std::initializer_list<std::pair<int, std::string>> pieces) {
  std::string row(80, ' ');
  for (const auto& [column, text] : pieces) row.replace(column - 1, text.size(), text);
  return row;
}

// For example, `multiples(40, 399)` gives 0, 40, …, 360.
std::vector<int> multiples(int step, int last) {
  std::vector<int> values;
  for (int v = 0; v <= last; v += step) values.push_back(v);
  return values;
}

// The chart as set up, with its first scan taken: the script runs out
// before the second one is due.
TEST(ChartrecChart, SetUpWithStartUpSettings) {
  ChartrecRun run(start_keys("") + "{wait 0.05}");
  ASSERT_EQ(run.end, End::user_break);
  ASSERT_EQ(run.screen().mode(), console::ScreenMode::chart);
  EXPECT_EQ(run.row(27), row_of({{1, "0=       0.000"}, {17, "1="}, {40, "AVERAGING =  1 "}}));
  EXPECT_EQ(run.row(28), row_of({{1, "    63.900 sec/screen"}, {28, "Plus  FS   5000.000 mv  "},
                                 {55, "Horiz    10.000 sec/div"}}));
  EXPECT_EQ(run.row(29), row_of({{1, "SCAN #      1  "}, {20, "Exit"}, {28, "Minus FS  -5000.000 mv"},
                                 {55, "Vert   1000.000 mv/div"}}));
  EXPECT_EQ(run.colour(27, 1), 10);
  EXPECT_EQ(run.colour(27, 17), 11);
  EXPECT_EQ(run.colour(27, 40), grey);
  for (int column : {28, 55}) EXPECT_EQ(run.colour(28, column), orange) << column;
  for (int column : {20, 28, 55}) EXPECT_EQ(run.colour(29, column), orange) << column;
  for (int column : {29, 56}) EXPECT_EQ(run.colour(28, column), grey) << column;
  for (int column : {1, 21, 29, 56}) EXPECT_EQ(run.colour(29, column), grey) << column;
  EXPECT_EQ(run.screen().palette()[orange], (console::Rgb6{63, 35, 0}));
  EXPECT_EQ(run.screen().current_colour(), grey);

  // Grid dots every 100 columns and 40 rows, white ticks on both axes.
  EXPECT_EQ(run.rows_in_colour(100, white), multiples(40, 399));
  EXPECT_EQ(run.rows_in_colour(600, white), multiples(40, 399));
  EXPECT_TRUE(run.rows_in_colour(50, white).empty());
  EXPECT_TRUE(run.rows_in_colour(639, white).empty());
  EXPECT_TRUE(run.rows_in_colour(3, white).empty());
  // On the left axis, grid rows get white ticks one pixel either side; every other row of the axis
  // is green. Below the plot, row 401, nothing is drawn.
  for (int y : {0, 1, 39, 40, 41, 359, 360, 361}) EXPECT_EQ(run.pixel(0, y), white) << y;
  for (int y : {2, 38, 42, 362, 399}) EXPECT_EQ(run.pixel(0, y), green) << y;
  EXPECT_EQ(run.pixel(0, 401), 0);
  // The bottom axis follows the same pattern at columns 0, 100 and 600.
  for (int x : {0, 1, 99, 100, 101, 599, 600, 601}) EXPECT_EQ(run.pixel(x, 400), white) << x;
  for (int x : {2, 98, 102, 602, 639}) EXPECT_EQ(run.pixel(x, 400), green) << x;
}

TEST(ChartrecChart, FirstScanDrawsAStrokeAtColumnsOneAndTwo) {
  // A 10 s interval: the first scan is taken at once, the second not within
  // the wait.
  ChartrecRun run("210{Enter}" + start_keys("") + "{wait 5}");
  EXPECT_EQ(run.row(29).substr(0, 15), "SCAN #      1  ");
  EXPECT_EQ(run.row(27).substr(0, 14), "0=       0.000");
  EXPECT_EQ(run.colour(27, 14), 10);
  // Rows 200 in colour 10 are the stroke for 0 V, midway between ±5000 mV; colour 10 is also
  // channel 0's legend colour.
  EXPECT_EQ(run.rows_in_colour(1, 10), std::vector<int>{200});
  EXPECT_EQ(run.rows_in_colour(2, 10), std::vector<int>{200});
  EXPECT_TRUE(run.rows_in_colour(3, 10).empty());
  // Column 4, beyond the stroke, is in colour 1 over all 400 rows.
  EXPECT_EQ(run.rows_in_colour(4, 1).size(), 400u);
  // 639 columns × 10 s gives 6390 sec/screen, and 100 columns per division × 10 s gives 1000
  // sec/div.
  EXPECT_EQ(run.row(28).substr(0, 21), "  6390.000 sec/screen");
  EXPECT_EQ(run.row(28).substr(54, 23), "Horiz  1000.000 sec/div");
}

TEST(ChartrecChart, LegendShowsTheAveragingCount) {
  ChartrecRun run("35000{Enter}" + start_keys("") + "{wait 0.2}");
  // An averaging count entered before the start is shown in the legend.
  EXPECT_EQ(run.row(27).substr(39, 19), "AVERAGING =  5000  ");
}

TEST(ChartrecChart, DisplayWithoutGraphicsEndsTheProgramWithItsMessage) {
  // With `chart_mode` false, the run fails back to text mode with a single message line.
  ChartrecRun run(start_keys("") + "{wait 1}", "", platform::VirtualClock::default_start, {.chart_mode = false});
  EXPECT_EQ(run.end, End::failed_end);
  EXPECT_EQ(run.screen().mode(), console::ScreenMode::text);
  EXPECT_EQ(run.row(1), row_of({{1, " VGA Video required"}}));
  EXPECT_EQ(run.row(2), std::string(80, ' '));
}

TEST(ChartrecChart, IntervalTooLongForTheLegendStillGivesAChart) {
  ChartrecRun run("23E38{Enter}" + start_keys("") + "{wait 1}");
  EXPECT_EQ(run.end, End::user_break);
  // When the sec/screen figure is too large for its field, a '%' stands in its first column, and
  // the chart is still drawn.
  EXPECT_EQ(run.row(28)[0], '%');
  EXPECT_EQ(run.row(28).substr(54, 5), "Horiz");
  EXPECT_EQ(run.rows_in_colour(4, 1).size(), 400u);
}

TEST(ChartrecChart, VerticalGridStepStaysWithinItsRange) {
  const float huge = std::numeric_limits<float>::max();
  struct Case {
    float positive, negative, index;
    int step;
  };
  // These rows fit 399 rows divided by (range / index), rounded and clamped to 1 to 399. For
  // example, 10 V / 1 gives 39.9, so 40; 10 / 0.25 gives 9.975, so 10; 10 / 20 would give 798, so
  // 399. A zero or inverted range gives 399.
  const Case cases[] = {
      {5.0f, -5.0f, 1.0f, 40},       {5.0f, -5.0f, 0.25f, 10},  {5.0f, -5.0f, 20.0f, 399},
      {5.0f, -5.0f, 0.001f, 1},      {6.0f, 5.0f, 1.0f, 399},   {5.0f, 5.0f, 1.0f, 399},
      {huge, -huge, 1e-45f, 1},      {huge, -huge, huge, 200},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chart::vertical_grid_step(c.positive, c.negative, c.index), c.step)
        << c.positive << " " << c.negative << " " << c.index;
  }
}

TEST(ChartrecChart, HorizontalGridChoosesTheIndexAndStaysWithinItsRange) {
  const float infinity = std::numeric_limits<float>::infinity();
  struct Case {
    float seconds_per_screen, index;
    float effective;
    int step;
  };
  // With index 0, the rows show index 1 chosen for a screen of up to 40 s and 10 above it. The
  // step is 639 × index / seconds, rounded and clamped to 1 to 639. For example, 639 × 10 / 63.9 =
  // 100; 639 / 40 = 15.975, so 16; 6390 / 40.5 ≈ 157.8, so 158. A given index is kept as it is.
  const Case cases[] = {
      {63.9f, 0.0f, 10.0f, 100},
      {static_cast<float>(639 * 0.05494505167007446), 0.0f, 1.0f, 18},
      {40.0f, 0.0f, 1.0f, 16},
      {40.5f, 0.0f, 10.0f, 158},
      {63.9f, 7.5f, 7.5f, 75},
      {63.9f, 10000.0f, 10000.0f, 639},
      {-63.9f, 0.0f, 1.0f, 1},
      {1e-36f, 0.0f, 1.0f, 639},
      {3e38f, 1e-45f, 1e-45f, 1},
      {infinity, 5.0f, 5.0f, 1},
  };
  for (const Case& c : cases) {
    const chart::HorizontalGrid grid = chart::horizontal_grid(c.seconds_per_screen, c.index);
    EXPECT_EQ(grid.effective_index, c.effective) << c.seconds_per_screen << " " << c.index;
    EXPECT_EQ(grid.step, c.step) << c.seconds_per_screen << " " << c.index;
  }
  // Infinity with index 0 still gives a step of 1.
  EXPECT_EQ(chart::horizontal_grid(infinity, 0.0f).step, 1);
}

TEST(ChartrecChart, GridColumnsAreWholeMultiplesOfTheStep) {
  // A column is on the grid when it is a whole multiple of the step, 0 included.
  EXPECT_TRUE(chart::is_grid_column(100, 100));
  EXPECT_TRUE(chart::is_grid_column(0, 18));
  EXPECT_TRUE(chart::is_grid_column(36, 18));
  EXPECT_FALSE(chart::is_grid_column(99, 100));
  EXPECT_TRUE(chart::is_grid_column(2, 1));
}

TEST(ChartrecChart, PlotRowsBetweenTheFullScales) {
  struct Case {
    float voltage, positive, negative;
    int row;
  };
  // The row is (positive − voltage) / (positive − negative) × 399, rounded and clamped to 0 to
  // 399. For example, 2.5 V in ±5 gives 99.75, so 100; −2.5 V gives 299.25, so 299.
  const Case cases[] = {
      {0.0f, 5.0f, -5.0f, 200},  {2.5f, 5.0f, -5.0f, 100}, {-2.5f, 5.0f, -5.0f, 299},
      {-5.0f, 5.0f, -5.0f, 399}, {-9.0f, 5.0f, -5.0f, 399}, {5.0f, 5.0f, -5.0f, 0},
      {7.0f, 5.0f, -5.0f, 0},    {0.5f, 1.0f, 0.0f, 200},   {3.0f, 1.0f, 0.0f, 0},
      {-0.2f, 1.0f, 0.0f, 399},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chart::plot_row_for(c.voltage, c.positive, c.negative), c.row) << c.voltage;
  }
}

}  // namespace
