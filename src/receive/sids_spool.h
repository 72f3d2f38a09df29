// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QLockFile>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <set>

#include "sids_submission.h"

namespace keldar {

// A frame the server refused for good, kept with the server's answer.
struct RefusedEntry {
    QString name;
    QString answer;
};

// The frames waiting to be shared, one small file per frame in a folder of their own, so that
// a frame survives a server outage, a crash and a restart. An entry's name comes from the
// frame and its timestamp, so the same frame is never queued twice; the names of entries sent
// are kept in the file "sent", and entries the server refused move to "refused/" beside their
// answer. One program at a time uses a spool (a lock file guards it).
class SidsSpool {
public:
    enum class AddResult { Added, AlreadyWaiting, AlreadySent, AlreadyRefused, Failed };

    explicit SidsSpool(QString directory);
    ~SidsSpool();
    SidsSpool(const SidsSpool&) = delete;
    SidsSpool& operator=(const SidsSpool&) = delete;

    // Creates the folder if needed, takes its lock and reads what is waiting and what was sent.
    bool Open(QString* error);
    QString directory() const { return m_directory; }

    // "<reception time>-<hash of time and frame>.sids": sorting by name puts the oldest first.
    static QString EntryName(const SidsSubmission& submission);

    // Writes the submission's request body as a new entry (through an exclusively created
    // temporary file and a rename that never replaces a file).
    AddResult Add(const SidsSubmission& submission, QString* error);

    // Names of the entries waiting, oldest first.
    QList<QString> Waiting() const;
    qsizetype waitingCount() const { return static_cast<qsizetype>(m_waiting.size()); }
    std::optional<QByteArray> ReadBody(const QString& name, QString* error) const;

    // The server accepted the entry: its name goes to the record of sent entries, then the
    // entry is removed.
    bool MarkSent(const QString& name, QString* error);
    // The server refused the entry for good: it moves to "refused/" beside NAME.answer.
    bool SetAside(const QString& name, const QString& answer, QString* error);

    QList<RefusedEntry> Refused() const;
    qsizetype sentCount() const { return m_sent.size(); }

private:
    QString EntryPath(const QString& name) const;
    QString RefusedPath(const QString& name) const;

    QString m_directory;
    std::unique_ptr<QLockFile> m_lock;
    QFile m_sentLog;  // names of the entries sent, one a line
    std::set<QString> m_waiting;
    QSet<QString> m_sent;
};

}  // namespace keldar
