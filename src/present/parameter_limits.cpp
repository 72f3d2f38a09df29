// SPDX-License-Identifier: GPL-3.0-or-later
#include "parameter_limits.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "parameter_catalogue.h"

namespace keldar {

namespace {

std::string_view Trimmed(std::string_view text) {
    // Carriage returns count as blanks, so lines from a file with CRLF endings trim the same as LF
    // ones; an all-blank line gives an empty view.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The words of `text`, split at blanks and tabs.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(" \t", at)) != std::string_view::npos) {
        // find_first_of returns npos for the last word, and the min clamps it to the end of the
        // text.
        const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// A limit: "-" for none, else a finite decimal number written the C way (1.5, -2, 3e2).
bool ParseLimit(std::string_view word, std::optional<double>& limit) {
    if (word == "-") {
        limit.reset();
        return true;
    }
    const char* first = word.data();
    // A leading '+' is skipped by hand because from_chars does not accept one.
    if (!word.empty() && *first == '+') {
        ++first;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(first, word.data() + word.size(), value);
    // The whole word must be consumed, so "1.5x" fails; isfinite rejects "inf" and "nan", which
    // from_chars would otherwise accept.
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) {
        return false;
    }
    limit = value;
    return true;
}

// The text is put between double quotes as it is, with no escaping of quotes inside it.
std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text);
    quoted.push_back('"');
    return quoted;
}

}  // namespace

LimitLevel ParameterLimit::Level(double value) const {
    // Red limits are tested before yellow ones and all tests are strict, so with red low 6.2 and
    // yellow low 6.6 a value of 6.4 is YellowLow, 6.0 is RedLow and 6.6 is Within. NaN fails every
    // comparison and so is Within.
    if (redLow && value < *redLow) {
        return LimitLevel::RedLow;
    }
    if (redHigh && value > *redHigh) {
        return LimitLevel::RedHigh;
    }
    if (yellowLow && value < *yellowLow) {
        return LimitLevel::YellowLow;
    }
    if (yellowHigh && value > *yellowHigh) {
        return LimitLevel::YellowHigh;
    }
    return LimitLevel::Within;
}

ParameterLimits ParameterLimits::Parse(std::string_view text, std::vector<LimitProblem>& problems) {
    ParameterLimits limits;
    // Indexed by parameter number 1..27; slot 0 stays unused, as in m_limits.
    std::array<bool, kParameterCount + 1> seen{};
    int number = 0;
    while (!text.empty()) {
        // Every line is counted, blank and comment lines too, so reported numbers match the file's
        // own lines.
        ++number;
        const std::size_t lineEnd = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, lineEnd);
        // The min keeps remove_prefix within the text when the last line has no newline.
        text.remove_prefix(std::min(lineEnd + 1, text.size()));
        // A '#' anywhere cuts the rest of the line, also inside a caption.
        line = Trimmed(line.substr(0, line.find('#')));
        if (line.empty()) {
            continue;
        }
        // Each problem records the current line number; every rejected line reports exactly one
        // problem and is then skipped.
        auto problem = [&](std::string reason) { problems.push_back({number, std::move(reason)}); };

        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            problem("no \"=\" between the caption and the limits");
            continue;
        }
        const std::string_view caption = Trimmed(line.substr(0, equals));
        int k = 0;
        for (const ParameterInfo& parameter : ParameterCatalogue()) {
            if (parameter.caption == caption) {
                k = parameter.index;
            }
        }
        if (k == 0) {
            problem("no parameter is called " + Quoted(caption));
            continue;
        }
        const std::vector<std::string_view> words = Words(line.substr(equals + 1));
        if (words.size() != 4) {
            problem(
                "four limits expected (red low, yellow low, yellow high, red high; - for "
                "none), found " +
                std::to_string(words.size()));
            continue;
        }
        ParameterLimit limit;
        std::optional<double>* fields[] = {&limit.redLow, &limit.yellowLow, &limit.yellowHigh,
                                           &limit.redHigh};
        bool numbers = true;
        // The loop stops at the first bad word, so a line with two bad limits reports only the
        // first.
        for (std::size_t i = 0; i < 4 && numbers; ++i) {
            if (!ParseLimit(words[i], *fields[i])) {
                problem(Quoted(words[i]) + " is neither a number nor -");
                numbers = false;
            }
        }
        if (!numbers) {
            continue;
        }
        // The limits that are set must not decrease from red low to red high.
        std::optional<double> previous;
        bool ordered = true;
        for (std::optional<double>* field : fields) {
            if (*field) {
                // Unset limits are skipped and equal neighbours are allowed: "6.2 - 8.3 8.0" fails
                // because 8.3 > 8.0, while "6.2 6.2 - 8.5" passes.
                ordered = ordered && (!previous || *previous <= **field);
                previous = *field;
            }
        }
        if (!ordered) {
            problem("the limits must rise from red low to red high");
            continue;
        }
        // Duplicates are checked only after a line proves valid, so the first valid line for a
        // caption wins, and a malformed earlier line does not block a later good one.
        if (seen[static_cast<std::size_t>(k)]) {
            problem("a second line for " + Quoted(caption));
            continue;
        }
        seen[static_cast<std::size_t>(k)] = true;
        limits.m_limits[static_cast<std::size_t>(k)] = limit;
    }
    return limits;
}

bool ParameterLimits::Empty() const {
    // Slot 0 is never set by Parse and so never makes the limits non-empty.
    for (const ParameterLimit& limit : m_limits) {
        if (limit.Any()) {
            return false;
        }
    }
    return true;
}

std::string LimitProblemText(std::string_view file, const LimitProblem& problem) {
    return std::string(file) + ", line " + std::to_string(problem.line) + ": " + problem.reason;
}

ParameterLimits ReadParameterLimits(const std::string& path, std::vector<std::string>& problems) {
    // A limits.ini longer than this is no limits file.
    constexpr std::size_t kLargest = 1 << 20;
    std::error_code ignored;
    // A missing path, or one that is not a regular file, gives empty limits with no problem
    // reported.
    if (!std::filesystem::is_regular_file(path, ignored)) {
        return {};
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        problems.push_back(path + ": " + std::strerror(errno));
        return {};
    }
    // One byte more than the limit is read, so a file larger than 1 MiB shows up as a count above
    // kLargest.
    std::string text(kLargest + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Reading a shorter file stops at its end and sets the stream's fail bit, but gcount still
    // holds the bytes read, which becomes the text's length.
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > kLargest) {
        problems.push_back(path + ": larger than 1 MiB, ignored");
        return {};
    }
    std::vector<LimitProblem> lineProblems;
    ParameterLimits limits = ParameterLimits::Parse(text, lineProblems);
    // Each line problem is reported with the file path in front, in the form "PATH, line N:
    // reason".
    for (const LimitProblem& problem : lineProblems) {
        problems.push_back(LimitProblemText(path, problem));
    }
    return limits;
}

}  // namespace keldar
