#pragma once

#include "tools/resgen/Colour.h"
#include "tools/resgen/Layout.h"
#include "tools/resgen/Picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The picture on a category's gallery tab, categoryName.png: the category's title in the
// interface face, bold, in ink with a light shadow, on a transparent ground the size of the
// tab's label. The sample categories draw their icon in the box before the title; a tab without
// an icon leaves it empty, so that the titles of every tab start at the same place.
class CategoryTab {
public:
    static constexpr int kWidth = resgen::layout::kLabelW;
    static constexpr int kHeight = resgen::layout::kLabelH;
    static constexpr resgen::Rect kIconBox{10, 9, 18, 18};
    // The title's box: from here to 4 pixels before the right edge, the label's full height.
    static constexpr double kTitleX = 36;
    static constexpr double kTitleSize = 15;

    // The tab for a title of UTF-8 text. A title wider than its box is set smaller to fit.
    static resgen::Picture draw(std::string const& title);
    // The PNG file of that picture (the same bytes for the same title).
    static std::vector<std::uint8_t> png(std::string const& title);
};

} // namespace tools
