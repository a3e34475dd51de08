#pragma once

#include "core/ClassDecl.h"
#include "window/CDC.h"

namespace window {

// The record of one paint pass over a window: what a pane's update draws into when the window
// asks it to redraw.
class CPaintDC : public CDC {
public:
    TESS_CLASS(CPaintDC, CDC);

    explicit CPaintDC(ShadowBuffer* window) : CDC(window) {}
};

} // namespace window
