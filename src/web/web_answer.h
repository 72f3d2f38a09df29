// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace keldar {

// What one request is answered with, before the headers every answer carries.
struct WebAnswer {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
};

// A refused request: the status and a one-line reason as plain text.
WebAnswer Refusal(int status, std::string reason);

// JSON text pieces shared by the API's answers.
void AppendJsonText(std::string& out, std::string_view text);
void AppendJsonTime(std::string& out, double seconds);  // "YYYY-MM-DDTHH:MM:SS.mmmZ"

}  // namespace keldar
