// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <span>

namespace keldar {

// The bytes of a Qt byte array as the decoding core takes them.
inline std::span<const std::uint8_t> BytesOf(QByteArrayView bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()),
            static_cast<std::size_t>(bytes.size())};
}

}  // namespace keldar
