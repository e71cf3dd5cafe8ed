"""The library's own error."""


class LumoraError(RuntimeError):
    """Lumora failed to start, ended, or stopped reading its input."""
