#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""The peer benchmark's frame through pygame (benchmark-only, Debian's
python3-pygame): an 8-bit back buffer surface with the palette, fill, opaque
tile blits under a clip rectangle, colour-keyed ball blits, then the back
buffer blitted into the 640 x 480 window surface and flipped.
    window        one Surface.blit call a tile or ball
    window-blits  the tiles and balls of a frame in one Surface.blits call
    render        drawing only, no window
    render-blits  Surface.blits, no window
Run by bench/python/run.
"""
import os

os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")
# As bench/peers/sdl_frame.c: the window surface itself, no renderer behind it.
os.environ.setdefault("SDL_FRAMEBUFFER_ACCELERATION", "0")
import pygame  # noqa: E402
from scene import KEY, TILE, Clock, Scene, arguments, palette, sheet  # noqa: E402

mode, seconds = arguments(["window", "window-blits", "render", "render-blits"])
pygame.display.init()
display = None if mode.startswith("render") else pygame.display.set_mode((640, 480))
colours = palette()
back = pygame.Surface((640, 480), 0, 8)
back.set_palette(colours)
pixels = sheet()
parts = []
for left in (0, 32):
    part = pygame.Surface((TILE, TILE), 0, 8)
    part.set_palette(colours)
    part.get_buffer().write(b"".join(pixels[y * 64 + left:y * 64 + left + 32] for y in range(32)))
    parts.append(part)
ball, tile = parts
ball.set_colorkey(KEY)
scene = Scene()
clock = Clock(seconds)

while True:
    scene.advance()
    back.fill(0)
    left, top, right, bottom = scene.clip
    back.set_clip(pygame.Rect(left, top, right - left, bottom - top))
    if mode.endswith("-blits"):
        back.blits([(tile, p) for p in scene.tiles()], False)
        back.set_clip(None)
        back.blits([(ball, p) for p in scene.balls], False)
    else:
        blit = back.blit
        for p in scene.tiles():
            blit(tile, p)
        back.set_clip(None)
        for p in scene.balls:
            blit(ball, p)
    if display is not None:
        pygame.event.pump()
        display.blit(back, (0, 0))
        pygame.display.flip()
    if not clock.tick():
        break
pygame.quit()
