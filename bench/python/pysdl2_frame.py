#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""The peer benchmark's frame through pysdl2 (ctypes over SDL2,
benchmark-only, Debian's python3-sdl2), as bench/peers/sdl_frame.c draws it:
an 8-bit back buffer surface, SDL_FillRect, opaque tile blits under a clip
rectangle, colour-keyed ball blits, the back buffer blitted into the window
surface and that rectangle updated.
    window   in a 640 x 480 window
    render   drawing only, no window
Run by bench/python/run.
"""
import ctypes

import sdl2
from scene import KEY, TILE, Clock, Scene, arguments, palette, sheet

mode, seconds = arguments(["window", "render"])
sdl2.SDL_SetHint(sdl2.SDL_HINT_FRAMEBUFFER_ACCELERATION, b"0")
if sdl2.SDL_Init(0 if mode == "render" else sdl2.SDL_INIT_VIDEO) != 0:
    raise SystemExit(sdl2.SDL_GetError())
colours = (sdl2.SDL_Color * 256)(*[sdl2.SDL_Color(r, g, b, 255) for r, g, b in palette()])
sdl_palette = sdl2.SDL_AllocPalette(256)
sdl2.SDL_SetPaletteColors(sdl_palette, colours, 0, 256)


def indexed(w, h):
    surface = sdl2.SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, sdl2.SDL_PIXELFORMAT_INDEX8)
    sdl2.SDL_SetSurfacePalette(surface, sdl_palette)
    return surface


back = indexed(640, 480)
ball, tile = indexed(TILE, TILE), indexed(TILE, TILE)
pixels = sheet()
for surface, left in ((ball, 0), (tile, 32)):
    row_pitch = surface.contents.pitch
    for y in range(TILE):
        ctypes.memmove(surface.contents.pixels + y * row_pitch, pixels[y * 64 + left:], TILE)
sdl2.SDL_SetColorKey(ball, sdl2.SDL_TRUE, KEY)
window = window_surface = None
if mode == "window":
    window = sdl2.SDL_CreateWindow(b"peer", 0, 0, 640, 480, 0)
    window_surface = sdl2.SDL_GetWindowSurface(window)
event = sdl2.SDL_Event()
at = sdl2.SDL_Rect()
clip = sdl2.SDL_Rect()
where = sdl2.SDL_Rect(0, 0, 640, 480)
blit, rect = sdl2.SDL_BlitSurface, ctypes.byref(at)
scene = Scene()
clock = Clock(seconds)

while True:
    scene.advance()
    sdl2.SDL_FillRect(back, None, 0)
    left, top, right, bottom = scene.clip
    clip.x, clip.y, clip.w, clip.h = left, top, right - left, bottom - top
    sdl2.SDL_SetClipRect(back, clip)
    for at.x, at.y in scene.tiles():
        blit(tile, None, back, rect)
    sdl2.SDL_SetClipRect(back, None)
    for at.x, at.y in scene.balls:
        blit(ball, None, back, rect)
    if window is not None:
        while sdl2.SDL_PollEvent(ctypes.byref(event)):
            pass
        blit(back, None, window_surface, where)
        sdl2.SDL_UpdateWindowSurfaceRects(window, where, 1)
    if not clock.tick():
        break
sdl2.SDL_Quit()
