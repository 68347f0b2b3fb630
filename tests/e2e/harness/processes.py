"""The harness's child processes (Xvfb, DOSBox, node): finding the tools,
waiting for a condition, and ending every child when the interpreter exits."""

from __future__ import annotations

import atexit
import os
import shutil
import signal
import subprocess
import threading
import time
import weakref

from .errors import HarnessError, HarnessTimeout


def tool(name: str, env_var: str) -> str:
    path = os.environ.get(env_var) or shutil.which(name)
    if not path:
        raise HarnessError("%s not found (install it, or set %s)" % (name, env_var))
    return path


def wait_until(pred, timeout: float, interval: float = 0.05, what: str = "condition"):
    """Poll ``pred`` until it returns a true value; that value is returned."""
    deadline = time.monotonic() + timeout
    while True:
        v = pred()
        if v:
            return v
        if time.monotonic() >= deadline:
            raise HarnessTimeout("timed out after %.1fs waiting for %s" % (timeout, what))
        time.sleep(interval)


# Children run in sessions of their own (so killpg reaches all of them and a
# terminal's ^C does not hit them before the harness can clean up).  They are
# ended when the interpreter exits, also after SIGTERM (turned into
# KeyboardInterrupt when nobody else handles it), so an interrupted test run
# leaves no Xvfb, DOSBox or node behind.
LIVE: "weakref.WeakSet" = weakref.WeakSet()


def _end_all_children() -> None:
    for owner in list(LIVE):
        try:
            owner.end_processes()
        except Exception:
            pass


atexit.register(_end_all_children)
_sigterm_hooked = False


def hook_sigterm() -> None:
    global _sigterm_hooked
    if _sigterm_hooked or threading.current_thread() is not threading.main_thread():
        return
    _sigterm_hooked = True
    if signal.getsignal(signal.SIGTERM) is signal.SIG_DFL:
        def on_term(signum, frame):
            signal.signal(signal.SIGTERM, signal.SIG_DFL)
            raise KeyboardInterrupt("SIGTERM")
        signal.signal(signal.SIGTERM, on_term)


def kill_group(proc: subprocess.Popen, grace: float = 1.0) -> None:
    """End ``proc`` and its process group (it was started in a session of its own)."""
    if proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        proc.wait(grace)
        return
    except subprocess.TimeoutExpired:
        pass
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    proc.wait()
