// The page maker's second half: writes the model that read_header.h makes as
// roff (man(7)) pages, one per routine and type page, and the overview.
// SPDX-License-Identifier: Zlib
#pragma once

#include <string>
#include <vector>

#include "mangen.h"
#include "read_header.h"

namespace mangen {

// Pages in the model's order: routines, type pages, overviews. A name in
// the running text that looks like a routine but has no page is a fault.
std::vector<Page> WritePages(const Model& model, const Settings& settings,
                             std::vector<std::string>& faults);

}  // namespace mangen
