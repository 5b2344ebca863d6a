/*
 * Holds the shared core of the server: a SQLite wrapper serialised by one recursive mutex, the api
 * helpers that turn an httplib request into parameters and a Session and write JSON envelope
 * replies, password hashing and checking with libsodium, a limiter for failed logins, and a
 * registry of route and seed functions. A handler usually calls requireSession, then Db methods,
 * then ok or fail. Every envelope reply has HTTP status 200 and carries its real outcome in the
 * code field. Db::one and Db::value are built on query and share its locking and error logging.
 * Route and seed functions collect during static initialisation and run only when runSeeds and
 * runRoutes are called.
 */
#include "ServerCore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrl>

#include <httplib.h>
#include <sqlite3.h>

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <vector>

// ---- Db -----------------------------------------------------------------

bool Db::open(const QString &file)
{
    // The mutex is recursive because open calls script, which locks it again on the same thread.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The error text is read from the handle sqlite3_open sets even when opening fails.
    if (sqlite3_open(file.toUtf8().constData(), &m_db) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }
    // A statement meeting a locked database retries for up to 5000 ms before it fails as busy.
    sqlite3_busy_timeout(m_db, 5000);
    script(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF;"));
    return true;
}

void Db::close()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A second close finds m_db null and does nothing.
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

static void bindValue(sqlite3_stmt *st, int i, const QVariant &v)
{
    // An invalid or null QVariant, such as QVariant(), binds as SQL NULL.
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, i);
        return;
    }
    // Integer types and bool bind as 64-bit integers (true becomes 1), doubles as REAL, byte
    // arrays as BLOB, and every other type, QString included, as the UTF-8 text of toString.
    switch (v.type()) {
    case QVariant::Int:
    case QVariant::LongLong:
    case QVariant::UInt:
    case QVariant::ULongLong:
    case QVariant::Bool:
        sqlite3_bind_int64(st, i, v.toLongLong());
        break;
    case QVariant::Double:
        sqlite3_bind_double(st, i, v.toDouble());
        break;
    case QVariant::ByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, needed because b is destroyed at the end
        // of this block.
        sqlite3_bind_blob(st, i, b.constData(), b.size(), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(st, i, t.constData(), t.size(), SQLITE_TRANSIENT);
    }
    }
}

QList<QVariantMap> Db::query(const QString &sql, const QVariantList &params)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    QList<QVariantMap> rows;
    sqlite3_stmt *st = nullptr;
    // Only the first statement of sql is compiled; several statements need script.
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        // A failed prepare returns an empty list, which callers can tell from "no rows" only
        // through lastError.
        qWarning("kv_server: SQL error %s in %s", qPrintable(m_error), qPrintable(sql));
        return rows;
    }
    // SQLite numbers placeholders from 1, so params[0] binds the first '?'.
    for (int i = 0; i < params.size(); ++i)
        bindValue(st, i + 1, params.at(i));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVariantMap row;
        const int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c) {
            // Keys are the reported column names, so AS aliases choose the keys, and two columns
            // of the same name leave only the later one.
            const QString name = QString::fromUtf8(sqlite3_column_name(st, c));
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                row.insert(name, QVariant(qlonglong(sqlite3_column_int64(st, c))));
                break;
            case SQLITE_FLOAT:
                row.insert(name, sqlite3_column_double(st, c));
                break;
            case SQLITE_NULL:
                row.insert(name, QVariant());
                break;
            case SQLITE_BLOB:
                row.insert(name, QByteArray(static_cast<const char *>(sqlite3_column_blob(st, c)),
                                            sqlite3_column_bytes(st, c)));
                break;
            // The remaining type is text, decoded as UTF-8 using its byte length.
            default:
                row.insert(name, QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                                   sqlite3_column_bytes(st, c)));
            }
        }
        rows.append(row);
    }
    // An error part way through keeps the rows already read and is only logged.
    if (rc != SQLITE_DONE) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        qWarning("kv_server: SQL error %s in %s", qPrintable(m_error), qPrintable(sql));
    }
    sqlite3_finalize(st);
    return rows;
}

