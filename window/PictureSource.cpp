/*
 * Links the scopes into a per-thread stack through m_outer: the constructor pushes, the destructor
 * pops, so scopes must end in reverse order of creation.
 */
#include "window/PictureSource.h"

#include <utility>

namespace window {
namespace {

thread_local PictureSource* t_current = nullptr;

} // namespace

PictureSource::PictureSource(std::string name) : m_name(std::move(name)), m_outer(t_current) {
    t_current = this;
}

PictureSource::~PictureSource() {
    t_current = m_outer;
}

PictureSource* PictureSource::current() {
    return t_current;
}

} // namespace window
