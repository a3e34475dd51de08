/*
 * Checks each sprite class object against the global class table and the objects it makes. For
 * every row, the table must map the class name to that object, and newInstance must build an
 * object that reports the same class name. typeof must answer true for every name in the row's
 * list and false for a few near-miss names and the empty string. It must also agree with the list
 * for three sibling class names. Each row becomes one parameterised test named after its class.
 */
#include "core/Class.h"
#include "core/Hashtable.h"
#include "core/Ref.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/FancyContainer.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/RichTTYSprite.h"
#include "sprite/Sprite.h"
#include "sprite/TextSprite.h"
#include "sprite/TiledSprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One row: the class name, the static class object expected under that name, and every name typeof
// must accept. Names the row does not list are expected to be false in the sibling check.
struct ClassCase {
    char const* name;
    lang::Class* classObject;
    std::vector<char const*> typeNames; // answered true by typeof
};

class SpriteClassObjects : public ::testing::TestWithParam<ClassCase> {};

TEST_P(SpriteClassObjects, AreRegisteredAndMakeTheirClass) {
    ClassCase const& c = GetParam();
    // The table must exist before the lookup, and ASSERT ends the test here rather than calling
    // get on a null table.
    ASSERT_NE(lang::Class::s_hshClasses, nullptr);
    EXPECT_EQ(lang::Class::s_hshClasses->get(lang::String(c.name)), c.classObject);
    // adoptRef wraps the new instance so that it is released when made leaves scope. A null result
    // stops the test before any member call.
    auto made = lang::adoptRef(c.classObject->newInstance());
    ASSERT_NE(made.get(), nullptr);
    EXPECT_STREQ(made->classname(), c.name);
    for (char const* n : c.typeNames)
        EXPECT_TRUE(made->typeof(n)) << n;
    for (char const* n : {"Button", "Rectangle", "Sprites", ""}) // not its names
        EXPECT_FALSE(made->typeof(n)) << n;
    // Three sibling names. For ButtonSprite, AnimateSprite and ButtonSprite must be true and
    // FancyContainer false; for FancyContainer it is the other way round.
    std::vector<char const*> const all = {"AnimateSprite", "FancyContainer", "ButtonSprite"};
    for (char const* n : all) {
        bool const expected =
            std::find(c.typeNames.begin(), c.typeNames.end(), std::string(n)) != c.typeNames.end();
        EXPECT_EQ(made->typeof(n), expected) << n;
    }
}

// The name generator returns the class name, so each instance is reported under its class, such as
// Registry/SpriteClassObjects.AreRegisteredAndMakeTheirClass/TiledSprite.
INSTANTIATE_TEST_SUITE_P(
    Registry, SpriteClassObjects,
    ::testing::Values(
        ClassCase{"Sprite", &sprite::s_SpriteCLASS, {"Object", "SpriteBase", "Sprite"}},
        ClassCase{"AnimateSprite",
                  &sprite::s_AnimateSpriteCLASS,
                  {"Object", "SpriteBase", "Sprite", "AnimateSprite"}},
        ClassCase{"FancyContainer",
                  &sprite::s_FancyContainerCLASS,
                  {"Object", "SpriteBase", "Sprite", "FancyContainer"}},
        ClassCase{"ButtonSprite",
                  &sprite::s_ButtonSpriteCLASS,
                  {"Object", "SpriteBase", "Sprite", "AnimateSprite", "ButtonSprite"}},
        ClassCase{"NewFontSprite",
                  &sprite::s_NewFontSpriteCLASS,
                  {"Object", "SpriteBase", "Sprite", "AnimateSprite", "NewFontSprite"}},
        ClassCase{"NumberSprite",
                  &sprite::s_NumberSpriteCLASS,
                  {"Object", "SpriteBase", "Sprite", "AnimateSprite", "NumberSprite"}},
        ClassCase{"RichTTYSprite",
                  &sprite::s_RichTTYSpriteCLASS,
                  {"Object", "SpriteBase", "Sprite", "RichTTYSprite"}},
        ClassCase{"TextSprite",
                  &sprite::s_TextSpriteCLASS,
                  {"Object", "SpriteBase", "Sprite", "TextSprite"}},
        ClassCase{"TiledSprite",
                  &sprite::s_TiledSpriteCLASS,
                  {"Object", "SpriteBase", "Sprite", "TiledSprite"}}),
    [](auto const& p) { return std::string(p.param.name); });

} // namespace
