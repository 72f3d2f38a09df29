// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <sstream>
#include <string>
#include <vector>

#include "decode_command.h"

namespace keldar::testing {

// What keldar-decode writes to its standard output with this selector for these captures.
inline QByteArray DecoderOutput(const std::string& selector, const QStringList& captures) {
    std::vector<std::string> args = {selector, "--"};
    for (const QString& capture : captures) {
        args.push_back(QFile::encodeName(capture).toStdString());
    }
    std::ostringstream out;
    std::ostringstream err;
    RunDecodeCommand(args, out, err);
    return QByteArray::fromStdString(out.str());
}

}  // namespace keldar::testing
