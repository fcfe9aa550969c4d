// Linked into every executable of a -DZELV_SANITIZE=ON build (see
// cmake/Sanitize.cmake): the sanitizers' default options, read by their runtime
// at start-up. Options in the environment still override these.
// SPDX-License-Identifier: Zlib
extern "C" {

// Allocation stacks are unwound from the debugging information rather than
// by frame pointers: Qt is built without them, so a fast unwind stops at
// the first Qt frame, and a leak of a Qt library's own (the data of its
// D-Bus thread, left as the process ends) would show no frame of the
// library that lsan.supp names, and fail its test. Costs little here.
__attribute__((used, visibility("default"))) const char* __asan_default_options() {
  return "detect_leaks=1:fast_unwind_on_malloc=0";
}

__attribute__((used, visibility("default"))) const char* __lsan_default_options() {
  return "suppressions=" ZELV_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

__attribute__((used, visibility("default"))) const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}
}
