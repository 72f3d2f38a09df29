/*
 * Two hidden widgets that only hold data. StorageListBox keeps strings in a QStringList and, when
 * it has a limit, drops the oldest item before appending a new one. StorageTextBox keeps appended
 * bytes in a deque of blocks and tracks their total in m_size. When that total passes its limit,
 * it drops whole leading blocks and then the rest of any line they cut. Bytes() joins the blocks,
 * and Text() reads the result as Latin-1.
 */
#include "storage_controls.h"

#include <algorithm>

namespace keldar::toolkit {

StorageListBox::StorageListBox(QWidget* parent, int keptItems)
    : QWidget(parent), m_keptItems(keptItems) {
    setVisible(false);
}

void StorageListBox::AddItem(const QString& item) {
    // With keptItems 3 and items a, b, c, adding d removes a first, so the count stays at 3;
    // kAllItems (0) skips the limit entirely.
    if (m_keptItems != kAllItems && ListCount() >= m_keptItems) {
        m_items.removeFirst();  // moves the list's start: no item is copied
    }
    m_items.append(item);
}

StorageTextBox::StorageTextBox(QWidget* parent, std::size_t keptBytes)
    : QWidget(parent), m_keptBytes(keptBytes) {
    setVisible(false);
}

void StorageTextBox::Append(std::string_view bytes) {
    // A new block is opened when the last one lacks spare capacity, so append never reallocates a
    // block and stored bytes never move; a write larger than kBlockBytes gets a block sized to fit
    // it.
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < bytes.size()) {
        m_blocks.emplace_back().reserve(std::max(kBlockBytes, bytes.size()));
    }
    m_blocks.back().append(bytes);
    m_size += bytes.size();
    if (m_keptBytes != kAllBytes && m_size > m_keptBytes) {
        DropOldestBlocks();
    }
}

void StorageTextBox::DropOldestBlocks() {
    bool lineCut = false;
    // At least one block always stays, so a single block larger than keptBytes is kept whole;
    // lineCut reflects only the last block dropped.
    while (m_blocks.size() > 1 && m_size > m_keptBytes) {
        lineCut = !m_blocks.front().ends_with('\n');
        m_size -= m_blocks.front().size();
        m_blocks.pop_front();
    }
    if (lineCut) {
        // The rest of the cut line goes too, up to and with its line end.
        std::string& front = m_blocks.front();
        const std::size_t end = front.find('\n');
        // With no line end in the remaining block, the whole block is emptied but stays in the
        // deque with size 0.
        const std::size_t dropped = end == std::string::npos ? front.size() : end + 1;
        front.erase(0, dropped);
        m_size -= dropped;
    }
}

std::string StorageTextBox::Bytes() const {
    std::string bytes;
    bytes.reserve(m_size);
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
