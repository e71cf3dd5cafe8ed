# The client library of this checkout, on the path as the end-to-end tests put it.
import tests.e2e  # noqa: F401
