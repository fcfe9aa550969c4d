// Stand-in libzgdi.so: the text layer's drawing routines, logged.
#include "gdi_routines.inc"
#include "standin.h"
