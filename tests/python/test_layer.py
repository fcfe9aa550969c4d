# SPDX-License-Identifier: Zlib
"""The Pythonic layer: failures as ZelvError, pixels shared with the library
through memoryviews (and NumPy), their lifetimes against the surfaces' and
the window's, surfaces that free themselves, the palette, events from a
real window, and no leak over many windows and surfaces.
"""
import ctypes
import gc
import os
import pydoc
import signal
import subprocess
import sys
import time
import weakref

import pytest

import zelv
from conftest import SOURCE


def c_pixels(number):
    """A surface's pixels as the library holds them: (bytes, width, pitch)."""
    width, height, pitch = ctypes.c_int32(), ctypes.c_int32(), ctypes.c_int32()
    pointer = zelv.ZVGetSurfacePtr(number, width, height, pitch)
    return ctypes.string_at(pointer, height.value * pitch.value), width.value, pitch.value


# Failures: the routine's code as an Error member, its name and, where the
# library leaves one, the detail.
@pytest.mark.parametrize("action, code, detail", [
    (lambda w, tmp: w.load_sprite(tmp / "missing.bmp"), zelv.Error.BAD_FILE, "missing.bmp"),
    (lambda w, tmp: w.load_sprite((tmp / "junk.bmp").write_bytes(b"BM junk") and tmp / "junk.bmp"),
     zelv.Error.BAD_FILE, "junk.bmp"),
    (lambda w, tmp: w.load_palette(tmp / "missing.pal"), zelv.Error.BAD_FILE, "missing.pal"),
    (lambda w, tmp: w.create_surface(0, 10), zelv.Error.BAD_ARGUMENT, None),
    (lambda w, tmp: w.create_surface(20000, 20000), zelv.Error.BAD_ARGUMENT, None),
    (lambda w, tmp: setattr(w.create_surface(8, 8), "key", 300), zelv.Error.BAD_ARGUMENT, None),
    (lambda w, tmp: w.screen.fill(256), zelv.Error.BAD_ARGUMENT, None),
    (lambda w, tmp: w.screen.table_blit(w.screen, 0, 0, bytes(256)), zelv.Error.NOT_PREPARED,
     None),
    (lambda w, tmp: zelv.Window.headless(), zelv.Error.ALREADY_INITIALISED, None),
], ids=["missing BMP", "broken BMP", "missing palette", "zero width", "too large", "bad key",
        "bad index", "effect unprepared", "second start"])
def test_failures_raise_zelv_error(headless, tmp_path, action, code, detail):
    with pytest.raises(zelv.ZelvError) as caught:
        action(headless, tmp_path)
    error = caught.value
    assert error.code is code
    assert error.name == zelv.error_string(code) != "unknown error"
    assert error.name in str(error) and error.routine in str(error)
    if detail:
        assert detail in error.detail and error.detail in str(error)
    assert not headless.closed


def test_without_a_display_the_window_is_refused_with_the_reason():
    code = ("import zelv\n"
            "try:\n"
            "    zelv.Window('No display')\n"
            "except zelv.ZelvError as error:\n"
            "    print(error.code.name, '|', error.detail)\n")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                            env=env, timeout=60)
    assert result.returncode == 0, result.stderr
    name, detail = result.stdout.strip().split(" | ")
    assert name == "DISPLAY" and "DISPLAY" in detail


def test_pixels_written_through_the_view_are_what_the_library_draws(headless):
    # Odd-sized and asymmetric, so that a swapped axis or a lost pitch shows.
    sprite = headless.create_surface(5, 3)
    view = sprite.pixels
    assert view.shape == (3, sprite.pitch) and view.format == "B" and not view.readonly
    for y in range(3):
        for x in range(5):
            view[y, x] = 0 if (x, y) == (2, 1) else 10 * y + x + 1
    sprite.key = 0
    headless.screen.fill(200)
    headless.screen.blit(sprite, 7, 9)
    screen, _, pitch = c_pixels(0)
    for y in range(3):
        for x in range(5):
            want = 200 if (x, y) == (2, 1) else 10 * y + x + 1  # the key lets 200 through
            assert screen[(9 + y) * pitch + 7 + x] == want, (x, y)
    # And the other way: what the library fills, the view reads.
    sprite.fill(77)
    assert view[2, 4] == 77 and view.tobytes()[:5] == bytes([77] * 5)
    # A row takes slices, and only its own width.
    row = sprite.row(2)
    assert len(row) == 5
    row[1:4] = bytes([1, 2, 3])
    data, _, pitch = c_pixels(sprite.number)
    assert data[2 * pitch:2 * pitch + 5] == bytes([77, 1, 2, 3, 77])
    with pytest.raises(IndexError):
        sprite.row(3)


