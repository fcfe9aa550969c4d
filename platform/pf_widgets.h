// From a window or list box handle to its Qt widget, inside the platform:
// for the frame view, the list box code and the tests that look at the
// widgets. Kept out of sh_handles.h, which the text layer also includes.
// SPDX-License-Identifier: Zlib
#pragma once

#include "sh_handle_type.h"

class QWidget;
class QListWidget;

namespace pf {

// Handles come from the numbering that both libraries share (sh_handles.h).
using sh::Handle;

// The client area of a loaded form or of a host window (pf_zelv.h), or
// nullptr.
QWidget* FormClientWidget(Handle window);
// The list box's widget, or nullptr.
QListWidget* ListBoxWidget(Handle listbox);

}  // namespace pf
