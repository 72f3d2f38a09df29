#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

namespace keldar::toolkit {

// A list box that serves as storage and is never shown: the items live in a plain list, so
// adding the 32767th item costs no more than adding the first.
class StorageListBox : public QWidget {
    Q_OBJECT
public:
    explicit StorageListBox(QWidget* parent = nullptr);

    // Appends at the end, unsorted.
    void AddItem(const QString& item) { m_items.append(item); }
    void Clear() { m_items.clear(); }
    int ListCount() const { return static_cast<int>(m_items.size()); }
    // Item i, numbered from 0; empty for any other number.
    QString List(int i) const { return i >= 0 && i < ListCount() ? m_items[i] : QString(); }
    const QStringList& Items() const { return m_items; }

private:
    QStringList m_items;
};

// A multi-line text box that serves as storage and is never shown. Its text is kept as bytes,
// one per character (Latin-1), in blocks of 1 MiB: appending never moves what is stored, so
// the 27 MB hex dump of 32767 beacons grows without a pause in the middle of a decode pass
// (one string would copy all of it each time it outgrew its room).
class StorageTextBox : public QWidget {
    Q_OBJECT
public:
    explicit StorageTextBox(QWidget* parent = nullptr);

    void Append(std::string_view bytes);
    std::string Bytes() const;
    QString Text() const;

private:
    std::vector<std::string> m_blocks;
};

}  // namespace keldar::toolkit
