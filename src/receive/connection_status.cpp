// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection_status.h"

namespace keldar {

// Any host containing a colon is taken as IPv6 and bracketed. "::1" on port 8001 gives
// "[::1]:8001", while "localhost" gives "localhost:8001".
QString ConnectionStatus::Address() const {
    // An IPv6 address takes brackets, so the port stays readable.
    return (host.contains(u':') ? u'[' + host + u']' : host) + u':' + QString::number(port);
}

int ConnectionStatus::RetryInSeconds() const {
    // ceil rounds any part of a second up, so 1500 ms shows as 2 s and 1 ms as 1 s; a remaining
    // wait is never shown as 0 s.
    return static_cast<int>(std::chrono::ceil<std::chrono::seconds>(retryIn).count());
}

QString ConnectionStatus::Text() const {
    switch (state) {
        case State::Connecting:
            return QStringLiteral("Connecting to %1").arg(Address());
        case State::Receiving:
            return QStringLiteral("Receiving from %1").arg(Address());
        case State::WaitingToReconnect:
            if (!everConnected) {
                return QStringLiteral("Cannot connect to %1 (%2), retrying in %3 s")
                    .arg(Address(), reason)
                    .arg(RetryInSeconds());
            }
            return QStringLiteral("Connection lost (%1), retrying in %2 s")
                .arg(reason)
                .arg(RetryInSeconds());
        case State::Closed:
            return QStringLiteral("Connection closed (%1)").arg(reason);
    }
    // Reached only for a value outside the four states, which gives empty text.
    return {};
}

}  // namespace keldar
