# SPDX-License-Identifier: Zlib
"""Shared fixtures of the Python module's tests (tests/python, run by CTest
under a virtual X server with ZELV_LIBRARY naming the build's libzelv.so).
"""
import gc
import os
import pathlib

import pytest

import zelv

SOURCE = pathlib.Path(__file__).resolve().parent.parent.parent


@pytest.fixture
def headless():
    """The library started without a window; ended after the test whatever
    it left behind."""
    window = zelv.Window.headless()
    yield window
    gc.collect()
    if not window.closed:
        window.close()


@pytest.fixture
def display():
    if not os.environ.get("DISPLAY"):
        pytest.skip("needs an X server (CTest runs this under tools/with-xvfb)")
    return os.environ["DISPLAY"]
