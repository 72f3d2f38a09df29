// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QDir>
#include <QString>
#include <QStringList>

namespace keldar {

// The Open command's file queue for a selection text. A text without a NUL character is one
// path. Otherwise the pieces between NULs are the directory and then the names, each joined
// to the directory with exactly one added separator, also when the directory already ends
// with one; an empty name still gives an entry (the directory and the separator).
QStringList FileQueueFromSelection(const QString& selection, QChar separator = QDir::separator());

}  // namespace keldar
