# SPDX-License-Identifier: Zlib
"""The layer over the routines for games and pictures: shapes as Surface
methods, read back through the library's pixels; pictures saved and loaded
again with their own palette; the mouse from XTest clicks at known picture
pixels; the frame rate's and the window's settings.
"""
import subprocess

import pytest

import zelv
from test_layer import c_pixels, wait_for


def test_shapes_land_where_the_library_says(headless):
    screen = headless.screen
    screen.fill(0)
    screen.fill_rect(10, 20, 5, 3, 7)
    screen.rect(30, 20, 4, 4, 8)
    screen.line(50, 20, 53, 23, 9)
    screen.fill_circle(100, 100, 2, 10)
    screen.circle(200, 100, 3, 11)
    screen.put_pixel(300, 200, 12)
    data, _, pitch = c_pixels(0)

    def at(x, y):
        return data[y * pitch + x]

    assert [at(x, 21) for x in range(9, 16)] == [0, 7, 7, 7, 7, 7, 0]
    assert at(30, 20) == at(33, 23) == 8 and at(31, 21) == 0
    assert [at(50 + i, 20 + i) for i in range(4)] == [9] * 4
    assert at(100, 100) == at(102, 100) == 10 and at(103, 100) == 0
    assert at(203, 100) == 11 and at(200, 100) == 0
    assert screen.get_pixel(300, 200) == 12 == at(300, 200)
    screen.set_clip(0, 0, 12, 480)
    screen.fill_rect(10, 30, 5, 1, 13)  # cut by the clip rectangle
    assert c_pixels(0)[0][30 * pitch + 11: 30 * pitch + 13] == bytes([13, 0])
    with pytest.raises(zelv.ZelvError) as caught:
        screen.fill_rect(0, 0, 4, 4, 256)
    assert caught.value.code is zelv.Error.BAD_ARGUMENT and caught.value.detail
    with pytest.raises(zelv.ZelvError):
        screen.get_pixel(640, 0)


def test_a_picture_saved_comes_back_with_its_palette(headless, tmp_path):
    screen = headless.screen
    colours = [(i, 255 - i, (i * 5) & 255) for i in range(256)]
    headless.palette = colours
    for y in range(480):
        screen.row(y)[:] = bytes((x + y) & 255 for x in range(640))
    for name in ("shot.png", "shot.bmp"):
        screen.save(tmp_path / name)
        own, key = zelv.picture_palette(tmp_path / name)
        assert own == colours and key is None
        headless.palette = [(0, 0, 0)] * 256
        picture = headless.load_sprite(tmp_path / name, palette=True)
        assert headless.palette == colours
        got, width, pitch = c_pixels(picture.number)
        want, _, screen_pitch = c_pixels(0)
        assert all(got[y * pitch:y * pitch + width] == want[y * screen_pitch:y * screen_pitch + width]
                   for y in range(480)), name
    with pytest.raises(zelv.ZelvError) as caught:
        screen.save(tmp_path / "missing" / "shot.png")
    assert caught.value.code is zelv.Error.BAD_FILE and "missing" in caught.value.detail


def test_a_transparent_colour_becomes_the_key(headless, tmp_path):
    sprite = headless.create_surface(8, 8)
    sprite.fill(5)
    sprite.key = 3
    sprite.put_pixel(0, 0, 3)
    sprite.save(tmp_path / "keyed.png")
    assert zelv.picture_palette(tmp_path / "keyed.png")[1] == 3
    assert headless.load_sprite(tmp_path / "keyed.png", palette=True).key == 3


def test_frame_rate_and_window_settings_are_checked(headless):
    with pytest.raises(zelv.ZelvError) as caught:
        headless.set_frame_rate(1001)
    assert caught.value.code is zelv.Error.BAD_ARGUMENT
    headless.set_frame_rate(1000)
    headless.update()
    headless.set_frame_rate(0)
    assert not headless.fullscreen
    with pytest.raises(zelv.ZelvError):
        zelv.Window.set_scale(65)
    assert zelv.time_ns() > 0


def test_mouse_events_in_picture_pixels(display):
    title = "zelv pytest mouse"
    with zelv.Window(title, 320, 240, scale=2, frame_rate=100) as window:
        window.update()
        found = subprocess.run(["timeout", "10", "xdotool", "search", "--sync", "--name", title],
                               capture_output=True)
        assert found.returncode == 0
        # The window sits at the screen's top left (no window manager), its
        # picture at twice the size: screen (201, 101) is picture (100, 50).
        subprocess.run(["xdotool", "mousemove", "201", "101", "click", "1"], check=True)
        seen = []

        def clicked():
            window.update()
            seen.extend(window.events())
            return any(e.type is zelv.EventType.BUTTON_UP for e in seen)

        assert wait_for(clicked), seen
        down = [e for e in seen if e.type is zelv.EventType.BUTTON_DOWN]
        assert down and (down[0].x, down[0].y) == (100, 50)
        assert down[0].button is zelv.Button.LEFT
        x, y, _ = window.mouse
        assert (x, y) == (100, 50)
        window.show_cursor(False)
        window.show_cursor(True)
    zelv.Window.set_scale(-1)
