// Linked into every executable of a -DZELV_SANITIZE=ON build (see
// cmake/Sanitize.cmake): the sanitizers' default options, read by their runtime
// at start-up. Options in the environment still override these.
extern "C" {

__attribute__((used, visibility("default"))) const char* __asan_default_options() {
  return "detect_leaks=1";
}

__attribute__((used, visibility("default"))) const char* __lsan_default_options() {
  return "suppressions=" ZELV_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

__attribute__((used, visibility("default"))) const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}
}
