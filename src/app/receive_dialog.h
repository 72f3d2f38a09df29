// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "receive_settings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace keldar {

class SharingBox;

// File > Receive from Modem...: which modem to receive from and where to keep the captures.
// Controls by object name: presetBox, hostBox, portBox, captureFolderBox, browseButton,
// sharingBox (see SharingBox) and sharingProblem, which says why sharing cannot start.
class ReceiveDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReceiveDialog(const ReceiveSettings& settings, QWidget* parent = nullptr);

    ReceiveSettings Settings() const;

    // Fills host and port from preset i of kModemPresets.
    void ApplyPreset(int i);

private:
    void Browse();
    void CheckAndAccept();
    // The preset whose address the host and port boxes hold, else "Other".
    void ShowMatchingPreset();
    // Says why sharing cannot start, or nothing; returns the reason.
    QString ShowSharingProblem();

    QComboBox* m_presetBox = nullptr;
    QLineEdit* m_hostBox = nullptr;
    QSpinBox* m_portBox = nullptr;
    QLineEdit* m_captureFolderBox = nullptr;
    SharingBox* m_sharingBox = nullptr;
    QLabel* m_sharingProblem = nullptr;
    bool m_sharingChecked = false;  // "Receive" was pressed: the problem line follows the fields
};

}  // namespace keldar
