// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <string_view>

namespace keldar {

// Where the command-line decoder's text goes: standard output, an output file, a socket.
class TextSink {
public:
    virtual ~TextSink() = default;
    // Writes all of `bytes`. Returns false when they could not all be written; the sink is
    // not used any further then.
    virtual bool Write(std::string_view bytes) = 0;
};

// A sink over a standard stream; flushed after every write, so a reader sees each piece
// as soon as it is written.
class StreamSink : public TextSink {
public:
    explicit StreamSink(std::ostream& out) : m_out(out) {}
    bool Write(std::string_view bytes) override {
        m_out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        m_out.flush();
        return static_cast<bool>(m_out);
    }

private:
    std::ostream& m_out;
};

}  // namespace keldar
