// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

#include "sharing_settings.h"

namespace keldar {

// One frame as a SiDS server receives it: the form fields, in the order they are sent.
struct SidsSubmission {
    QString noradID;
    QString source;     // the station's callsign
    QString timestamp;  // reception time, "2024-05-17T12:34:56.789Z"
    QString frame;      // the frame bytes as upper-case hex
    QString locator;    // "longLat"
    QString longitude;  // "13.4E"
    QString latitude;   // "52.5N"
    QString version;    // this program's version
};

using FormFields = QList<std::pair<QString, QString>>;

// The submission's fields as name-value pairs, in the order they are encoded.
FormFields SubmissionFields(const SidsSubmission& submission);

// application/x-www-form-urlencoded text of the fields: UTF-8, letters, digits and "-._~" as
// they are, a space as "+", every other byte as %XX (upper-case hex). The same text serves as
// the request body and as the URL's query.
QByteArray FormEncode(const FormFields& fields);

// The submission whose FormEncode(SubmissionFields(...)) is exactly `body`; nothing for any
// other text.
std::optional<SidsSubmission> ParseSubmissionBody(QByteArrayView body);

// The time a timestamp record gives (the bytes after its command byte): the binary form of
// 8 bytes of big-endian milliseconds since 1970, or the text "YYYY-MM-DD HH:MM:SS.mmm UTC".
// Nothing for any other content.
std::optional<QDateTime> TimestampRecordTime(QByteArrayView payload);

// "2024-05-17T12:34:56.789Z"
QString SidsTimestampText(const QDateTime& time);

// Decimal degrees with their hemisphere: "13.4E", "0.25W", "52.5N", "33.9S".
QString LongitudeText(double degrees);
QString LatitudeText(double degrees);

// The submission of one received data frame (its bytes after the command byte, unescaped),
// dated by `time`.
SidsSubmission MakeSubmission(const SharingSettings& settings, QByteArrayView frame,
                              const QDateTime& time);

}  // namespace keldar
