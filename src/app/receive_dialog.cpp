// SPDX-License-Identifier: GPL-3.0-or-later
#include "receive_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "sharing_box.h"

namespace keldar {

ReceiveDialog::ReceiveDialog(const ReceiveSettings& settings, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Receive from Modem"));

    // Index 0 is "Other", so preset i of kModemPresets sits at combo index i + 1;
    // ShowMatchingPreset, ApplyPreset and the activated handler all rely on this offset.
    m_presetBox = new QComboBox(this);
    m_presetBox->setObjectName(QStringLiteral("presetBox"));
    m_presetBox->addItem(QStringLiteral("Other"));
    for (const ModemPreset& preset : kModemPresets) {
        m_presetBox->addItem(QStringLiteral("%1 (%2:%3)")
                                 .arg(QLatin1String(preset.name), QLatin1String(preset.host))
                                 .arg(preset.port));
    }
    m_hostBox = new QLineEdit(settings.host, this);
    m_hostBox->setObjectName(QStringLiteral("hostBox"));
    m_portBox = new QSpinBox(this);
    m_portBox->setObjectName(QStringLiteral("portBox"));
    // Port 0 is excluded, and the range fits quint16, so the cast in Settings() keeps the value
    // unchanged.
    m_portBox->setRange(1, 65535);
    m_portBox->setValue(settings.port);
    // Shown with native separators; Settings() converts the text back to '/' form.
    m_captureFolderBox = new QLineEdit(QDir::toNativeSeparators(settings.captureFolder), this);
    m_captureFolderBox->setObjectName(QStringLiteral("captureFolderBox"));
    m_sharingBox = new SharingBox(this);
    m_sharingBox->SetFields(settings.sharing);
    m_sharingProblem = new QLabel(this);
    m_sharingProblem->setObjectName(QStringLiteral("sharingProblem"));
    m_sharingProblem->setWordWrap(true);
    m_sharingProblem->hide();
    auto* browseButton = new QPushButton(QStringLiteral("Browse..."), this);
    browseButton->setObjectName(QStringLiteral("browseButton"));

    // Run once before the signals are connected, so the box starts on the preset that matches the
    // loaded host and port.
    ShowMatchingPreset();
    // activated fires only on a user choice, not on the setCurrentIndex calls made by
    // ShowMatchingPreset, so the two never loop; picking "Other" (index 0) leaves host and port
    // untouched.
    connect(m_presetBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 1) {
            ApplyPreset(index - 1);
        }
    });
    connect(m_hostBox, &QLineEdit::textChanged, this, &ReceiveDialog::ShowMatchingPreset);
    // Because ApplyPreset sets the host before the port, the port change comes last and settles
    // the combo on the chosen preset.
    connect(m_portBox, &QSpinBox::valueChanged, this, &ReceiveDialog::ShowMatchingPreset);
    // Once shown, the reason sharing cannot start follows the fields.
    connect(m_sharingBox, &SharingBox::edited, this, [this] {
        // Stays silent until Receive has been pressed once, so no complaint appears while the user
        // is still filling in the station.
        if (m_sharingChecked) {
            ShowSharingProblem();
        }
    });
    connect(browseButton, &QPushButton::clicked, this, &ReceiveDialog::Browse);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_captureFolderBox, 1);
    folderRow->addWidget(browseButton);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Modem:"), m_presetBox);
    form->addRow(QStringLiteral("Host:"), m_hostBox);
    form->addRow(QStringLiteral("Port:"), m_portBox);
    form->addRow(QStringLiteral("Capture folder:"), folderRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Receive"));
    // Accept goes through CheckAndAccept instead of straight to accept(), so an invalid form never
    // closes the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &ReceiveDialog::CheckAndAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_sharingBox);
    layout->addWidget(m_sharingProblem);
    layout->addWidget(buttons);
    setMinimumWidth(460);
}

void ReceiveDialog::ShowMatchingPreset() {
    const QString host = m_hostBox->text().trimmed();
    int matching = 0;
    for (int i = 0; i < static_cast<int>(std::size(kModemPresets)); ++i) {
        if (host == QLatin1String(kModemPresets[i].host) &&
            m_portBox->value() == kModemPresets[i].port) {
            matching = i + 1;
        }
    }
    m_presetBox->setCurrentIndex(matching);
}

void ReceiveDialog::ApplyPreset(int i) {
    // Indices outside the table are ignored, leaving the fields as they were.
    if (i < 0 || i >= static_cast<int>(std::size(kModemPresets))) {
        return;
    }
    m_presetBox->setCurrentIndex(i + 1);
    m_hostBox->setText(QLatin1String(kModemPresets[i].host));
    m_portBox->setValue(kModemPresets[i].port);
}

ReceiveSettings ReceiveDialog::Settings() const {
    ReceiveSettings settings;
    settings.host = m_hostBox->text().trimmed();
    settings.port = static_cast<quint16>(m_portBox->value());
    settings.captureFolder = QDir::fromNativeSeparators(m_captureFolderBox->text().trimmed());
    // Whether to share comes from the box for this session only; ReceiveSettings::Save does not
    // store it.
    settings.share = m_sharingBox->IsOn();
    settings.sharing = m_sharingBox->Settings();
    return settings;
}

void ReceiveDialog::Browse() {
    // Starts from the folder currently typed; a cancelled chooser returns an empty string and
    // leaves the box as it was.
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Capture folder"),
                                                             m_captureFolderBox->text());
    if (!folder.isEmpty()) {
        m_captureFolderBox->setText(QDir::toNativeSeparators(folder));
    }
}

void ReceiveDialog::CheckAndAccept() {
    // Nothing to connect to or record into: the dialog stays open.
    if (m_hostBox->text().trimmed().isEmpty()) {
        m_hostBox->setFocus();
        return;
    }
    if (m_captureFolderBox->text().trimmed().isEmpty()) {
        m_captureFolderBox->setFocus();
        return;
    }
    // Sharing turned on without the whole station: nothing is sent, and the dialog says why.
    m_sharingChecked = true;
    if (!ShowSharingProblem().isEmpty()) {
        m_sharingBox->setFocus();
        return;
    }
    accept();
}

QString ReceiveDialog::ShowSharingProblem() {
    const QString problem = m_sharingBox->Problem();
    // For example, a reason R shows as "Cannot share: R."; with no reason the label is cleared and
    // hidden.
    m_sharingProblem->setText(problem.isEmpty() ? QString()
                                                : QStringLiteral("Cannot share: ") + problem + '.');
    m_sharingProblem->setVisible(!problem.isEmpty());
    return problem;
}

}  // namespace keldar