QVariantMap Db::one(const QString &sql, const QVariantList &params)
{
    // The whole query runs; only the first row is kept.
    const auto rows = query(sql, params);
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

QVariant Db::value(const QString &sql, const QVariantList &params)
{
    const QVariantMap row = one(sql, params);
    // row.first() is the alphabetically first key of the map, not the first selected column; for a
    // one-column query such as COUNT(*) the two are the same.
    return row.isEmpty() ? QVariant() : row.first();
}

bool Db::exec(const QString &sql, const QVariantList &params)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        qWarning("kv_server: SQL error %s in %s", qPrintable(m_error), qPrintable(sql));
        return false;
    }
    for (int i = 0; i < params.size(); ++i)
        bindValue(st, i + 1, params.at(i));
    int rc;
    // Rows are stepped through and dropped so that a statement returning rows still runs to
    // completion.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        qWarning("kv_server: SQL error %s in %s", qPrintable(m_error), qPrintable(sql));
    }
    sqlite3_finalize(st);
    return ok;
}

bool Db::script(const QString &sql)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    char *err = nullptr;
    // sqlite3_exec runs the statements in turn and stops at the first failure; earlier ones stay
    // applied unless a transaction is open.
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        // err may be null, in which case the text "error" is stored.
        m_error = QString::fromUtf8(err ? err : "error");
        qWarning("kv_server: SQL error %s", qPrintable(m_error));
        sqlite3_free(err);
        return false;
    }
    return true;
}

qint64 Db::lastInsertId()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The id belongs to the connection, so a caller must hold mutex() across its insert and this
    // call, or another thread's insert may come between them.
    return sqlite3_last_insert_rowid(m_db);
}

bool Db::transaction(const std::function<bool()> &fn)
{
    // The lock is held while fn runs: fn's own Db calls re-lock on the same thread, while other
    // threads wait for the whole transaction.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Autocommit off means a transaction is already open on this connection.
    if (sqlite3_get_autocommit(m_db) == 0) {
        // Already inside a transaction (a seed or handler calling another):
        // a savepoint keeps the inner part undoable on its own.
        static std::atomic<int> counter{0};
        // The shared counter gives each savepoint its own name, e.g. kv_sp1 and then kv_sp2 for a
        // deeper one.
        const QString name = QStringLiteral("kv_sp%1").arg(++counter);
        if (!script(QStringLiteral("SAVEPOINT ") + name))
            return false;
        if (fn())
            return script(QStringLiteral("RELEASE ") + name);
        // ROLLBACK TO undoes the inner work but leaves the savepoint in place, so RELEASE removes
        // it; the outer transaction stays open.
        script(QStringLiteral("ROLLBACK TO ") + name);
        script(QStringLiteral("RELEASE ") + name);
        return false;
    }
    if (!script(QStringLiteral("BEGIN")))
        return false;
    if (fn()) {
        // If COMMIT fails, the rollback keeps the connection from staying inside a transaction for
        // the next caller.
        if (script(QStringLiteral("COMMIT")))
            return true;
        script(QStringLiteral("ROLLBACK"));
        return false;
    }
    script(QStringLiteral("ROLLBACK"));
    return false;
}

// ---- api ----------------------------------------------------------------

