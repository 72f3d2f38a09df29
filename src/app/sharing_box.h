#pragma once

#include <QGroupBox>
#include <QString>

#include "sharing_settings.h"

class QCheckBox;
class QLineEdit;
class QSettings;

namespace keldar {

// The "Share with SatNOGS" part of the receive dialog: off until the user ticks it, with the
// station's callsign, position, the satellite's catalogue number and the server address.
// The fields are remembered between runs; the switch itself always starts off.
class SharingBox : public QGroupBox {
    Q_OBJECT

public:
    explicit SharingBox(QWidget* parent = nullptr);

    void Load(QSettings& settings);
    void Save(QSettings& settings) const;

    bool IsOn() const { return isChecked(); }
    SharingSettings Settings() const;
    // Why sharing cannot start with these fields, or an empty text (also when it is off).
    QString Problem() const;

private:
    QLineEdit* m_callsignBox;
    QLineEdit* m_latitudeBox;
    QLineEdit* m_longitudeBox;
    QLineEdit* m_noradBox;
    QLineEdit* m_serverBox;
    QCheckBox* m_plainHttpBox;
};

}  // namespace keldar
