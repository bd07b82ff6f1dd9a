"""The live page of a recording in a real browser (headless Chromium driven
through its driver): it keeps up with the data file, draws the chart in the
recorder's colours, and finds the program again after it was restarted."""

import json
import os
import struct
import tempfile
import time
import unittest

import served

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    webdriver = None

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

# Pixels of each colour on the chart, counted by the page's own canvas.
CHART_COLOURS = """
const g = document.getElementById('chart').getContext('2d');
const pixels = g.getImageData(0, 0, 640, 401).data;
const counts = {};
for (let i = 0; i < pixels.length; i += 4) {
  const key = pixels[i] + ',' + pixels[i + 1] + ',' + pixels[i + 2];
  counts[key] = (counts[key] || 0) + 1;
}
return counts;
"""

# The rows in which the chart holds pixels of channel 0's colour.
TRACE_0_ROWS = """
const pixels = document.getElementById('chart').getContext('2d').getImageData(0, 0, 640, 401).data;
const rows = new Set();
for (let i = 0; i < pixels.length; i += 4) {
  if (pixels[i] === 85 && pixels[i + 1] === 255 && pixels[i + 2] === 85) rows.add(Math.floor(i / 4 / 640));
}
return [...rows].sort((a, b) => a - b);
"""

# The columns in which the chart holds pixels of channel 0's colour.
TRACE_0_COLUMNS = """
const pixels = document.getElementById('chart').getContext('2d').getImageData(0, 0, 640, 401).data;
const columns = new Set();
for (let i = 0; i < pixels.length; i += 4) {
  if (pixels[i] === 85 && pixels[i + 1] === 255 && pixels[i + 2] === 85) columns.add((i / 4) % 640);
}
return columns.size;
"""

# Every text the page draws on its chart canvas, gathered from the page's
# start: a mark's label is drawn there and nowhere else.
GATHER_CHART_TEXTS = """
window.chartTexts = new Set();
const fillText = CanvasRenderingContext2D.prototype.fillText;
CanvasRenderingContext2D.prototype.fillText = function (text, ...rest) {
  if (this.canvas.id === 'chart') window.chartTexts.add(String(text));
  return fillText.call(this, text, ...rest);
};
"""

# Seconds of recording in one column of the page's chart (five minutes across).
COLUMN_SECONDS = 300 / 640


def single(value):
    """The value rounded to single precision, as the programs hold it."""
    return struct.unpack("f", struct.pack("f", value))[0]


def text_of(driver, element_id):
    return driver.find_element("id", element_id).text


@unittest.skipUnless(served.CHARTREC, "needs CHARTREC_BINARY")
@unittest.skipUnless(webdriver and os.access(CHROMIUM, os.X_OK) and os.access(CHROMEDRIVER, os.X_OK),
                     "needs chromium, chromium-driver and python3-selenium")