namespace api {

static QString decode(const std::string &s)
{
    QByteArray b = QByteArray::fromStdString(s);
    // '+' is turned into a space before percent-decoding, so an encoded "%2B" still ends as a
    // literal '+'.
    b.replace('+', ' ');
    return QUrl::fromPercentEncoding(b);
}

static void parsePairs(const std::string &text, QVariantMap &out)
{
    const QByteArray all = QByteArray::fromStdString(text);
    // "a=1&b&&c=x%20y" gives a "1", b "" and c "x y"; empty pairs are skipped and a repeated key
    // keeps its last value.
    for (const QByteArray &pair : all.split('&')) {
        if (pair.isEmpty())
            continue;
        const int eq = pair.indexOf('=');
        const std::string k = (eq < 0 ? pair : pair.left(eq)).toStdString();
        const std::string v = eq < 0 ? std::string() : pair.mid(eq + 1).toStdString();
        out.insert(decode(k), decode(v));
    }
}

QVariantMap params(const httplib::Request &req)
{
    QVariantMap out;
    // The query string is read first, so a body value of the same name overwrites it.
    const auto q = req.target.find('?');
    if (q != std::string::npos)
        parsePairs(req.target.substr(q + 1), out);
    const std::string ct = req.get_header_value("Content-Type");
    if (ct.find("application/json") != std::string::npos) {
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body));
        if (doc.isObject()) {
            // JSON values keep their JSON types; a body that is not a JSON object adds nothing.
            const QVariantMap m = doc.object().toVariantMap();
            for (auto it = m.cbegin(); it != m.cend(); ++it)
                out.insert(it.key(), it.value());
        }
    } else if (ct.find("multipart/form-data") != std::string::npos) {
        for (const auto &f : req.files) {
            // Only parts without a filename become parameters; uploaded files stay in req.files.
            if (f.second.filename.empty())
                out.insert(QString::fromStdString(f.first), QString::fromStdString(f.second.content));
        }
    } else if (!req.body.empty()) {
        // Any other content type with a body is read as URL-encoded pairs.
        parsePairs(req.body, out);
    }
    return out;
}

QJsonValue jsonBody(const httplib::Request &req)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &err);
    // Any parse error gives a null value; an array is returned as is, anything else as an object.
    if (err.error != QJsonParseError::NoError)
        return QJsonValue();
    if (doc.isArray())
        return doc.array();
    return doc.object();
}

// Downloads (pictures, the house database, module files) and the read-only
// map page the embedded web view opens are fetched like files and may carry
// the session as a cookie alone. Everything else needs
// the token header the client adds itself: a cookie alone is what another
// site's form would send.
static bool cookieAllowed(const httplib::Request &req)
{
    // Only GET requests may fall back to the cookie.
    if (req.method != "GET")
        return false;
    static const char *const prefixes[] = {"/static/", "/uploads/", "/hbook/housedb.zip", "/upgrade/files/",
                                           "/map/addmark.html"};
    for (const char *p : prefixes) {
        // rfind(p, 0) == 0 is a prefix test: "/uploads/a.jpg" matches, "/api/uploads/a.jpg" does
        // not.
        if (req.path.rfind(p, 0) == 0)
            return true;
    }
    return false;
}

static QString tokenOf(const httplib::Request &req)
{
    // A token header, when present, wins over any cookie.
    std::string t = req.get_header_value("token");
    if (!t.empty())
        return QString::fromStdString(t);
    if (!cookieAllowed(req))
        return QString();
    const std::string cookie = req.get_header_value("Cookie");
    const QString c = QString::fromStdString(cookie);
    for (const QString &part : c.split(QLatin1Char(';'))) {
        const QString p = part.trimmed();
        // 10 is the length of "kvsession=".
        if (p.startsWith(QLatin1String("kvsession=")))
            return p.mid(10);
    }
    return QString();
}

