#pragma once

#include "tools/puzzlegen/Catalogue.h"
#include "tools/resgen/Picture.h"

#include <string>

namespace puzzlegen {

// A category's name picture, categoryName.png: the name in the interface font beside a small
// icon, in ink for the light gallery tabs, within the tab's label size.
resgen::Picture categoryLabel(std::string const& name, LabelIcon icon);

} // namespace puzzlegen
