"""Headless Chromium driven through the DevTools protocol, and a static web
server on 127.0.0.1, for the tests of docweb's pages.

Each ``Browser`` is its own Chromium process with a new empty profile and
its own debugging port (chosen by Chromium: port 0), so tests run side by
side.  ``Server`` serves one folder on a free port of 127.0.0.1.

    with Server(folder) as server, Browser() as browser:
        browser.open(server.url("index.html#ega"))
        browser.wait_for("window.docweb && docweb.idle")
        browser.press("PgDn")
"""

import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket  # Debian's python3-websocket

LAUNCH_TRIES = 3
LAUNCH_TIMEOUT = 30.0

# What Input.dispatchKeyEvent needs for the keys of the viewer (the names
# are docshot's): DOM key, DOM code, Windows virtual key code.
KEYS = {
    "Up": ("ArrowUp", "ArrowUp", 38), "Down": ("ArrowDown", "ArrowDown", 40),
    "PgUp": ("PageUp", "PageUp", 33), "PgDn": ("PageDown", "PageDown", 34),
    "Home": ("Home", "Home", 36), "End": ("End", "End", 35),
    "Esc": ("Escape", "Escape", 27),
    "F1": ("F1", "F1", 112), "F2": ("F2", "F2", 113), "F5": ("F5", "F5", 116),
    "F6": ("F6", "F6", 117), "F7": ("F7", "F7", 118), "F8": ("F8", "F8", 119),
    "F9": ("F9", "F9", 120),
    "y": ("y", "KeyY", 89), "Y": ("Y", "KeyY", 89), "n": ("n", "KeyN", 78), "N": ("N", "KeyN", 78),
}


class BrowserError(Exception):
    pass


def chromium() -> str:
    path = os.environ.get("WEB_CHROMIUM") or shutil.which("chromium")
    if not path:
        raise BrowserError("chromium not found (scripts/install-deps.sh installs it)")
    return path


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript"})

    def log_message(self, *args):
        pass


class Server:
    """A static server of `folder` on 127.0.0.1, on a port the system picks."""

    def __init__(self, folder):
        handler = functools.partial(_QuietHandler, directory=str(folder))
        self._httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)

    def url(self, path: str) -> str:
        return "http://127.0.0.1:%d/%s" % (self._httpd.server_address[1], path)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._httpd.shutdown()
        self._httpd.server_close()


class Browser:
    """One headless Chromium with one page, driven over its DevTools socket."""

    def __init__(self):
        # The profile and Chromium's own temporary files in one folder, so
        # that nothing of a run stays behind in the system's /tmp.
        self._root = tempfile.mkdtemp(prefix="docweb-chromium-")
        self._profile = os.path.join(self._root, "profile")
        self._tmp = os.path.join(self._root, "tmp")
        self._proc = None
        self._ws = None
        self._next_id = 0
        self.events = []  # DevTools events as they arrived: {"method": ..., "params": ...}

    def __enter__(self):
        last = None
        for _ in range(LAUNCH_TRIES):
            try:
                self._launch()
                return self
            except (BrowserError, OSError, websocket.WebSocketException) as e:
                last = e
                self._stop()
        raise BrowserError("chromium did not start after %d tries: %s" % (LAUNCH_TRIES, last))

    def __exit__(self, *exc):
        self._stop()
        shutil.rmtree(self._root, ignore_errors=True)

    def _launch(self):
        shutil.rmtree(self._profile, ignore_errors=True)
        os.makedirs(self._profile)
        os.makedirs(self._tmp, exist_ok=True)
        args = [chromium(), "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + self._profile,
                "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
                "--window-size=1024,768", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium refuses to run as root with its sandbox
        env = dict(os.environ, TMPDIR=self._tmp)
        self._proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL, env=env)
        port_file = os.path.join(self._profile, "DevToolsActivePort")
        deadline = time.monotonic() + LAUNCH_TIMEOUT
        port = None
        while port is None:
            if self._proc.poll() is not None:
                raise BrowserError("chromium ended with code %d" % self._proc.returncode)
            if time.monotonic() > deadline:
                raise BrowserError("no DevTools port after %.0fs" % LAUNCH_TIMEOUT)
            try:
                with open(port_file) as f:
                    first = f.readline().strip()
                port = int(first) if first else None
            except (OSError, ValueError):
                pass
            if port is None:
                time.sleep(0.05)
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=10) as r:
            targets = json.load(r)
        page = next(t for t in targets if t.get("type") == "page")
        self._ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60,
                                               suppress_origin=True)
        self.call("Page.enable")
        self.call("Runtime.enable")

    def _stop(self):
        if self._ws is not None:
            try:
                self._ws.close()
            except Exception:
                pass
            self._ws = None
        if self._proc is not None:
            if self._proc.poll() is None:
                self._proc.terminate()
                try:
                    self._proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    self._proc.kill()
                    self._proc.wait()
            self._proc = None

    def call(self, method: str, **params):
        """One DevTools command; events that arrive meanwhile are kept in
        ``events``."""
        self._next_id += 1
        mine = self._next_id
        self._ws.send(json.dumps({"id": mine, "method": method, "params": params}))
        while True:
            message = json.loads(self._ws.recv())
            if "method" in message:
                self.events.append(message)
            if message.get("id") != mine:
                continue
            if "error" in message:
                raise BrowserError("%s: %s" % (method, message["error"]))
            return message.get("result", {})

    def evaluate(self, expression: str):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise BrowserError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def open(self, url: str):
        self.call("Page.navigate", url=url)

    def wait_for(self, expression: str, timeout: float = 60.0, what: str = ""):
        """Polls until the page's `expression` is true; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.evaluate(expression)
            except BrowserError as e:  # a page still loading, its context replaced
                value, last = None, e
            else:
                last = None
            if value:
                return value
            if time.monotonic() > deadline:
                raise BrowserError("timed out after %.0fs waiting for %s%s" % (
                    timeout, what or expression, " (last: %s)" % last if last else ""))
            time.sleep(0.05)

    def press(self, name: str):
        """A real key press (down and up) as the page's keyboard handler sees it."""
        key, code, vk = KEYS[name]
        down = dict(type="keyDown", key=key, code=code, windowsVirtualKeyCode=vk)
        if len(key) == 1:
            down.update(type="keyDown", text=key, unmodifiedText=key.lower())
        self.call("Input.dispatchKeyEvent", **down)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code,
                  windowsVirtualKeyCode=vk)

    def canvas_rgb(self, selector: str = "#screen"):
        """(width, height, RGB bytes) of the canvas's own pixels."""
        value = self.evaluate("""(() => {
            const c = document.querySelector(%s);
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            const rgb = new Uint8Array(c.width * c.height * 3);
            for (let i = 0, j = 0; i < d.length; i += 4, j += 3) {
              rgb[j] = d[i]; rgb[j + 1] = d[i + 1]; rgb[j + 2] = d[i + 2];
            }
            let s = '';
            for (let i = 0; i < rgb.length; i += 0x8000)
              s += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
            return [c.width, c.height, btoa(s)];
        })()""" % json.dumps(selector))
        return value[0], value[1], base64.b64decode(value[2])

    def requests(self):
        """The URLs the page asked for since Network.enable."""
        return [e["params"]["request"]["url"] for e in self.events
                if e["method"] == "Network.requestWillBeSent"]

    def log_texts(self):
        """The browser's own log (Log.enable): policy violations and the like."""
        return [e["params"]["entry"]["text"] for e in self.events
                if e["method"] == "Log.entryAdded"]
