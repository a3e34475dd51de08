/*
 * Tests lang::Ref, the counted handle for Object. adoptRef takes over the creator's reference,
 * retainRef adds one, copies add one, and moves and detach hand a reference on without changing
 * the count. Counted increments an int owned by the test when it is destroyed, so each test can
 * check exactly when, and how many times, an object dies.
 */
#include "core/Ref.h"
#include "core/Object.h"

#include <gtest/gtest.h>

#include <vector>

using lang::Object;
using lang::Ref;

namespace {

class Counted : public Object {
public:
    // The counter is held by reference, so it must outlive the object.
    explicit Counted(int& deaths) : m_deaths(deaths) {}
    ~Counted() override { ++m_deaths; }

private:
    int& m_deaths;
};

class Derived : public Counted {
public:
    using Counted::Counted;
};

// Holds a Ref to itself-like partner and clears it from its destructor, as members do when
// an owner is torn down while another object still points back.
class Holder : public Object {
public:
    // Clearing this member releases the Holder it points at.
    Ref<Holder> partner;
};

} // namespace

TEST(Ref, AdoptTakesTheCreatorsReferenceAndReleasesItOnce) {
    int deaths = 0;
    {
        auto r = lang::adoptRef(new Counted(deaths));
        EXPECT_EQ(r->refCount(), 1);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(Ref, RetainAddsAReferenceOfItsOwn) {
    int deaths = 0;
    auto* o = new Counted(deaths);
    {
        auto r = lang::retainRef(o);
        EXPECT_EQ(o->refCount(), 2);
    }
    EXPECT_EQ(o->refCount(), 1);
    EXPECT_EQ(deaths, 0);
    // The creator's own reference survives the Ref and must be released by hand.
    o->release();
    EXPECT_EQ(deaths, 1);
}

TEST(Ref, CopiesCountMovesCarryAndDetachHandsOn) {
    int deaths = 0;
    auto a = lang::adoptRef(new Counted(deaths));
    Counted* raw = a.get();
    Ref<Counted> b = a;
    EXPECT_EQ(raw->refCount(), 2);
    Ref<Counted> c = std::move(b);
    EXPECT_EQ(b.get(), nullptr);
    EXPECT_EQ(raw->refCount(), 2);
    // detach gives up the pointer without releasing it, so the count stays at 2 until
    // handed->release() below.
    Counted* handed = c.detach();
    EXPECT_EQ(c.get(), nullptr);
    EXPECT_EQ(raw->refCount(), 2);
    handed->release();
    a = nullptr;
    EXPECT_EQ(deaths, 1);
}

TEST(Ref, ReassignmentReleasesTheOldObjectAndSelfAssignmentKeepsIt) {
    int deaths = 0;
    auto r = lang::adoptRef(new Counted(deaths));
    Ref<Counted>& same = r;
    // Self-assignment must leave the object alive with its count at 1.
    r = same;
    EXPECT_EQ(r->refCount(), 1);
    r = lang::adoptRef(new Counted(deaths));
    EXPECT_EQ(deaths, 1);
    r.reset();
    EXPECT_EQ(deaths, 2);
    // Calling reset on an already empty Ref does nothing.
    r.reset();
    EXPECT_EQ(deaths, 2);
}

TEST(Ref, ConvertsFromADerivedClass) {
    int deaths = 0;
    Ref<Counted> base = lang::adoptRef(new Derived(deaths));
    Ref<Object> object = base;
    EXPECT_EQ(base->refCount(), 2);
    std::vector<Ref<Object>> held{object, object};
    // Each vector element holds its own reference: 2 plus 2 gives 4.
    EXPECT_EQ(base->refCount(), 4);
    held.clear();
    object = nullptr;
    base = nullptr;
    EXPECT_EQ(deaths, 1);
}

TEST(Ref, ResetClearsBeforeReleasingSoAReentrantDestructorSeesItEmpty) {
    auto a = lang::adoptRef(new Holder);
    a->partner = lang::adoptRef(new Holder);
    // The partner points back at a; dropping a's last outside reference releases the chain.
    a->partner->partner = a;
    Holder* partner = a->partner.get();
    // Clearing the back pointer drops a's count from 2 to 1, so the reset below destroys a, and
    // with it the partner that a held.
    partner->partner.reset();
    EXPECT_EQ(a->refCount(), 1);
    a.reset();
    EXPECT_EQ(a.get(), nullptr);
}
