// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <functional>

namespace keldar {

// A status line's text in three parts: what comes before a capture's path (the state, the
// counts), the path, and what comes after it (the sharing figures). Only the path may give way.
struct StatusText {
    QString before;
    QString path;
    QString after;

    QString Whole() const { return before + path + after; }
};

// The status text as it fits into `room` (in the units of `width`, pixels for a font): whole
// when it fits; otherwise the path loses characters from the middle of its folders, an
// ellipsis in their place ("/home/ana/…/captures/keldar-20240517-123456Z.kss"), down to
// "…/keldar-20240517-123456Z.kss" at most. The file name and the texts before and after the
// path are never shortened, so a text that is still too wide runs past the end of the line.
QString FitStatusText(const StatusText& text, int room,
                      const std::function<int(QStringView)>& width);

}  // namespace keldar
