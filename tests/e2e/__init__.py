import sys
from pathlib import Path

# The client library, from this checkout.
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "python"))
