// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>

#include "sharing_settings.h"
#include "sids_spool.h"

class QNetworkReply;

namespace keldar {

// The delays of the uploader; tests make them short.
struct SidsTimings {
    std::chrono::milliseconds firstRetry{10'000};     // after the first failure
    std::chrono::milliseconds longestRetry{600'000};  // the doubling stops here
    std::chrono::milliseconds requestTimeout{60'000};
};

// The wait before the next attempt after `failures` failures in a row (1 or more).
std::chrono::milliseconds RetryDelay(int failures, const SidsTimings& timings);

// Shares received frames with a SiDS server: each frame is spooled first, then POSTed, the
// oldest first and one request at a time. A 2xx answer removes the entry; a 4xx answer (other
// than 408 and 429, which ask to try later) sets it aside with the answer; anything else is
// tried again after a growing wait. Only the start of an answer is read (its status decides);
// an answer not complete within the time-out counts as a failed attempt, and a frame that met
// this three times is set aside (the server may have stored it, so it may have it more than
// once). Redirects are not followed (a POST redirected would arrive as a GET
// without its fields): they stop the sending until the address is changed, and the frames stay
// in the spool. Certificate errors are never ignored.
class SidsUploader : public QObject {
    Q_OBJECT

public:
    enum class Outcome { Sent, Refused, WillRetry };
    Q_ENUM(Outcome)

    SidsUploader(SharingSettings settings, QString spoolDirectory, SidsTimings timings = {},
                 QObject* parent = nullptr);
    ~SidsUploader() override;

    // Checks the settings, opens the spool and sends what an earlier run left in it. Nothing
    // is sent, nor can be shared, when this fails.
    bool Start(QString* error);

    // Spools one data frame received live (its bytes after the command byte, unescaped),
    // dated `time`, and sends it when its turn comes.
    SidsSpool::AddResult Share(QByteArrayView frame, const QDateTime& time, QString* error);

    qsizetype sharedCount() const { return m_sharedCount; }
    // Frames the server refused for good, since Start; each is kept with its answer.
    qsizetype refusedCount() const { return m_refusedCount; }
    qsizetype waitingCount() const { return m_spool.waitingCount(); }
    // Nothing more is sent (the spool cannot be written or the server points elsewhere).
    bool stopped() const { return m_stopped; }
    SidsSpool& spool() { return m_spool; }
    const SharingSettings& settings() const { return m_settings; }

signals:
    // One attempt ended: "201 Created", the refusal with the server's answer, or why it
    // failed and when it is tried again.
    void EntryFinished(const QString& name, keldar::SidsUploader::Outcome outcome,
                       const QString& detail);
    // Nothing is waiting any more and no request is under way.
    void Drained();
    // Sending had to stop: the spool cannot be written (then nothing more is spooled either),
    // or the server answered with a redirect (frames are still spooled). Frames already
    // spooled stay there.
    void Stopped(const QString& reason);

private:
    void SendNext();
    void OnReplyFinished();
    void KeepAnswerStart();
    void Fail(const QString& name, const QString& reason);
    void NoCompleteAnswer(const QString& name, const QString& reason);
    void Stop(const QString& reason, bool spoolBroken = true);

    SharingSettings m_settings;
    SidsSpool m_spool;
    SidsTimings m_timings;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QString m_replyEntry;
    QByteArray m_answerStart;  // the first bytes of the server's answer
    qint64 m_answerBytes = 0;  // all the answer's bytes that arrived
    bool m_timedOut = false;
    bool m_answerTooLong = false;
    // Attempts per entry that ended without a complete answer.
    QHash<QString, int> m_incompleteAnswers;
    QTimer m_requestTimer;
    QTimer m_retryTimer;
    int m_failures = 0;
    qsizetype m_sharedCount = 0;
    qsizetype m_refusedCount = 0;
    bool m_started = false;
    bool m_stopped = false;
    bool m_spoolBroken = false;
};

// The time a frame is shared with: that of the timestamp record before it when it gives one,
// otherwise when it was received.
QDateTime FrameTime(QByteArrayView timestampRecord, const QDateTime& receivedAt);

}  // namespace keldar
