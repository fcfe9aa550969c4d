# SPDX-License-Identifier: Zlib
"""zelv: the 256-colour graphics library libzelv from Python.

Two ways in, over the same library:

- every routine under its C name (zelv.ZVBitBlt, zelv.ZVUpdate, ...), its
  argument and result types declared, so a wrong type is a TypeError; the
  constants under theirs (zelv.ZV_KEY_ESCAPE); surfaces by number, as in C;
- a layer that saves lines and mistakes: a Window as a context manager,
  Surface objects that free themselves, events as an iterator, Key and
  EventType enums, failures as ZelvError, pixels as a writable memoryview
  and the palette as a list of (r, g, b).

A first program:

    import zelv
    with zelv.Window("First", 640, 480) as window:
        sprite = window.create_surface(32, 32)
        sprite.fill(window.color_match((255, 0, 0)))
        sprite.key = 0
        x = 0
        while not window.quit_requested and not window.key_down(zelv.Key.ESCAPE):
            window.screen.clear((0, 255, 0))
            window.screen.blit(sprite, x, 224)
            window.update()
            x = (x + 2) % 640

The library is loaded at the first call: the file named by the environment
variable ZELV_LIBRARY, else the installed libzelv.so.1. Call it from one
thread, the one that opened the window (see man 3 zelv).
"""
import atexit
import ctypes
import enum
import pickle
import weakref

from . import _declarations, _library
from ._library import LibraryNotFoundError, ZVEvent, ZVPaletteEntry, library

__version__ = _declarations.VERSION

# The C routines and constants under their own names.
globals().update(_library.make_routines())
globals().update(_declarations.CONSTANTS)
ROUTINES = tuple(name for name, _, _, _ in _declarations.ROUTINES)

_C = _declarations.CONSTANTS


def _members(prefix):
    members = {}
    for name, value in _C.items():
        if name.startswith(prefix):
            member = name[len(prefix):]
            members["DIGIT_" + member if member[0].isdigit() else member] = value
    return members


Key = enum.IntEnum("Key", _members("ZV_KEY_"), module=__name__)
Key.__doc__ = """Key codes (ZV_KEY_*): Key.ESCAPE, Key.A, Key.DIGIT_1, Key.F1, ...
A letter or digit is its key's place on a US keyboard, whatever the layout."""
EventType = enum.IntEnum("EventType", _members("ZV_EVENT_"), module=__name__)
EventType.__doc__ = """Event types (ZV_EVENT_*): KEY_DOWN, KEY_UP, QUIT, FOCUS_GAINED, ...,
MOUSE_MOTION, BUTTON_DOWN, BUTTON_UP, WHEEL."""
Mod = enum.IntFlag("Mod", _members("ZV_MOD_"), module=__name__)
Mod.__doc__ = "Modifier keys held at a key or mouse event (ZV_MOD_*): SHIFT, CTRL, ALT."
Button = enum.IntFlag("Button", _members("ZV_BUTTON_"), module=__name__)
Button.__doc__ = """Mouse buttons (ZV_BUTTON_*): LEFT, RIGHT, MIDDLE; bits, or-ed where
several are held."""
Error = enum.IntEnum("Error", _members("ZV_ERR_"), module=__name__)
Error.__doc__ = "The library's negative result codes (ZV_ERR_*)."


class ZelvError(Exception):
    """A routine of the library failed.

    code: its result, an Error member (Error.BAD_FILE) where the library
    names it; name: ZVErrorString(code), a few words; detail: ZVGetError(),
    the library's why ("ball.bmp: No such file or directory"), "" when the
    routine leaves none; routine: the C routine that failed.
    """

    def __init__(self, routine, code, detail=""):
        try:
            code = Error(code)
        except ValueError:
            pass
        self.routine = routine
        self.code = code
        self.name = error_string(code)
        self.detail = detail
        text = f"{routine}: {self.name} ({int(code)})"
        super().__init__(text + (f": {detail}" if detail else ""))


def error_string(code):
    """ZVErrorString(code) as str: "bad file", "success", ..."""
    return ZVErrorString(int(code)).decode("utf-8", "replace")


def last_error():
    """ZVGetError() as str: why the calling thread's last failure with a
    detail happened, "" when there is none."""
    return ZVGetError().decode("utf-8", "replace")


def _check(routine, result):
    if result < 0:
        raise ZelvError(routine, result)
    return result


