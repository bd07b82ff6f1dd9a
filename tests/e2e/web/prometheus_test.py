"""Prometheus watching the chart recorder: the documented configuration and
alert rules pass Prometheus' own checks, and a real Prometheus server
scraping real recorders on loopback reads what their data files hold."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

import served

HERE = os.path.dirname(os.path.abspath(__file__))
DOCS = os.path.join(HERE, "..", "..", "..", "docs", "prometheus")


def needs(*programs):
    missing = [p for p in programs if not shutil.which(p)]
    return unittest.skipIf(missing, "needs " + " and ".join(missing))


@needs("promtool")
class DocumentedFiles(unittest.TestCase):
    def test_pass_promtool(self):
        for command in (["check", "config", os.path.join(DOCS, "prometheus.yml")],
                        ["check", "rules", os.path.join(DOCS, "model627-alerts.yml")],
                        ["test", "rules", os.path.join(HERE, "alert_rules_test.yml")]):
            with self.subTest(command=command[:2]):
                run = subprocess.run(["promtool"] + command, capture_output=True, text=True, timeout=60)
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)


@unittest.skipUnless(served.CHARTREC, "needs CHARTREC_BINARY")
@needs("prometheus")
class Scraped(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="model627-prometheus-")
        self.programs = []
        self.prometheus = None

    def tearDown(self):
        if self.prometheus:
            self.prometheus.stop()
        for program in self.programs:
            program.stop()
        self.folder.cleanup()

    def start_recorder(self, keys, sim=None):
        name = "chartrec-%d" % len(self.programs)
        folder = os.path.join(self.folder.name, name)
        os.mkdir(folder)
        program = served.ServedProgram(folder, keys, sim=sim, name=name)
        self.programs.append(program)
        return program

    def single_values(self, expression, at):
        result = self.prometheus.query(expression, at)
        return {tuple(sorted(r["metric"].items())): float(r["value"][1]) for r in result or []}

    def test_values_match_the_data_file(self):
        # Both channels every half second into a file: channel 0 a slow sine,
        # so every record differs; channel 1 a steady level.
        program = self.start_recorder("120.5{Enter}{Enter}data.txt{Enter}{wait 60}",
                                      sim="ch0=sine:3:0.05,ch1=dc:-2.5")
        self.prometheus = served.PrometheusServer(self.folder.name, [program.address])
        self.assertTrue(served.wait_until(lambda: self.prometheus.query("chartrec_scans_total > 3"), 30, 0.2),
                        "Prometheus scraped no recording")

        # One moment's samples all come from the same scrape: the readings and
        # the file size then are those of the record with that scan number.
        at = time.time()
        scans = self.prometheus.query("chartrec_scans_total", at)
        self.assertEqual(len(scans), 1)
        scan = int(float(scans[0]["value"][1]))
        volts = {r["metric"]["channel"]: float(r["value"][1])
                 for r in self.prometheus.query("chartrec_input_volts", at)}
        data_bytes = float(self.prometheus.query("chartrec_data_file_bytes", at)[0]["value"][1])
        recording = float(self.prometheus.query("chartrec_recording", at)[0]["value"][1])

        records = served.records(os.path.join(program.folder, "data.txt"))
        self.assertGreaterEqual(len(records), scan)
        record = records[scan - 1]
        self.assertEqual(sorted(volts), ["0", "1"])
        self.assertAlmostEqual(volts["0"], record[1] / 1000, places=6)
        self.assertAlmostEqual(volts["1"], record[2] / 1000, places=6)
        self.assertAlmostEqual(volts["1"], -2.5, places=3)
        self.assertEqual(data_bytes, 31 * scan)
        self.assertEqual(recording, 1)

    @needs("promtool")
    def test_metrics_pass_promtool(self):
        # Both channels into a file, so that every series has a value.
        program = self.start_recorder("120.5{Enter}{Enter}data.txt{Enter}{wait 60}", sim="ch0=dc:1,ch1=dc:-1")
        self.assertTrue(served.wait_until(lambda: program.status()["scans"] > 0, 15, 0.1))
        metrics = program.get("/metrics")
        for name in ("chartrec_input_volts", "chartrec_recording", "chartrec_scans_total",
                     "chartrec_missed_scans_total", "chartrec_scan_interval_seconds", "chartrec_data_file_bytes",
                     "chartrec_build_info"):
            self.assertIn("\n" + name, metrics)
        run = subprocess.run(["promtool", "check", "metrics"], input=metrics, capture_output=True, text=True,
                             timeout=60)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)

    def test_a_lab_of_ten_recorders_counts_ten_recordings(self):
        programs = [self.start_recorder("{Enter}{Enter}{wait 60}", sim="ch0=dc:%d" % (k % 5)) for k in range(10)]
        self.assertEqual(len({p.address for p in programs}), 10)
        self.prometheus = served.PrometheusServer(self.folder.name, [p.address for p in programs])
        counted = served.wait_until(
            lambda: self.prometheus.query("sum(chartrec_recording) == 10 and count(up == 1) == 10"), 40, 0.2)
        self.assertTrue(counted, "Prometheus saw %s" % self.prometheus.query("chartrec_recording"))
        levels = sorted(float(r["value"][1]) for r in self.prometheus.query('chartrec_input_volts{channel="0"}'))
        self.assertEqual([round(v, 3) for v in levels], sorted(float(k % 5) for k in range(10)))


if __name__ == "__main__":
    unittest.main()
