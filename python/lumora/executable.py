"""Where the Lumora executable is."""

import os
import shutil
from typing import Optional, Union
from pathlib import Path

ENVIRONMENT_VARIABLE = "LUMORA_EXECUTABLE"
# python/lumora/executable.py -> the checkout's root, when the package runs from a checkout.
_CHECKOUT_BUILD = Path(__file__).resolve().parents[2] / "build" / "lumora"


def find_executable(explicit: Optional[Union[str, os.PathLike]] = None) -> str:
    """The path of the executable to start.

    In this order: `explicit`, else the environment variable LUMORA_EXECUTABLE, else
    build/lumora of the checkout this package runs from, else `lumora` on PATH.
    Raises FileNotFoundError naming every place that was looked at.
    """
    if explicit is not None:
        return _checked(os.fspath(explicit), "given path")
    from_environment = os.environ.get(ENVIRONMENT_VARIABLE)
    if from_environment:
        return _checked(from_environment, ENVIRONMENT_VARIABLE)
    if os.access(_CHECKOUT_BUILD, os.X_OK):
        return str(_CHECKOUT_BUILD)
    on_path = shutil.which("lumora")
    if on_path:
        return on_path
    raise FileNotFoundError(
        f"no Lumora executable: {ENVIRONMENT_VARIABLE} is unset, {_CHECKOUT_BUILD} does not exist "
        "and there is no lumora on PATH (build it with scripts/run-demo.sh or cmake)")


def _checked(path, origin):
    found = path if os.sep in path else shutil.which(path)
    if not found or not os.path.isfile(found) or not os.access(found, os.X_OK):
        raise FileNotFoundError(f"Lumora executable {path!r} ({origin}) is missing or not executable")
    return found
