#pragma once

#include <string>

namespace window {

// Names where the pictures decoded on this thread within its lifetime come from, for the
// decoders' messages on the standard error stream (a pack's picture reaches them as bytes, which
// carry no name), and keeps whether one of them was damaged: its data ended before the picture
// did, and the library made up the rest.
//
// Threads: a scope belongs to the thread that made it; scopes nest, the innermost one names and
// hears of damage.
class PictureSource {
public:
    explicit PictureSource(std::string name);
    ~PictureSource();
    PictureSource(PictureSource const&) = delete;
    PictureSource& operator=(PictureSource const&) = delete;

    // The innermost scope of this thread, or null.
    static PictureSource* current();

    std::string const& name() const { return m_name; }
    // Said by a decoder of a picture whose data ended early.
    void noteDataEnded() { m_dataEnded = true; }
    bool dataEnded() const { return m_dataEnded; }

private:
    std::string m_name;
    PictureSource* m_outer;
    bool m_dataEnded = false;
};

} // namespace window
