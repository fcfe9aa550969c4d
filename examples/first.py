#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""A first program: a sprite with a hole crosses a window.
Esc or the window's Close quits. (first.c in Python: see python.md.)
"""
import sys

import zelv

try:
    window = zelv.Window("First", 640, 480, frame_rate=60)
except zelv.ZelvError as error:
    sys.exit(f"first: {error.detail or error}")

with window:
    # A red square around a hole of index 0, its key, kept in system memory
    # so that hiding the window cannot lose it (no restore()).
    zelv.ZVSetMemoryMode(zelv.ZV_MEMORY_SYSTEM)
    sprite = window.create_surface(32, 32)
    sprite.fill(window.color_match((255, 0, 0)))
    for y in range(8, 24):
        sprite.row(y)[8:24] = bytes(16)
    sprite.key = 0

    x = 0
    while not window.quit_requested and not window.key_down(zelv.Key.ESCAPE):
        window.screen.clear((0, 255, 0))  # all green
        window.screen.blit(sprite, x, 224)  # keyed copy
        x = (x + 2) % 640
        window.update()  # present when due; runs the window's events
