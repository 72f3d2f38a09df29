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
        pixelBytes = imageBytes;  // run-length data has the length its header gives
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
