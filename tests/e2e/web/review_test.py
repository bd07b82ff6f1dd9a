"""A large finished recording reviewed from the page in a real browser
(headless Chromium), served by the viewer on loopback: a one-scan spike in
the middle of ten million records shows in the whole file's view, reads
exactly once zoomed on, the span's CSV is the viewer's own, and the events
file's marks and alarm span are drawn."""

import datetime
import math
import mmap
import os
import subprocess
import tempfile
import unittest
import urllib.parse

import served

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
except ImportError:
    webdriver = None

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

RECORDS = 10_000_000
INTERVAL_HUNDREDTHS = 5
SINE_PERIOD = 20000
SPIKE_RECORD = 5_003_210
SPIKE_TEXT = "4321.123"
START_WALL = datetime.datetime(2026, 3, 7, 10, 0, tzinfo=datetime.timezone(datetime.timedelta(hours=1)))
MARKS = {2_000_000: 1, 8_000_000: 2}  # record: mark number
ALARM_RECORDS = (4_000_000, 4_010_000)  # on, off
CHART_COLUMNS = 640
CHART_ROWS = 400  # rows 0 to 399 between the full scales
PLUS_MV, MINUS_MV = 5000.0, -5000.0

# Per chart column, the rows that hold pixels of the given colour.
ROWS_BY_COLUMN = """
const [red, green, blue] = arguments[0];
const pixels = document.getElementById('chart').getContext('2d').getImageData(0, 0, 640, 401).data;
const rows = Array.from({length: 640}, () => []);
for (let i = 0; i < pixels.length; i += 4) {
  if (pixels[i] === red && pixels[i + 1] === green && pixels[i + 2] === blue) rows[(i / 4) % 640].push(Math.floor(i / 4 / 640));
}
return rows;
"""
TRACE_0 = (85, 255, 85)
MARK = (255, 255, 85)
ALARM = (255, 85, 85)


