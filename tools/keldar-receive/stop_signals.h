// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace keldar {

// Turns SIGINT and SIGTERM into the stopRequested signal, delivered by the event loop, so the
// receiver can close its capture before the program ends. The previous handlers come back
// when the object goes.
class StopSignals : public QObject {
    Q_OBJECT

public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    void stopRequested();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace keldar
