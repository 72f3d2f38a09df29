// SPDX-License-Identifier: GPL-3.0-or-later
#include "sids_uploader.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <utility>

#include "keldar_version.h"
#include "shown_text.h"

namespace keldar {

namespace {

constexpr qint64 kLargestAnswerRead = qint64{4} * 1024;  // what is kept of an answer
// What is read of an answer at most, whatever its framing: past it the connection is closed and
// the answer judged by its status.
constexpr qint64 kAnswerBufferBytes = qint64{64} * 1024;
// Attempts of one frame that may end without a complete answer before it is set aside.
constexpr int kMostIncompleteAnswers = 3;

bool AsksToTryLater(int status) {
    return status == 408 || status == 429;  // Request Timeout, Too Many Requests
}

QString Seconds(std::chrono::milliseconds delay) {
    const double seconds = static_cast<double>(delay.count()) / 1000.0;
    return QString::number(seconds, 'g', 4) + QStringLiteral(" s");
}

QUrl RequestUrl(const QUrl& serverUrl, const QByteArray& body) {
    // The same fields in the query, for servers that read them there.
    QUrl url = serverUrl.adjusted(QUrl::RemoveFragment);
    const QString query = url.query(QUrl::FullyEncoded);
    url.setQuery(query.isEmpty() ? QString::fromLatin1(body)
                                 : query + QLatin1Char('&') + QString::fromLatin1(body),
                 QUrl::StrictMode);
    return url;
}

}  // namespace

std::chrono::milliseconds RetryDelay(int failures, const SidsTimings& timings) {
    auto delay = timings.firstRetry;
    for (int i = 1; i < failures && delay < timings.longestRetry; ++i) {
        delay *= 2;
    }
    return std::min(delay, timings.longestRetry);
}

QDateTime FrameTime(QByteArrayView timestampRecord, const QDateTime& receivedAt) {
    if (auto time = TimestampRecordTime(timestampRecord)) {
        return *time;
    }
    return receivedAt.toUTC();
}

SidsUploader::SidsUploader(SharingSettings settings, QString spoolDirectory, SidsTimings timings,
                           QObject* parent)
    : QObject(parent),
      m_settings(std::move(settings)),
      m_spool(std::move(spoolDirectory)),
      m_timings(timings) {
    m_requestTimer.setSingleShot(true);
    m_retryTimer.setSingleShot(true);
    connect(&m_requestTimer, &QTimer::timeout, this, [this] {
        if (m_reply) {
            m_timedOut = true;
            m_reply->abort();
        }
    });
    connect(&m_retryTimer, &QTimer::timeout, this, &SidsUploader::SendNext);
}

SidsUploader::~SidsUploader() {
    if (m_reply) {
        // The entry stays in the spool and is sent at the next start.
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply;
    }
}

bool SidsUploader::Start(QString* error) {
    const QString problem = SharingSettingsProblem(m_settings);
    if (!problem.isEmpty()) {
        *error = QStringLiteral("frames are not shared: ") + problem;
        return false;
    }
    if (!m_spool.Open(error)) {
        return false;
    }
    m_started = true;
    SendNext();
    return true;
}

SidsSpool::AddResult SidsUploader::Share(QByteArrayView frame, const QDateTime& time,
                                         QString* error) {
    if (!m_started || m_spoolBroken) {
        *error = QStringLiteral("sharing is off");
        return SidsSpool::AddResult::Failed;
    }
    const auto result = m_spool.Add(MakeSubmission(m_settings, frame, time), error);
    if (result == SidsSpool::AddResult::Added && !m_stopped && !m_reply &&
        !m_retryTimer.isActive()) {
        SendNext();
    }
    return result;
}

void SidsUploader::SendNext() {
    if (m_stopped || m_reply) {
        return;
    }
    const QList<QString> waiting = m_spool.Waiting();
    if (waiting.isEmpty()) {
        emit Drained();
        return;
    }
    const QString& name = waiting.front();
    QString error;
    const auto body = m_spool.ReadBody(name, &error);
    if (!body) {
        // Kept with the reason rather than retried for ever.
        if (!m_spool.SetAside(name, QStringLiteral("not sent: ") + error, &error)) {
            Stop(error);
            return;
        }
        ++m_refusedCount;
        emit EntryFinished(name, Outcome::Refused, QStringLiteral("not sent: ") + error);
        SendNext();
        return;
    }

    QNetworkRequest request(RequestUrl(m_settings.serverUrl, *body));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArrayLiteral("keldar/") + QByteArray(kVersionText));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    m_replyEntry = name;
    m_timedOut = false;
    m_answerTooLong = false;
    m_answerBytes = 0;
    m_answerStart.clear();
    m_reply = m_network.post(request, *body);
    // However long the server's answer, only its start is kept: the network layer holds at
    // most this much of it, and what is read past the start is dropped.
    m_reply->setReadBufferSize(kAnswerBufferBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &SidsUploader::KeepAnswerStart);
    connect(m_reply, &QNetworkReply::finished, this, &SidsUploader::OnReplyFinished);
    m_requestTimer.start(m_timings.requestTimeout);
}

