// SPDX-License-Identifier: GPL-3.0-or-later
// A SiDS server for end-to-end tests: listens on 127.0.0.1:PORT, answers every request with
// 201 and appends each request's body as one line to FILE. Runs until it is stopped.
//   sids_test_server PORT FILE
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include "local_http_server.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: sids_test_server PORT FILE\n");
        return 2;
    }
    QFile bodies(QString::fromLocal8Bit(argv[2]));
    if (!bodies.open(QIODevice::WriteOnly | QIODevice::Append)) {
        std::fprintf(stderr, "sids_test_server: cannot open %s\n", argv[2]);
        return 1;
    }
    keldar::testing::LocalHttpServer server;
    server.OnRequest([&](const QByteArray& body) {
        bodies.write(body + '\n');
        bodies.flush();
    });
    const int port = QByteArray(argv[1]).toInt();
    if (port <= 0 || port > 65535 || !server.Listen(static_cast<quint16>(port))) {
        std::fprintf(stderr, "sids_test_server: cannot listen on 127.0.0.1:%s\n", argv[1]);
        return 1;
    }
    return app.exec();
}
