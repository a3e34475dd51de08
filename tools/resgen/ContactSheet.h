#pragma once

#include "tools/resgen/Colour.h"
#include "tools/resgen/Picture.h"

#include <optional>

#include <string>
#include <vector>

namespace resgen {

// One picture on the contact sheet: its title and how the game cuts it into frames.
struct ContactEntry {
    std::string title;
    Picture const* picture = nullptr;
    int cols = 1;
    int rows = 1;
    bool tile = false;
    // Shown under the picture instead of the checkerboard (for translucent tiles).
    std::optional<Rgba> background;
};

// One picture that shows every entry under its title, frames apart on a dark checkerboard (which
// shows transparency), tiles repeated two by two so that seams show.
Picture makeContactSheet(std::vector<ContactEntry> const& entries);

} // namespace resgen
