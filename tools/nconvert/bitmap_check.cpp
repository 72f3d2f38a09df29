// SPDX-License-Identifier: GPL-3.0-or-later
#include "bitmap_check.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdint>

namespace keldar::nconvert {
namespace {

constexpr qint64 kFileHeaderBytes = 14;
constexpr qint64 kCoreHeaderBytes = 12;  // the oldest information header, 16-bit sizes
constexpr qint64 kInfoHeaderBytes = 40;

// Compression values of the information header.
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

std::uint32_t U16(const QByteArray& b, int at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8;
}

std::uint32_t U32(const QByteArray& b, int at) {
    return U16(b, at) | U16(b, at + 2) << 16;
}

// Reads a file from where it stands, in blocks, one byte at a time.
class ByteReader {
public:
    ByteReader(QFile& file, qint64 limit) : m_file(file), m_left(limit) {}
    std::optional<std::uint8_t> Next() {
        if (m_at == m_block.size()) {
            if (m_left <= 0) {
                return std::nullopt;
            }
            m_block = m_file.read(std::min<qint64>(m_left, 64 * 1024));
            m_left -= m_block.size();
            m_at = 0;
            if (m_block.isEmpty()) {
                m_left = 0;
                return std::nullopt;
            }
        }
        return static_cast<std::uint8_t>(m_block[m_at++]);
    }

private:
    QFile& m_file;
    qint64 m_left;
    QByteArray m_block;
    qsizetype m_at = 0;
};

// Walks run-length coded pixel data (RLE8, or RLE4 with two pixels a byte) and tells why it
// cannot fill the picture: the data must reach its end-of-bitmap mark, or cover every pixel,
// before it ends.
std::optional<QString> CheckRunLengthData(ByteReader& data, qint64 width, qint64 height,
                                          bool fourBits) {
    const qint64 pixels = width * height;
    qint64 x = 0;
    qint64 y = 0;
    const auto produced = [&] { return std::min(pixels, y * width + std::min(x, width)); };
    const auto endsEarly = [&] {
        return QStringLiteral("its run-length data ends after %1 of %2 pixels")
            .arg(produced())
            .arg(pixels);
    };
    while (y < height) {
        const auto count = data.Next();
        const auto value = data.Next();
        if (!count || !value) {
            return endsEarly();
        }
        if (*count > 0) {
            x += *count;
            continue;
        }
        if (*value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (*value == 1) {  // end of bitmap: the rest stays blank
            return std::nullopt;
        } else if (*value == 2) {  // move right and down
            const auto dx = data.Next();
            const auto dy = data.Next();
            if (!dx || !dy) {
                return endsEarly();
            }
            x += *dx;
            y += *dy;
        } else {  // this many pixels as they are, padded to a whole 16-bit word
            const qint64 bytes = fourBits ? (*value + 1) / 2 : *value;
            for (qint64 i = 0; i < bytes + bytes % 2; ++i) {
                if (!data.Next()) {
                    return endsEarly();
                }
            }
            x += *value;
        }
    }
    return std::nullopt;
}

// Whether a bit-fields bitmap gives its red, green and blue masks: after a 40-byte header and
// before its pixel data, or in a later header, and not all zero.
bool HasColourMasks(QFile& file, qint64 infoBytes, qint64 pixelOffset, std::uint32_t compression) {
    const qint64 maskBytes = compression == kBitFields ? 12 : 16;
    const qint64 masksAt = kFileHeaderBytes + kInfoHeaderBytes;
    if (infoBytes < kInfoHeaderBytes + maskBytes && masksAt + maskBytes > pixelOffset) {
        return false;
    }
    file.seek(masksAt);
    const QByteArray masks = file.read(12);
    return masks.size() == 12 && (U32(masks, 0) != 0 || U32(masks, 4) != 0 || U32(masks, 8) != 0);
}

std::optional<QString> CheckBitmapHeader(QFile& file) {
    const qint64 size = file.size();
    const QByteArray head = file.read(kFileHeaderBytes + kInfoHeaderBytes);
    if (!head.startsWith("BM")) {
        return std::nullopt;  // some other format: the image reader decides
    }
    if (head.size() < kFileHeaderBytes + 4) {
        return QStringLiteral("the file ends inside its bitmap header");
    }
    const qint64 pixelOffset = U32(head, 10);
    const qint64 infoBytes = U32(head, 14);
    if (infoBytes != kCoreHeaderBytes && infoBytes < kInfoHeaderBytes) {
        return QStringLiteral("the bitmap header has an unknown size (%1 bytes)").arg(infoBytes);
    }
    const qint64 headers = kFileHeaderBytes + infoBytes;
    if (size < headers || head.size() < kFileHeaderBytes + std::min(infoBytes, kInfoHeaderBytes)) {
        return QStringLiteral("the file ends inside its bitmap header");
    }
    qint64 width = 0;
    qint64 height = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t compression = kRgb;
    qint64 imageBytes = 0;
    if (infoBytes == kCoreHeaderBytes) {
        width = U16(head, 18);
        height = U16(head, 20);
        bitCount = U16(head, 24);
    } else {
        width = std::int32_t(U32(head, 18));
        height = std::int32_t(U32(head, 22));  // negative: rows stored top-down
        bitCount = U16(head, 28);
        compression = U32(head, 30);
        imageBytes = U32(head, 34);
    }
    if (width <= 0 || height == 0 || height == INT32_MIN) {
        return QStringLiteral("the bitmap header gives a size of %1 x %2 pixels")
            .arg(width)
            .arg(height);
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32) {
        return QStringLiteral("the bitmap header gives %1 bits per pixel").arg(bitCount);
    }
    if (pixelOffset < headers) {
        return QStringLiteral("the bitmap's pixel data would start inside its header (at %1)")
            .arg(pixelOffset);
    }
    qint64 pixelBytes = 0;
    if (compression == kRgb || compression == kBitFields || compression == kAlphaBitFields) {
        // Every row is padded to a multiple of four bytes.
        const qint64 rowBytes = (width * bitCount + 31) / 32 * 4;
        pixelBytes = rowBytes * (height < 0 ? -height : height);
    } else if ((compression == kRle8 && bitCount == 8) || (compression == kRle4 && bitCount == 4)) {
        pixelBytes = imageBytes;  // run-length data has the length its header gives (or 0)
    } else {
        return QStringLiteral("the bitmap uses a compression this program cannot read (%1)")
            .arg(compression);
    }
    if (size - pixelOffset < pixelBytes) {
        return QStringLiteral(
                   "the file is shorter than its bitmap header describes "
                   "(%1 bytes, %2 needed)")
            .arg(size)
            .arg(pixelOffset + pixelBytes);
    }
    if ((compression == kBitFields || compression == kAlphaBitFields) &&
        !HasColourMasks(file, infoBytes, pixelOffset, compression)) {
        return QStringLiteral("the bitmap uses bit fields but gives no colour masks");
    }
    if (compression == kRle8 || compression == kRle4) {
        file.seek(pixelOffset);
        ByteReader data(file, pixelBytes > 0 ? pixelBytes : size - pixelOffset);
        if (auto problem = CheckRunLengthData(data, width, height < 0 ? -height : height,
                                              compression == kRle4)) {
            return problem;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> InputProblem(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return QStringLiteral("no such file");
    }
    if (info.isDir()) {
        return QStringLiteral("is a directory");
    }
    // A FIFO or a device would block the converter or never end.
    if (!info.isFile()) {
        return QStringLiteral("not a regular file");
    }
    if (!info.isReadable()) {
        return QStringLiteral("permission denied");
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return file.errorString();
    }
    return CheckBitmapHeader(file);
}

}  // namespace keldar::nconvert
