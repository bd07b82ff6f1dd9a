"""A real VictoriaMetrics (Debian's victoria-metrics) on a loopback port with
its own data folder and the flags the shipper needs, and the records a
recorder's data file and events file say the store must hold."""

import datetime
import json
import os
import shutil
import socket
import subprocess
import time
import urllib.parse
import urllib.request

CHARTREC = os.environ.get("CHARTREC_BINARY", "")
CHARTVIEW = os.environ.get("CHARTVIEW_BINARY", "")
VICTORIA_METRICS = shutil.which("victoria-metrics")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Store:
    """Started and stopped as the test says, always on the same port and
    data folder, so that a start after a stop is the same store again."""

    def __init__(self, folder):
        self.folder = folder
        self.port = free_port()
        self.url = "http://127.0.0.1:%d" % self.port
        self.write_url = self.url + "/write"
        self.process = None

    def start(self):
        with open(os.path.join(self.folder, "store.log"), "ab") as log:
            self.process = subprocess.Popen(
            [VICTORIA_METRICS, "-storageDataPath=" + os.path.join(self.folder, "store"),
             "-httpListenAddr=127.0.0.1:%d" % self.port, "-dedup.minScrapeInterval=1ms",
             "-retentionPeriod=100y", "-search.latencyOffset=0s"],
            stdout=log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            try:
                with urllib.request.urlopen(self.url + "/health", timeout=1) as answer:
                    if answer.status == 200:
                        return
            except OSError:
                time.sleep(0.1)
        raise RuntimeError("the store did not start: see its store.log")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(30)
        self.process = None

    def series(self, samples_expected=0):
        """{(name, channel, file, host): [(ms, value), ...]} for every
        chartrec series; the newest samples take the store a moment to show,
        so it is asked again, for a while, until it holds as many as expected."""
        deadline = time.monotonic() + 20
        while True:
            found = self.exported()
            if sum(map(len, found.values())) >= samples_expected or time.monotonic() > deadline:
                return found
            time.sleep(0.5)

    def exported(self):
        urllib.request.urlopen(urllib.request.Request(self.url + "/internal/force_flush"), timeout=30).read()
        query = urllib.parse.urlencode({"match[]": '{__name__=~"chartrec.*"}'})
        with urllib.request.urlopen(self.url + "/api/v1/export?" + query, timeout=60) as answer:
            text = answer.read().decode()
        found = {}
        for line in text.splitlines():
            exported = json.loads(line)
            metric = exported["metric"]
            key = (metric["__name__"], metric.get("channel"), metric.get("file"), metric.get("host"))
            found.setdefault(key, []).extend(zip(exported["timestamps"], exported["values"]))
        return {key: sorted(samples) for key, samples in found.items()}


def utc_ms(time_text):
    return round(datetime.datetime.fromisoformat(time_text).timestamp() * 1000)


def expected_series(data_path, host=None):
    """What the store must hold of a data file: each record's readings at its
    recording's start (from the events file) plus its elapsed time; and the
    marks."""
    host = host or socket.gethostname()
    name = os.path.basename(data_path)
    starts = []
    marks = []
    with open(data_path + ".events") as events:
        for line in events:
            event = json.loads(line)
            if event["event"] == "start":
                starts.append((event["data_file_bytes_before"], utc_ms(event["time"]) - round(event["elapsed"] * 1000),
                               event["settings"]["channels"]))
            elif event["event"] == "mark":
                marks.append((starts[-1][1] + round(event["elapsed"] * 1000), float(event["mark"]), float(event["scan"])))
    expected = {}
    offset = 0
    with open(data_path, "rb") as data:
        for raw in data:
            start = [s for s in starts if s[0] <= offset][-1]
            offset += len(raw)
            fields = raw.decode().replace("%", " ").split()
            if not raw.endswith(b"\n") or len(fields) < 2:
                continue
            ms = start[1] + round(float(fields[0]) * 1000)
            channels = start[2] if len(fields) == 2 else [0, 1]
            for channel, value in zip(channels, fields[1:]):
                expected.setdefault(("chartrec_reading_mv", str(channel), name, host), []).append((ms, float(value)))
    if marks:
        expected[("chartrec_mark_mark", None, name, host)] = [(ms, mark) for ms, mark, _ in marks]
        expected[("chartrec_mark_scan", None, name, host)] = [(ms, scan) for ms, _, scan in marks]
    return expected


def merged(*series):
    """Several files' series as one store holds them."""
    result = {}
    for one in series:
        for key, samples in one.items():
            result[key] = sorted(set(result.get(key, [])) | set(samples))
    return result
