// kv_server: the platform server for the demo and the end-to-end tests.
// Listens on 127.0.0.1 only and keeps its state in a data folder.
#include "HttpSetup.h"
#include "ServerCore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <httplib.h>

#include <cstdio>

// Key in server_meta whose value "1" marks a finished seed. seedComplete reads it, and seedInto
// writes it in the same transaction as the seeds.
static const char *const kSeededMark = "seeded";

// Deletes a SQLite database file together with its write-ahead log, shared-memory file and
// rollback journal, so a new database of the same name is never paired with old side files.
static void removeDatabase(const QString &file)
{
    // The empty suffix removes the main file itself. A missing file just makes QFile::remove
    // return false, which is ignored here.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
}

// True when the file holds a completely seeded database. Older servers left
// no mark; a database of theirs with staff in it counts as complete.
static bool seedComplete(const QString &file)
{
    // A missing or unopenable file counts as unseeded, which sends main into seedInto to build a
    // new one.
    if (!QFile::exists(file))
        return false;
    Db db;
    if (!db.open(file))
        return false;
    // done is true only when the stored mark reads exactly "1".
    bool done =
        db.value(QStringLiteral("SELECT value FROM server_meta WHERE key = ?"), {QString::fromLatin1(kSeededMark)})
            .toString() == QLatin1String("1");
    // Fallback for databases without the mark. The sqlite_master check runs first, and && stops
    // there, so staff is never counted when the table is absent. An empty staff table still counts
    // as incomplete.
    if (!done && db.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'staff'")).toInt() > 0 &&
        db.value(QStringLiteral("SELECT COUNT(*) FROM staff")).toInt() > 0) {
        // Writes the mark so later starts take the first check, and done then follows whether this
        // script succeeded.
        done = db.script(QStringLiteral("CREATE TABLE IF NOT EXISTS server_meta(key TEXT PRIMARY KEY, value TEXT); "
                                        "INSERT OR REPLACE INTO server_meta VALUES('seeded','1');"));
    }
    db.close();
    return done;
}

// Builds the whole seeded database in a side file and renames it over the target only after the
// seeds and the mark have gone through one transaction. ctx.db points at the side database only
// while the seeds run.
static bool seedInto(ServerContext &ctx, const QString &file)
{
    // Example: a target of /data/platform.db is built as /data/platform.db.seeding.
    const QString temp = file + QStringLiteral(".seeding");
    // Clears what an interrupted earlier seeding left behind, side files included.
    removeDatabase(temp);
    Db db;
    if (!db.open(temp)) {
        std::fprintf(stderr, "kv_server: cannot create %s: %s\n", qPrintable(temp), qPrintable(db.lastError()));
        return false;
    }
    // Durability is dropped while building, because an unfinished side file is discarded at the
    // next start anyway.
    db.script(QStringLiteral("PRAGMA synchronous=OFF;"));
    ctx.db = &db;
    // runSeeds with true asks for the full demo seed, and the mark is written in the same
    // transaction, so it exists only if everything before it succeeded.
    const bool ok = db.transaction([&] {
        registry::runSeeds(ctx, true);
        return db.script(QStringLiteral("CREATE TABLE IF NOT EXISTS server_meta(key TEXT PRIMARY KEY, value TEXT); "
                                        "INSERT OR REPLACE INTO server_meta VALUES('seeded','1');"));
    });
    // ctx.db is cleared right after the close so nothing keeps a pointer to this local Db, which
    // goes out of scope on return.
    db.close();
    ctx.db = nullptr;
    if (!ok) {
        std::fprintf(stderr, "kv_server: seeding failed: %s\n", qPrintable(db.lastError()));
        // The half-built file is deleted, and any existing target is left as it was.
        removeDatabase(temp);
        return false;
    }
    // The old database goes first because QFile::rename does not overwrite an existing file.
    removeDatabase(file);
    if (!QFile::rename(temp, file)) {
        std::fprintf(stderr, "kv_server: cannot move %s into place\n", qPrintable(temp));
        return false;
    }
    return true;
}

