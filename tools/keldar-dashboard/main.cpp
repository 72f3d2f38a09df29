// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <iostream>
#include <string>
#include <vector>

#include "dashboard_command.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // argv[0] is dropped because the command takes only its arguments. app must exist first so the
    // command can run its event loop.
    std::vector<std::string> args(argv + 1, argv + argc);
    return keldar::RunDashboardCommand(args, std::cout, std::cerr);
}
