#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <mutex>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

struct sqlite3;

// SQLite storage of the platform server. One connection, serialised by a
// mutex: the demo load is small and this keeps writes simple.
class Db
{
public:
    bool open(const QString &file);
    void close();
    // Runs one statement with bound values; returns its rows.
    QList<QVariantMap> query(const QString &sql, const QVariantList &params = {});
    QVariantMap one(const QString &sql, const QVariantList &params = {});
    QVariant value(const QString &sql, const QVariantList &params = {});
    bool exec(const QString &sql, const QVariantList &params = {});
    // Runs several ';'-separated statements without parameters.
    bool script(const QString &sql);
    qint64 lastInsertId();
    QString lastError() const { return m_error; }
    // Runs fn inside one transaction; rolled back when fn returns false.
    // Nested calls become savepoints, so an inner rollback undoes only the
    // inner work and an inner success never commits the outer transaction.
    bool transaction(const std::function<bool()> &fn);
    std::recursive_mutex &mutex() { return m_mutex; }

private:
    sqlite3 *m_db = nullptr;
    std::recursive_mutex m_mutex;
    QString m_error;
};

// The logged-in user behind a request.
struct Session
{
    bool valid = false;
    qint64 staffId = 0;
    qint64 yonghuId = 0;
    qint64 companyId = 0;
    bool isManager = false;
    QString token;
};

// Limits an operator may change from the command line.
struct ServerSettings
{
    qint64 sessionIdleSecs = 8 * 3600;     // a session unused this long ends
    qint64 sessionMaxSecs = 7 * 24 * 3600; // and every session ends this long after login
    int accountFreeFailures = 5;           // failed passwords before an account waits
    int clientFreeFailures = 20;           // failed passwords before a client address waits
    qint64 firstLockSecs = 30;             // the first wait; each further failure doubles it
    qint64 maxLockSecs = 15 * 60;
};

struct ServerContext
{
    httplib::Server *http = nullptr;
    Db *db = nullptr;
    QString dataDir;   // database, uploads and served files
    QString baseUrl;   // "http://127.0.0.1:<port>/"
    ServerSettings settings;
    QString bigOrg;    // "<departments>,<staff>" added for benchmarks (--big-org)
};

namespace api {
// Request parameters: form body, query string or JSON object body, merged.
// Values are percent-decoded.
QVariantMap params(const httplib::Request &req);
// Raw body parsed as JSON (empty value when not JSON).
QJsonValue jsonBody(const httplib::Request &req);
// The session of the token header or cookie; invalid when absent.
Session session(ServerContext &ctx, const httplib::Request &req);
// Envelope replies.
void ok(httplib::Response &res, const QJsonValue &data = QJsonValue::Null, const QString &message = QString());
void fail(httplib::Response &res, int code, const QString &message);
// The file's bytes with contentType, or a bare 404 when it cannot be read.
void sendFile(httplib::Response &res, const QString &path, const char *contentType);
// Replies 400 "lost login" and returns false when there is no session.
bool requireSession(ServerContext &ctx, const httplib::Request &req, httplib::Response &res, Session &s);
QJsonValue toJson(const QVariant &v);
QJsonArray toJsonArray(const QList<QVariantMap> &rows);
QJsonObject toJsonObject(const QVariantMap &row);
// The platform answers many endpoints for both GET and POST.
using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;
void getAndPost(ServerContext &ctx, const char *path, const Handler &handler);
// A body limit for one route above the default (32 KB forms, 512 KB JSON);
// call it from the route file before the server starts.
void setBodyLimit(const char *path, size_t bytes);
// Password storage: Argon2id with a random salt, in libsodium's text form.
QString hashPassword(const QString &password);
// Checks a password against a staff row (columns password_hash and salt).
// Rows still holding the old salted SHA-256 form are rewritten in the new
// form after a match.
bool checkPassword(Db &db, const QVariantMap &staffRow, const QString &password);
// A new random session token.
QString newToken();
// A LIKE pattern matching key anywhere; use with "LIKE ? ESCAPE '\\'" so
// that '%' and '_' typed by a user match only themselves.
QString likeAnywhere(const QString &key);

// Failed password attempts per account and per client address. After the
// free failures each further one makes the key wait, twice as long each time.
class AttemptLimiter
{
public:
    // Seconds the caller must still wait (0: may try now).
    qint64 waitSecs(const ServerSettings &s, const QString &account, const QString &client);
    void failed(const ServerSettings &s, const QString &account, const QString &client);
    void succeeded(const QString &account);
    // The refusal shown to the user while a key waits.
    static QString refusal(qint64 secs);

private:
    struct Entry
    {
        int failures = 0;
        qint64 lockedUntil = 0;
        qint64 lastFailure = 0;
    };
    qint64 waitOf(const QString &key, qint64 now);
    void fail(const QString &key, int free, const ServerSettings &s, qint64 now);
    std::mutex m_mutex;
    QHash<QString, Entry> m_entries;
};
AttemptLimiter &attempts();
} // namespace api

// Self-registration: a file of endpoints defines
//   static void routes(ServerContext &ctx) { ... }
//   KV_SERVER_ROUTES(routes)
// and seeding code defines KV_SERVER_SEED(order, fn) with fn(ServerContext&, bool fresh).
// Schemas are created on every start (CREATE TABLE IF NOT EXISTS); demo rows
// are inserted only when fresh is true. Lower order runs first; the core
// company, departments, staff and jobs seed at order 0.
namespace registry {
using RouteFn = void (*)(ServerContext &);
using SeedFn = void (*)(ServerContext &, bool fresh);
int addRoutes(RouteFn fn);
int addSeed(int order, SeedFn fn);
void runSeeds(ServerContext &ctx, bool fresh);
void runRoutes(ServerContext &ctx);
} // namespace registry

#define KV_CONCAT_INNER(a, b) a##b
#define KV_CONCAT(a, b) KV_CONCAT_INNER(a, b)
#define KV_SERVER_ROUTES(fn) static const int KV_CONCAT(kv_routes_, __LINE__) = registry::addRoutes(fn);
#define KV_SERVER_SEED(order, fn) static const int KV_CONCAT(kv_seed_, __LINE__) = registry::addSeed(order, fn);
