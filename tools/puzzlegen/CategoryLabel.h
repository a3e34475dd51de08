#pragma once

#include "tools/puzzlegen/Catalogue.h"
#include "tools/resgen/Picture.h"

#include <string>

namespace puzzlegen {

// A sample category's name picture, categoryName.png: the category tab of its name
// (tools::CategoryTab) with a small icon before the name.
resgen::Picture categoryLabel(std::string const& name, LabelIcon icon);

} // namespace puzzlegen
