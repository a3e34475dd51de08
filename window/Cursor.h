#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"

#include <cstdint>

namespace window {

// A pointer shape, named by its theme cursor id. The named cursors are shared and never change;
// a pane keeps a reference to the one it shows.
//
// Threads: SetCursor runs on the main thread (other threads ask a pane, which posts the change
// there); on any other thread it changes nothing.
class Cursor : public lang::Object {
public:
    TESS_CLASS(Cursor, lang::Object);

    // `none` hides the pointer while it is over the window; the pane does that, not SetCursor.
    static constexpr unsigned long kNoneId = 4444;

    explicit Cursor(unsigned long id) : m_id(uint32_t(id)) {}

    operator unsigned long() const { return m_id; }
    // Shows this theme cursor at once.
    void SetCursor() const;

    // Made ahead of the ordinary statics and gone after them.
    static Cursor none;       // 4444: no theme cursor
    static Cursor closedHand; // 8
    static Cursor hand;       // 10: the pointing hand
    static Cursor openHand;   // 9
    static Cursor cross;      // 5
    static Cursor wait;       // 7: the watch
    static Cursor text;       // 4: the I-beam
    static Cursor normal;     // 0: the arrow

private:
    uint32_t m_id;
};

} // namespace window
