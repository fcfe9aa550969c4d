# SPDX-License-Identifier: Zlib
"""The peer benchmark's frame (bench/peers/scene.h) in Python, for the
Python programs of bench/python: the same balls from the same sequence, the
same scroll and clip rectangle, the same sheet and palette, and the same
command line and rate line, so that bench/python/run reads them as the C
programs'. Each program draws with its own library; only this is shared.
"""
import math
import sys
import time

W, H, SPRITES, TILE, SHEET_W, SHEET_H, KEY = 640, 480, 300, 32, 64, 32, 0


class Scene:
    def __init__(self):
        seed = [20261212]

        def rand():
            seed[0] = (seed[0] * 1664525 + 1013904223) & 0xFFFFFFFF
            return (seed[0] >> 8) * (1.0 / 16777216.0)

        self.x, self.y, self.dx, self.dy = [], [], [], []
        for _ in range(SPRITES):
            speed = rand() * 5.0 + 3.0
            angle = rand() * 6.2831853
            self.x.append(304.0)
            self.y.append(228.0)
            self.dx.append(math.cos(angle) * speed)
            self.dy.append(math.sin(angle) * speed)
        self.scroll, self.inset, self.step = 0, 0, 2
        self.clip = (0, 0, W, H)
        self.balls = [(304, 228)] * SPRITES

    def advance(self):
        """scene_step: scroll, clip rectangle (left, top, right, bottom), balls."""
        self.scroll = self.scroll + 1 - 64 if self.scroll + 1 >= 0 else self.scroll + 1
        self.inset += 2 * self.step
        if self.inset >= 318 or self.inset <= 0:
            self.step = -self.step
        self.clip = (self.inset, round(self.inset * 0.75), W - self.inset,
                     round((W - self.inset) * 0.75))
        x, y, dx, dy = self.x, self.y, self.dx, self.dy
        balls = []
        for i in range(SPRITES):
            x[i] += dx[i]
            y[i] += dy[i]
            if x[i] < 0.0 or x[i] > 608.0:
                x[i] -= 2.0 * dx[i]
                dx[i] = -dx[i]
            if y[i] < 0.0 or y[i] > 448.0:
                y[i] -= 2.0 * dy[i]
                dy[i] = -dy[i]
            balls.append((round(x[i]), round(y[i])))
        self.balls = balls

    def tiles(self):
        """SCENE_FOR_EACH_TILE: the tile positions of this frame."""
        return [(x, y) for x in range(self.scroll, W + 1, TILE)
                for y in range(self.scroll, H + 1, TILE)]


def sheet():
    """64 x 32 indices, rows 64 bytes apart: the ball left, the tile right."""
    rows = bytearray(SHEET_W * SHEET_H)
    for y in range(SHEET_H):
        for x in range(SHEET_W):
            dx, dy = x - 15, y - 15
            if x < 32:
                v = 30 + (x + y) % 100 if dx * dx + dy * dy <= 14 * 14 else KEY
            else:
                v = 3 + (x + y) % 25
            rows[y * SHEET_W + x] = v
    return bytes(rows)


def palette():
    colours = [((i * 7) & 255, (i * 3 + 40) & 255, 255 - i) for i in range(256)]
    colours[0] = (0, 0, 0)
    return colours


def arguments(modes):
    """MODE [SECONDS], MODE one of `modes`."""
    if len(sys.argv) not in (2, 3) or sys.argv[1] not in modes:
        sys.exit(f"usage: {sys.argv[0]} {'|'.join(modes)} [SECONDS]")
    return sys.argv[1], float(sys.argv[2]) if len(sys.argv) == 3 else 2.0


class Clock:
    """scene_tick: 20 frames of warm-up, then frames for `seconds`."""

    def __init__(self, seconds):
        self.frames, self.seconds, self.start = 0, seconds, 0.0

    def tick(self):
        self.frames += 1
        if self.frames == 20:
            self.start = time.monotonic()
        if self.frames <= 20:
            return True
        elapsed = time.monotonic() - self.start
        if elapsed < self.seconds:
            return True
        print(f"{self.frames - 20} frames in {elapsed:.3f} s: "
              f"{(self.frames - 20) / elapsed:.1f} frames per second", flush=True)
        return False
