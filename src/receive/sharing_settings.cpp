// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing_settings.h"

#include <QHostAddress>
#include <QLocale>

#include <cmath>

namespace keldar {

// No name lookup is done: "localhost" in any case passes, and otherwise the host must read as an
// IP address that QHostAddress calls loopback, so any other host name fails even if it leads to
// this machine.
bool IsLoopbackUrl(const QUrl& url) {
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

namespace {

// Unset, NaN and infinite values fail; the bound is inclusive, so 90.0 passes for a latitude and
// 90.1 does not.
bool InRange(const std::optional<double>& value, double limit) {
    return value && std::isfinite(*value) && std::fabs(*value) <= limit;
}

// One to nine ASCII digits with at least one nonzero: "25544" and "0025544" pass, "000", "" and
// "25 544" fail.
bool IsCatalogueNumber(const QString& text) {
    if (text.isEmpty() || text.size() > 9) {
        return false;
    }
    bool nonZero = false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
        nonZero = nonZero || c != QLatin1Char('0');
    }
    return nonZero;
}

// Only spaces and non-printable characters are refused; any other character, non-ASCII letters
// included, passes.
bool IsCallsign(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    for (QChar c : text) {
        // The callsign goes into every submission and the spool: printable characters only.
        if (c.isSpace() || !c.isPrint()) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<double> ParseDegrees(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);  // "52.5" whatever the user's locale
    // The finite check also refuses a text that parses but gives an infinity or NaN, so a stored
    // degree value is always a real number.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString DegreesInputText(const std::optional<double>& degrees) {
    // An unset value becomes an empty text, which ParseDegrees reads back as unset, so saving and
    // loading keeps an unset field unset.
    return degrees ? QString::number(*degrees, 'g', QLocale::FloatingPointShortest) : QString();
}

SharingSettings LoadSharingSettings(QSettings& stored) {
    SharingSettings settings;
    stored.beginGroup(QStringLiteral("sharing"));
    // Without a stored "server" key the struct's default address is used, so a first run starts
    // with it.
    settings.serverUrl =
        QUrl(stored.value(QStringLiteral("server"), settings.serverUrl.toString()).toString(),
             QUrl::StrictMode);
    settings.callsign = stored.value(QStringLiteral("callsign")).toString();
    // Degrees are stored as text, so a missing or damaged value loads as unset rather than as
    // zero.
    settings.latitude = ParseDegrees(stored.value(QStringLiteral("latitude")).toString());
    settings.longitude = ParseDegrees(stored.value(QStringLiteral("longitude")).toString());
    settings.noradId = stored.value(QStringLiteral("norad")).toString();
    stored.endGroup();
    return settings;
}

void SaveSharingSettings(QSettings& stored, const SharingSettings& settings) {
    stored.beginGroup(QStringLiteral("sharing"));
    stored.setValue(QStringLiteral("server"), settings.serverUrl.toString());
    stored.setValue(QStringLiteral("callsign"), settings.callsign);
    stored.setValue(QStringLiteral("latitude"), DegreesInputText(settings.latitude));
    stored.setValue(QStringLiteral("longitude"), DegreesInputText(settings.longitude));
    stored.setValue(QStringLiteral("norad"), settings.noradId);
    stored.endGroup();
}

// The checks run in a fixed order and only the first problem is returned: callsign, latitude,
// longitude, catalogue number, then the address; https passes at once, http only for this machine
// or with confirmation, and any other scheme is refused.
QString SharingSettingsProblem(const SharingSettings& settings) {
    if (!IsCallsign(settings.callsign)) {
        return QStringLiteral("a callsign is needed (without spaces)");
    }
    if (!InRange(settings.latitude, 90.0)) {
        return QStringLiteral("a latitude is needed (decimal degrees, -90 to 90, north positive)");
    }
    if (!InRange(settings.longitude, 180.0)) {
        return QStringLiteral(
            "a longitude is needed (decimal degrees, -180 to 180, east positive)");
    }
    if (!IsCatalogueNumber(settings.noradId)) {
        return QStringLiteral("the satellite's catalogue (NORAD) number is needed");
    }
    const QUrl& url = settings.serverUrl;
    if (!url.isValid() || url.host().isEmpty()) {
        return QStringLiteral("the server address is not a valid URL");
    }
    // SiDS servers ask for none, and the address is remembered and shown in clear.
    if (!url.userInfo().isEmpty()) {
        return QStringLiteral("the server address must not hold a user name or password");
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        return {};
    }
    if (scheme != QLatin1String("http")) {
        return QStringLiteral("the server address must start with https://");
    }
    if (!IsLoopbackUrl(url) && !settings.plainHttpConfirmed) {
        return QStringLiteral(
            "plain http:// sends the frames unprotected; use https://, or confirm plain http");
    }
    return {};
}

}  // namespace keldar