def _check_detailed(routine, *args):
    """Calls a routine that leaves a detail when it fails, after clearing
    any older one, so that the exception carries this failure's."""
    ZVClearError()
    result = globals()[routine](*args)
    if result < 0:
        raise ZelvError(routine, result, last_error())
    return result


def rgb(colour):
    """A colour value 0x00BBGGRR from (r, g, b), or the int itself."""
    if isinstance(colour, int):
        return colour & 0xFFFFFF
    r, g, b = colour
    for channel in (r, g, b):
        if not 0 <= channel <= 255:
            raise ValueError(f"colour {colour!r}: each of red, green and blue is 0 to 255")
    return r | g << 8 | b << 16


def text_width(text, face=None, size=16):
    """The width in pixels of a line of text in `face` at `size` (ZVTextWidth)."""
    return _check_detailed("ZVTextWidth", text, face, size)


def picture_palette(path):
    """A picture file's own colours, as the library reads them: (a list of
    (r, g, b), one for each colour of its table, and the index of its fully
    transparent colour or None); ([], None) for a picture of more than 8
    bits a pixel, which has no table (ZVLoadBitmap, ZVGetBitmapPalette)."""
    ZVClearError()
    bitmap = ZVLoadBitmap(path, None, None)
    if bitmap < 0:
        raise ZelvError("ZVLoadBitmap", bitmap, last_error())
    try:
        entries, key = (ZVPaletteEntry * 256)(), ctypes.c_int32()
        count = _check("ZVGetBitmapPalette", ZVGetBitmapPalette(bitmap, entries, key))
    finally:
        ZVFreeBitmap(bitmap)
    colours = [(e.red, e.green, e.blue) for e in entries[:count]]
    return colours, (key.value if count and key.value >= 0 else None)


def time_ns():
    """Nanoseconds of the library's monotonic clock, for timing within a
    frame (ZVGetTimeNs)."""
    return ZVGetTimeNs()


def ticks():
    """Milliseconds since some moment (ZVGetTicks); it wraps after 49 days."""
    return ZVGetTicks()


class Event:
    """One event of the window (ZVEvent): `type` an EventType; for a key
    event `key` (a Key), `repeat` (True for a held key's repeat) and
    `modifiers` (Mod); for a mouse event `x` and `y` (the pointer's place in
    picture pixels, outside the picture over the border), `button` (Button:
    the one that went down or up, or those held while moving) and `wheel`
    (notches, positive away from the user), with `modifiers`. Every field of
    the C record is an attribute."""

    __slots__ = tuple(name for name, _ in ZVEvent._fields_ if name != "reserved")

    def __init__(self, record):
        for name in self.__slots__:
            setattr(self, name, getattr(record, name))
        for name, kind in (("type", EventType), ("key", Key), ("modifiers", Mod),
                           ("button", Button)):
            if hasattr(self, name):
                try:
                    setattr(self, name, kind(getattr(self, name)))
                except ValueError:
                    pass
        if hasattr(self, "repeat"):
            self.repeat = bool(self.repeat)

    def __repr__(self):
        fields = ", ".join(f"{name}={getattr(self, name)!r}" for name in self.__slots__)
        return f"Event({fields})"


class _Session:
    """One ZVInit ... ZVEnd. Surfaces belong to it: once it ends, they are
    gone, and freeing them again must not touch a later session's."""

    def __init__(self):
        self.open = True
        self.numbers = set()  # surface numbers this layer made and has not freed
        self.pixels = {}  # number -> _Pixels, for each surface whose pixels were viewed
        self.parked = set()  # numbers dropped while views of their pixels lived
        self.surfaces = weakref.WeakSet()  # every Surface object, to mark at the end


# The loaded library (bare ctypes functions) for the layer's frequent calls:
# a Surface exists only once a Window has loaded it.
_lib = None
# The same routines without declared types, for the frame's calls whose
# arguments the method has seen to be plain ints: ctypes converts each
# declared argument through a call of its type, which doubles the cost of a
# blit (bench/python/call_cost.py). Any other argument takes the declared
# function, which raises TypeError where it must.
_untyped = None


_session = None


def _require_session():
    if _session is None or not _session.open:
        raise ZelvError("zelv", ZV_ERR_NOT_INITIALISED, "no window is open")
    return _session


