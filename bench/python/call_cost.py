#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""The cost of one call through the Python module, headless: ZVBitBlt of an
empty rectangle (the library checks its nine arguments and returns) as the
bare ctypes function of zelv.library(), as zelv.ZVBitBlt (the C name, types
checked), as Surface.blit (the layer) and a copy of Surface.blits; beside them an empty Python
function of nine parameters, and a blit of an empty rectangle through
pygame and pysdl2 where they are installed. Rounds interleave the ways;
prints the median nanoseconds a call of each, one line each:
    NAME|NANOSECONDS
Run by bench/python/run (ZELV_LIBRARY names the library).
"""
import ctypes
import statistics
import sys
import timeit

import zelv

rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 7
window = zelv.Window.headless()
sprite = window.create_surface(32, 32)
screen = window.screen
n = sprite.number
bare = zelv.library().ZVBitBlt
named = zelv.ZVBitBlt
blit = screen.blit
empty = (0, 0, 0, 0)


def nothing(dst, x, y, w, h, src, sx, sy, flags):
    return 0


ways = {
    "empty Python function, 9 parameters": lambda: nothing(0, 0, 0, 0, 0, n, 0, 0, 0),
    "bare ctypes function (zelv.library().ZVBitBlt)": lambda: bare(0, 0, 0, 0, 0, n, 0, 0, 0),
    "C name, types checked (zelv.ZVBitBlt)": lambda: named(0, 0, 0, 0, 0, n, 0, 0, 0),
    "Surface.blit": lambda: blit(sprite, 0, 0, empty),
}
hundred = [(0, 0)] * 100
blits = screen.blits
ways["Surface.blits, per copy (100 a call)"] = lambda: blits(sprite, hundred, empty)
try:
    import os
    os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")
    import pygame
    back, ball = pygame.Surface((640, 480), 0, 8), pygame.Surface((32, 32), 0, 8)
    ways["pygame Surface.blit"] = lambda: back.blit(ball, (0, 0), empty)
except ImportError:
    pass
try:
    import sdl2
    sdl_back = sdl2.SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 8, sdl2.SDL_PIXELFORMAT_INDEX8)
    sdl_ball = sdl2.SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 8, sdl2.SDL_PIXELFORMAT_INDEX8)
    source, at = sdl2.SDL_Rect(0, 0, 0, 0), sdl2.SDL_Rect(0, 0, 0, 0)
    sdl_blit = sdl2.SDL_BlitSurface
    ways["pysdl2 SDL_BlitSurface"] = lambda: sdl_blit(sdl_ball, source, sdl_back, ctypes.byref(at))
except ImportError:
    pass

times = {name: [] for name in ways}
calls = 100000
for _ in range(rounds):
    for name, call in ways.items():
        times[name].append(timeit.timeit(call, number=calls) / calls * 1e9)
for name, values in times.items():
    per = 100 if "per copy" in name else 1
    print(f"{name}|{statistics.median(values) / per:.0f}")
window.close()
