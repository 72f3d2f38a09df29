// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <chrono>

namespace keldar {

// Where the connection to the modem stands, as the client reports it to its owner.
struct ConnectionStatus {
    enum class State {
        Connecting,          // a connection attempt is under way
        Receiving,           // connected; everything the modem sends is read
        WaitingToReconnect,  // the connection failed or dropped; the next attempt is due later
        Closed,              // the connection ended and no new attempt follows
    };

    State state = State::Closed;
    QString host;
    quint16 port = 0;
    QString reason;                        // why the connection failed or dropped
    std::chrono::milliseconds retryIn{0};  // WaitingToReconnect: time until the next attempt
    bool everConnected = false;            // a connection was made since the start

    // "Connecting to HOST:PORT", "Receiving from HOST:PORT",
    // "Connection lost (REASON), retrying in N s" (or, before the first connection,
    // "Cannot connect to HOST:PORT (REASON), retrying in N s"), "Connection closed (REASON)".
    QString Text() const;
    // "HOST:PORT"
    QString Address() const;
    // The wait before the next attempt in whole seconds, rounded up.
    int RetryInSeconds() const;
};

}  // namespace keldar
