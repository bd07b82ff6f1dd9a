"""The lab's page read from a real VictoriaMetrics on loopback: two
recorders' day each, written as generated data and events files and
backfilled with `chartview --ship`, one of them with a one-scan spike.
/recorders lists both with their last values, /history at 1,280 columns over
the whole day holds the spike, its CSV every scan, and the page in headless Chromium shows both
rows and draws the spike once a row is chosen."""

import datetime
import json
import math
import os
import re
import signal
import socket
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request

import store
from store import Store

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.support.ui import Select
except ImportError:
    webdriver = None

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

INTERVAL = 10  # seconds between scans
RECORDS = 24 * 3600 // INTERVAL
SPIKE_RECORD = 5003
SPIKE_MV = 4321.5
NOTED_RECORD = 7000
NOTE = 'door "B", opened'
TURNED_RECORDS = 600
TURN_RECORD = 300
URL_LINE = re.compile(r"serving (http://\S+)/")


def reading(record, channel):
    """A slow sine on channel 0, a ramp on channel 1, both within 1 V."""
    if channel == 0:
        return 800.0 * math.sin(record / 300.0)
    return (record % 1000) - 500.0


def turned_reading(record):
    """Channel 0 of a meter turned from millivolts to ohms at TURN_RECORD:
    above a volt before, a few tens of ohms after."""
    return 1000.0 + record if record < TURN_RECORD else 47.0 + record % 7