Session session(ServerContext &ctx, const httplib::Request &req)
{
    Session s;
    const QString token = tokenOf(req);
    // Tokens longer than 128 characters are refused before any database work.
    if (token.isEmpty() || token.size() > 128)
        return s;
    // The LEFT JOIN keeps a session whose staff row is gone, with a null staffid, so that it is
    // deleted below.
    const QVariantMap row = ctx.db->one(
        QStringLiteral(
            "SELECT s.id AS staffid, s.yonghuid, s.company_id, s.is_manager, s.status, t.created_at, t.last_seen "
            "FROM sessions t LEFT JOIN staff s ON s.id = t.staff_id WHERE t.token = ?"),
        {token});
    if (row.isEmpty())
        return s;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 created = row.value(QStringLiteral("created_at")).toLongLong();
    const qint64 seen = row.value(QStringLiteral("last_seen")).toLongLong();
    // Only members in service keep their sessions: removing, disabling or
    // suspending a staff member ends them for good, even if re-admitted.
    if (!row.value(QStringLiteral("staffid")).isNull() && row.value(QStringLiteral("status")).toInt() != 0) {
        // Every session of that staff member is deleted, not only this token.
        ctx.db->exec(QStringLiteral("DELETE FROM sessions WHERE staff_id = ?"), {row.value(QStringLiteral("staffid"))});
        return s;
    }
    // With the default settings, a session created 8 days ago (limit 7 days) or last seen 9 hours
    // ago (limit 8 hours) is deleted and the request has no session.
    if (row.value(QStringLiteral("staffid")).isNull() || now - created > ctx.settings.sessionMaxSecs ||
        now - seen > ctx.settings.sessionIdleSecs) {
        ctx.db->exec(QStringLiteral("DELETE FROM sessions WHERE token = ?"), {token});
        return s;
    }
    // Coarse, so that reads do not turn into writes.
    if (now - seen >= 30)
        ctx.db->exec(QStringLiteral("UPDATE sessions SET last_seen = ? WHERE token = ?"), {now, token});
    // valid is set only after every check above has passed.
    s.valid = true;
    s.token = token;
    s.staffId = row.value(QStringLiteral("staffid")).toLongLong();
    s.yonghuId = row.value(QStringLiteral("yonghuid")).toLongLong();
    s.companyId = row.value(QStringLiteral("company_id")).toLongLong();
    s.isManager = row.value(QStringLiteral("is_manager")).toInt() == 1;
    return s;
}

static void send(httplib::Response &res, int code, const QString &message, const QJsonValue &data)
{
    QJsonObject o;
    o.insert(QStringLiteral("code"), code);
    o.insert(QStringLiteral("message"), message);
    o.insert(QStringLiteral("data"), data);
    // HTTP status is always 200; success is code 200 in the body and failures carry their own
    // code.
    res.status = 200;
    res.set_content(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(),
                    "application/json; charset=utf-8");
}

void ok(httplib::Response &res, const QJsonValue &data, const QString &message)
{
    send(res, 200, message, data);
}

void sendFile(httplib::Response &res, const QString &path, const char *contentType)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        res.status = 404;
        return;
    }
    // The whole file is read into memory before it is sent.
    const QByteArray bytes = f.readAll();
    res.set_content(bytes.constData(), size_t(bytes.size()), contentType);
}

void fail(httplib::Response &res, int code, const QString &message)
{
    send(res, code, message, QJsonValue::Null);
}

bool requireSession(ServerContext &ctx, const httplib::Request &req, httplib::Response &res, Session &s)
{
    s = session(ctx, req);
    if (!s.valid) {
        // The 400 travels inside a 200 envelope, like every other failure.
        fail(res, 400, QStringLiteral("登录已失效，请重新登录！"));
        return false;
    }
    return true;
}

QJsonValue toJson(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QJsonValue::Null;
    return QJsonValue::fromVariant(v);
}

QJsonObject toJsonObject(const QVariantMap &row)
{
    QJsonObject o;
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        o.insert(it.key(), toJson(it.value()));
    return o;
}

QJsonArray toJsonArray(const QList<QVariantMap> &rows)
{
    QJsonArray a;
    for (const QVariantMap &r : rows)
        a.append(toJsonObject(r));
    return a;
}

void getAndPost(ServerContext &ctx, const char *path, const Handler &handler)
{
    // One handler answers both methods on the same path.
    ctx.http->Get(path, handler);
    ctx.http->Post(path, handler);
}

