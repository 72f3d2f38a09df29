#include "storage_controls.h"

#include <algorithm>

namespace keldar::toolkit {

StorageListBox::StorageListBox(QWidget* parent) : QWidget(parent) {
    setVisible(false);
}

StorageTextBox::StorageTextBox(QWidget* parent) : QWidget(parent) {
    setVisible(false);
}

void StorageTextBox::Append(std::string_view bytes) {
    constexpr std::size_t kBlockBytes = 1 << 20;
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < bytes.size()) {
        m_blocks.emplace_back().reserve(std::max(kBlockBytes, bytes.size()));
    }
    m_blocks.back().append(bytes);
}

std::string StorageTextBox::Bytes() const {
    std::size_t size = 0;
    for (const std::string& block : m_blocks) {
        size += block.size();
    }
    std::string bytes;
    bytes.reserve(size);
    for (const std::string& block : m_blocks) {
        bytes += block;
    }
    return bytes;
}

QString StorageTextBox::Text() const {
    const std::string bytes = Bytes();
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace keldar::toolkit
