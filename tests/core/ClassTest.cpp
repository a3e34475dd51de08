/*
 * Tests how a lang::Class registers itself in the static table Class::s_hshClasses. The first
 * class object creates the table, and each one enters itself under its name, with the table
 * holding one reference. Destroying the last one deletes the table, leaving nullptr again. Widget
 * and WidgetClass give a minimal class object whose newInstance makes a Widget. Every test assumes
 * that no other class object is alive while it runs.
 */
#include "core/Class.h"

#include "core/Exception.h"
#include "core/Hashtable.h"
#include "core/TRelease.h"

#include <gtest/gtest.h>

#include <memory>

using lang::Class;

namespace {

class Widget : public lang::Object {
public:
    char const* classname() const override { return "Widget"; }
};

// The class object of Widget, as the sprite classes have theirs.
class WidgetClass : public Class {
public:
    explicit WidgetClass(char const* name = "Widget") : Class(lang::String(name)) {}
    lang::Object* newInstance() override { return new Widget; }
};

} // namespace

// The first assertion needs the table to be absent at the start; the count of 2 is the object's
// own reference plus the table's.
TEST(Class, EntersItselfAndMakesInstances) {
    ASSERT_EQ(Class::s_hshClasses, nullptr);
    {
        WidgetClass widgets;
        ASSERT_NE(Class::s_hshClasses, nullptr);
        EXPECT_EQ(Class::s_hshClasses->get(lang::String("Widget")), &widgets);
        EXPECT_EQ(widgets.refCount(), 2); // the table holds one
        EXPECT_TRUE(widgets.getName().equals("Widget"));
        lang::TRelease<lang::Object> made(widgets.newInstance());
        EXPECT_STREQ(made->classname(), "Widget");
        EXPECT_EQ(made->refCount(), 1);
    }
    EXPECT_EQ(Class::s_hshClasses, nullptr);
}

// The table size follows the live class objects: 2, then 1 once b leaves its scope, then the table
// is gone after a. Constructing another builds a fresh table.
TEST(Class, TheLastClassObjectDeletesTheTableAndTheNextMakesANewOne) {
    {
        auto a = std::make_unique<WidgetClass>("A");
        {
            WidgetClass b("B");
            EXPECT_EQ(Class::s_hshClasses->size(), 2);
        }
        EXPECT_EQ(Class::s_hshClasses->size(), 1);
        EXPECT_EQ(a->refCount(), 2);
    }
    EXPECT_EQ(Class::s_hshClasses, nullptr);
    WidgetClass again("A");
    ASSERT_NE(Class::s_hshClasses, nullptr);
    EXPECT_EQ(Class::s_hshClasses->size(), 1);
}

TEST(Class, TwoClassObjectsOfOneNameRemoveOnlyTheirOwnEntries) {
    // The older one goes first: its entry lies behind the newer one's, which must stay.
    auto older = std::make_unique<WidgetClass>("Twin");
    auto newer = std::make_unique<WidgetClass>("Twin");
    older.reset();
    ASSERT_NE(Class::s_hshClasses, nullptr);
    EXPECT_EQ(Class::s_hshClasses->size(), 1);
    EXPECT_EQ(Class::s_hshClasses->get(lang::String("Twin")), newer.get());
    // newer keeps both its entry and its table reference, so removing older must not take newer's
    // entry.
    EXPECT_EQ(newer->refCount(), 2);
    // And the other order.
    auto third = std::make_unique<WidgetClass>("Twin");
    WidgetClass* kept = newer.get();
    third.reset();
    EXPECT_EQ(Class::s_hshClasses->get(lang::String("Twin")), kept);
    EXPECT_EQ(kept->refCount(), 2);
    newer.reset();
    EXPECT_EQ(Class::s_hshClasses, nullptr);
}

// Only Widget overrides classname, so the class object still reports "Class". An Exception is not
// in Class's chain.
TEST(Class, TypeTests) {
    WidgetClass widgets;
    EXPECT_TRUE(widgets.typeof("Class"));
    EXPECT_TRUE(widgets.typeof("Object"));
    EXPECT_STREQ(widgets.classname(), "Class");
    lang::Exception error("x");
    EXPECT_FALSE(error.typeof("Class"));
}
