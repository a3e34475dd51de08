#pragma once

#include "window/CDC.h"

namespace window {

// The record of one paint pass over a window: what a pane's update draws into when the window
// asks it to redraw.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(ShadowBuffer* window) : CDC(window) {}

    bool typeof(char const* name) const override {
        return isName(name, "CPaintDC") || CDC::typeof(name);
    }
    char const* classname() const override { return "CPaintDC"; }
};

} // namespace window