static QString legacyHash(const QString &password, const QString &salt)
{
    // Hex SHA-256 of salt, ':' and password: 64 hex characters, the length checkPassword compares
    // against.
    return QString::fromLatin1(
        QCryptographicHash::hash((salt + QLatin1Char(':') + password).toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Argon2id takes 64 MB per hash: at most two at a time, whatever the number
// of clients logging in at once.
static std::mutex hashMutex;
static std::condition_variable hashFree;
static int hashing = 0;

struct HashSlot
{
    // Blocks until fewer than two hashes run, then takes a slot; the destructor frees it and wakes
    // one waiter, on every return path.
    HashSlot()
    {
        std::unique_lock<std::mutex> lock(hashMutex);
        hashFree.wait(lock, [] { return hashing < 2; });
        ++hashing;
    }
    ~HashSlot()
    {
        std::lock_guard<std::mutex> lock(hashMutex);
        --hashing;
        hashFree.notify_one();
    }
};

static bool sodiumReady()
{
    // The static initialiser runs sodium_init once, even across threads; if it fails, hashPassword
    // returns empty and checkPassword false from then on.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString hashPassword(const QString &password)
{
    if (!sodiumReady())
        return QString();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The slot is taken after the conversions and held until the function returns.
    HashSlot slot;
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return QString();
    // libsodium's text form begins with "$argon2", which checkPassword uses to choose how to
    // verify.
    return QString::fromLatin1(out);
}

bool checkPassword(Db &db, const QVariantMap &staffRow, const QString &password)
{
    if (!sodiumReady())
        return false;
    if (staffRow.isEmpty()) {
        // As slow as a real check, so that timing does not tell which
        // accounts exist.
        static const QByteArray dummy = hashPassword(QStringLiteral("no such account")).toLatin1();
        const QByteArray pw = password.toUtf8();
        HashSlot slot;
        // The result is ignored: only the time spent matters here.
        const int never = crypto_pwhash_str_verify(dummy.constData(), pw.constData(), quint64(pw.size()));
        Q_UNUSED(never)
        return false;
    }
    // An empty password fails only after the empty-row case, which always spends a hash.
    if (password.isEmpty())
        return false;
    const QByteArray stored = staffRow.value(QStringLiteral("password_hash")).toString().toLatin1();
    const QByteArray pw = password.toUtf8();
    // Any stored value not starting with "$argon2" is treated as the legacy hex form.
    if (stored.startsWith("$argon2")) {
        HashSlot slot;
        return crypto_pwhash_str_verify(stored.constData(), pw.constData(), quint64(pw.size())) == 0;
    }
    const QByteArray legacy = legacyHash(password, staffRow.value(QStringLiteral("salt")).toString()).toLatin1();
    // sodium_memcmp compares in constant time and needs equal sizes, hence the length check first.
    if (legacy.size() != stored.size() ||
        sodium_memcmp(legacy.constData(), stored.constData(), size_t(stored.size())) != 0)
        return false;
    // If rehashing fails, the login still succeeds and the row keeps its legacy form.
    const QString upgraded = hashPassword(password);
    if (!upgraded.isEmpty())
        db.exec(QStringLiteral("UPDATE staff SET password_hash = ?, salt = '' WHERE id = ?"),
                {upgraded, staffRow.value(QStringLiteral("id"))});
    return true;
}

QString newToken()
{
    // Six 32-bit words are 24 random bytes, i.e. 48 hex characters, within the 128 that session
    // accepts.
    quint32 bytes[6];
    if (sodiumReady())
        randombytes_buf(bytes, sizeof(bytes));
    else
        QRandomGenerator::system()->fillRange(bytes);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), sizeof(bytes)).toHex());
}

QString likeAnywhere(const QString &key)
{
    QString k = key;
    // Backslashes are escaped first, otherwise the ones added for '%' and '_' would be doubled;
    // "50%_a" becomes "%50\%\_a%".
    k.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    k.replace(QLatin1Char('%'), QLatin1String("\\%"));
    k.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + k + QLatin1Char('%');
}

AttemptLimiter &attempts()
{
    static AttemptLimiter limiter;
    return limiter;
}

qint64 AttemptLimiter::waitOf(const QString &key, qint64 now)
{
    const auto it = m_entries.constFind(key);
    // An unknown key or a lock already over gives 0.
    return it == m_entries.cend() ? 0 : qMax<qint64>(0, it->lockedUntil - now);
}

qint64 AttemptLimiter::waitSecs(const ServerSettings &, const QString &account, const QString &client)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The caller waits for the longer of its account lock and its client-address lock.
    return qMax(waitOf(QStringLiteral("a:") + account, now), waitOf(QStringLiteral("c:") + client, now));
}