def write_recording(folder, name, start, spike, meanings=None, noted=False, records=RECORDS, turned=False):
    """`records` two-channel records at the interval, as the recorder writes
    them, and its events file's start (and a mark) at the wall time `start`;
    `meanings`, when given, is the channels' list of the start's settings;
    `noted`, a second mark with NOTE; `turned`, channel 0 turned to ohms at
    TURN_RECORD (turned_reading)."""
    path = os.path.join(folder, name)
    with open(path, "w", newline="") as data:
        for record in range(records):
            values = [reading(record, 0), reading(record, 1)]
            if spike and record == SPIKE_RECORD:
                values[0] = SPIKE_MV
            if turned:
                values[0] = turned_reading(record)
            data.write("%8.2f%10.3f%10.3f \r\n" % (record * INTERVAL, *values))
    def wall(seconds):
        moment = start + datetime.timedelta(seconds=seconds)
        return moment.strftime("%Y-%m-%dT%H:%M:%S.") + "%02d+00:00" % (moment.microsecond // 10000)

    settings = {"channels": [0, 1], "plot_interval": INTERVAL, "averaging_count": 1,
                "positive_full_scale_mv": 5000.0, "negative_full_scale_mv": -5000.0,
                "vertical_index_mv": 1000.0, "horizontal_index": 0}
    if meanings:
        settings["meanings"] = meanings
    lines = [
        {"event": "start", "time": wall(0), "elapsed": 0.0, "record": 0, "format": 1, "program": "chartrec",
         "version": "1.0.0", "settings": settings, "base_address": 560, "clock_class": "3.58 MHz", "board": "sim",
         "sim": "", "data_file": name, "data_file_bytes_before": 0},
        {"event": "mark", "time": wall(1000 * INTERVAL), "elapsed": 1000.0 * INTERVAL, "record": 1000, "mark": 1,
         "scan": 1000},
        *([{"event": "mark", "time": wall(NOTED_RECORD * INTERVAL), "elapsed": float(NOTED_RECORD * INTERVAL),
             "record": NOTED_RECORD, "mark": 2, "scan": NOTED_RECORD, "note": NOTE}] if noted else []),
        *([{"event": "meaning", "time": wall(TURN_RECORD * INTERVAL), "elapsed": float(TURN_RECORD * INTERVAL),
             "record": TURN_RECORD, "channel": 0, "scan": TURN_RECORD + 1, "quantity": "resistance",
             "unit": "ohm"}] if turned else []),
        {"event": "end", "time": wall(records * INTERVAL), "elapsed": float((records - 1) * INTERVAL),
         "record": records, "cause": "exit"},
    ]
    with open(path + ".events", "w") as events:
        for line in lines:
            events.write(json.dumps(line, separators=(",", ":")) + "\n")
    return path


@unittest.skipUnless(store.CHARTVIEW, "needs CHARTVIEW_BINARY")
@unittest.skipUnless(store.VICTORIA_METRICS, "needs victoria-metrics")
class LabPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="model627-lab-")
        cls.store = Store(cls.folder.name)
        cls.store.start()
        # Both days end a few minutes ago, so that the default window, the
        # last day, holds all but their first minutes.
        now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
        cls.start = now - datetime.timedelta(seconds=RECORDS * INTERVAL + 300)
        cls.spiked = write_recording(cls.folder.name, "oven.dat", cls.start, spike=True)
        cls.plain = write_recording(cls.folder.name, "bath.dat", cls.start + datetime.timedelta(seconds=5), spike=False)
        # A pressure sensor on channel 1, its day three days before the
        # others, out of their windows.
        cls.press_start = cls.start - datetime.timedelta(days=3)
        cls.scaled = write_recording(cls.folder.name, "press.dat", cls.press_start, spike=True, noted=True, meanings=[
            {"channel": 0, "quantity": "voltage", "unit": "mV"},
            {"channel": 1, "quantity": "voltage", "unit": "mV", "scale": {"unit": "bar", "gain": 20, "offset": 1}}])
        # A meter turned from millivolts to ohms mid-file, five days before:
        # within the last week, out of the last day.
        cls.turned_start = cls.start - datetime.timedelta(days=5)
        cls.turned = write_recording(cls.folder.name, "meter.dat", cls.turned_start, spike=False,
                                     records=TURNED_RECORDS, turned=True)
        shipped = subprocess.run([store.CHARTVIEW, "--ship=" + cls.store.write_url, cls.spiked, cls.plain, cls.scaled,
                                  cls.turned], capture_output=True, text=True, timeout=120)
        assert shipped.returncode == 0, shipped.stderr
        cls.store.series(3 * 2 * RECORDS + RECORDS + 1 + 2 * TURNED_RECORDS)
        cls.server = subprocess.Popen([store.CHARTVIEW, "--serve=127.0.0.1:0", "--store=" + cls.store.url],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        cls.url = URL_LINE.search(cls.server.stderr.readline()).group(1)

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(30)
        cls.store.stop()
        cls.folder.cleanup()

    def get(self, path, **query):
        with urllib.request.urlopen(self.url + path + "?" + urllib.parse.urlencode(query), timeout=30) as answer:
            return json.loads(answer.read())

    def day(self, start):
        first = start.timestamp()
        return first, first + (RECORDS - 1) * INTERVAL

    def test_recorders_lists_both_with_their_last_values_and_marks(self):
        first, last = self.day(self.start)
        answer = self.get("/recorders", **{"from": first - 60, "to": last + 60})
        found = {r["file"]: r for r in answer["recorders"]}
        self.assertEqual(sorted(found), ["bath.dat", "oven.dat"])
        for name, shift in (("oven.dat", 0), ("bath.dat", 5)):
            with self.subTest(file=name):
                recorder = found[name]
                self.assertEqual(recorder["host"], socket.gethostname())
                self.assertEqual([c["channel"] for c in recorder["channels"]], ["0", "1"])
                self.assertEqual([c["last"] for c in recorder["channels"]],
                                 [round(reading(RECORDS - 1, 0), 3), reading(RECORDS - 1, 1)])
                self.assertAlmostEqual(recorder["first_scan"], first + shift, places=3)
                self.assertAlmostEqual(recorder["last_scan"], last + shift, places=3)
                self.assertEqual((recorder["scans"], recorder["marks"], recorder["alarms"]), (RECORDS, 1, 0))
                # Its last scan five minutes ago, thirty of its intervals.
                self.assertEqual(recorder["state"], "behind")

    def test_history_at_1280_columns_over_the_day_holds_the_spike_in_one_column(self):
        first, last = self.day(self.start)
        answer = self.get("/history", host=socket.gethostname(), file="oven.dat", **{"from": first, "to": last},
                          columns=1280)
        self.assertEqual(answer["records"], RECORDS)
        columns = answer["channels"]["0"]
        self.assertEqual(len(columns), 1280)
        spike_time = first + SPIKE_RECORD * INTERVAL
        highs = [c for c in columns if c[3] == SPIKE_MV]
        self.assertEqual(len(highs), 1)
        self.assertLessEqual(highs[0][0], spike_time)
        self.assertGreaterEqual(highs[0][1], spike_time)
        self.assertLess(max(c[3] for c in columns if c is not highs[0]), 801)
        # The first and last scan each in their column.
        self.assertAlmostEqual(columns[0][0], first, places=3)
        self.assertAlmostEqual(columns[-1][1], last, places=3)
        self.assertEqual([m["number"] for m in answer["marks"]], [1])

    def test_the_csv_of_the_day_holds_every_scan_once_with_its_mark(self):
        first, last = self.day(self.start)
        query = urllib.parse.urlencode({"host": socket.gethostname(), "file": "oven.dat", "from": first, "to": last})
        with urllib.request.urlopen(self.url + "/history.csv?" + query, timeout=60) as answer:
            self.assertIn("attachment", answer.headers["Content-Disposition"])
            lines = answer.read().decode().split("\r\n")
        self.assertEqual(lines[0], "time_s,ch0_mV,ch1_mV,wall_time,mark")
        self.assertEqual(lines[-1], "")
        rows = [line.split(",") for line in lines[1:-1]]
        self.assertEqual(len(rows), RECORDS)
        for record in (0, 1000, SPIKE_RECORD, RECORDS - 1):
            with self.subTest(record=record):
                row = rows[record]
                self.assertAlmostEqual(float(row[0]), first + record * INTERVAL, places=3)
                expected = SPIKE_MV if record == SPIKE_RECORD else round(reading(record, 0), 3)
                self.assertEqual((float(row[1]), float(row[2])), (expected, reading(record, 1)))
                self.assertEqual(row[4], "1" if record == 1000 else "")

    def test_a_scaled_channel_is_listed_and_drawn_in_its_unit(self):
        first, last = self.day(self.press_start)
        answer = self.get("/recorders", **{"from": first - 60, "to": last + 60})
        [press] = answer["recorders"]
        self.assertEqual(press["file"], "press.dat")
        bar = lambda millivolts: 20 * millivolts / 1000 + 1
        self.assertEqual([(c["channel"], c["unit"]) for c in press["channels"]], [("0", None), ("1", "bar")])
        self.assertAlmostEqual(press["channels"][0]["last"], round(reading(RECORDS - 1, 0), 3), places=6)
        self.assertAlmostEqual(press["channels"][1]["last"], bar(reading(RECORDS - 1, 1)), places=6)
        self.assertEqual(press["scans"], RECORDS)
        history = self.get("/history", host=socket.gethostname(), file="press.dat", **{"from": first, "to": last},
                           columns=1280)
        self.assertEqual(history["units"], {"1": {"unit": "bar", "per_recorded": 1, "offset": 0}})
        ramp = history["channels"]["1"]
        self.assertEqual(len(ramp), 1280)
        self.assertAlmostEqual(min(c[2] for c in ramp), bar(-500), places=6)
        self.assertAlmostEqual(max(c[3] for c in ramp), bar(499), places=6)
        # Channel 0 stays in millivolts, its spike with it.
        self.assertEqual(max(c[3] for c in history["channels"]["0"]), SPIKE_MV)

    def test_a_meter_turned_to_ohms_is_drawn_in_each_meaning_and_listed_in_the_latest(self):
        first = self.turned_start.timestamp()
        last = first + (TURNED_RECORDS - 1) * INTERVAL
        turn = first + TURN_RECORD * INTERVAL
        [meter] = self.get("/recorders", **{"from": first - 60, "to": last + 60})["recorders"]
        self.assertEqual([(c["channel"], c["unit"]) for c in meter["channels"]], [("0", "ohm"), ("1", None)])
        self.assertEqual(meter["channels"][0]["last"], turned_reading(TURNED_RECORDS - 1))
        self.assertEqual(meter["scans"], TURNED_RECORDS)
        # 64 columns put the turn inside one: it is cut there.
        history = self.get("/history", host=socket.gethostname(), file="meter.dat", **{"from": first, "to": last},
                           columns=64)
        self.assertNotIn("0", history.get("units", {}))
        self.assertEqual(history["meaning_changes"],
                         [{"channel": 0, "elapsed": turn, "unit": "ohm", "per_recorded": 1, "offset": 0}])
        columns = history["channels"]["0"]
        before = [c for c in columns if c[0] < turn]
        after = [c for c in columns if c[0] >= turn]
        self.assertEqual((min(c[2] for c in before), max(c[3] for c in before)), (1000.0, 1000.0 + TURN_RECORD - 1))
        self.assertEqual((min(c[2] for c in after), max(c[3] for c in after)), (47.0, 53.0))
        self.assertEqual(before[-1][1], turn - INTERVAL)
        self.assertEqual(after[0][0], turn)
        self.assertEqual(history["records"], TURNED_RECORDS)
        # A span after the turn starts, and stays, in ohms.
        later = self.get("/history", host=socket.gethostname(), file="meter.dat", **{"from": turn + 60, "to": last})
        self.assertEqual(later["units"], {"0": {"unit": "ohm", "per_recorded": 1, "offset": 0}})
        self.assertNotIn("meaning_changes", later)

    def test_a_marks_note_is_shown_with_it_counted_and_in_the_csv(self):
        first, last = self.day(self.press_start)
        [press] = self.get("/recorders", **{"from": first - 60, "to": last + 60})["recorders"]
        self.assertEqual((press["marks"], press["noted_marks"]), (2, 1))
        history = self.get("/history", host=socket.gethostname(), file="press.dat", **{"from": first, "to": last})
        self.assertEqual([(m["number"], m.get("note")) for m in history["marks"]], [(1, None), (2, NOTE)])
        query = urllib.parse.urlencode({"host": socket.gethostname(), "file": "press.dat", "from": first, "to": last})
        with urllib.request.urlopen(self.url + "/history.csv?" + query, timeout=60) as answer:
            lines = answer.read().decode().split("\r\n")
        self.assertTrue(lines[1 + NOTED_RECORD].endswith(',"2: door ""B"", opened"'), lines[1 + NOTED_RECORD])
        # The scaled channel's values beside its millivolts.
        self.assertEqual(lines[0], "time_s,ch0_mV,ch1_mV,ch1_bar,wall_time,mark")
        row = lines[1 + NOTED_RECORD].split(",")
        self.assertEqual(float(row[2]), reading(NOTED_RECORD, 1))
        self.assertAlmostEqual(float(row[3]), 20 * reading(NOTED_RECORD, 1) / 1000 + 1, places=9)

    def test_queries_refused_and_names_passed_to_the_store_as_text(self):
        cases = [
            ("/history", {"file": "oven.dat"}, 400),
            ("/history", {"host": "x", "file": "y", "columns": "0"}, 400),
            ("/history", {"host": "x", "file": "y", "from": "5", "to": "4"}, 400),
            ("/recorders", {"what": "1"}, 400),
            # A name that would end the query's string finds nothing, and
            # breaks nothing.
            ("/history", {"host": 'x"} or vector(1) or {a="', "file": "oven.dat"}, 200),
        ]
        for path, query, status in cases:
            with self.subTest(path=path, query=query):
                try:
                    answer = self.get(path, **query)
                    self.assertEqual(status, 200)
                    self.assertEqual((answer["channels"], answer["records"]), ({}, 0))
                except urllib.error.HTTPError as refused:
                    self.assertEqual(refused.code, status)
                    self.assertIn("error", json.loads(refused.read()))

    @unittest.skipUnless(webdriver and os.access(CHROMIUM, os.X_OK) and os.access(CHROMEDRIVER, os.X_OK),
                         "needs chromium, chromium-driver and python3-selenium")
    def test_the_page_shows_both_rows_and_the_chosen_ones_spike(self):
        options = webdriver.ChromeOptions()
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1280,1400",
                         "--user-data-dir=" + os.path.join(self.folder.name, "browser")):
            options.add_argument(argument)
        options.binary_location = CHROMIUM
        browser = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.addCleanup(browser.quit)
        browser.get(self.url + "/")
        rows = lambda: browser.find_elements("css selector", "#recorder-rows tr")
        self.assertTrue(wait_until(lambda: len(rows()) == 2, 30), browser.find_element("id", "store-status").text)
        texts = sorted(row.text for row in rows())
        self.assertIn("bath.dat", texts[0])
        self.assertIn("oven.dat", texts[1])
        self.assertIn("behind", texts[1])
        [oven] = [row for row in rows() if "oven.dat" in row.text]
        oven.find_element("css selector", "button").click()
        caption = lambda: browser.find_element("id", "chart-caption").text
        self.assertTrue(wait_until(lambda: "records from" in caption(), 30), caption())
        # The spike's column reaches its reading's row; every column but
        # its neighbours (which the trace's line joins to it) stays within
        # the sine's 800 mV.
        tops = browser.execute_script(TRACE_TOPS, [85, 255, 85])
        row_of = lambda millivolts: round((5000 - millivolts) / 10000 * 399)
        spike = min((t, x) for x, t in enumerate(tops) if t is not None)[1]
        self.assertEqual(tops[spike], row_of(SPIKE_MV))
        others = [t for x, t in enumerate(tops) if t is not None and abs(x - spike) > 1]
        self.assertGreater(len(others), 600)
        self.assertGreaterEqual(min(others), row_of(800) - 1)

    @unittest.skipUnless(webdriver and os.access(CHROMIUM, os.X_OK) and os.access(CHROMEDRIVER, os.X_OK),
                         "needs chromium, chromium-driver and python3-selenium")
    def test_the_page_reads_the_turned_meter_in_each_meaning(self):
        options = webdriver.ChromeOptions()
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1280,1400",
                         "--user-data-dir=" + os.path.join(self.folder.name, "browser-turned")):
            options.add_argument(argument)
        options.binary_location = CHROMIUM
        browser = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.addCleanup(browser.quit)
        browser.get(self.url + "/")
        Select(browser.find_element("id", "window-select")).select_by_value("604800")
        meters = lambda: [row for row in browser.find_elements("css selector", "#recorder-rows tr")
                          if "meter.dat" in row.text]
        self.assertTrue(wait_until(lambda: len(meters()) == 1, 30), browser.find_element("id", "store-status").text)
        self.assertIn("0: 51.000 ohm", meters()[0].text)
        meters()[0].find_element("css selector", "button").click()
        caption = lambda: browser.find_element("id", "chart-caption").text
        self.assertTrue(wait_until(lambda: "600 records" in caption(), 30), caption())
        chart = browser.find_element("id", "chart")
        readings = [""]
        hover = lambda: browser.find_element("id", "hover-0").text
        # A quarter in, before the turn, and three quarters in, after it; each
        # reading waited for until it is not the last one still shown.
        for fraction in (0.25, 0.75):
            ActionChains(browser).move_to_element_with_offset(
                chart, round(chart.size["width"] * (fraction - 0.5)), 0).perform()
            self.assertTrue(wait_until(lambda: hover() not in ("", readings[-1]), 10), hover())
            readings.append(hover())
        readings.pop(0)
        self.assertRegex(readings[0], r"^channel 0: 1\d{3}\.000 mV$")
        self.assertRegex(readings[1], r"^channel 0: (4[7-9]|5[0-3])\.000 ohm$")