def test_numpy_takes_the_pixels_without_a_copy(headless):
    numpy = pytest.importorskip("numpy")
    surface = headless.create_surface(6, 4)
    array = numpy.asarray(surface.pixels)[:, :surface.width]
    assert array.shape == (4, 6) and array.dtype == numpy.uint8
    array[:] = numpy.arange(24, dtype=numpy.uint8).reshape(4, 6)
    data, width, pitch = c_pixels(surface.number)
    assert [data[y * pitch + x] for y in range(4) for x in range(width)] == list(range(24))
    del array


def test_freeing_a_surface_releases_its_view(headless):
    surface = headless.create_surface(16, 16)
    view = surface.pixels
    row = surface.row(15)
    view[0, 0] = 1
    surface.free()
    with pytest.raises(ValueError):
        view[0, 0] = 2
    with pytest.raises(ValueError):
        row[0] = 2
    with pytest.raises(zelv.ZelvError):
        surface.fill(1)
    surface.free()  # twice is harmless


def test_a_live_slice_or_array_keeps_the_surface_from_being_freed(headless):
    surface = headless.create_surface(16, 16)
    part = surface.pixels[4:8]
    with pytest.raises(BufferError):
        surface.free()
    part[0, 0] = 5  # still the surface's memory
    assert c_pixels(surface.number)[0][4 * surface.pitch] == 5
    del part
    surface.free()
    assert not zelv.ZVGetSurfacePtr(surface.number, None, None, None)


def test_a_dropped_surface_waits_for_its_views(headless):
    surface = headless.create_surface(1024, 1024)  # large: its own mapping
    number = surface.number
    part = surface.pixels[1:]
    del surface
    gc.collect()
    assert zelv.ZVGetSurfacePtr(number, None, None, None)  # parked, not freed
    part[100, 100] = 9  # no crash: the memory is still the surface's
    del part
    other = headless.create_surface(8, 8)  # frees what is parked
    assert other.number == number


def test_closing_the_window_while_a_view_lives(headless):
    numpy = pytest.importorskip("numpy")
    sprite = headless.create_surface(32, 32)
    plain = sprite.pixels
    array = numpy.asarray(headless.screen.pixels)
    with pytest.raises(BufferError):
        headless.close()
    assert not headless.closed
    array[0, 0] = 3  # still valid
    headless.screen.blit(sprite, 0, 0)
    del array
    headless.close()
    with pytest.raises(ValueError):
        plain[0, 0] = 1
    with pytest.raises(zelv.ZelvError):
        sprite.fill(1)
    sprite.free()  # after the end: nothing to free, and no crash


def test_a_surface_of_a_closed_window_never_touches_the_next(headless):
    old = headless.create_surface(8, 8)
    headless.close()
    with zelv.Window.headless() as window:
        new = window.create_surface(8, 8)
        assert new.number == old.number
        del old
        gc.collect()
        assert new.alive and zelv.ZVGetSurfacePtr(new.number, None, None, None)


def test_surfaces_by_number_stay_the_program_s(headless):
    assert zelv.ZVCreateSurface(255, 4, 4) == 0  # numbered by hand, as in C
    surface = headless.create_surface(4, 4)
    assert surface.number == 254
    assert zelv.ZVBitBlt(0, 0, 0, 4, 4, surface, 0, 0, 1) == 0  # a Surface is its number


def test_palette_as_a_list_of_rgb(headless):
    palette = headless.palette
    assert len(palette) == 256 and palette[9] == (255, 0, 0) and palette[15] == (255, 255, 255)
    headless.set_palette([(1, 2, 3), (4, 5, 6)], first=254)
    assert headless.palette[254:] == [(1, 2, 3), (4, 5, 6)]
    headless.palette = [(10, 20, 30)] * 256
    assert set(headless.palette) == {(10, 20, 30)}
    with pytest.raises(ValueError):
        headless.set_palette([(0, 0, 0)] * 3, first=254)
    with pytest.raises(ValueError):
        headless.screen.clear((256, 0, 0))


def test_colour_keys_clips_and_effects(headless):
    screen = headless.screen
    sprite = headless.create_surface(4, 4)
    assert sprite.key is None
    sprite.key = headless.color_match((255, 0, 255))
    assert sprite.key == headless.color_match(0xFF00FF)
    sprite.fill(9)
    screen.fill(0)
    screen.blits(sprite, [(20, 20), (30, 20)], (1, 1, 2, 2))
    data, _, pitch = c_pixels(0)
    assert [data[20 * pitch + x] for x in range(19, 33)] == [0, 9, 9] + [0] * 8 + [9, 9, 0]
    with pytest.raises(TypeError):
        screen.blits(sprite, [(0, 0), ("1", 0)])
    screen.fill(0)
    screen.set_clip(0, 0, 2, 2)
    screen.blit(sprite, 0, 0)
    screen.reset_clip()
    data, _, pitch = c_pixels(0)
    assert data[0] == 9 and data[2] == 0 and data[2 * pitch] == 0
    table = bytes(range(255, -1, -1))
    with screen.effects():
        screen.table_blit(sprite, 10, 10, table)
        with pytest.raises(ValueError):
            screen.table_blit(sprite, 10, 10, table[:10])
    assert c_pixels(0)[0][10 * pitch + 10] == 255 - 9
    assert screen.draw_text(0, 0, "Hello", 15) == zelv.text_width("Hello")