void SidsUploader::KeepAnswerStart() {
    while (m_reply && m_reply->bytesAvailable() > 0) {
        const QByteArray part = m_reply->read(kAnswerBufferBytes);
        if (part.isEmpty()) {
            break;
        }
        if (m_answerStart.size() < kLargestAnswerRead) {
            m_answerStart +=
                part.first(std::min(part.size(), kLargestAnswerRead - m_answerStart.size()));
        }
        m_answerBytes += part.size();
        if (m_answerBytes > kAnswerBufferBytes && !m_answerTooLong) {
            // An answer without a length (or a false one) could go on for ever: the status and
            // the start are all that is used of it, so it is judged as if it ended here.
            m_answerTooLong = true;
            m_reply->abort();
            return;
        }
    }
}

void SidsUploader::OnReplyFinished() {
    m_requestTimer.stop();
    KeepAnswerStart();
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    const QString name = m_replyEntry;

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString statusText =
        QString::number(status) + QLatin1Char(' ') +
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    if (m_timedOut) {
        NoCompleteAnswer(name,
                         QStringLiteral("no answer within ") + Seconds(m_timings.requestTimeout));
        return;
    }
    if (status >= 300 && status <= 399) {
        // The configured address is wrong: sending again would only get the same answer.
        const QByteArray location = reply->rawHeader("Location");
        Stop(QStringLiteral("the server answered ") + ShownText(statusText.trimmed()) +
                 (location.isEmpty()
                      ? QString()
                      : QStringLiteral(" to ") + QuotedText(QString::fromUtf8(location), 256)) +
                 QStringLiteral("; change the server address"),
             /*spoolBroken=*/false);
        return;
    }
    if (status >= 200 && status <= 299) {
        QString error;
        if (!m_spool.MarkSent(name, &error) && m_spool.Waiting().contains(name)) {
            // Not recorded as sent: sending it again would repeat it.
            Stop(error);
            return;
        }
        m_failures = 0;
        m_incompleteAnswers.remove(name);
        ++m_sharedCount;
        emit EntryFinished(name, Outcome::Sent, statusText.trimmed());
        SendNext();
        return;
    }
    if (status >= 400 && status <= 499 && !AsksToTryLater(status)) {
        QString answer = statusText.trimmed();
        const QByteArray body = m_answerStart.trimmed();
        if (!body.isEmpty()) {
            answer += QLatin1Char('\n') + QString::fromUtf8(body);
        }
        QString error;
        if (!m_spool.SetAside(name, answer, &error)) {
            Stop(error);
            return;
        }
        m_failures = 0;
        m_incompleteAnswers.remove(name);
        ++m_refusedCount;
        emit EntryFinished(name, Outcome::Refused, answer);
        SendNext();
        return;
    }
    Fail(name, status > 0 ? QStringLiteral("server answered ") + statusText.trimmed()
                          : reply->errorString());
}

void SidsUploader::NoCompleteAnswer(const QString& name, const QString& reason) {
    if (++m_incompleteAnswers[name] < kMostIncompleteAnswers) {
        Fail(name, reason);
        return;
    }
    m_incompleteAnswers.remove(name);
    const QString answer = QStringLiteral(
                               "no complete answer three times (last: %1); the "
                               "server may have stored it")
                               .arg(reason);
    QString error;
    if (!m_spool.SetAside(name, answer, &error)) {
        Stop(error);
        return;
    }
    ++m_refusedCount;
    // The server is slow: the next frame waits as after any failure.
    ++m_failures;
    m_retryTimer.start(RetryDelay(m_failures, m_timings));
    emit EntryFinished(name, Outcome::Refused, answer);
}

void SidsUploader::Fail(const QString& name, const QString& reason) {
    ++m_failures;
    const auto delay = RetryDelay(m_failures, m_timings);
    m_retryTimer.start(delay);
    emit EntryFinished(name, Outcome::WillRetry,
                       reason + QStringLiteral("; trying again in ") + Seconds(delay));
}

void SidsUploader::Stop(const QString& reason, bool spoolBroken) {
    m_stopped = true;
    m_spoolBroken = m_spoolBroken || spoolBroken;
    m_retryTimer.stop();
    emit Stopped(reason);
}

}  // namespace keldar
