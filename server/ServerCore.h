#pragma once

#include <QByteArray>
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
};

struct ServerContext
{
    httplib::Server *http = nullptr;
    Db *db = nullptr;
    QString dataDir;   // database, uploads and served files
    QString baseUrl;   // "http://127.0.0.1:<port>/"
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
// Replies 400 "lost login" and returns false when there is no session.
bool requireSession(ServerContext &ctx, const httplib::Request &req, httplib::Response &res, Session &s);
QJsonValue toJson(const QVariant &v);
QJsonArray toJsonArray(const QList<QVariantMap> &rows);
QJsonObject toJsonObject(const QVariantMap &row);
// The platform answers many endpoints for both GET and POST.
using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;
void getAndPost(ServerContext &ctx, const char *path, const Handler &handler);
// Salted password hash as stored in the staff table.
QString hashPassword(const QString &password, const QString &salt);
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