class LivePage(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="model627-page-")
        self.programs = []
        options = webdriver.ChromeOptions()
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1280,1200",
                         "--user-data-dir=" + os.path.join(self.folder.name, "browser")):
            options.add_argument(argument)
        options.binary_location = CHROMIUM
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.browser = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)

    def tearDown(self):
        self.browser.quit()
        for program in self.programs:
            program.stop()
        self.folder.cleanup()

    def start_recorder(self, keys, sim, serve="127.0.0.1:0", more=()):
        name = "chartrec-%d" % len(self.programs)
        folder = os.path.join(self.folder.name, name)
        os.mkdir(folder)
        program = served.ServedProgram(folder, keys, sim=sim, serve=serve, name=name, more=more)
        self.programs.append(program)
        return program

    def assert_keeps_up_with(self, program, data_file, limit=1.0):
        """Within `limit` seconds of any moment, #reading-0 shows the reading
        of the record that was the file's latest at that moment, or a later one."""
        path = os.path.join(program.folder, data_file)
        self.assertTrue(served.wait_until(lambda: len(served.records(path)) >= 3, 10))
        for _ in range(3):
            latest = len(served.records(path)) - 1
            started = time.monotonic()

            def shown():
                later = {"%.3f" % r[1] for r in served.records(path)[latest:]}
                return text_of(self.browser, "reading-0") in later

            self.assertTrue(served.wait_until(shown, limit, 0.02),
                            "page shows %s, file's latest records %s" %
                            (text_of(self.browser, "reading-0"), served.records(path)[latest:]))
            self.assertLess(time.monotonic() - started, limit + 0.2)
            time.sleep(0.3)

    def assert_shows_the_records(self, program, data_file, samples=30):
        """The scan count and #reading-0 shown together are always those of
        that record of the file, to the last digit."""
        path = os.path.join(program.folder, data_file)
        for _ in range(samples):
            scan, reading = self.browser.execute_script(
                "return ['scans', 'reading-0'].map((id) => document.getElementById(id).textContent);")
            self.assertEqual(reading, "%.3f" % served.records(path)[int(scan) - 1][1], "scan " + scan)
            time.sleep(0.1)

    def severe_browser_messages(self):
        return [entry["message"] for entry in self.browser.get_log("browser") if entry["level"] == "SEVERE"]

    def test_shows_the_latest_record_and_the_chart(self):
        # Channel 0 a sine that makes every record differ, into a file, at
        # the start-up interval of 0.1 s.
        program = self.start_recorder("{Enter}live.txt{Enter}{wait 60}", sim="ch0=sine:3:0.2")
        self.assertTrue(program.wait_recording())
        self.browser.get(program.url + "/")
        self.assert_keeps_up_with(program, "live.txt")
        self.assert_shows_the_records(program, "live.txt")

        self.assertEqual(text_of(self.browser, "state").lower(), "recording")
        self.assertEqual(text_of(self.browser, "file-name"), "live.txt")
        self.assertEqual(text_of(self.browser, "setting-channels"), "0")
        self.assertEqual(text_of(self.browser, "setting-interval"), "0.1 s")
        self.assertEqual(text_of(self.browser, "setting-plus-full-scale"), "5000.000 mV")
        self.assertEqual(text_of(self.browser, "reading-1"), "off")
        self.assertGreaterEqual(int(text_of(self.browser, "scans")), 3)

        colours = self.browser.execute_script(CHART_COLOURS)
        self.assertGreater(colours.get("0,0,0", 0), 200000, "black background")
        self.assertGreater(colours.get("255,255,255", 0), 100, "white grid dots")
        self.assertGreater(colours.get("85,255,85", 0), 3, "channel 0's light green trace")
        self.assertEqual(colours.get("85,255,255", 0), 0, "no trace of the channel that is off")
        self.assertEqual(self.severe_browser_messages(), [])

    def test_finds_the_program_again_after_a_restart(self):
        first = self.start_recorder("{Enter}first.txt{Enter}{wait 60}", sim="ch0=sine:3:0.2")
        self.assertTrue(first.wait_recording())
        self.browser.get(first.url + "/")
        self.assert_keeps_up_with(first, "first.txt")

        # The same address again, a steady level this time: the page must
        # follow the new recording, whose scans count from 1 again. The end
        # of the first is shown with its cause before its stream closes.
        first.stop()
        self.assertTrue(served.wait_until(lambda: "Reconnecting" in text_of(self.browser, "connection"), 5))
        self.assertEqual(text_of(self.browser, "state").lower(), "ended (signal)")
        cut = [m for m in self.severe_browser_messages() if "INCOMPLETE_CHUNKED_ENCODING" in m]
        self.assertEqual(cut, [], "the stream was cut, not ended")
        second = self.start_recorder("{Enter}second.txt{Enter}{wait 60}", sim="ch0=dc:-1.5", serve=first.address)
        second_path = os.path.join(second.folder, "second.txt")

        def shows_second():
            return text_of(self.browser, "reading-0") in {"%.3f" % r[1] for r in served.records(second_path)}

        self.assertTrue(served.wait_until(shows_second, 20), "page still shows " + text_of(self.browser, "reading-0"))
        self.assertEqual(text_of(self.browser, "file-name"), "second.txt")
        self.assertEqual(text_of(self.browser, "connection"), "Live")
        self.assertLessEqual(int(text_of(self.browser, "scans")), len(served.records(second_path)))
        # The first recording's trace is gone: only the steady level's row
        # (-1.5 V between +5 V at row 0 and -5 V at row 399) is drawn, once
        # the stream has brought the scans the status reading came before.
        rows = served.wait_until(lambda: self.browser.execute_script(TRACE_0_ROWS), 10)
        self.assertEqual(rows, [259])
        self.assert_keeps_up_with(second, "second.txt", limit=2.0)

    def test_tells_a_program_started_again_that_passed_the_last_scan_shown(self):
        # The page reaches the programs through one address, as behind a
        # proxy. The program started in place of the first has recorded past
        # the first's last scan before the page reaches it: only the run it
        # tells can show the page that this is another recording.
        first = self.start_recorder("{Enter}first.txt{Enter}{wait 60}", sim="ch0=sine:3:0.2")
        self.assertTrue(first.wait_recording())
        proxy = served.DroppingProxy(int(first.address.split(":")[1]))
        self.addCleanup(proxy.stop)
        self.browser.get(proxy.url + "/")
        self.assert_keeps_up_with(first, "first.txt")
        proxy.go_down()
        first.stop()
        first_scans = len(served.records(os.path.join(first.folder, "first.txt")))
        self.assertTrue(served.wait_until(lambda: "Reconnecting" in text_of(self.browser, "connection"), 5))

        second = self.start_recorder("{Enter}second.txt{Enter}{wait 60}", sim="ch0=dc:-1.5")
        second_path = os.path.join(second.folder, "second.txt")
        self.assertTrue(served.wait_until(lambda: len(served.records(second_path)) > first_scans + 20, 30))
        proxy.come_back(int(second.address.split(":")[1]))

        def shows_second():
            return text_of(self.browser, "reading-0") in {"%.3f" % r[1] for r in served.records(second_path)}

        self.assertTrue(served.wait_until(shows_second, 20), "page still shows " + text_of(self.browser, "reading-0"))
        self.assertEqual(text_of(self.browser, "file-name"), "second.txt")
        # Only the steady level's row is drawn, the first recording's trace is gone.
        rows = served.wait_until(lambda: self.browser.execute_script(TRACE_0_ROWS), 10)
        self.assertEqual(rows, [259])
        self.assert_keeps_up_with(second, "second.txt", limit=2.0)

    def test_comes_back_after_a_network_drop(self):
        # The page is reached through a proxy whose connections go silent,
        # as a dropped network leaves them: no end, nothing more.
        program = self.start_recorder("{Enter}drop.txt{Enter}{wait 60}", sim="ch0=sine:3:0.2")
        self.assertTrue(program.wait_recording())
        proxy = served.DroppingProxy(int(program.address.split(":")[1]))
        self.addCleanup(proxy.stop)
        self.browser.get(proxy.url + "/")
        self.assert_keeps_up_with(program, "drop.txt", limit=2.0)
        proxy.drop()
        self.assertTrue(served.wait_until(lambda: "Reconnecting" in text_of(self.browser, "connection"), 15))
        # Once the network is back, the page notices its stream is dead and
        # opens another, with the scans it missed.
        self.assertTrue(served.wait_until(lambda: text_of(self.browser, "connection").startswith("Live"), 30))
        self.assert_keeps_up_with(program, "drop.txt", limit=2.0)

    def test_starts_afresh_with_the_next_recording(self):
        # A first recording of ten seconds, the exit key, and a second one
        # into another file: its scans count from 1 again. The first lasts
        # long enough for the page to be seen keeping up with it, given the
        # time a busy machine may take.
        program = self.start_recorder("{Enter}first.txt{Enter}{wait 10}E{Enter}second.txt{Enter}{wait 60}",
                                      sim="ch0=sine:3:0.2")
        self.assertTrue(program.wait_recording())
        self.browser.get(program.url + "/")
        self.assert_keeps_up_with(program, "first.txt", limit=2.0)
        self.assertTrue(served.wait_until(lambda: text_of(self.browser, "file-name") == "second.txt", 20))
        self.assert_keeps_up_with(program, "second.txt", limit=2.0)

        # Only the second recording is charted: no more columns than its time
        # spans. The page is read before the file, which can only have grown.
        scans = int(text_of(self.browser, "scans"))
        columns = self.browser.execute_script(TRACE_0_COLUMNS)
        second = served.records(os.path.join(program.folder, "second.txt"))
        self.assertLessEqual(scans, len(second))
        self.assertLessEqual(columns, second[-1][0] / COLUMN_SECONDS + 3)
        self.assertGreater(columns, 0)

    def test_shows_marks_and_the_alarms_that_are_on(self):
        # A sine of 1 V every five seconds, an alarm above 500 mV that goes
        # off below 400 mV, and a mark typed once the page is open.
        program = self.start_recorder("{Enter}marks.txt{Enter}{wait 6}4{wait 60}", sim="ch0=sine:1:0.2",
                                      more=("--alarm=0:above:500:100",))
        self.assertTrue(program.wait_recording())
        self.browser.get(program.url + "/")
        seen = set()

        def alarm_seen_on_and_off():
            seen.add(text_of(self.browser, "alarms"))
            return {"channel 0 above 500.000 mV", "none on"} <= seen

        self.assertTrue(served.wait_until(alarm_seen_on_and_off, 15, 0.05), "alarms shown: %s" % seen)
        mark_yellow = lambda: self.browser.execute_script(CHART_COLOURS).get("255,255,85", 0)
        self.assertTrue(served.wait_until(lambda: mark_yellow() > 50, 15), "no mark line drawn")
        drawn = mark_yellow()
        # A page opened afresh is told the recording's marks too, once each.
        self.browser.refresh()
        self.assertTrue(served.wait_until(lambda: mark_yellow() == drawn, 10),
                        "mark pixels %d after reopening, %d before" % (mark_yellow(), drawn))
        self.assertEqual(self.severe_browser_messages(), [])

    def test_places_a_mark_with_a_note_from_the_page(self):
        # A note typed into the Mark control and sent: the mark comes back on
        # the page's stream as its chart line with the note beside its number,
        # and the events file keeps the note.
        program = self.start_recorder("{Enter}notes.txt{Enter}{wait 60}", sim="ch0=sine:1:0.2")
        self.assertTrue(program.wait_recording())
        self.browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": GATHER_CHART_TEXTS})
        self.browser.get(program.url + "/")
        self.assertTrue(served.wait_until(lambda: int(text_of(self.browser, "scans")) > 0, 10))
        mark_yellow = lambda: self.browser.execute_script(CHART_COLOURS).get("255,255,85", 0)
        self.assertEqual(mark_yellow(), 0, "a mark line before any mark")

        note = "added reagent, 5 ml \u00b7 \u8a66\u85ac"
        self.browser.find_element("id", "mark-note").send_keys(note)
        self.browser.find_element("id", "mark-button").click()
        self.assertTrue(served.wait_until(lambda: text_of(self.browser, "mark-status") == "Mark 1 placed", 10),
                        text_of(self.browser, "mark-status"))
        self.assertEqual(self.browser.find_element("id", "mark-note").get_attribute("value"), "")
        chart_texts = lambda: self.browser.execute_script("return [...window.chartTexts];")
        self.assertTrue(served.wait_until(lambda: "1 " + note in chart_texts(), 10), chart_texts())
        self.assertTrue(served.wait_until(lambda: mark_yellow() > 50, 10), "no mark line drawn")

        events_path = os.path.join(program.folder, "notes.txt.events")

        def marks_in_events_file():
            with open(events_path, encoding="utf-8") as f:
                return [line for line in map(json.loads, f) if line["event"] == "mark"]

        marks = served.wait_until(marks_in_events_file, 10)
        self.assertEqual([(m["mark"], m.get("note")) for m in marks or []], [(1, note)])
        self.assertEqual(self.severe_browser_messages(), [])

    def test_reviews_the_recording_and_follows_it_again(self):
        # Zoomed out, the page shows the recording so far from /history and
        # leaves the newest scans; the live toggle follows them again.
        program = self.start_recorder("{Enter}review.txt{Enter}{wait 60}", sim="ch0=sine:3:0.2")
        self.assertTrue(program.wait_recording())
        self.browser.get(program.url + "/")
        self.assert_keeps_up_with(program, "review.txt")
        caption = lambda: text_of(self.browser, "chart-caption")
        self.assertTrue(caption().startswith("The newest scans"))
        self.browser.find_element("id", "zoom-out").click()
        self.assertTrue(served.wait_until(lambda: caption().startswith("Recording 1, "), 10), caption())
        self.assertIn("live=0", self.browser.current_url)
        records = int(caption().split(", ")[1].split()[0])
        self.assertLessEqual(records, len(served.records(os.path.join(program.folder, "review.txt"))))
        self.assertGreater(records, 0)
        self.browser.find_element("id", "live-button").click()
        self.assertTrue(served.wait_until(lambda: caption().startswith("The newest scans"), 10), caption())
        self.assertIn("live=1", self.browser.current_url)
        self.assert_keeps_up_with(program, "review.txt")
        self.assertEqual(self.severe_browser_messages(), [])

    def test_names_the_settle_waits_beside_missed_scans(self):
        # Two channels wait a settle time after each switch: at the
        # start-up interval of 0.1 s they cannot keep up, which the page
        # says is what they must do rather than a fault.
        program = self.start_recorder("{Enter}settle.txt{Enter}{wait 60}", sim="ch0=sine:1:0.2",
                                      more=("--channels=0,1",))
        self.assertTrue(program.wait_recording())
        self.browser.get(program.url + "/")
        self.assertTrue(served.wait_until(lambda: int(text_of(self.browser, "missed")) > 0, 20))
        self.assertEqual(program.status()["clock_class"], "3.58 MHz")
        self.assertEqual(text_of(self.browser, "missed-reason"),
                         "two channels wait 0.3 s to settle each scan, longer than the 0.1 s interval")
        self.assertEqual(self.severe_browser_messages(), [])

    @unittest.skipUnless(served.VOLTMON, "needs VOLTMON_BINARY")
    def test_shows_the_meter_readout(self):
        meter = served.ServedProgram(self.folder.name, "y{wait 60}", sim="ch0=dc:1.25", name="voltmon",
                                     binary=served.VOLTMON)
        self.programs.append(meter)
        self.assertTrue(served.wait_until(lambda: meter.status().get("reading"), 15))
        self.browser.get(meter.url + "/")
        reading = meter.status()["reading"]
        expected = {"reading-0": reading["volts"], "minimum-0": reading["minimum_volts"],
                    "maximum-0": reading["maximum_volts"], "spread-0": reading["spread_volts"]}
        expected = {key: "%.3f" % single(single(volts) * 1000) for key, volts in expected.items()}

        def shown():
            return {key: text_of(self.browser, key) for key in expected}

        self.assertTrue(served.wait_until(lambda: shown() == expected, 5), "page shows %s, meter %s" % (shown(), expected))
        self.assertEqual(text_of(self.browser, "reading-1"), "off")
        self.assertEqual(text_of(self.browser, "program"), "voltmon")
        self.assertGreater(int(text_of(self.browser, "readings-total")), reading["number"])
        self.assertFalse(self.browser.find_element("id", "scans").is_displayed())
        self.assertEqual(self.severe_browser_messages(), [])

    def test_shows_each_reading_in_its_channels_unit(self):
        # A pressure sensor scaled into bar beside a plain channel, then a
        # meter on a temperature transmitter: each reading in its unit.
        program = self.start_recorder("{Enter}units.txt{Enter}{wait 60}", sim="ch0=dc:1.25,ch1=dc:-0.5",
                                      more=("--channels=0,1", "--interval=0.5", "--scale=0:bar:20"))
        self.assertTrue(program.wait_recording())
        self.browser.get(program.url + "/")
        expected = {"readings-caption": "Latest readings", "reading-0": "25.000 bar", "reading-1": "-500.002 mV"}
        shown = lambda ids: {key: text_of(self.browser, key) for key in ids}
        self.assertTrue(served.wait_until(lambda: shown(expected) == expected, 10), shown(expected))
        meter = served.ServedProgram(self.folder.name, "y{wait 60}", sim="ch0=dc:0.7", name="voltmon",
                                     binary=served.VOLTMON, more=("--scale=0:degC:100:-50",))
        self.programs.append(meter)
        self.browser.get(meter.url + "/")
        expected = {"reading-0": "20.000 °C", "minimum-0": "20.000 °C", "maximum-0": "20.000 °C",
                    "spread-0": "0.000 °C"}
        self.assertTrue(served.wait_until(lambda: shown(expected) == expected, 10), shown(expected))
        self.assertEqual(self.severe_browser_messages(), [])


if __name__ == "__main__":
    unittest.main()