def time_text(record):
    """The record's time field as the recorder writes it: hundredths, a
    value too wide for its field after a "%"."""
    hundredths = record * INTERVAL_HUNDREDTHS
    text = "%d.%02d" % (hundredths // 100, hundredths % 100)
    return text.rjust(8) if len(text) <= 8 else "%" + text


def seconds_of(record):
    return record * INTERVAL_HUNDREDTHS / 100


def write_recording(folder):
    """The data file, a slow sine with one spike, and its events file."""
    readings = ["%9.3f" % (1000 * math.sin(2 * math.pi * k / SINE_PERIOD)) for k in range(SINE_PERIOD)]
    path = os.path.join(folder, "month.txt")
    with open(path, "w", newline="") as f:
        lines = []
        for record in range(RECORDS):
            reading = SPIKE_TEXT.rjust(9) if record == SPIKE_RECORD else readings[record % SINE_PERIOD]
            lines.append("%s %s \r\n" % (time_text(record), reading))
            if len(lines) == 100_000:
                f.write("".join(lines))
                lines = []
        f.write("".join(lines))

    def moment(record):
        wall = (START_WALL + datetime.timedelta(seconds=seconds_of(record))).strftime("%Y-%m-%dT%H:%M:%S.00%z")
        return '"time":"%s:%s","elapsed":%.2f,"record":%d' % (wall[:-2], wall[-2:], seconds_of(record), record)

    events = ['{"event":"start",%s,"format":1,"program":"chartrec","version":"1.0.0","settings":{"channels":[0],'
              '"plot_interval":0.05,"averaging_count":1,"positive_full_scale_mv":%.3f,"negative_full_scale_mv":%.3f,'
              '"vertical_index_mv":1000.000,"horizontal_index":0},"base_address":560,"clock_class":"3.58 MHz",'
              '"board":"sim","sim":"ch0=sine","data_file":"month.txt","data_file_bytes_before":0}'
              % (moment(0), PLUS_MV, MINUS_MV)]
    for record, mark in MARKS.items():
        events.append('{"event":"mark",%s,"mark":%d,"scan":%d}' % (moment(record), mark, record))
    for record, active in zip(ALARM_RECORDS, ("true", "false")):
        events.append('{"event":"alarm",%s,"channel":0,"kind":"above","threshold_mv":900.000,"active":%s,'
                      '"millivolts":950.000,"scan":%d}' % (moment(record), active, record))
    events.append('{"event":"end",%s,"cause":"exit_key"}' % moment(RECORDS))
    with open(path + ".events", "w") as f:
        f.write("\n".join(events) + "\n")
    return path


def column_of(seconds, start, end):
    return min(CHART_COLUMNS - 1, int((seconds - start) / (end - start) * CHART_COLUMNS))


def row_of(millivolts):
    return min(CHART_ROWS - 1, max(0, round((PLUS_MV - millivolts) / (PLUS_MV - MINUS_MV) * (CHART_ROWS - 1))))


@unittest.skipUnless(served.CHARTVIEW, "needs CHARTVIEW_BINARY")
@unittest.skipUnless(webdriver and os.access(CHROMIUM, os.X_OK) and os.access(CHROMEDRIVER, os.X_OK),
                     "needs chromium, chromium-driver and python3-selenium")
class ReviewPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="model627-review-")
        cls.data_file = write_recording(cls.folder.name)
        cls.viewer = served.ServedFiles(cls.folder.name, [os.path.basename(cls.data_file)])
        cls.last_seconds = seconds_of(RECORDS - 1)

    @classmethod
    def tearDownClass(cls):
        cls.viewer.stop()
        cls.folder.cleanup()

    def setUp(self):
        options = webdriver.ChromeOptions()
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1280,1200",
                         "--user-data-dir=" + os.path.join(self.folder.name, "browser-" + self._testMethodName)):
            options.add_argument(argument)
        options.binary_location = CHROMIUM
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.browser = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.addCleanup(self.browser.quit)

    def open_view(self, query=""):
        """The page opened on a view, once its chart shows a /history answer."""
        self.browser.get(self.viewer.url + "/" + query)
        self.wait_for_answer()

    def wait_for_answer(self, after=None):
        caption = lambda: self.browser.find_element("id", "chart-caption").text
        shown = served.wait_until(lambda: "records from" in caption() and caption() != after, 120, 0.1)
        self.assertTrue(shown, "no review answer shown: %s\n%s" % (caption(), self.viewer.output()))
        return caption()

    def rows(self, colour):
        return self.browser.execute_script(ROWS_BY_COLUMN, list(colour))

    def shown_span(self):
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.browser.current_url).query)
        return float(query["from"][0]), float(query["to"][0])

    def spike_line(self):
        """The spike's line as the file holds it, found by its reading."""
        with open(self.data_file, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as data:
            at = data.find(b" %s \r\n" % SPIKE_TEXT.encode())
            start = data.rfind(b"\n", 0, at) + 1
            return data[start:data.find(b"\n", at)].decode()

    def drag_across(self, first, last):
        chart = self.browser.find_element("id", "chart")
        width = chart.size["width"]
        offset = lambda column: int((column + 0.5) / CHART_COLUMNS * width - width / 2)
        before = self.browser.find_element("id", "chart-caption").text
        ActionChains(self.browser).move_to_element_with_offset(chart, offset(first), 0).click_and_hold() \
            .move_to_element_with_offset(chart, offset(last), 0).release().perform()
        self.wait_for_answer(after=before)

    def test_the_whole_file_shows_the_spikes_column_reaching_its_value(self):
        self.open_view()
        rows = self.rows(TRACE_0)
        spike = column_of(seconds_of(SPIKE_RECORD), 0, self.last_seconds)
        self.assertEqual(min(rows[spike]), row_of(float(SPIKE_TEXT)))
        # Elsewhere the sine's amplitude of 1 V is the most.
        others = [min(r) for x, r in enumerate(rows) if r and abs(x - spike) > 1]
        self.assertGreaterEqual(min(others), row_of(1000.0))
        self.assertEqual(len(others), CHART_COLUMNS - 3)

    def test_zoomed_on_the_spike_the_readout_tells_the_files_value_and_time(self):
        self.open_view()
        start, end = 0.0, self.last_seconds
        # Each drag over nine columns about the spike narrows the span by
        # 640/9, until a column holds one record at most.
        while (end - start) / CHART_COLUMNS > INTERVAL_HUNDREDTHS / 100:
            spike = column_of(seconds_of(SPIKE_RECORD), start, end)
            self.drag_across(spike - 4, spike + 4)
            start, end = self.shown_span()
        spike = column_of(seconds_of(SPIKE_RECORD), start, end)
        self.assertEqual(min(self.rows(TRACE_0)[spike]), row_of(float(SPIKE_TEXT)))

        chart = self.browser.find_element("id", "chart")
        width = chart.size["width"]
        ActionChains(self.browser).move_to_element_with_offset(
            chart, int((spike + 0.5) / CHART_COLUMNS * width - width / 2), 0).perform()
        seconds, millivolts = (field.lstrip("%") for field in self.spike_line().split())
        self.assertEqual(self.browser.find_element("id", "hover-0").text, "channel 0: %s mV" % millivolts)
        self.assertTrue(self.browser.find_element("id", "hover-time").text.startswith(seconds + " s"))
        wall = START_WALL + datetime.timedelta(seconds=float(seconds))
        self.assertEqual(self.browser.find_element("id", "hover-wall").text,
                         wall.strftime("%Y-%m-%dT%H:%M:%S.") + seconds.split(".")[1] + "+01:00")

        # Home goes back to the recording's start with the same width.
        width_before = end - start
        before = self.browser.find_element("id", "chart-caption").text
        self.browser.find_element("tag name", "body").send_keys(Keys.HOME)
        self.wait_for_answer(after=before)
        start, end = self.shown_span()
        self.assertEqual(start, 0.0)
        self.assertAlmostEqual(end - start, width_before, places=2)

    def test_the_spans_csv_is_the_viewers_own(self):
        self.open_view()
        spike = column_of(seconds_of(SPIKE_RECORD), 0, self.last_seconds)
        self.drag_across(spike - 2, spike + 2)
        self.drag_across(300, 340)
        link = urllib.parse.urlsplit(self.browser.find_element("id", "csv-link").get_attribute("href"))
        query = urllib.parse.parse_qs(link.query)
        downloaded = self.viewer.get(link.path + "?" + link.query)
        exported = subprocess.run(
            [served.CHARTVIEW, "--csv=-", "--recording=" + query["recording"][0], "--from=" + query["from"][0],
             "--to=" + query["to"][0], os.path.basename(self.data_file)],
            cwd=self.folder.name, capture_output=True, check=True, timeout=120).stdout
        self.assertGreater(downloaded.count(b"\n"), 100)
        self.assertEqual(downloaded, exported)

    def test_marks_and_the_alarm_span_are_drawn(self):
        self.open_view()
        marks = self.rows(MARK)
        for record in MARKS:
            self.assertGreater(len(marks[column_of(seconds_of(record), 0, self.last_seconds)]), 50)
        alarm = [x for x, rows in enumerate(self.rows(ALARM)) if rows]
        on, off = (column_of(seconds_of(record), 0, self.last_seconds) for record in ALARM_RECORDS)
        self.assertEqual(alarm, list(range(on, off + 1)))
        self.assertEqual(self.browser.find_element("id", "hover-0").text, "")



# A thermometer's readings, one a chart column, with five columns of
# overloads above its range about column 100 and five below about column
# 400, as the recorder writes them.
OVERLOADS = {**{column: "% 3402.823E+35" for column in range(98, 103)},
             **{column: "%-3402.823E+35" for column in range(398, 403)}}  # chart column: the reading field


def write_overloads(folder):
    path = os.path.join(folder, "oven.txt")
    with open(path, "w", newline="") as f:
        for column in range(CHART_COLUMNS):
            reading = OVERLOADS.get(column, "%9.3f" % 21.5)
            f.write("%8.2f %s \r\n" % (column, reading))
    start = ('{"event":"start","time":"2026-03-07T10:00:00.00+01:00","elapsed":0.00,"record":0,"format":1,'
             '"program":"chartrec","version":"1.0.0","settings":{"channels":[0],"plot_interval":1,'
             '"averaging_count":1,"positive_full_scale_mv":40.000,"negative_full_scale_mv":0.000,'
             '"vertical_index_mv":5.000,"horizontal_index":0,"meanings":[{"channel":0,"quantity":"temperature",'
             '"unit":"degC","digits":1}]},"base_address":560,"clock_class":"3.58 MHz","board":"sigrok",'
             '"device":"demo","data_file":"oven.txt","data_file_bytes_before":0}')
    with open(path + ".events", "w") as f:
        f.write(start + "\n")
    return path


@unittest.skipUnless(served.CHARTVIEW, "needs CHARTVIEW_BINARY")
@unittest.skipUnless(webdriver and os.access(CHROMIUM, os.X_OK) and os.access(CHROMEDRIVER, os.X_OK),
                     "needs chromium, chromium-driver and python3-selenium")
class ReviewedOverloads(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="model627-overloads-")
        self.addCleanup(self.folder.cleanup)
        write_overloads(self.folder.name)
        self.viewer = served.ServedFiles(self.folder.name, ["oven.txt"])
        self.addCleanup(self.viewer.stop)
        options = webdriver.ChromeOptions()
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1280,1200",
                         "--user-data-dir=" + os.path.join(self.folder.name, "browser")):
            options.add_argument(argument)
        options.binary_location = CHROMIUM
        self.browser = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.addCleanup(self.browser.quit)

    def test_an_overload_is_drawn_at_its_edge_and_read_as_ol(self):
        self.browser.get(self.viewer.url + "/")
        caption = lambda: self.browser.find_element("id", "chart-caption").text
        self.assertTrue(served.wait_until(lambda: "records from" in caption(), 60, 0.1), caption())
        rows = self.browser.execute_script(ROWS_BY_COLUMN, list(TRACE_0))
        reading_row = round((40 - 21.5) / 40 * (CHART_ROWS - 1))
        # The trace goes to the edge where the overloads begin and runs along it.
        self.assertEqual((min(rows[98]), max(rows[98])), (0, reading_row))
        self.assertEqual(set(rows[100]), {0})
        self.assertEqual(set(rows[400]), {CHART_ROWS - 1})
        self.assertEqual(set(rows[250]), {reading_row})
        chart = self.browser.find_element("id", "chart")
        width = chart.size["width"]
        hover = {}
        for column in (100, 250, 400):
            ActionChains(self.browser).move_to_element_with_offset(
                chart, int((column + 0.5) / CHART_COLUMNS * width - width / 2), 0).perform()
            hover[column] = self.browser.find_element("id", "hover-0").text
        self.assertEqual(hover, {100: "channel 0: OL", 250: "channel 0: 21.500 °C", 400: "channel 0: -OL"})

if __name__ == "__main__":
    unittest.main()
