/*
 * Gives every stream a default seek: rewind with reset, then skip forward.
 */
#include "core/InputStream.h"

namespace io {

long InputStream::setPos(long pos) {
    reset();
    return skip(pos);
}

} // namespace io
