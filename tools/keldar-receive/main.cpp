// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "receive_command.h"

int main(int argc, char** argv) {
    // A reader of standard output that goes away must not end the recording.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    return keldar::RunReceiveCommand(args, std::cout, std::cerr);
}