def _memory_view(address, size):
    function = ctypes.pythonapi.PyMemoryView_FromMemory
    function.argtypes = [ctypes.c_void_p, ctypes.c_ssize_t, ctypes.c_int]
    function.restype = ctypes.py_object
    return function(address, size, 0x200)  # PyBUF_WRITE


class _Pixels:
    """The memory of one surface's pixels as Python sees it. `raw` is the one
    view made over the C memory; every view handed out holds a buffer export
    of it, so raw.release() succeeds only when no view of the memory is left
    anywhere (slices, casts and NumPy arrays included). Before the library
    frees the memory, the views handed out are released and raw with them;
    while a view lives the memory is not freed."""

    def __init__(self, address, height, pitch):
        self.raw = _memory_view(address, height * pitch)
        self.shape = (height, pitch)
        self.handed = []  # weak references: a writable memoryview has no hash

    def view(self, start=None, stop=None):
        """All rows as (height, pitch), or bytes start to stop as one row."""
        view = memoryview(pickle.PickleBuffer(self.raw))
        view = view.cast("B", self.shape) if start is None else view[start:stop]
        self.handed = [ref for ref in self.handed if ref() is not None]
        self.handed.append(weakref.ref(view))
        return view

    def release(self):
        """True when no view of the memory remains."""
        for ref in self.handed:
            view = ref()
            try:
                if view is not None:
                    view.release()
            except BufferError:
                pass  # a NumPy array or another export of it still lives
        try:
            self.raw.release()
            return True
        except BufferError:
            return False


def _release_pixels(session, number):
    """True when no view of the surface's pixels is left (releasing those
    handed out), so that the library may free them."""
    pixels = session.pixels.get(number)
    if pixels is not None and not pixels.release():
        return False
    session.pixels.pop(number, None)
    return True


def _free_surface(session, number):
    """Frees a surface of this layer, unless views of its pixels still live;
    then it is parked and freed once they are gone."""
    if not session.open or number not in session.numbers:
        return
    if not _release_pixels(session, number):
        session.parked.add(number)
        return
    session.numbers.discard(number)
    ZVDeleteSurface(number)


def _free_parked(session):
    for number in list(session.parked):
        if _release_pixels(session, number):
            session.parked.discard(number)
            session.numbers.discard(number)
            ZVDeleteSurface(number)


