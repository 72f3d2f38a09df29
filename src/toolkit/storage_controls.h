#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace keldar::toolkit {

// A list box that serves as storage and is never shown: the items live in a plain list, so
// adding the 32767th item costs no more than adding the first. A log keeps only its newest
// `keptItems` items, so a capture of millions of tiny records cannot fill the memory.
class StorageListBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAllItems = 0;

    explicit StorageListBox(QWidget* parent = nullptr, int keptItems = kAllItems);

    // Appends at the end, unsorted; past `keptItems`, the oldest item goes.
    void AddItem(const QString& item);
    void Clear() { m_items.clear(); }
    // Removes every item equal to `item`.
    void RemoveItem(const QString& item) { m_items.removeAll(item); }
    int ListCount() const { return static_cast<int>(m_items.size()); }
    // Item i, numbered from 0; empty for any other number.
    QString List(int i) const { return i >= 0 && i < ListCount() ? m_items[i] : QString(); }
    const QStringList& Items() const { return m_items; }

private:
    QStringList m_items;
    int m_keptItems;
};

// A multi-line text box that serves as storage and is never shown. Its text is kept as bytes,
// one per character (Latin-1), in blocks of 1 MiB: appending never moves what is stored, so
// the 27 MB hex dump of 32767 beacons grows without a pause in the middle of a decode pass
// (one string would copy all of it each time it outgrew its room). Past `keptBytes`, the
// oldest blocks go and the text starts at the first whole line after them.
class StorageTextBox : public QWidget {
    Q_OBJECT
public:
    static constexpr std::size_t kBlockBytes = 1 << 20;
    static constexpr std::size_t kAllBytes = 0;

    explicit StorageTextBox(QWidget* parent = nullptr, std::size_t keptBytes = kAllBytes);

    void Append(std::string_view bytes);
    std::string Bytes() const;
    QString Text() const;

private:
    void DropOldestBlocks();

    std::deque<std::string> m_blocks;
    std::size_t m_size = 0;
    std::size_t m_keptBytes;
};

}  // namespace keldar::toolkit