// Order matters: options and data folder first, then the port is bound so baseUrl carries the real
// port, then seeding, then the live database, schema updates and routes, then serving. Exit codes:
// 2 for bad options or data problems, 3 when the port cannot be bound, 1 when serving fails, 0
// otherwise.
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
    QCommandLineOption idleOpt(QStringLiteral("session-idle"),
                               QStringLiteral("Seconds an unused session lasts (default 28800)."),
                               QStringLiteral("seconds"), QStringLiteral("28800"));
    QCommandLineOption maxOpt(QStringLiteral("session-max"),
                              QStringLiteral("Seconds any session lasts (default 604800)."), QStringLiteral("seconds"),
                              QStringLiteral("604800"));
    QCommandLineOption lockOpt(QStringLiteral("lock-seconds"),
                               QStringLiteral("First wait after repeated wrong passwords (default 30)."),
                               QStringLiteral("seconds"), QStringLiteral("30"));
    parser.addOption(idleOpt);
    parser.addOption(maxOpt);
    parser.addOption(lockOpt);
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
    // Port 0 is accepted and means any free port.
    if (!portOk || port < 0 || port > 65535) {
        std::fprintf(stderr, "kv_server: invalid port '%s'\n", qPrintable(parser.value(portOpt)));
        return 2;
    }
    const QString dataDir = QDir(parser.value(dataOpt)).absolutePath();
    // --reset deletes the whole folder, pictures included. The missing database then forces a
    // reseed below.
    if (parser.isSet(resetOpt))
        QDir(dataDir).removeRecursively();
    if (!QDir().mkpath(dataDir)) {
        std::fprintf(stderr, "kv_server: cannot create data folder %s\n", qPrintable(dataDir));
        return 2;
    }
    raiseOpenFileLimit();
    const QString dbFile = dataDir + QStringLiteral("/platform.db");

    httplib::Server http;
    int listenSocket = -1;
    configureHttp(http, &listenSocket);
    ServerContext ctx;
    ctx.http = &http;
    ctx.dataDir = dataDir;
    // Each duration is clamped to at least one second. Text that does not parse reads as 0 and so
    // becomes 1; for example --session-idle=abc gives 1.
    ctx.settings.sessionIdleSecs = qMax(1LL, parser.value(idleOpt).toLongLong());
    ctx.settings.sessionMaxSecs = qMax(1LL, parser.value(maxOpt).toLongLong());
    ctx.settings.firstLockSecs = qMax(1LL, parser.value(lockOpt).toLongLong());
    // Kept as the raw "<departments>,<staff>" text, empty when the option is absent.
    ctx.bigOrg = parser.value(bigOrgOpt);

    // bind_to_any_port returns the port it picked. For a fixed port, bind_to_port's success maps
    // to that port and failure maps to -1.
    const int bound = port == 0 ? http.bind_to_any_port("127.0.0.1") : (http.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        std::fprintf(stderr, "kv_server: cannot listen on 127.0.0.1:%d (port in use?)\n", port);
        return 3;
    }
    // Built from the bound port, so with --port=0 every address the server hands out carries the
    // port actually chosen.
    ctx.baseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(bound);

    // The demo company is seeded into a file of its own and moved into place
    // only when complete: a start that is killed while seeding leaves no
    // database that a later start would take for a seeded one.
    if (!seedComplete(dbFile)) {
        std::fprintf(stdout, "kv_server: seeding demo company into %s\n", qPrintable(dbFile));
        // Flushed so a process reading stdout sees the line before the possibly long seeding.
        std::fflush(stdout);
        if (!seedInto(ctx, dbFile))
            return 2;
    }

    Db db;
    if (!db.open(dbFile)) {
        std::fprintf(stderr, "kv_server: cannot open %s: %s\n", qPrintable(dbFile), qPrintable(db.lastError()));
        return 2;
    }
    ctx.db = &db;
    // Schemas of areas added since the database was made, files of the data folder.
    db.transaction([&] {
        registry::runSeeds(ctx, false);
        return true;
    });
    // Routes are registered only after ctx.db points at the live database, because their handlers
    // read it.
    registry::runRoutes(ctx);
    finishHttp(http, listenSocket);

    std::fprintf(stdout, "kv_server: listening on http://127.0.0.1:%d/\n", bound);
    std::fflush(stdout);
    // Blocks until the server stops. The database is closed only afterwards.
    const bool ok = http.listen_after_bind();
    db.close();
    return ok ? 0 : 1;
}
