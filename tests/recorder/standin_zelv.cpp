// Stand-in libzelv.so: every routine of the graphics library, logged.
#include "standin.h"
#include "zelv_routines.inc"
