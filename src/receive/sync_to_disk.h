// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace keldar {

// Waits until what was written through the file or folder handle is on the disk, not only
// handed to the system: a crash or a power cut after it keeps it. False when that failed.
bool SyncToDisk(int handle);

}  // namespace keldar
