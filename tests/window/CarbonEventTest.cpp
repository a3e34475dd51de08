/*
 * Checks that a CarbonEvent keeps one counted reference per object parameter and per post target.
 * The old reference is dropped when a parameter is replaced or cleared, or when the event is
 * destroyed.
 */
#include "window/CarbonEvent.h"

#include "core/Ref.h"
#include "window/Component.h"

#include <gtest/gtest.h>

using window::CarbonEvent;

TEST(CarbonEvent, HoldsEachObjectParameterAndReleasesAReplacedOne) {
    auto first = lang::adoptRef(new lang::Object);
    auto second = lang::adoptRef(new lang::Object);
    {
        CarbonEvent e(window::kEventClassCommand, window::kEventCommandProcess);
        e.setObject(window::kEventParamDirectObject, first);
        e.setObject(window::kEventParamDirectObject, first); // the same again: still one
        // Adopted objects start at 1, so 2 means that setting the same object twice on one
        // parameter took only one reference.
        EXPECT_EQ(first->refCount(), 2);
        e.setObject(window::kEventParamDirectObject, second);
        e.setObject(window::kEventParamSemaphore, second);
        EXPECT_EQ(first->refCount(), 1);
        // second is held once by the test and once for each of the two parameters it now fills.
        EXPECT_EQ(second->refCount(), 3);
        EXPECT_EQ(e.getObject(window::kEventParamDirectObject), second.get());
        e.setObject(window::kEventParamSemaphore, nullptr);
        EXPECT_EQ(second->refCount(), 2);
        EXPECT_EQ(e.getObject(window::kEventParamSemaphore), nullptr);
        EXPECT_EQ(e.getObject(window::kEventParamPostTarget), nullptr); // never set
    }
    EXPECT_EQ(second->refCount(), 1);
}

TEST(CarbonEvent, HoldsAPostTargetUntilAnIdReplacesItOrTheEventGoes) {
    auto pane = lang::adoptRef(new window::Component);
    int other = 0;
    {
        CarbonEvent e(window::kEventClassCommand, window::kEventCommandProcess);
        e.setPostTarget(pane);
        EXPECT_EQ(pane->refCount(), 2);
        EXPECT_EQ(e.getPostTarget(), pane.get());
        EXPECT_EQ(e.getPostTargetId(), pane.get());
        // An id is a bare pointer with no reference. Switching to one releases the pane, and
        // getPostTarget answers null while getPostTargetId answers the id.
        e.setPostTargetId(&other);
        EXPECT_EQ(pane->refCount(), 1);
        EXPECT_EQ(e.getPostTarget(), nullptr);
        EXPECT_EQ(e.getPostTargetId(), &other);
        e.setPostTarget(pane);
        EXPECT_EQ(pane->refCount(), 2);
    }
    EXPECT_EQ(pane->refCount(), 1);
}