class Surface:
    """A picture of palette indices, a byte a pixel: surface `number` of the
    library. Made by Window.create_surface or Window.load_sprite (freed when
    the object is dropped or free() is called, and by Window.close), or
    Window.screen, the back buffer (surface 0).

    Colours are palette indices where a method says `index`, else a colour
    value: (r, g, b) or 0x00BBGGRR, taken to the nearest palette entry.
    Rectangles are (x, y, w, h). Methods raise ZelvError when the library
    refuses.
    """

    def __init__(self, session, number, owned):
        self._session = session
        self.number = number
        self._owned = owned
        self._dead = False
        session.surfaces.add(self)
        width, height, pitch = ctypes.c_int32(), ctypes.c_int32(), ctypes.c_int32()
        if not ZVGetSurfacePtr(number, width, height, pitch):
            raise ZelvError("ZVGetSurfacePtr", ZV_ERR_BAD_SURFACE, f"no surface {number}")
        self.width, self.height, self.pitch = width.value, height.value, pitch.value
        if owned:
            self._finalizer = weakref.finalize(self, _free_surface, session, number)
            self._finalizer.atexit = False  # _end_at_exit ends them all

    def __repr__(self):
        state = "" if self.alive else ", freed"
        return f"<zelv.Surface {self.number}: {self.width} x {self.height}{state}>"

    def __int__(self):
        return self.number

    __index__ = __int__

    @property
    def alive(self):
        """False once freed, or once its window has closed."""
        return not self._dead

    def _n(self):
        if self._dead:
            raise ZelvError("zelv", ZV_ERR_BAD_SURFACE, f"surface {self.number} was freed")
        return self.number

    def free(self):
        """Frees the surface now. Refused (BufferError) while a view of its
        pixels lives (a memoryview, a slice of one, a NumPy array)."""
        if not self._owned:
            raise ZelvError("ZVDeleteSurface", ZV_ERR_BAD_SURFACE, "the screen is never freed")
        if not self.alive:
            return
        if not _release_pixels(self._session, self.number):
            raise BufferError(f"surface {self.number}: its pixels are still viewed; "
                              f"release or drop those views first")
        self._finalizer.detach()
        self._dead = True
        self._session.numbers.discard(self.number)
        _check("ZVDeleteSurface", ZVDeleteSurface(self.number))

    @property
    def size(self):
        """(width, height)."""
        return self.width, self.height

    @property
    def pixels(self):
        """The pixels as a writable memoryview of shape (height, pitch): pixel
        (x, y) is view[y, x], the bytes past `width` in each row are padding
        (a memoryview of two dimensions takes no slices: row(y) does).
        No copy: writes are what the library draws next, and NumPy takes it
        as it is: numpy.asarray(surface.pixels)[:, :surface.width].

        The view is valid while the surface lives: freeing the surface (or
        closing the window) releases it, after which it raises ValueError;
        while a view made from it (a slice, a NumPy array) lives, the
        surface is not freed (free() and Window.close raise BufferError)."""
        return self._viewed().view()

    def row(self, y):
        """Row y as a writable memoryview of `width` bytes, which takes
        slices as bytes do: surface.row(5)[8:24] = bytes(16). Valid as
        `pixels` is."""
        if not 0 <= y < self.height:
            raise IndexError(f"row {y} of a surface {self.height} high")
        return self._viewed().view(y * self.pitch, y * self.pitch + self.width)

    def _viewed(self):
        pixels = self._session.pixels.get(self._n())
        if pixels is None:
            address = ZVGetSurfacePtr(self.number, None, None, None)
            pixels = _Pixels(ctypes.addressof(address.contents), self.height, self.pitch)
            self._session.pixels[self.number] = pixels
        return pixels

    # The methods of every frame (clear, fill, blit, the clip) call the bare
    # ctypes functions themselves: one Python call less a routine, the
    # largest part of their cost (see bench/python).

    def clear(self, colour=0):
        """Fills the whole surface, clip rectangle or not, with the palette
        entry nearest to `colour` (ZVClear)."""
        value = colour & 0xFFFFFF if type(colour) is int else rgb(colour)
        if self._dead:
            self._n()
        result = _lib.ZVClear(self.number, value, 0)
        if result < 0:
            raise ZelvError("ZVClear", result)

    def fill(self, index):
        """Fills the whole surface with palette index `index` (ZVFillMemory)."""
        if self._dead:
            self._n()
        try:
            if type(index) is int:
                result = _untyped.ZVFillMemory(self.number, index)
            else:
                result = _lib.ZVFillMemory(self.number, index)
        except ctypes.ArgumentError as error:
            raise TypeError(f"ZVFillMemory: {error}") from None
        if result < 0:
            raise ZelvError("ZVFillMemory", result)

    def blit(self, source, x, y, rect=None, keyed=True):
        """Copies `rect` of `source` (all of it by default) to (x, y), cut to
        this surface's clip rectangle; keyed: skip the source's colour key
        (ZVBitBlt)."""
        sx, sy, w, h = rect if rect is not None else (0, 0, source.width, source.height)
        if self._dead or source._dead:
            self._n(), source._n()
        try:
            if int is type(x) is type(y) is type(w) is type(h) is type(sx) is type(sy):
                result = _untyped.ZVBitBlt(self.number, x, y, w, h, source.number, sx, sy,
                                           0 if keyed else 1)
            else:
                result = _lib.ZVBitBlt(self.number, x, y, w, h, source.number, sx, sy,
                                       0 if keyed else 1)
        except ctypes.ArgumentError as error:
            raise TypeError(f"ZVBitBlt: {error}") from None
        if result < 0:
            raise ZelvError("ZVBitBlt", result)

    def blits(self, source, positions, rect=None, keyed=True):
        """Copies `rect` of `source` (all of it by default) to each (x, y) of
        `positions` in turn, as blit does, at about half the cost a copy of
        calling blit for each: the sprites of a frame in one call."""
        sx, sy, w, h = rect if rect is not None else (0, 0, source.width, source.height)
        if self._dead or source._dead:
            self._n(), source._n()
        typed = _lib.ZVBitBlt
        untyped = _untyped.ZVBitBlt if int is type(sx) is type(sy) is type(w) is type(h) else typed
        dst, src, flags = self.number, source.number, 0 if keyed else 1
        try:
            for x, y in positions:
                if int is type(x) is type(y):
                    result = untyped(dst, x, y, w, h, src, sx, sy, flags)
                else:
                    result = typed(dst, x, y, w, h, src, sx, sy, flags)
                if result < 0:
                    raise ZelvError("ZVBitBlt", result)
        except ctypes.ArgumentError as error:
            raise TypeError(f"ZVBitBlt: {error}") from None

    def stretch(self, source, to_rect, rect=None):
        """Copies `rect` of `source` onto `to_rect` of this surface, scaled
        by nearest neighbour, every pixel (ZVStretchBlt)."""
        sx, sy, sw, sh = rect if rect is not None else (0, 0, source.width, source.height)
        x, y, w, h = to_rect
        _check("ZVStretchBlt", ZVStretchBlt(self._n(), x, y, w, h, source._n(), sx, sy, sw, sh, 0))

    @property
    def key(self):
        """The colour key, a palette index that keyed copies skip, or None."""
        result = ZVGetColorKey(self._n())
        return None if result == ZV_ERR_NO_KEY else _check("ZVGetColorKey", result)

    @key.setter
    def key(self, index):
        _check("ZVSetColorKey", ZVSetColorKey(self._n(), index))

    def set_clip(self, left, top, right, bottom):
        """Limits later blits onto this surface to the rectangle: left and
        top inclusive, right and bottom exclusive (ZVSetClipRect)."""
        if self._dead:
            self._n()
        try:
            if int is type(left) is type(top) is type(right) is type(bottom):
                result = _untyped.ZVSetClipRect(self.number, left, top, right, bottom)
            else:
                result = _lib.ZVSetClipRect(self.number, left, top, right, bottom)
        except ctypes.ArgumentError as error:
            raise TypeError(f"ZVSetClipRect: {error}") from None
        if result < 0:
            raise ZelvError("ZVSetClipRect", result)

    def reset_clip(self):
        """The whole surface again (ZVResetClipRect)."""
        if self._dead:
            self._n()
        result = _lib.ZVResetClipRect(self.number)
        if result < 0:
            raise ZelvError("ZVResetClipRect", result)

    # Shapes, in a palette index, cut to the clip rectangle.

    def put_pixel(self, x, y, index):
        """Sets pixel (x, y) to palette index `index`, unless the clip
        rectangle leaves it out (ZVPutPixel)."""
        _check_detailed("ZVPutPixel", self._n(), x, y, index)

    def get_pixel(self, x, y):
        """The palette index of pixel (x, y) (ZVGetPixel)."""
        return _check_detailed("ZVGetPixel", self._n(), x, y)

    def line(self, x1, y1, x2, y2, index):
        """A line from (x1, y1) to (x2, y2), both ends drawn (ZVDrawLine)."""
        _check_detailed("ZVDrawLine", self._n(), x1, y1, x2, y2, index)

    def rect(self, x, y, w, h, index):
        """The outline of the w x h rectangle at (x, y) (ZVDrawRect)."""
        _check_detailed("ZVDrawRect", self._n(), x, y, w, h, index)

    def fill_rect(self, x, y, w, h, index):
        """The w x h rectangle at (x, y), filled (ZVFillRect)."""
        _check_detailed("ZVFillRect", self._n(), x, y, w, h, index)

    def circle(self, x, y, radius, index):
        """The circle about (x, y) (ZVDrawCircle)."""
        _check_detailed("ZVDrawCircle", self._n(), x, y, radius, index)

    def fill_circle(self, x, y, radius, index):
        """The disc about (x, y) (ZVFillCircle)."""
        _check_detailed("ZVFillCircle", self._n(), x, y, radius, index)

    def save(self, path, format=None):
        """Writes the surface with the palette in force to a picture file:
        an indexed PNG where `path` ends in .png (or `format` is
        ZV_PICTURE_PNG), else an 8-bit BMP; the file is replaced whole or
        not at all (ZVSaveSurface). The screen gives a screenshot."""
        if format is None:
            png = str(path).lower().endswith(".png")
            format = ZV_PICTURE_PNG if png else ZV_PICTURE_BMP
        _check_detailed("ZVSaveSurface", self._n(), path, format)

    def draw_text(self, x, y, text, index, face=None, size=16):
        """Draws a line of text with its top-left corner at (x, y) in palette
        index `index`; returns its width in pixels (ZVDrawText)."""
        return _check_detailed("ZVDrawText", self._n(), x, y, text, index, face, size)

    def effects(self):
        """A context manager for the effect blits on this surface
        (ZVEffectPrepare ... ZVEffectEnd)."""
        return _Effects(self)

    def rotate_blit(self, source, x, y, angle, rect=None):
        """Draws `rect` of `source` turned by `angle` whole degrees clockwise,
        centred where blit would put it (ZVEffectRotateBlt; inside effects())."""
        sx, sy, w, h = rect if rect is not None else (0, 0, source.width, source.height)
        _check("ZVEffectRotateBlt",
               ZVEffectRotateBlt(self._n(), x, y, source._n(), sx, sy, w, h, angle))

    def half_blit(self, source, x, y, rect=None):
        """Blends `source` half and half with what lies under it
        (ZVEffectHalfBlt; inside effects())."""
        sx, sy, w, h = rect if rect is not None else (0, 0, source.width, source.height)
        _check("ZVEffectHalfBlt", ZVEffectHalfBlt(self._n(), x, y, w, h, source._n(), sx, sy))

    def add_blit(self, source, x, y, rect=None):
        """Adds the colours of `source` to what lies under it (ZVEffectAddBlt;
        inside effects())."""
        sx, sy, w, h = rect if rect is not None else (0, 0, source.width, source.height)
        _check("ZVEffectAddBlt", ZVEffectAddBlt(self._n(), x, y, w, h, source._n(), sx, sy))

    def table_blit(self, source, x, y, table, rect=None):
        """Copies `source` with each index i written as table[i]; `table`
        holds 256 indices (bytes or a sequence of ints) (ZVEffectTableBlt;
        inside effects())."""
        entries = bytes(table)
        if len(entries) != 256:
            raise ValueError(f"a remap table has 256 entries, not {len(entries)}")
        sx, sy, w, h = rect if rect is not None else (0, 0, source.width, source.height)
        array = (ctypes.c_uint8 * 256).from_buffer_copy(entries)
        _check("ZVEffectTableBlt",
               ZVEffectTableBlt(self._n(), x, y, w, h, source._n(), sx, sy, array))


