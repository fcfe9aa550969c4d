#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""The peer benchmark's frame through the Python module zelv, in a window of
the library's own (ZVInitWindow, as bench/peers/zelv_frame's window-host):
    window        the Pythonic layer: Surface.blit, Window.update
    window-blits  the layer's Surface.blits, one call a frame for each kind
    window-names  the routines under their C names (zelv.ZVBitBlt), types checked
    window-bare   the bare ctypes functions of zelv.library()
    render        the Pythonic layer without a window (drawing only)
    render-blits  Surface.blits without a window
Run by bench/python/run, which names the library in ZELV_LIBRARY.
"""
import zelv
from scene import KEY, SPRITES, TILE, Clock, Scene, arguments, palette, sheet

mode, seconds = arguments(["window", "window-blits", "window-names", "window-bare", "render",
                           "render-blits"])
render = mode.startswith("render")
window = zelv.Window.headless() if render else zelv.Window("zelv peer", 640, 480)
window.palette = palette()
source = window.create_surface(64, 32)
pixels = sheet()
for y in range(32):
    source.row(y)[:] = pixels[y * 64:(y + 1) * 64]
source.key = KEY
screen = window.screen
scene = Scene()
clock = Clock(seconds)
n = source.number

if mode.endswith("-blits"):
    tile, ball = (32, 0, TILE, TILE), (0, 0, TILE, TILE)

    def draw():
        screen.fill(0)
        screen.set_clip(*scene.clip)
        screen.blits(source, scene.tiles(), tile)
        screen.reset_clip()
        screen.blits(source, scene.balls, ball)
elif mode in ("window", "render"):
    blit, tile, ball = screen.blit, (32, 0, TILE, TILE), (0, 0, TILE, TILE)

    def draw():
        screen.fill(0)
        screen.set_clip(*scene.clip)
        for x, y in scene.tiles():
            blit(source, x, y, tile)
        screen.reset_clip()
        for x, y in scene.balls:
            blit(source, x, y, ball)
else:
    names = zelv.library() if mode == "window-bare" else zelv
    bitblt, fill = names.ZVBitBlt, names.ZVFillMemory
    set_clip, reset_clip = names.ZVSetClipRect, names.ZVResetClipRect

    def draw():
        fill(0, 0)
        left, top, right, bottom = scene.clip
        set_clip(0, left, top, right, bottom)
        for x, y in scene.tiles():
            bitblt(0, x, y, TILE, TILE, n, 32, 0, 0)
        reset_clip(0)
        for x, y in scene.balls:
            bitblt(0, x, y, TILE, TILE, n, 0, 0, 0)

update = (lambda: None) if render else window.update
assert len(scene.balls) == SPRITES
while True:
    scene.advance()
    draw()
    update()
    if not clock.tick():
        break
window.close()
