"""The errors of the end-to-end harness, shared by its modules."""

from __future__ import annotations

from pathlib import Path
from typing import Optional


class HarnessError(Exception):
    """Anything that went wrong while driving an emulator."""


class DisplayError(HarnessError):
    """Xvfb did not come up, or DOSBox could not open the display after retries."""


class HarnessTimeout(HarnessError, TimeoutError):
    """A wait condition did not come true before its deadline."""


class ProgramEnded(HarnessError):
    """The emulator ended while the harness still expected it to run."""


class ScreenMismatch(HarnessTimeout):
    """The screen did not become equal to the expected picture in time."""

    def __init__(self, message: str, comparison: Optional["Comparison"] = None,
                 capture: Optional[Path] = None):
        super().__init__(message)
        self.comparison = comparison
        self.capture = capture


class PngError(HarnessError, ValueError):
    """A PNG file could not be decoded (or uses a feature not supported here)."""
