"""The chart recorder ships every record to a real VictoriaMetrics on
loopback: the store's export, read back, holds exactly the data file's
records (timestamps and values), in order, after a store outage, a recorder
killed and started again, and a data file replaced."""

import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import urllib.parse
import urllib.request

import store
from store import Store, expected_series, merged


@unittest.skipUnless(store.CHARTREC, "needs CHARTREC_BINARY")
@unittest.skipUnless(store.VICTORIA_METRICS, "needs victoria-metrics")
class Shipped(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="model627-ship-")
        self.store = Store(self.folder.name)
        self.store.start()
        self.recorders = []
        self.data = os.path.join(self.folder.name, "x.dat")

    def tearDown(self):
        for recorder in self.recorders:
            if recorder.poll() is None:
                recorder.kill()
                recorder.wait()
        self.store.stop()
        self.folder.cleanup()

    def record(self, *options, keys=None, more=(), stderr=subprocess.PIPE):
        """A recorder of both channels into x.dat, shipping to the store:
        on the virtual clock with keys, else on the real clock until ended."""
        arguments = [store.CHARTREC, "--display=headless", "--record", "--file=" + self.data, "--channels=0,1",
                     "--sim=ch0=sine:2:0.3,ch1=triangle:1.5:0.2", "--ship=" + self.store.write_url]
        if keys is not None:
            arguments += ["--clock=virtual", "--keys=" + keys]
        recorder = subprocess.Popen(arguments + list(options) + list(more), cwd=self.folder.name, stderr=stderr, text=True)
        self.recorders.append(recorder)
        return recorder

    def end(self, recorder, sig=signal.SIGTERM):
        """Ends a recorder on the real clock with the signal; one on the
        virtual clock ends by itself once its keys run out."""
        if recorder.poll() is None and "--clock=virtual" not in " ".join(recorder.args):
            recorder.send_signal(sig)
        _, errors = recorder.communicate(timeout=60)
        return errors

    def assert_store_holds(self, expected):
        held = self.store.series(sum(map(len, expected.values())))
        self.assertEqual(sorted(held), sorted(expected))
        for key, samples in expected.items():
            with self.subTest(series=key):
                missing = sorted(set(samples) - set(held[key]))
                extra = sorted(set(held[key]) - set(samples))
                self.assertEqual((missing[:5], extra[:5]), ([], []), "of %d samples" % len(samples))
                self.assertEqual(held[key], samples)

    def test_a_virtual_clock_recording_ships_every_record_and_mark(self):
        errors = self.end(self.record("--interval=0.1", keys="{wait 20}5{wait 40}"))
        expected = expected_series(self.data)
        self.assertGreater(len(expected[("chartrec_reading_mv", "0", "x.dat", store.socket.gethostname())]), 100)
        self.assertIn(("chartrec_mark_mark", None, "x.dat", store.socket.gethostname()), expected)
        self.assert_store_holds(expected)
        self.assertNotIn("did not take", errors)

    def test_the_store_stopped_and_started_again_misses_nothing(self):
        recorder = self.record("--interval=0.1")
        time.sleep(2)
        self.store.stop()
        time.sleep(3)
        self.store.start()
        time.sleep(3)
        errors = self.end(recorder)
        self.assertEqual(recorder.returncode, 0, errors)
        self.assertIn("did not take the records", errors)
        self.assertIn("answers again", errors)
        self.assert_store_holds(expected_series(self.data))

    def test_a_recorder_killed_and_started_again_sends_the_rest_once(self):
        recorder = self.record("--interval=0.1")
        time.sleep(2.5)
        self.end(recorder, signal.SIGKILL)
        recorder = self.record("--interval=0.1")
        time.sleep(2.5)
        errors = self.end(recorder)
        self.assertEqual(recorder.returncode, 0, errors)
        expected = expected_series(self.data)
        # Two recordings in the one file.
        with open(self.data + ".events") as events:
            self.assertEqual(sum('"event":"start"' in line for line in events), 2)
        self.assert_store_holds(expected)

    def test_a_data_file_replaced_is_shipped_from_its_start(self):
        self.end(self.record(keys="{wait 30}"))
        first = expected_series(self.data)
        self.assertTrue(os.path.exists(self.data + ".ship"))
        # Another recording at the same name, longer than the first, its
        # checkpoint still the first file's.
        os.remove(self.data)
        os.remove(self.data + ".events")
        self.end(self.record(keys="{wait 60}", more=["--clock=virtual:2026-01-01T00:00:00.00"]))
        second = expected_series(self.data)
        self.assert_store_holds(merged(first, second))

    def notes_in_store(self):
        """{note: [(ms, mark), ...]} of the marks the store holds, read from
        its export; a mark without a note under None."""
        urllib.request.urlopen(urllib.request.Request(self.store.url + "/internal/force_flush"), timeout=30).read()
        query = urllib.parse.urlencode({"match[]": "chartrec_mark_mark"})
        with urllib.request.urlopen(self.store.url + "/api/v1/export?" + query, timeout=30) as answer:
            series = [json.loads(line) for line in answer.read().decode().splitlines()]
        return {one["metric"].get("note"): sorted(zip(one["timestamps"], one["values"])) for one in series}

    @unittest.skipUnless(store.CHARTVIEW, "needs CHARTVIEW_BINARY")
    def test_a_marks_note_comes_back_from_the_store_as_typed_and_a_resend_is_kept_once(self):
        notes = ["Reagenz zugegeben: 25 °C, Tür geöffnet — 日本語",
                 'he said "hi", a=b, C:\\temp\\  two  blanks ']
        with open(os.path.join(self.folder.name, "recorder.log"), "w+", encoding="utf-8") as log:
            recorder = self.record("--interval=0.1", "--serve=127.0.0.1:0", stderr=log)
            url = None
            for _ in range(100):
                log.seek(0)
                found = re.search(r"serving (http://\S+)/", log.read())
                if found:
                    url = found.group(1)
                    break
                time.sleep(0.1)
            self.assertIsNotNone(url, "the recorder names no URL")
            for note in notes:
                time.sleep(1)
                request = urllib.request.Request(url + "/marks", data=json.dumps({"note": note}).encode(),
                                                 headers={"Content-Type": "application/json"}, method="POST")
                with urllib.request.urlopen(request, timeout=5) as answer:
                    self.assertEqual(json.loads(answer.read())["note"], note)
            time.sleep(1.5)
            recorder.send_signal(signal.SIGTERM)
            recorder.wait(60)
            log.seek(0)
            self.assertEqual(recorder.returncode, 0, log.read())
        expected = expected_series(self.data)
        self.assert_store_holds(expected)
        held = self.notes_in_store()
        self.assertEqual(sorted(held), sorted(notes))
        marks = [(ms, mark) for samples in held.values() for ms, mark in samples]
        self.assertEqual(sorted(marks), expected[("chartrec_mark_mark", None, "x.dat", store.socket.gethostname())])
        # Everything sent again, from the file's start: the same series, kept once.
        os.remove(self.data + ".ship")
        run = subprocess.run([store.CHARTVIEW, "--ship=" + self.store.write_url, self.data],
                             capture_output=True, text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assert_store_holds(expected)
        self.assertEqual(self.notes_in_store(), held)


@unittest.skipUnless(store.CHARTREC and store.CHARTVIEW, "needs CHARTREC_BINARY and CHARTVIEW_BINARY")
@unittest.skipUnless(store.VICTORIA_METRICS, "needs victoria-metrics")
class Backfilled(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="model627-backfill-")
        self.store = Store(self.folder.name)
        self.store.start()

    def tearDown(self):
        self.store.stop()
        self.folder.cleanup()

    def recording(self, name, wait):
        path = os.path.join(self.folder.name, name)
        subprocess.run([store.CHARTREC, "--display=headless", "--record", "--file=" + path, "--clock=virtual",
                        "--keys={wait %d}" % wait], capture_output=True, timeout=120)
        return path

    def backfill(self, *files):
        run = subprocess.run([store.CHARTVIEW, "--ship=" + self.store.write_url] + list(files),
                             capture_output=True, text=True, timeout=120)
        return run.returncode, run.stderr

    def test_files_made_without_a_store_are_shipped_and_a_second_run_sends_only_what_came_since(self):
        a = self.recording("a.dat", 300)
        b = self.recording("b.dat", 100)
        status, errors = self.backfill(a, b, os.path.join(self.folder.name, "missing.dat"))
        self.assertEqual(status, 1, errors)
        self.assertIn("missing.dat", errors)
        self.assertIn("b.dat: 1000 of 1000 records shipped", errors)
        # More recorded into a: only that goes the second time.
        self.recording("a.dat", 50)
        status, errors = self.backfill(a, b)
        self.assertEqual(status, 0, errors)
        self.assertIn("a.dat: 500 of 500 records shipped", errors)
        self.assertIn("b.dat: nothing to ship beyond its checkpoint", errors)
        Shipped.assert_store_holds(self, merged(expected_series(a), expected_series(b)))


if __name__ == "__main__":
    unittest.main()
