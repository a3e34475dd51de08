/*
 * Checks the fixed named colours and how Color builds its ARGB word from one int or from three
 * components. Also checks that equality, copying and type names treat Color as a counted value
 * object.
 */
#include "window/Color.h"
#include "window/Cursor.h"

#include <gtest/gtest.h>

#include <cstdint>

using window::Color;

namespace {

// A static of another file that copies a named colour while statics are being made: it must
// find the colour already there, whatever order the linker chose.
Color const s_copiedAtStart(Color::red);

} // namespace

TEST(Color, NamedColoursHaveTheirValues) {
    struct Case {
        char const* name;
        Color const& colour;
        uint32_t value;
    };
    Case const cases[] = {
        {"blue", Color::blue, 0xFF0000FF},     {"red", Color::red, 0xFFCC0000},
        {"green", Color::green, 0xFF00FF00},   {"black", Color::black, 0xFF000000},
        {"white", Color::white, 0xFFFFFFFF},   {"orange", Color::orange, 0xFFFF6600},
        {"yellow", Color::yellow, 0xFFFFFF00}, {"gray", Color::gray, 0xFF808080},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.colour.getRGB(), c.value) << c.name;
}

TEST(Color, NamedColoursExistBeforeOtherStatics) {
    EXPECT_EQ(s_copiedAtStart.getRGB(), 0xFFCC0000u);
}

// Every constructor with arguments sets the alpha byte to 0xFF over whatever was passed, as
// 0x80123456 shows; only the default constructor gives alpha 0.
TEST(Color, ConstructionForcesAlphaAndCombinesComponentsUnmasked) {
    struct Case {
        Color colour;
        uint32_t value;
    };
    Case const cases[] = {
        {Color(), 0x00000000},
        {Color(0x123456), 0xFF123456},
        {Color(0x80123456), 0xFF123456},
        {Color(int(0xFFFFFFFF)), 0xFFFFFFFF},
        {Color(204, 0, 0), 0xFFCC0000},
        {Color(1, 2, 3), 0xFF010203},
        // Components are ORed in place, not clamped: 0x1FF for green spills into red.
        {Color(0, 0x1FF, 0), 0xFF01FF00},
        {Color(0, 0, 0x100), 0xFF000100},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.colour.getRGB(), c.value) << std::hex << c.value;
}

TEST(Color, ComponentsAreTheirBytes) {
    Color c(0x7F, 0x80, 0xFE);
    EXPECT_EQ(c.getRed(), 0x7F);
    EXPECT_EQ(c.getGreen(), 0x80);
    EXPECT_EQ(c.getBlue(), 0xFE);
    // Orange is 0xFFFF6600, and its green byte 0x66 is 102.
    EXPECT_EQ(Color::orange.getGreen(), 102);
}

TEST(Color, EqualsComparesValuesOfColoursOnly) {
    Color red(204, 0, 0);
    EXPECT_TRUE(red.equals(Color::red));
    EXPECT_TRUE(Color::red.equals(red));
    EXPECT_FALSE(Color(255, 0, 0).equals(Color::red));
    window::Cursor cursor(0xFFCC0000);
    EXPECT_FALSE(red.equals(cursor)) << "a cursor is no colour, whatever its number";
    lang::Object plain;
    EXPECT_FALSE(red.equals(plain));
}

// A copy takes the value but not the count, so its own count is 1. Assigning into another Color
// leaves the named source as it was.
TEST(Color, CopiesAreValuesWithTheirOwnCount) {
    Color copy(Color::green);
    EXPECT_EQ(copy.getRGB(), Color::green.getRGB());
    EXPECT_EQ(copy.refCount(), 1);
    Color assigned;
    assigned = Color::yellow;
    EXPECT_EQ(assigned.getRGB(), 0xFFFFFF00u);
    EXPECT_EQ(Color::yellow.getRGB(), 0xFFFFFF00u) << "assignment changed the named colour";
}

// typeof accepts the class's own type or the name of a base class, and rejects an unrelated
// class's name even though both are Objects.
TEST(Color, AnswersItsTypeName) {
    EXPECT_TRUE(Color::black.typeof(Color::type()));
    EXPECT_TRUE(Color::black.typeof("Object"));
    EXPECT_FALSE(Color::black.typeof("Cursor"));
    EXPECT_STREQ(Color::black.classname(), "Color");
}
