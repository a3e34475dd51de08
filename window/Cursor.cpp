/*
 * Builds the shared named cursors, each holding one theme cursor id, and makes a cursor's shape
 * current through the theme.
 */
#include "window/Cursor.h"

#include "host/ThemeCursor.h"

namespace window {

// Priority 1000 constructs these before statics without a priority, so those may refer to them
// while they start up.
[[gnu::init_priority(1000)]] Cursor Cursor::none(kNoneId);
[[gnu::init_priority(1000)]] Cursor Cursor::closedHand(host::ThemeCursor::kClosedHand);
[[gnu::init_priority(1000)]] Cursor Cursor::hand(host::ThemeCursor::kPointingHand);
[[gnu::init_priority(1000)]] Cursor Cursor::openHand(host::ThemeCursor::kOpenHand);
[[gnu::init_priority(1000)]] Cursor Cursor::cross(host::ThemeCursor::kCross);
[[gnu::init_priority(1000)]] Cursor Cursor::wait(host::ThemeCursor::kWatch);
[[gnu::init_priority(1000)]] Cursor Cursor::text(host::ThemeCursor::kIBeam);
[[gnu::init_priority(1000)]] Cursor Cursor::normal(host::ThemeCursor::kArrow);

void Cursor::SetCursor() const {
    host::ThemeCursor::set(m_id);
}

} // namespace window
