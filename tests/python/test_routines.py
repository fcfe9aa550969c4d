# SPDX-License-Identifier: Zlib
"""The module's C routines against the library's routine list: every routine
there, none missing or extra, each declared with argument and result types
of the C types' sizes, a wrong type a TypeError; and the version.
"""
import ctypes
import ctypes.util
import inspect
import os
import re
import shutil
import subprocess
import sys

import pytest

import zelv
from conftest import SOURCE

# Sizes of the C types as the x86-64 Linux ABI lays them out; pointers are
# checked to be pointers.
SIZES = {"int32_t": 4, "uint32_t": 4, "int64_t": 8, "intptr_t": 8, "uint8_t": 1}


def routine_list():
    """(name, result type, [(type, name)]) from zelv_routines.inc, read here
    on its own rather than through the module's generator."""
    text = (SOURCE / "zelv" / "zelv_routines.inc").read_text()
    routines = []
    for ret, name, params in re.findall(r"^ZV_ROUTINE\(([^,]+), (\w+), \(([^)]*)\)", text, re.M):
        args = []
        for param in params.split(","):
            param = param.strip()
            if param and param != "void":
                ctype, pname = re.fullmatch(r"(.*?)\s*(\w+)", param).groups()
                args.append((ctype.replace(" *", "*"), pname))
        routines.append((name, ret.strip(), args))
    return routines


def is_pointer(ctype):
    return ctype is None or issubclass(ctype, (ctypes._Pointer, ctypes.c_char_p))


def test_every_routine_of_the_list_is_declared_with_its_types():
    listed = routine_list()
    assert len(listed) > 50
    assert list(zelv.ROUTINES) == [name for name, _, _ in listed]
    library = zelv.library()
    for name, ret, args in listed:
        function = getattr(library, name)  # exported, or AttributeError
        assert len(function.argtypes) == len(args), name
        for (ctype, pname), declared in zip(args, function.argtypes):
            if ctype.endswith("*"):
                assert is_pointer(declared), f"{name}({pname}): {ctype} is a pointer"
            else:
                assert ctypes.sizeof(declared) == SIZES[ctype], f"{name}({pname}): {ctype}"
        if ret == "void":
            assert function.restype is None, name
        elif ret.endswith("*"):
            assert is_pointer(function.restype), f"{name} returns {ret}"
        else:
            assert ctypes.sizeof(function.restype) == SIZES[ret], f"{name} returns {ret}"
            assert function.restype(-1).value < 0 or ret.startswith("u"), f"{name}: signedness"
        # The Python function takes the C parameters by their names.
        wrapper = getattr(zelv, name)
        assert list(inspect.signature(wrapper).parameters) == [n for _, n in args], name
        assert name in wrapper.__doc__


def test_the_generated_table_is_current():
    result = subprocess.run([sys.executable, SOURCE / "tools" / "python-declarations", "--check"],
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stderr


def test_records_have_the_c_layout():
    assert ctypes.sizeof(zelv.ZVPaletteEntry) == 4
    assert ctypes.sizeof(zelv.ZVEvent) == 32
    assert zelv.ZVEvent.key.offset == 4


@pytest.mark.parametrize("call", [
    lambda: zelv.ZVBitBlt(0, 1.5, 0, 8, 8, 0, 0, 0, 0),
    lambda: zelv.ZVBitBlt(0, "1", 0, 8, 8, 0, 0, 0, 0),
    lambda: zelv.ZVBitBlt(0),
    lambda: zelv.ZVSetPalette(4096),  # an int is no path, not an address
    lambda: zelv.ZVSetPalette(b"test\0.pal"),
    lambda: zelv.ZVSetPalette(["test.pal"]),
    lambda: zelv.ZVGetPaletteEntries(b"\0" * 1024, 0, 256),
    lambda: zelv.ZVPollEvent(ctypes.c_int32()),
    lambda: zelv.ZVGetSurfacePtr(0, 1, 2, 3),
    lambda: zelv.ZVEffectTableBlt(0, 0, 0, 8, 8, 0, 0, 0, [1, 2, 3]),
    lambda: zelv.ZVCreateWindow(None, zelv.ZV_WINDOWED, 64.0, 64),
], ids=["float", "str for int", "too few", "int for path", "NUL in path", "list for path",
        "bytes for records", "wrong record", "int for int32_t*", "list for table",
        "float size"])
def test_a_wrong_type_is_a_type_error(headless, call):
    with pytest.raises(TypeError):
        call()
    assert zelv.ZVFillMemory(0, 3) == 0  # the library goes on


def test_text_goes_in_as_utf8_and_comes_out_as_bytes(headless):
    assert zelv.ZVErrorString(zelv.ZV_ERR_BAD_FILE) == zelv.error_string(-4).encode()
    assert zelv.ZVTextWidth("Žluť", None, 16) > 0
    assert zelv.ZVTextWidth(b"\xc5\xbdlu\xc5\xa5", None, 16) == zelv.ZVTextWidth("Žluť", None, 16)


def test_version_is_the_project_and_the_library_version():
    cmake = (SOURCE / "CMakeLists.txt").read_text()
    project = re.search(r"project\(Zelvane VERSION ([0-9.]+)", cmake).group(1)
    assert zelv.__version__ == project
    major, minor, patch = map(int, project.split("."))
    assert zelv.ZVGetVersion() == major * 1000000 + minor * 1000 + patch


def test_pip_installs_it_with_debian_s_setuptools(tmp_path):
    # As the README says: no index, the build with the setuptools already
    # there; from a copy, so that the build's files stay out of the source.
    source = tmp_path / "source"
    shutil.copytree(SOURCE / "python", source, ignore=shutil.ignore_patterns("__pycache__"))
    target = tmp_path / "installed"
    result = subprocess.run([sys.executable, "-m", "pip", "install", "--no-build-isolation",
                             "--no-index", "--no-deps", "--target", str(target), str(source)],
                            capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stdout + result.stderr
    code = "import zelv; print(zelv.__file__, zelv.__version__, zelv.ZVGetVersion())"
    shown = run_python(code, PYTHONPATH=str(target)).stdout.split()
    assert shown[0].startswith(str(target)) and shown[1] == zelv.__version__
    assert int(shown[2]) == zelv.ZVGetVersion()


def run_python(code, **env):
    environment = dict(os.environ, **env)
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                           env=environment, timeout=60)


def test_a_missing_library_is_a_clear_error_at_first_use():
    result = run_python(
        "import zelv\n"
        "try:\n"
        "    zelv.ZVGetTicks()\n"
        "except zelv.LibraryNotFoundError as error:\n"
        "    print(error)\n", ZELV_LIBRARY="/nonexistent/libzelv.so")
    assert result.returncode == 0, result.stderr
    assert "/nonexistent/libzelv.so" in result.stdout
    assert "ZELV_LIBRARY" in result.stdout


def test_a_library_without_a_routine_names_it(tmp_path):
    # Any shared library lacking the routines stands in for an older libzelv.
    libc = ctypes.util.find_library("m")
    result = run_python(
        "import zelv\n"
        "try:\n"
        "    zelv.ZVGetTicks()\n"
        "except zelv.LibraryNotFoundError as error:\n"
        "    print(error)\n", ZELV_LIBRARY=libc)
    assert result.returncode == 0, result.stderr
    assert "has no routine ZVGetTicks" in result.stdout

