// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync_to_disk.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace keldar {

// A negative handle is refused before any system call; otherwise zero from _commit or fsync means
// success.
bool SyncToDisk(int handle) {
    if (handle < 0) {
        return false;
    }
#ifdef Q_OS_WIN
    return _commit(handle) == 0;
#else
    return ::fsync(handle) == 0;
#endif
}

}  // namespace keldar
