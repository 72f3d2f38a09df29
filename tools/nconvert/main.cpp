// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "converter.h"

int main(int argc, char* argv[]) {
    // The core application decodes the arguments in the system's encoding; no display is needed.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return keldar::nconvert::Run(QCoreApplication::arguments().mid(1), out, err);
}
