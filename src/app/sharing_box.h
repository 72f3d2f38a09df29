// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <QString>

#include "sharing_settings.h"

class QCheckBox;
class QLineEdit;

namespace keldar {

// The "Share with SatNOGS" part of the receive dialog: off until the user ticks it, with the
// station's callsign, position, the satellite's catalogue number and the server address.
// The caller remembers the fields between runs; the switch itself always starts off.
class SharingBox : public QGroupBox {
    Q_OBJECT

public:
    explicit SharingBox(QWidget* parent = nullptr);

    // Fills the fields (not the switch nor the plain http confirmation).
    void SetFields(const SharingSettings& settings);

    bool IsOn() const { return isChecked(); }
    SharingSettings Settings() const;
    // Why sharing cannot start with these fields, or an empty text (also when it is off).
    QString Problem() const;

signals:
    // The switch or a field changed.
    void edited();

private:
    QLineEdit* m_callsignBox;
    QLineEdit* m_latitudeBox;
    QLineEdit* m_longitudeBox;
    QLineEdit* m_noradBox;
    QLineEdit* m_serverBox;
    QCheckBox* m_plainHttpBox;
};

}  // namespace keldar
