#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""Keyed sprites bouncing in a window of the library's own; Esc or the
window's Close quits. Run it from its folder: it loads ball.bmp there.
"""
import random
import sys

import zelv

WIDTH, HEIGHT, COUNT = 640, 480, 48

try:
    with zelv.Window("Sprites", WIDTH, HEIGHT, frame_rate=60) as window:
        window.load_palette("ball.bmp")  # an 8-bit BMP carries a palette
        ball = window.load_sprite("ball.bmp", key=(255, 0, 255))  # magenta shows through
        random.seed(19)
        sprites = [[random.randrange(WIDTH - ball.width), random.randrange(HEIGHT - ball.height),
                    random.randint(1, 4), random.randint(1, 4)] for _ in range(COUNT)]
        while not window.quit_requested and not window.key_down(zelv.Key.ESCAPE):
            # The ball lives in video memory (the default): a minimised
            # window loses it, and it is read again.
            if window.restore() > 0:
                ball = window.load_sprite("ball.bmp", key=(255, 0, 255))
            window.screen.clear((0, 51, 102))  # dark blue
            for s in sprites:
                s[0] += s[2]
                s[1] += s[3]
                if not 0 <= s[0] <= WIDTH - ball.width:
                    s[2] = -s[2]
                if not 0 <= s[1] <= HEIGHT - ball.height:
                    s[3] = -s[3]
                window.screen.blit(ball, s[0], s[1])
            window.update()  # waits for the frame's time; also runs the window's events
except zelv.ZelvError as error:
    sys.exit(f"sprites: {error}")
