"""A private X server for running Lumora where there is no display (CI, ssh, tests)."""

import contextlib
import os
import subprocess
from typing import Iterator, Mapping, Optional


class VirtualDisplay:
    """An Xvfb of this process's own, on a display number that Xvfb picks itself.

    Use it as a context manager, or call close(). `name` is the display (":99"),
    `env` a copy of the environment that points at it.
    """

    def __init__(self, width: int = 1920, height: int = 1080, depth: int = 24):
        read_fd, write_fd = os.pipe()
        try:
            # -displayfd: Xvfb writes the number it took once it accepts clients, so there
            # is no guessing at free numbers and no polling for the socket.
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x{depth}",
                 "-nolisten", "tcp"],
                pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        finally:
            os.close(write_fd)
        with os.fdopen(read_fd) as announced:
            number = announced.readline().strip()
        if not number:
            self.process.wait()
            raise RuntimeError(f"Xvfb ended with status {self.process.returncode} before it took a display")
        self.name = ":" + number
        self.env = display_environment(self.name)

    def close(self) -> None:
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()

    def __enter__(self) -> "VirtualDisplay":
        return self

    def __exit__(self, *exc):
        self.close()


def display_environment(display: str, base: Optional[Mapping[str, str]] = None) -> dict:
    """A copy of `base` (default: this process's environment) that draws on X `display`."""
    env = dict(os.environ if base is None else base)
    env["DISPLAY"] = str(display)
    env.pop("WAYLAND_DISPLAY", None)  # GTK would prefer Wayland over the display asked for
    return env


def has_display() -> bool:
    """Whether this process's environment names an X or a Wayland display."""
    return bool(os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"))


@contextlib.contextmanager
def display_if_needed(width: int = 1920, height: int = 1080) -> Iterator[Optional[str]]:
    """Yields the `display` argument for Lumora: None (the environment's own) when there is
    a display, else the name of a private Xvfb kept for the block."""
    if has_display():
        yield None
        return
    with VirtualDisplay(width, height) as private:
        yield private.name
