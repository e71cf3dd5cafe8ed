"""Where the Lumora executable is."""

import os
import shutil
from typing import Optional, Union
from pathlib import Path

ENVIRONMENT_VARIABLE = "LUMORA_EXECUTABLE"


def checkout_build(package_dir):
    """build/lumora of the checkout whose python/ holds `package_dir`, or None when the
    package is installed (dist-packages, a virtual environment), where a build/lumora
    two levels up would be some other program's."""
    python_dir = package_dir.parent
    root = python_dir.parent
    if python_dir.name == "python" and (python_dir / "pyproject.toml").is_file() \
            and (root / "CMakeLists.txt").is_file():
        return root / "build" / "lumora"
    return None


_CHECKOUT_BUILD = checkout_build(Path(__file__).resolve().parent)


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
    if _CHECKOUT_BUILD and os.access(_CHECKOUT_BUILD, os.X_OK):
        return str(_CHECKOUT_BUILD)
    on_path = shutil.which("lumora")
    if on_path:
        return on_path
    checkout = f", {_CHECKOUT_BUILD} does not exist" if _CHECKOUT_BUILD else ""
    raise FileNotFoundError(
        f"no Lumora executable: {ENVIRONMENT_VARIABLE} is unset{checkout} and there is no lumora on PATH "
        "(install the lumora package, or build it with scripts/run-demo.sh or cmake)")


def _checked(path, origin):
    found = path if os.sep in path else shutil.which(path)
    if not found or not os.path.isfile(found) or not os.access(found, os.X_OK):
        raise FileNotFoundError(f"Lumora executable {path!r} ({origin}) is missing or not executable")
    return found
