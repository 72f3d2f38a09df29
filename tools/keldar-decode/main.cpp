// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <string>
#include <vector>

#include "decode_command.h"
#include "output_file.h"

int main(int argc, char** argv) {
    // Unsyncing from C stdio lets std::cout buffer on its own. The signal cleanup is installed
    // before any output file can be made.
    std::ios::sync_with_stdio(false);
    keldar::RemoveTemporaryFileOnSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    return keldar::RunDecodeCommand(args, std::cout, std::cerr);
}
