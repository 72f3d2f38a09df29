#include "storage_controls.h"

namespace keldar::toolkit {

StorageListBox::StorageListBox(QWidget* parent) : QWidget(parent) {
    setVisible(false);
}

StorageTextBox::StorageTextBox(QWidget* parent) : QWidget(parent) {
    setVisible(false);
}

QString StorageTextBox::Text() const {
    return QString::fromLatin1(m_bytes.data(), static_cast<qsizetype>(m_bytes.size()));
}

}  // namespace keldar::toolkit
