// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing_box.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

namespace keldar {

namespace {

// Creates an empty line edit owned by `parent`, with an object name it can be looked up by and a
// hint that shows only while the box is empty.
QLineEdit* NewBox(QWidget* parent, const char* name, const QString& placeholder) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setPlaceholderText(placeholder);
    return box;
}

}  // namespace

// The fields are created in the member initialisers with `this` as their parent, so the group box
// owns and deletes them, and the form layout only places them.
SharingBox::SharingBox(QWidget* parent)
    : QGroupBox(tr("Share with SatNOGS"), parent),
      m_callsignBox(NewBox(this, "callsignBox", tr("e.g. DL1ABC-7"))),
      m_latitudeBox(NewBox(this, "latitudeBox", tr("decimal degrees, north positive"))),
      m_longitudeBox(NewBox(this, "longitudeBox", tr("decimal degrees, east positive"))),
      m_noradBox(NewBox(this, "noradBox", tr("the satellite's catalogue number"))),
      m_serverBox(NewBox(this, "serverBox", QString())),
      m_plainHttpBox(
          new QCheckBox(tr("Allow plain http:// to another machine (unprotected)"), this)) {
    setObjectName(QStringLiteral("sharingBox"));
    setCheckable(true);
    // The switch starts off here on every construction, and SetFields never touches it, so
    // remembered fields never turn sharing on by themselves.
    setChecked(false);
    m_plainHttpBox->setObjectName(QStringLiteral("plainHttpBox"));
    // The server box starts with a default-constructed SharingSettings' address, so a box the user
    // never edits yields that address from Settings().
    m_serverBox->setText(SharingSettings{}.serverUrl.toString());

    auto* form = new QFormLayout(this);
    form->addRow(tr("Callsign:"), m_callsignBox);
    form->addRow(tr("Latitude:"), m_latitudeBox);
    form->addRow(tr("Longitude:"), m_longitudeBox);
    form->addRow(tr("NORAD ID:"), m_noradBox);
    form->addRow(tr("Server:"), m_serverBox);
    form->addRow(QString(), m_plainHttpBox);

    // Ticking the switch and every change to any field or to the plain http box emit `edited`.
    // textChanged also fires for setText, so SetFields emits it once for each field whose text
    // changes.
    connect(this, &QGroupBox::toggled, this, &SharingBox::edited);
    for (QLineEdit* box : {m_callsignBox, m_latitudeBox, m_longitudeBox, m_noradBox, m_serverBox}) {
        connect(box, &QLineEdit::textChanged, this, &SharingBox::edited);
    }
    connect(m_plainHttpBox, &QCheckBox::toggled, this, &SharingBox::edited);
}

void SharingBox::SetFields(const SharingSettings& settings) {
    m_callsignBox->setText(settings.callsign);
    m_latitudeBox->setText(DegreesInputText(settings.latitude));
    m_longitudeBox->setText(DegreesInputText(settings.longitude));
    m_noradBox->setText(settings.noradId);
    m_serverBox->setText(settings.serverUrl.toString());
}

SharingSettings SharingBox::Settings() const {
    SharingSettings settings;
    // Text is trimmed so blanks around an address do not matter, and StrictMode leaves a malformed
    // address invalid rather than repairing it.
    settings.serverUrl = QUrl(m_serverBox->text().trimmed(), QUrl::StrictMode);
    settings.callsign = m_callsignBox->text().trimmed();
    settings.latitude = ParseDegrees(m_latitudeBox->text());
    settings.longitude = ParseDegrees(m_longitudeBox->text());
    settings.noradId = m_noradBox->text().trimmed();
    settings.plainHttpConfirmed = m_plainHttpBox->isChecked();
    return settings;
}

QString SharingBox::Problem() const {
    // Off gives an empty text whatever the fields hold; only a checked box has its fields judged
    // by SharingSettingsProblem.
    return IsOn() ? SharingSettingsProblem(Settings()) : QString();
}

}  // namespace keldar
