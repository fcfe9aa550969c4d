// Inside the platform: from a window or list box handle to its Qt widget.
// Used by the presenting and list box code; nullptr for a stale or foreign
// handle. Handles are never reused within a process.
#pragma once

#include <cstdint>

class QWidget;
class QListWidget;

namespace pf {

using Handle = std::intptr_t;

// The client area of a loaded form, or nullptr.
QWidget* FormClientWidget(Handle window);
// The list box's widget, or nullptr.
QListWidget* ListBoxWidget(Handle listbox);

}  // namespace pf
