"""The built programs run headless with their web server on loopback, and the
real clients that watch them (a Prometheus server), for the end-to-end tests.
Everything started here is ended by the test that started it."""

import json
import os
import re
import shutil
import signal
import socket
import subprocess
import threading
import time
import urllib.parse
import urllib.request

CHARTREC = os.environ.get("CHARTREC_BINARY", "")
VOLTMON = os.environ.get("VOLTMON_BINARY", "")
CHARTVIEW = os.environ.get("CHARTVIEW_BINARY", "")
URL_LINE = re.compile(r"(http://127\.0\.0\.1:\d+)/?\s*$", re.MULTILINE)


def wait_until(condition, limit, step=0.05):
    """The condition's first true value, tried until `limit` seconds have passed; None after that."""
    deadline = time.monotonic() + limit
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value or None
        time.sleep(step)


def end_process(process, grace=5.0):
    """Ends a process as a user's shell does (SIGTERM), then for good."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class ServedProgram:
    """A program (the chart recorder unless told) run headless on the real
    clock with --serve, its key script typed as given; its URL is read from
    its standard error."""

    def __init__(self, folder, keys, sim=None, serve="127.0.0.1:0", name="chartrec", binary=CHARTREC, more=()):
        self.folder = folder
        self.stderr_path = os.path.join(folder, name + ".stderr")
        args = [binary, "--display=headless", "--clock=real", "--keys=" + keys, "--serve=" + serve, *more]
        if sim:
            args.append("--sim=" + sim)
        with open(self.stderr_path, "wb") as stderr:
            self.process = subprocess.Popen(args, cwd=folder, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=stderr)
        self.url = wait_until(lambda: self._url_from_stderr() or self.process.poll() is not None, 10)
        if not isinstance(self.url, str):
            self.stop()
            raise AssertionError("no URL on standard error: " + self.stderr())

    def _url_from_stderr(self):
        found = URL_LINE.search(self.stderr())
        return found.group(1) if found else None

    def stderr(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    @property
    def address(self):
        return urllib.parse.urlsplit(self.url).netloc

    def get(self, path, timeout=5):
        with urllib.request.urlopen(self.url + path, timeout=timeout) as answer:
            return answer.read().decode()

    def status(self):
        return json.loads(self.get("/status"))

    def wait_recording(self, limit=15):
        return wait_until(lambda: self.status().get("state") == "recording", limit, step=0.1)

    def stop(self):
        end_process(self.process)


class ServedFiles:
    """The viewer serving data files on a loopback port (--serve), its URL
    read from what it prints."""

    def __init__(self, folder, files, name="chartview"):
        self.output_path = os.path.join(folder, name + ".output")
        args = [CHARTVIEW, "--serve=127.0.0.1:0", *files]
        with open(self.output_path, "wb") as output:
            self.process = subprocess.Popen(args, cwd=folder, stdin=subprocess.DEVNULL, stdout=output, stderr=output)
        self.url = wait_until(lambda: self._url() or self.process.poll() is not None, 30)
        if not isinstance(self.url, str):
            self.stop()
            raise AssertionError("no URL from the viewer: " + self.output())

    def _url(self):
        found = URL_LINE.search(self.output())
        return found.group(1) if found else None

    def output(self):
        with open(self.output_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def get(self, path, timeout=30):
        with urllib.request.urlopen(self.url + path, timeout=timeout) as answer:
            return answer.read()

    def stop(self):
        end_process(self.process)


def records(path):
    """The whole records of a data file, each as its numbers (time first);
    none while the program has not made the file yet."""
    try:
        with open(path, "rb") as f:
            text = f.read().decode("ascii")
    except FileNotFoundError:
        return []
    whole = text[: text.rfind("\r\n") + 2] if "\r\n" in text else ""
    return [[float(field.lstrip("%")) for field in line.split()] for line in whole.split("\r\n") if line]


def free_loopback_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class PrometheusServer:
    """A Prometheus server on a loopback port with its data in the folder,
    scraping the targets every half second."""

    def __init__(self, folder, targets):
        config = os.path.join(folder, "prometheus.yml")
        with open(config, "w") as f:
            f.write("global:\n  scrape_interval: 500ms\n  scrape_timeout: 500ms\n"
                    "scrape_configs:\n  - job_name: chartrec\n    static_configs:\n"
                    "      - targets: [" + ", ".join('"%s"' % t for t in targets) + "]\n")
        self.url = "http://127.0.0.1:%d" % free_loopback_port()
        self.log = open(os.path.join(folder, "prometheus.log"), "wb")
        self.process = subprocess.Popen(
            [shutil.which("prometheus"), "--config.file=" + config,
             "--storage.tsdb.path=" + os.path.join(folder, "tsdb"),
             "--web.listen-address=" + self.url[len("http://"):], "--log.level=warn"],
            cwd=folder, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)

    def query(self, expression, at=None):
        """The result vector of an instant query, or None while the server is not up."""
        parameters = {"query": expression}
        if at is not None:
            parameters["time"] = "%.3f" % at
        try:
            with urllib.request.urlopen(self.url + "/api/v1/query?" + urllib.parse.urlencode(parameters),
                                        timeout=5) as answer:
                reply = json.load(answer)
        except OSError:
            return None
        return reply["data"]["result"] if reply.get("status") == "success" else None

    def stop(self):
        end_process(self.process)
        self.log.close()


class DroppingProxy:
    """A loopback port that passes connections on to the program's, until
    drop(): from then on the connections it has carried go silent both ways
    without being closed, as over a network that went down, while new ones
    pass again, as once it is back. go_down() closes them all and turns new
    ones away, as a program that stopped; come_back() passes new ones again,
    perhaps to another program."""

    def __init__(self, target_port):
        self.target_port = target_port
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.url = "http://127.0.0.1:%d" % self.listener.getsockname()[1]
        self.generation = 0
        self.sockets = []
        self.stopped = False
        self.refusing = False
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while not self.stopped:
            try:
                client, _ = self.listener.accept()
                if self.refusing:
                    client.close()
                    continue
                upstream = socket.create_connection(("127.0.0.1", self.target_port))
            except OSError:
                continue
            self.sockets += [client, upstream]
            for source, sink in ((client, upstream), (upstream, client)):
                threading.Thread(target=self._pump, args=(source, sink, self.generation), daemon=True).start()

    def _pump(self, source, sink, generation):
        source.settimeout(0.1)
        while not self.stopped and generation == self.generation:
            try:
                data = source.recv(65536)
            except socket.timeout:
                continue
            except OSError:
                break
            if not data:
                break
            try:
                sink.sendall(data)
            except OSError:
                break

    def drop(self):
        self.generation += 1

    def go_down(self):
        self.refusing = True
        self.generation += 1
        for s in self.sockets:
            s.close()
        self.sockets = []

    def come_back(self, target_port):
        self.target_port = target_port
        self.refusing = False

    def stop(self):
        self.stopped = True
        self.listener.close()
        for s in self.sockets:
            s.close()
