// kv_server: the platform server for the demo and the end-to-end tests.
// Listens on 127.0.0.1 only and keeps its state in a data folder.
#include "ServerCore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <httplib.h>

#include <cstdio>

#include <sys/socket.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kv_server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Platform server with a seeded demo company."));
    parser.addHelpOption();
    QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (default 18080)."),
                               QStringLiteral("port"), QStringLiteral("18080"));
    QCommandLineOption dataOpt(QStringLiteral("data-dir"), QStringLiteral("Folder for the database and files."),
                               QStringLiteral("dir"), QStringLiteral("kv_server_data"));
    QCommandLineOption resetOpt(QStringLiteral("reset"), QStringLiteral("Delete stored data and reseed."));
    parser.addOption(portOpt);
    parser.addOption(dataOpt);
    parser.addOption(resetOpt);
    QCommandLineOption bigOrgOpt(QStringLiteral("big-org"),
                                 QStringLiteral("Seed an extra organization of <departments>,<staff> (benchmarks)."),
                                 QStringLiteral("departments,staff"));
    parser.addOption(bigOrgOpt);
    parser.process(app);

    bool portOk = false;
    const int port = parser.value(portOpt).toInt(&portOk);
    if (!portOk || port < 0 || port > 65535) {
        std::fprintf(stderr, "kv_server: invalid port '%s'\n", qPrintable(parser.value(portOpt)));
        return 2;
    }
    const QString dataDir = QDir(parser.value(dataOpt)).absolutePath();
    if (parser.isSet(resetOpt))
        QDir(dataDir).removeRecursively();
    if (!QDir().mkpath(dataDir)) {
        std::fprintf(stderr, "kv_server: cannot create data folder %s\n", qPrintable(dataDir));
        return 2;
    }
    const QString dbFile = dataDir + QStringLiteral("/platform.db");
    const bool fresh = !QFile::exists(dbFile);

    Db db;
    if (!db.open(dbFile)) {
        std::fprintf(stderr, "kv_server: cannot open %s: %s\n", qPrintable(dbFile), qPrintable(db.lastError()));
        return 2;
    }

    httplib::Server http;
    http.set_payload_max_length(256 * 1024 * 1024);
    // The library's default turns on SO_REUSEPORT, which would let a second
    // server share a busy port silently; a taken port must be an error.
    http.set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    ServerContext ctx;
    ctx.http = &http;
    ctx.db = &db;
    ctx.dataDir = dataDir;
    ctx.bigOrg = parser.value(bigOrgOpt);

    const int bound = port == 0 ? http.bind_to_any_port("127.0.0.1") : (http.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        std::fprintf(stderr, "kv_server: cannot listen on 127.0.0.1:%d (port in use?)\n", port);
        return 3;
    }
    ctx.baseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(bound);

    if (fresh)
        std::fprintf(stdout, "kv_server: seeding demo company into %s\n", qPrintable(dbFile));
    db.transaction([&] {
        registry::runSeeds(ctx, fresh);
        return true;
    });
    registry::runRoutes(ctx);

    http.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        if (res.status == 404 && res.body.empty())
            res.set_content("{\"code\":404,\"message\":\"接口不存在\",\"data\":null}", "application/json; charset=utf-8");
    });

    std::fprintf(stdout, "kv_server: listening on http://127.0.0.1:%d/\n", bound);
    std::fflush(stdout);
    const bool ok = http.listen_after_bind();
    db.close();
    return ok ? 0 : 1;
}