@unittest.skipUnless(store.CHARTVIEW, "needs CHARTVIEW_BINARY")
class SilentStore(unittest.TestCase):
    """A store that takes the connection and never answers."""

    def test_the_server_ends_at_once_on_sigterm_while_a_question_waits(self):
        silent = socket.socket()
        self.addCleanup(silent.close)
        silent.bind(("127.0.0.1", 0))
        silent.listen(16)
        server = subprocess.Popen([store.CHARTVIEW, "--serve=127.0.0.1:0",
                                   "--store=http://127.0.0.1:%d" % silent.getsockname()[1]],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.addCleanup(server.kill)
        url = URL_LINE.search(server.stderr.readline()).group(1)
        waited = []

        def ask_history():
            try:
                urllib.request.urlopen(url + "/history?host=h&file=f", timeout=30).read()
            except Exception as error:
                waited.append(error)

        asking = threading.Thread(target=ask_history)
        asking.start()
        time.sleep(0.3)
        began = time.monotonic()
        with urllib.request.urlopen(url + "/", timeout=5) as page:
            self.assertEqual(page.status, 200)
        self.assertLess(time.monotonic() - began, 1.0)
        began = time.monotonic()
        server.send_signal(signal.SIGTERM)
        self.assertEqual(server.wait(10), 0)
        self.assertLess(time.monotonic() - began, 1.0)
        asking.join(10)
        self.assertEqual(len(waited), 1)


# The topmost row of each chart column drawn in the colour, or null.
TRACE_TOPS = """
const [red, green, blue] = arguments[0];
const pixels = document.getElementById('chart').getContext('2d').getImageData(0, 0, 640, 401).data;
const tops = Array(640).fill(null);
for (let i = 0; i < pixels.length; i += 4) {
  const x = (i / 4) % 640;
  if (tops[x] === null && pixels[i] === red && pixels[i + 1] === green && pixels[i + 2] === blue) {
    tops[x] = Math.floor(i / 4 / 640);
  }
}
return tops;
"""


def wait_until(condition, limit, step=0.1):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step)
    return condition()


if __name__ == "__main__":
    unittest.main()