class _Effects:
    def __init__(self, surface):
        self._surface = surface

    def __enter__(self):
        _check("ZVEffectPrepare", ZVEffectPrepare(self._surface._n()))
        return self._surface

    def __exit__(self, *exc):
        ZVEffectEnd()


class Window:
    """A window of the library's own, and the library started in it:
    ZVInitWindow on creation, ZVEnd on close() or at the end of a with
    block. One at a time.

        with zelv.Window("Game", 320, 240) as window:
            ...

    `width` x `height` is the picture (64 x 64 to 1920 x 1080), shown scaled
    up by a whole factor: `scale` (1 to 64, 0 for the largest that fits;
    ZVSetWindowScale, which holds for later windows too) or the library's
    choice; fullscreen covers the screen, and Alt+Enter switches (see
    `fullscreen`); resizable lets the player size it. `frame_rate` makes
    update() keep that many frames a second, sleeping between (until the
    window closes). Raises ZelvError (Error.DISPLAY without a display; its
    detail says why).
    Window.headless() starts the library without a window, for tools and
    tests. The screen (surface 0) is `screen`.
    """

    def __init__(self, title="zelv", width=640, height=480, fullscreen=False, scale=None,
                 resizable=False, frame_rate=None):
        mode = ZV_FULLSCREEN if fullscreen else ZV_WINDOWED
        if scale is not None:
            _check("ZVSetWindowScale", ZVSetWindowScale(scale))
        self._frame_rate = False
        self._start("ZVInitWindow", title, mode, width, height)
        try:
            self.set_resizable(resizable)
            if frame_rate is not None:
                self.set_frame_rate(frame_rate)
        except ZelvError:
            self.close()
            raise

    @classmethod
    def headless(cls):
        """The library without a window (ZVInit with window 0): a 640 x 480
        screen that update() makes but shows nowhere."""
        self = cls.__new__(cls)
        self._frame_rate = False
        self._start("ZVInit", ZV_WINDOWED, 0)
        return self

    def _start(self, routine, *args):
        global _session, _lib, _untyped
        _check_detailed(routine, *args)
        _lib = library()
        _untyped = _library.untyped()
        self._session = _session = _Session()
        self.screen = Surface(self._session, 0, owned=False)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __repr__(self):
        state = "open" if self._session.open else "closed"
        return f"<zelv.Window {self.screen.width} x {self.screen.height}, {state}>"

    @property
    def closed(self):
        """True once close() (or the end of the with block) ended the library."""
        return not self._session.open

    def close(self):
        """Ends the library (ZVEnd): frees every surface and closes the
        window. Refused (BufferError) while a view of some surface's pixels
        still lives; the views handed out are released."""
        session = self._session
        if not session.open:
            return
        _free_parked(session)
        live = [number for number in list(session.pixels) if not _release_pixels(session, number)]
        if live:
            raise BufferError(f"views of the pixels of surfaces {live} (slices or NumPy arrays) "
                              f"still live; drop them before closing the window")
        session.open = False
        for surface in list(session.surfaces):
            surface._dead = True
        ZVEnd()
        if self._frame_rate:
            ZVSetFrameRate(0)  # the library keeps it for the process

    def create_surface(self, width, height):
        """A new surface of width x height pixels, all index 0 (ZVCreateSurface)."""
        number = self._free_number()
        _check_detailed("ZVCreateSurface", number, width, height)
        return self._adopt(number)

    def load_sprite(self, path, key=None, palette=False):
        """A surface from a picture file (PNG or BMP), its colours brought to
        the palette in force (ZVLoadBitmap, ZVCreateSprite); `key`, an index
        or a colour as (r, g, b), becomes its colour key. palette=True makes
        the picture's own colours the palette first, so that its indices
        stay as they are (ZVUseBitmapPalette), and its transparent colour,
        if it has one, the key unless `key` says otherwise."""
        width, height = ctypes.c_int32(), ctypes.c_int32()
        ZVClearError()
        bitmap = ZVLoadBitmap(path, width, height)
        if bitmap < 0:
            raise ZelvError("ZVLoadBitmap", bitmap, last_error())
        try:
            if palette:
                _check("ZVUseBitmapPalette", ZVUseBitmapPalette(bitmap))
                transparent = ctypes.c_int32(-1)
                ZVGetBitmapPalette(bitmap, None, transparent)
                if key is None and transparent.value >= 0:
                    key = transparent.value
            number = self._free_number()
            _check_detailed("ZVCreateSprite", number, bitmap, width.value, height.value)
        finally:
            ZVFreeBitmap(bitmap)
        surface = self._adopt(number)
        if key is not None:
            surface.key = key if isinstance(key, int) else self.color_match(key)
        return surface

    def duplicate(self, surface):
        """A new surface, a copy of `surface` (ZVDuplicateSurface)."""
        number = self._free_number()
        _check_detailed("ZVDuplicateSurface", number, surface._n())
        return self._adopt(number)

    def _adopt(self, number):
        self._session.numbers.add(number)
        return Surface(self._session, number, owned=True)

    def _free_number(self):
        """The highest number that no surface has, leaving the low ones to
        code that numbers its surfaces itself."""
        session = _require_session()
        if session is not self._session:
            raise ZelvError("zelv", ZV_ERR_NOT_INITIALISED, "this window was closed")
        _free_parked(session)
        for number in range(255, 0, -1):
            if number not in session.numbers and not ZVGetSurfacePtr(number, None, None, None):
                return number
        raise ZelvError("zelv", ZV_ERR_NO_MEMORY, "all 255 surfaces are in use")

    def update(self):
        """Shows the screen through the palette, and runs the window's
        events (ZVUpdate)."""
        result = _lib.ZVUpdate(0)
        if result < 0:
            raise ZelvError("ZVUpdate", result)

    def events(self):
        """An iterator over the events that wait, oldest first; it ends when
        none waits (ZVPollEvent)."""
        record = ZVEvent()
        pointer = ctypes.byref(record)
        while ZVPollEvent(pointer) == 1:
            yield Event(record)

    def wait_event(self, timeout=None):
        """The next event, waiting up to `timeout` seconds (None: as long as
        it takes); None when the time passed (ZVWaitEvent)."""
        record = ZVEvent()
        milliseconds = -1 if timeout is None else max(0, round(timeout * 1000))
        if _check_detailed("ZVWaitEvent", ctypes.byref(record), milliseconds) == 1:
            return Event(record)
        return None

    @property
    def mouse(self):
        """(x, y, buttons): the pointer's place in picture pixels (outside
        the picture over the black border; (-1, -1) before it first came
        over the window) and the Button bits down, or clicked since the last
        call (ZVGetMouseState)."""
        x, y = ctypes.c_int32(), ctypes.c_int32()
        buttons = _check("ZVGetMouseState", ZVGetMouseState(x, y))
        return x.value, y.value, Button(buttons)

    def show_cursor(self, show=True):
        """Shows or hides the pointer over the window (ZVShowCursor)."""
        _check("ZVShowCursor", ZVShowCursor(1 if show else 0))

    def set_frame_rate(self, rate):
        """Makes update() keep `rate` frames a second (1 to 1000), sleeping
        until each frame is due, drift-free; 0 waits for nothing
        (ZVSetFrameRate)."""
        _check("ZVSetFrameRate", ZVSetFrameRate(rate))
        self._frame_rate = rate != 0

    @property
    def fullscreen(self):
        """True while the window covers its screen; assign to switch while
        running, as Alt+Enter does (ZVIsFullScreen, ZVSetFullScreen)."""
        return _check("ZVIsFullScreen", ZVIsFullScreen()) == 1

    @fullscreen.setter
    def fullscreen(self, on):
        _check_detailed("ZVSetFullScreen", 1 if on else 0)

    @staticmethod
    def set_scale(scale):
        """Shows the picture at whole factor `scale` (1 to 64), 0 for the
        largest that fits, -1 for the library's choice (ZVSetWindowScale)."""
        _check("ZVSetWindowScale", ZVSetWindowScale(scale))

    @staticmethod
    def set_resizable(on=True):
        """Lets the player size and maximise the window, the picture at the
        largest whole factor that fits (ZVSetWindowResizable)."""
        _check("ZVSetWindowResizable", ZVSetWindowResizable(1 if on else 0))

    @staticmethod
    def set_alt_enter(on=True):
        """Lets Alt+Enter switch full screen (on at start), or leaves those
        keys to the program (ZVSetAltEnter)."""
        _check("ZVSetAltEnter", ZVSetAltEnter(1 if on else 0))

    def key_down(self, key):
        """True while `key` (a Key) is down, or once after a quick tap (ZVKeyDown)."""
        return _check("ZVKeyDown", ZVKeyDown(key)) == 1

    @property
    def quit_requested(self):
        """True once the window's Close, SIGTERM or SIGINT asked to quit
        (ZVQuitRequested)."""
        return ZVQuitRequested() == 1

    @staticmethod
    def ticks():
        """Milliseconds since some moment (ZVGetTicks)."""
        return ZVGetTicks()

    @staticmethod
    def delay(milliseconds):
        """Waits, running the window's events (ZVDelay)."""
        _check("ZVDelay", ZVDelay(int(milliseconds)))

    def color_match(self, colour):
        """The index of the palette entry nearest to `colour`, (r, g, b) or
        0x00BBGGRR (ZVColorMatch)."""
        return _check("ZVColorMatch", ZVColorMatch(rgb(colour)))

    @property
    def palette(self):
        """The palette in force as a list of 256 (r, g, b). Assigning a list
        of up to 256 (r, g, b) sets entries from index 0; the change shows at
        once (set_palette sets from another index)."""
        entries = (ZVPaletteEntry * 256)()
        _check("ZVGetPaletteEntries", ZVGetPaletteEntries(entries, 0, 256))
        return [(e.red, e.green, e.blue) for e in entries]

    @palette.setter
    def palette(self, colours):
        self.set_palette(colours)

    def set_palette(self, colours, first=0):
        """Sets entries first, first + 1, ... to `colours`, (r, g, b) each
        (ZVSetPaletteEntries)."""
        colours = list(colours)
        if not 0 <= first or first + len(colours) > 256:
            raise ValueError(f"{len(colours)} entries from {first} pass the palette's 256")
        entries = (ZVPaletteEntry * max(1, len(colours)))()
        for entry, colour in zip(entries, colours):
            r, g, b = colour
            entry.red, entry.green, entry.blue = r, g, b
        _check("ZVSetPaletteEntries", ZVSetPaletteEntries(entries, first, len(colours)))

    def load_palette(self, path):
        """Sets the palette from a palette file or an 8-bit BMP's colour
        table (ZVSetPalette)."""
        _check_detailed("ZVSetPalette", path)

    def restore(self):
        """How many surfaces lost their pixels with the display since the
        last call (ZVRestore): draw them again."""
        return _check("ZVRestore", ZVRestore())


@atexit.register
def _end_at_exit():
    """A program that ends without closing its window ends the library as a
    C program's ZVEnd would; views of pixels no longer matter then."""
    if _session is not None and _session.open:
        _session.open = False
        ZVEnd()
