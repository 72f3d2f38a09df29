#include "sharing_box.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSettings>

#include <cmath>

namespace keldar {

namespace {

const QString kGroup = QStringLiteral("sharing");

std::optional<double> Degrees(const QLineEdit* box) {
    bool ok = false;
    const double value = box->text().trimmed().toDouble(&ok);  // "52.5" in any locale
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QLineEdit* NewBox(QWidget* parent, const char* name, const QString& placeholder) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setPlaceholderText(placeholder);
    return box;
}

}  // namespace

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
    setChecked(false);
    m_plainHttpBox->setObjectName(QStringLiteral("plainHttpBox"));
    m_serverBox->setText(SharingSettings{}.serverUrl.toString());

    auto* form = new QFormLayout(this);
    form->addRow(tr("Callsign:"), m_callsignBox);
    form->addRow(tr("Latitude:"), m_latitudeBox);
    form->addRow(tr("Longitude:"), m_longitudeBox);
    form->addRow(tr("NORAD ID:"), m_noradBox);
    form->addRow(tr("Server:"), m_serverBox);
    form->addRow(QString(), m_plainHttpBox);
}

void SharingBox::Load(QSettings& settings) {
    settings.beginGroup(kGroup);
    m_callsignBox->setText(settings.value(QStringLiteral("callsign")).toString());
    m_latitudeBox->setText(settings.value(QStringLiteral("latitude")).toString());
    m_longitudeBox->setText(settings.value(QStringLiteral("longitude")).toString());
    m_noradBox->setText(settings.value(QStringLiteral("norad")).toString());
    m_serverBox->setText(
        settings.value(QStringLiteral("server"), SharingSettings{}.serverUrl.toString())
            .toString());
    settings.endGroup();
}

void SharingBox::Save(QSettings& settings) const {
    settings.beginGroup(kGroup);
    settings.setValue(QStringLiteral("callsign"), m_callsignBox->text().trimmed());
    settings.setValue(QStringLiteral("latitude"), m_latitudeBox->text().trimmed());
    settings.setValue(QStringLiteral("longitude"), m_longitudeBox->text().trimmed());
    settings.setValue(QStringLiteral("norad"), m_noradBox->text().trimmed());
    settings.setValue(QStringLiteral("server"), m_serverBox->text().trimmed());
    settings.endGroup();
}

SharingSettings SharingBox::Settings() const {
    SharingSettings settings;
    settings.serverUrl = QUrl(m_serverBox->text().trimmed(), QUrl::StrictMode);
    settings.callsign = m_callsignBox->text().trimmed();
    settings.latitude = Degrees(m_latitudeBox);
    settings.longitude = Degrees(m_longitudeBox);
    settings.noradId = m_noradBox->text().trimmed();
    settings.plainHttpConfirmed = m_plainHttpBox->isChecked();
    return settings;
}

QString SharingBox::Problem() const {
    return IsOn() ? SharingSettingsProblem(Settings()) : QString();
}

}  // namespace keldar