@pytest.mark.parametrize("call", [
    lambda screen, sprite: screen.blit(sprite, "1", 0),
    lambda screen, sprite: screen.blit(sprite, 1.5, 0),
    lambda screen, sprite: screen.blit(sprite, 0, 0, (0, 0, None, 4)),
    lambda screen, sprite: screen.set_clip(0, 0, "640", 480),
    lambda screen, sprite: screen.fill(b"x"),
], ids=["str", "float", "None in rect", "str clip", "bytes index"])
def test_the_frame_methods_refuse_wrong_types(headless, call):
    # They take a faster way for plain ints; anything else must still fail
    # as a TypeError, whichever way it took.
    sprite = headless.create_surface(4, 4)
    with pytest.raises(TypeError):
        call(headless.screen, sprite)
    headless.screen.blit(sprite, True, zelv.Key.A)  # ints of other types are ints


def test_help_tells_how_to_use_it():
    text = pydoc.render_doc(zelv.Window)
    assert "with zelv.Window(" in text and "headless" in text
    for cls in (zelv.Window, zelv.Surface, zelv.Event, zelv.ZelvError):
        assert cls.__doc__
        for name, member in vars(cls).items():
            if not name.startswith("_") and callable(member) or isinstance(member, property):
                assert getattr(member, "__doc__", None), f"{cls.__name__}.{name}"


def test_no_leak_over_many_surfaces_and_sessions():
    # Surfaces dropped are freed: more than the 255 numbers in one session.
    with zelv.Window.headless() as window:
        for i in range(600):
            surface = window.create_surface(64, 64)
            surface.pixels[0, 0] = i % 256
        del surface
    sessions = []
    rss = []
    for round in range(40):
        window = zelv.Window.headless()
        surfaces = [window.create_surface(256, 256) for _ in range(20)]
        views = [s.pixels for s in surfaces]
        views[0][0, 0] = 1
        window.close()
        sessions.append(weakref.ref(window))
        del window, surfaces, views
        gc.collect()
        with open("/proc/self/statm") as statm:
            rss.append(int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE"))
    assert all(ref() is None for ref in sessions)
    if "asan" not in os.environ.get("LD_PRELOAD", ""):  # the sanitizer keeps freed memory
        # 20 surfaces of 64 KiB a round: a leak would grow by 1.3 MB a round.
        assert rss[-1] - rss[9] < 8 * 1024 * 1024, rss


def wait_for(condition, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return False


def test_events_of_a_real_window(display):
    title = "zelv pytest events"
    with zelv.Window(title, 320, 240) as window:
        assert window.screen.size == (320, 240)
        window.update()
        found = subprocess.run(["timeout", "10", "xdotool", "search", "--sync", "--name", title],
                               capture_output=True)
        assert found.returncode == 0
        seen = []

        def collect():
            window.update()
            seen.extend(window.events())
            return any(e.type is zelv.EventType.KEY_UP and e.key is zelv.Key.A for e in seen)

        subprocess.run(["xdotool", "key", "--delay", "30", "shift+a"], check=True)
        subprocess.run(["xdotool", "key", "a"], check=True)
        assert wait_for(collect), seen
        down = [e for e in seen if e.type is zelv.EventType.KEY_DOWN and e.key is zelv.Key.A]
        assert down and down[0].modifiers & zelv.Mod.SHIFT and not down[-1].modifiers
        assert "KEY_DOWN" in repr(down[0])
        assert not window.quit_requested
        os.kill(os.getpid(), signal.SIGTERM)  # the library asks the program to quit
        assert wait_for(lambda: window.wait_event(0.1) is not None and window.quit_requested)


def test_many_real_windows(display):
    refs = []
    for i in range(8):
        with zelv.Window(f"zelv pytest {i}", 64, 64) as window:
            sprite = window.create_surface(16, 16)
            sprite.pixels[0, 0] = 1
            window.screen.blit(sprite, 0, 0)
            window.update()
            refs.append(weakref.ref(sprite))
        del window, sprite
    gc.collect()
    assert all(ref() is None for ref in refs)


def test_the_walk_through_shows_the_first_program_as_it_is():
    # The install tests run the examples; the page must show first.py whole.
    program = (SOURCE / "examples" / "first.py").read_text()
    code = program.split('"""', 2)[2].strip()
    page = (SOURCE / "examples" / "python.md").read_text()
    assert f"```python\n{code}\n```" in page
