// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace keldar::nconvert {

// Why the file at `path` cannot be converted before any pixel is read: missing, a directory,
// not readable, or a Windows bitmap ("BM") whose header describes more pixel data than the
// file holds or a layout it cannot have. Nothing when the file may be read; files of other
// formats are left to the image reader.
std::optional<QString> InputProblem(const QString& path);

}  // namespace keldar::nconvert
