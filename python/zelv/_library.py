# SPDX-License-Identifier: Zlib
"""Loads libzelv.so and gives its routines under their C names, each with its
argument and result types declared from the table that tools/python-declarations
writes (_declarations.py), so that a wrong type is a TypeError and never
reaches the library. The library is loaded and each routine resolved by name
at its first call, as the programs' binding does: importing the module needs
no library.
"""
import ctypes
import keyword
import os
import threading

from . import _declarations

SONAME = "libzelv.so." + _declarations.VERSION.split(".")[0]


class LibraryNotFoundError(OSError):
    """libzelv.so could not be loaded (or lacks a routine): the message says
    where it was looked for and why each place failed."""


def _struct(name, fields):
    scalar = {"int32_t": ctypes.c_int32, "uint32_t": ctypes.c_uint32, "uint8_t": ctypes.c_uint8}
    members = [(field, scalar[ctype] * count if count else scalar[ctype])
               for field, ctype, count in fields]
    return type(name, (ctypes.Structure,), {"_fields_": members,
                                            "__doc__": f"The C record {name}."})


STRUCTS = {name: _struct(name, fields) for name, fields in _declarations.STRUCTS.items()}
ZVPaletteEntry = STRUCTS["ZVPaletteEntry"]
ZVEvent = STRUCTS["ZVEvent"]


class Utf8(ctypes.c_char_p):
    """const char*: bytes as they are, str and paths as UTF-8 (the library's
    paths and text are UTF-8; undecodable file names round-trip through
    surrogateescape)."""

    @classmethod
    def from_param(cls, value):
        if isinstance(value, os.PathLike):
            value = os.fspath(value)
        if isinstance(value, str):
            value = value.encode("utf-8", "surrogateescape")
        # c_char_p takes an int as an address: no text is ever one.
        if value is not None and not isinstance(value, bytes):
            raise TypeError(f"expected str, bytes or None, not {type(value).__name__}")
        if value is not None and b"\0" in value:
            raise ValueError("text with a NUL byte would be cut short")
        return ctypes.c_char_p.from_param(value)


# Every C type of the routine list; tools/python-declarations refuses a
# routine whose types are not here.
CTYPES = {
    "void": None,
    "int32_t": ctypes.c_int32,
    "uint32_t": ctypes.c_uint32,
    "int64_t": ctypes.c_int64,
    "intptr_t": ctypes.c_ssize_t,
    "uint8_t": ctypes.c_uint8,
    "const char*": Utf8,
    "int32_t*": ctypes.POINTER(ctypes.c_int32),
    "uint8_t*": ctypes.POINTER(ctypes.c_uint8),
    "const uint8_t*": ctypes.POINTER(ctypes.c_uint8),
    "ZVPaletteEntry*": ctypes.POINTER(ZVPaletteEntry),
    "const ZVPaletteEntry*": ctypes.POINTER(ZVPaletteEntry),
    "ZVEvent*": ctypes.POINTER(ZVEvent),
}
# Results: a string comes back as bytes (c_char_p), not as the argument class.
RESULT_CTYPES = dict(CTYPES, **{"const char*": ctypes.c_char_p})

_lock = threading.Lock()
_library = None


def _candidates():
    """Where the library is looked for, in order: ZELV_LIBRARY alone when
    set; else the folder that an installed tree names (_location.py, written
    by cmake --install), then the soname on the system's library path."""
    named = os.environ.get("ZELV_LIBRARY")
    if named:
        return [("ZELV_LIBRARY", named)]
    places = []
    try:
        from . import _location
        places.append(("the installed tree", os.path.normpath(
            os.path.join(os.path.dirname(__file__), _location.LIBRARY))))
    except ImportError:
        pass
    places.append(("the system's library path", SONAME))
    return places


def library():
    """The loaded libzelv.so as a ctypes.CDLL, every routine of the list
    declared on it: its functions are the bare ctypes calls (a wrong type is
    a ctypes.ArgumentError there). Loads it at the first call."""
    global _library
    with _lock:
        if _library is None:
            failures = []
            for where, path in _candidates():
                try:
                    loaded = ctypes.CDLL(path)
                except OSError as error:
                    failures.append(f"{path} ({where}): {error}")
                    continue
                for name, ret, params, _ in _declarations.ROUTINES:
                    function = getattr(loaded, name, None)
                    if function is not None:
                        function.argtypes = [CTYPES[ctype] for ctype, _ in params]
                        function.restype = RESULT_CTYPES[ret]
                _library = loaded
                break
            else:
                raise LibraryNotFoundError(
                    "zelv: cannot load the graphics library: " + "; ".join(failures) +
                    f". Install it (the Debian package libzelv1, or cmake --install of the "
                    f"project), or name the file in ZELV_LIBRARY.")
        return _library


class _Untyped:
    """The routines whose parameters are all int32_t, as ctypes functions
    without declared types (each int passed as a C int): for callers that
    have checked their arguments to be ints."""

    def __init__(self, loaded):
        for name, ret, params, _ in _declarations.ROUTINES:
            if ret == "int32_t" and all(t == "int32_t" for t, _ in params) and \
                    hasattr(loaded, name):
                setattr(self, name, loaded[name])


_untyped = None


def untyped():
    global _untyped
    if _untyped is None:
        _untyped = _Untyped(library())
    return _untyped


def _resolve(namespace, name):
    function = getattr(library(), name, None)
    if function is None:
        raise LibraryNotFoundError(
            f"zelv: {library()._name} has no routine {name}: it is older than this module "
            f"({_declarations.VERSION})")
    namespace["_c_" + name] = function
    return function


def _python_name(name):
    return name + "_" if keyword.iskeyword(name) else name


def make_routines():
    """name -> a function of the C routine's name and parameters. Each
    calls its ctypes function (resolved at its first call) and turns a
    ctypes.ArgumentError into a TypeError naming the routine."""
    namespace = {"_ArgumentError": ctypes.ArgumentError}
    routines = {}
    for name, ret, params, summary in _declarations.ROUTINES:
        names = ", ".join(_python_name(n) for _, n in params)

        def first_call(*args, name=name):
            return _resolve(namespace, name)(*args)

        namespace["_c_" + name] = first_call
        source = (f"def {name}({names}):\n"
                  f"    try:\n"
                  f"        return _c_{name}({names})\n"
                  f"    except _ArgumentError as error:\n"
                  f"        raise TypeError('{name}: ' + str(error)) from None\n")
        exec(compile(source, f"<zelv routine {name}>", "exec"), namespace)
        function = namespace[name]
        prototype = f"{ret} {name}({', '.join(f'{t} {n}' for t, n in params) or 'void'})"
        function.__doc__ = (f"{prototype}\n\n{summary}\n\n"
                            f"The C routine, its types checked (man 3 {name}).")
        function.__module__ = "zelv"
        function.__qualname__ = name
        routines[name] = function
    return routines
