#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"
#include "core/Ref.h"

namespace window {

class ShadowBuffer;

// The device-context record that drawing contexts share: for a window, its shadow buffer (one
// reference held); for an image, a record without one, since the image context reaches the
// pixels through its image. Every context that draws there holds one reference to the record.
//
// Threads: made on the thread that makes the context; released under window::gMutex.
class CDC : public lang::Object {
public:
    TESS_CLASS(CDC, lang::Object);

    explicit CDC(ShadowBuffer* window);
    CDC(CDC const&) = delete;
    CDC& operator=(CDC const&) = delete;
    ~CDC() override;

    // The window's shadow buffer; null for an image's record.
    ShadowBuffer* getWindow() const { return m_window; }

private:
    lang::Ref<ShadowBuffer> m_window;
};

} // namespace window