void AttemptLimiter::fail(const QString &key, int free, const ServerSettings &s, qint64 now)
{
    // operator[] creates a zeroed entry for a key seen for the first time.
    Entry &e = m_entries[key];
    // A quiet quarter of an hour forgives earlier failures.
    if (e.lastFailure && now - e.lastFailure > 15 * 60 && now >= e.lockedUntil)
        e = Entry();
    e.lastFailure = now;
    ++e.failures;
    // With the defaults (5 free, 30 s, cap 900 s), failures 5 to 9 lock for 30, 60, 120, 240 and
    // 480 s, and the tenth's 960 s is capped to 900; clamping over at 20 keeps the shift in range.
    if (e.failures >= free) {
        const int over = qMin(e.failures - free, 20);
        e.lockedUntil = now + qMin(s.maxLockSecs, s.firstLockSecs << over);
    }
}

void AttemptLimiter::failed(const ServerSettings &s, const QString &account, const QString &client)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Clearing drops every entry, running locks included.
    if (m_entries.size() > 100000)
        m_entries.clear(); // a flood of made-up accounts must not grow this without bound
    fail(QStringLiteral("a:") + account, s.accountFreeFailures, s, now);
    fail(QStringLiteral("c:") + client, s.clientFreeFailures, s, now);
}

void AttemptLimiter::succeeded(const QString &account)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the account key is reset; the client address keeps its count.
    m_entries.remove(QStringLiteral("a:") + account);
}

QString AttemptLimiter::refusal(qint64 secs)
{
    // Minutes are rounded up, so 61 s shows as 2 minutes; under 60 s the seconds are shown.
    if (secs >= 60)
        return QStringLiteral("密码错误次数过多，请%1分钟后再试！").arg((secs + 59) / 60);
    return QStringLiteral("密码错误次数过多，请%1秒后再试！").arg(secs);
}

} // namespace api

// ---- registry -----------------------------------------------------------

namespace registry {

static std::vector<RouteFn> &routes()
{
    // A function-local static is built on first use, so registrations made from other files'
    // static initialisers find it ready.
    static std::vector<RouteFn> r;
    return r;
}

static std::vector<std::pair<int, SeedFn>> &seeds()
{
    static std::vector<std::pair<int, SeedFn>> s;
    return s;
}

int addRoutes(RouteFn fn)
{
    routes().push_back(fn);
    // The returned count only serves to initialise the static int the macro declares.
    return int(routes().size());
}

int addSeed(int order, SeedFn fn)
{
    seeds().emplace_back(order, fn);
    return int(seeds().size());
}

void runSeeds(ServerContext &ctx, bool fresh)
{
    // A copy is sorted so the registry keeps its order; stable_sort keeps equal orders in
    // registration order, which across files follows static initialisation.
    auto list = seeds();
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &s : list)
        s.second(ctx, fresh);
}

void runRoutes(ServerContext &ctx)
{
    // Route functions run in the order they registered.
    for (RouteFn fn : routes())
        fn(ctx);
}

} // namespace registry
