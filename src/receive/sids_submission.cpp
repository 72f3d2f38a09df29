// SPDX-License-Identifier: GPL-3.0-or-later
#include "sids_submission.h"

#include <QTimeZone>

#include <array>
#include <charconv>
#include <cmath>

#include "byte_span.h"
#include "keldar_version.h"
#include "timestamp_record.h"

namespace keldar {

// The pairs come in the same order as the values array in ParseSubmissionBody, which fills fields
// by position. Reordering one without the other makes every body fail its read-back check.
FormFields SubmissionFields(const SidsSubmission& submission) {
    return {
        {QStringLiteral("noradID"), submission.noradID},
        {QStringLiteral("source"), submission.source},
        {QStringLiteral("timestamp"), submission.timestamp},
        {QStringLiteral("frame"), submission.frame},
        {QStringLiteral("locator"), submission.locator},
        {QStringLiteral("longitude"), submission.longitude},
        {QStringLiteral("latitude"), submission.latitude},
        {QStringLiteral("version"), submission.version},
    };
}

namespace {

// Each UTF-8 byte outside the unreserved set becomes %XX, built from its high and low nibbles. "+"
// is 0x2B, so kHex[2] and kHex[11] give "%2B", which keeps it apart from the "+" that stands for a
// space.
void AppendFormEncoded(QByteArray& out, const QString& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved) {
            out.append(c);
        } else if (byte == ' ') {
            out.append('+');
        } else {
            out.append('%');
            out.append(kHex[byte >> 4]);
            out.append(kHex[byte & 0x0F]);
        }
    }
}

// The sign goes into the hemisphere letter, not the digits: -0.25 gives "0.25" and then the
// negative letter. Negative zero fails degrees != 0.0, so it takes the positive letter just as
// zero does.
QString DegreesText(double degrees, char positive, char negative) {
    // The shortest decimal text that reads back as the same number, never an exponent.
    std::array<char, 64> digits{};
    const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(),
                                         std::fabs(degrees), std::chars_format::fixed);
    QString text = ec == std::errc{} ? QString::fromLatin1(digits.data(), end - digits.data())
                                     : QStringLiteral("0");
    text.append(QLatin1Char(std::signbit(degrees) && degrees != 0.0 ? negative : positive));
    return text;
}

}  // namespace

// Pairs are joined by '&', which is placed before every pair but the first; an empty list gives an
// empty array.
QByteArray FormEncode(const FormFields& fields) {
    QByteArray out;
    for (const auto& [name, value] : fields) {
        if (!out.isEmpty()) {
            out.append('&');
        }
        AppendFormEncoded(out, name);
        out.append('=');
        AppendFormEncoded(out, value);
    }
    return out;
}

// Fields are assigned by position, and their names are not read here. The final re-encoding
// compares the whole text, so a wrong name, a lower-case escape such as "%2b", or "%20" for a
// space all fail.
std::optional<SidsSubmission> ParseSubmissionBody(QByteArrayView body) {
    SidsSubmission submission;
    QString* const values[] = {&submission.noradID,  &submission.source,  &submission.timestamp,
                               &submission.frame,    &submission.locator, &submission.longitude,
                               &submission.latitude, &submission.version};
    const QList<QByteArray> parts = body.toByteArray().split('&');
    if (parts.size() != static_cast<qsizetype>(std::size(values))) {
        return std::nullopt;
    }
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const qsizetype equals = parts[i].indexOf('=');
        if (equals < 0) {
            return std::nullopt;
        }
        // Everything after the first '=' is the value. '+' becomes a space before
        // percent-decoding, so an encoded "%2B" still comes back as '+'.
        QByteArray value = parts[i].sliced(equals + 1);
        value.replace('+', ' ');
        *values[i] = QString::fromUtf8(QByteArray::fromPercentEncoding(value));
    }
    // Only the program's own encoding reads back: names, order and escapes all as written.
    if (FormEncode(SubmissionFields(submission)) != body) {
        return std::nullopt;
    }
    return submission;
}

std::optional<QDateTime> TimestampRecordTime(QByteArrayView payload) {
    if (auto milliseconds = TimestampRecordMilliseconds(BytesOf(payload))) {
        return QDateTime::fromMSecsSinceEpoch(*milliseconds, QTimeZone::utc());
    }
    return std::nullopt;
}

QString SidsTimestampText(const QDateTime& time) {
    // The time is converted to UTC first, so it is printed as UTC whatever zone it came in; zzz
    // always gives three millisecond digits.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

QString LongitudeText(double degrees) {
    return DegreesText(degrees, 'E', 'W');
}

QString LatitudeText(double degrees) {
    return DegreesText(degrees, 'N', 'S');
}

SidsSubmission MakeSubmission(const SharingSettings& settings, QByteArrayView frame,
                              const QDateTime& time) {
    SidsSubmission submission;
    submission.noradID = settings.noradId;
    submission.source = settings.callsign;
    submission.timestamp = SidsTimestampText(time);
    // Upper-case hex, two digits per byte: the bytes 0x0A 0xFF become "0AFF".
    submission.frame = QString::fromLatin1(frame.toByteArray().toHex().toUpper());
    submission.locator = QStringLiteral("longLat");
    // A coordinate left unset is sent as 0.0, which DegreesText writes as "0E" or "0N".
    submission.longitude = LongitudeText(settings.longitude.value_or(0.0));
    submission.latitude = LatitudeText(settings.latitude.value_or(0.0));
    submission.version = QString::fromLatin1(kVersionText);
    return submission;
}

}  // namespace keldar
