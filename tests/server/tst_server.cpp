// The platform server against hostile clients: refused sessions, foreign
// ids, cookie-only writes, oversized bodies, stalled connections, an
// interrupted first start, guessed passwords, and the smaller leaks.
#include "PlatformServer.h"
#include "ServerCore.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QtTest>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// Part of the name of every record of the foreign company created in initTestCase; its presence in
// a reply body means foreign data came back.
const char *const kMarker = "外部秘密";
const QString kForeignPhone = QStringLiteral("13700000001");
const QString kForeignPassword = QStringLiteral("654321");

// Result of one request: status stays 0 when no reply arrived, and envelope is empty when the body
// is not a JSON object, so code() then returns 0.
struct Reply
{
    int status = 0;
    QJsonObject envelope;
    QByteArray body;
    int code() const { return envelope.value(QStringLiteral("code")).toInt(); }
};

// Opens a blocking TCP connection to the server on loopback; returns -1 when the socket cannot be
// created or the connection fails, otherwise the caller must close the descriptor.
int openSocket(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Announces a body of declared bytes but sends only its first part: a
// server that checks the length first answers at once; one that reads the
// body would wait for the rest until the client gives up (5 s).
Reply announceBody(int port, const QByteArray &path, const QList<QByteArray> &headers, qint64 declared)
{
    Reply out;
    const int fd = openSocket(port);
    if (fd < 0)
        return out;
    // Bounds each recv at 5 s, so the function returns even when the server keeps waiting for the
    // rest of the body.
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    // Only the header announces the declared size; after the blank line just 1024 bytes follow,
    // e.g. 1024 of 40960 for the 40 KiB form row.
    QByteArray head =
        "POST /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + QByteArray::number(declared) + "\r\n";
    for (const QByteArray &h : headers)
        head += h + "\r\n";
    head += "\r\n" + QByteArray(1024, 'a');
    ::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL);
    QByteArray reply;
    char buf[4096];
    // Reads until the server closes, recv fails or times out, or the whole body announced by the
    // reply's own Content-Length has arrived.
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        if (n <= 0)
            break;
        reply.append(buf, int(n));
        const int end = reply.indexOf("\r\n\r\n");
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Content-Length: (\\d+)"), QRegularExpression::CaseInsensitiveOption)
                .match(QString::fromLatin1(reply.left(end)));
        // end stays -1 until the header's blank line is seen, so the check waits for it; then it
        // stops once header, separator and body are all in, e.g. 100 + 4 + 60 bytes.
        if (end > 0 && m.hasMatch() && reply.size() >= end + 4 + m.captured(1).toInt())
            break;
    }
    ::close(fd);
    const QRegularExpressionMatch status =
        QRegularExpression(QStringLiteral("^HTTP/1.1 (\\d+)")).match(QString::fromLatin1(reply));
    // A missing status line leaves status 0, which no row expects.
    out.status = status.hasMatch() ? status.captured(1).toInt() : 0;
    out.body = reply.mid(reply.indexOf("\r\n\r\n") + 4);
    out.envelope = QJsonDocument::fromJson(out.body).object();
    return out;
}

} // namespace

// Runs against one PlatformServer for the whole run and opens its SQLite file directly to plant
// data and to inspect what requests changed.
class TestServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void attacks_data();
    void attacks();
    void foreignIds_data();
    void foreignIds();
    void stalledConnectionsDoNotBlock();
    void interruptedFirstStart_data();
    void interruptedFirstStart();
    void attemptLimit();
    void passwordsStoredSlowAndUpgraded();
    void logoutEndsSession();
    void searchKeysMatchLiterally_data();
    void searchKeysMatchLiterally();
    void syncMissesNothingAndRepeatsNothing();
    void allianceMustBeMutual();
    void houseDbBuiltOncePerDataVersion();
    void wholeHouseDbOffered_data();
    void wholeHouseDbOffered();
    void uploadsDecodedAndServedToOwnCompany();
    void missingUpdateFileIs404();
    void nestedTransactions();

private:
    // Defaults to a form-encoded POST; GET ignores the body and content type.
    Reply call(const QByteArray &method, const QString &path, const QByteArray &body = QByteArray(),
               const httplib::Headers &headers = {}, const char *contentType = "application/x-www-form-urlencoded");
    // Presents the session in the "token" header, the form every endpoint accepts.
    Reply post(const QString &path, const QByteArray &body, const QString &token)
    {
        return call("POST", path, body, {{"token", token.toStdString()}});
    }
    // Returns the token from data.token, or an empty string when the login was refused; reply,
    // when given, receives the whole answer.
    QString login(const QString &phone, const QString &password = QStringLiteral("123456"), Reply *reply = nullptr);
    // Binds values positionally in order; on failure it prints the statement and the driver's
    // error and returns false.
    bool sql(const QString &statement, const QVariantList &values = {});
    // Returns the first column of the first row, or an invalid QVariant when the statement fails
    // or yields no rows.
    QVariant sqlValue(const QString &statement, const QVariantList &values = {});
    QString foreignFingerprint();

    PlatformServer m_server;
    int m_port = 0;
    // Logged in once in initTestCase and shared by all tests, so no test may end this session.
    QString m_manager; // the demo manager's token
    // Shared too; tests that end or alter a session log in again to get their own.
    QString m_member;  // a member without manager rights
};

// A new client per call with a 5 s connect and 10 s read time-out; a missing leading slash is
// added, and a failed request returns an empty Reply with status 0.
Reply TestServer::call(const QByteArray &method, const QString &path, const QByteArray &body,
                       const httplib::Headers &headers, const char *contentType)
{
    httplib::Client cli("127.0.0.1", m_port);
    cli.set_read_timeout(10, 0);
    cli.set_connection_timeout(5, 0);
    const std::string target = path.startsWith(QLatin1Char('/')) ? path.toStdString() : "/" + path.toStdString();
    httplib::Result r = method == "GET" ? cli.Get(target.c_str(), headers)
                                        : cli.Post(target.c_str(), headers, body.toStdString(), contentType);
    Reply out;
    if (!r)
        return out;
    out.status = r->status;
    out.body = QByteArray::fromStdString(r->body);
    out.envelope = QJsonDocument::fromJson(out.body).object();
    return out;
}

QString TestServer::login(const QString &phone, const QString &password, Reply *reply)
{
    const Reply r = call("POST", QStringLiteral("host/login"),
                         "phone=" + QUrl::toPercentEncoding(phone) + "&password=" + QUrl::toPercentEncoding(password));
    if (reply)
        *reply = r;
    return r.envelope.value(QStringLiteral("data")).toObject().value(QStringLiteral("token")).toString();
}

bool TestServer::sql(const QString &statement, const QVariantList &values)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("platform")));
    q.prepare(statement);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

QVariant TestServer::sqlValue(const QString &statement, const QVariantList &values)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("platform")));
    q.prepare(statement);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return QVariant();
    return q.value(0);
}

// Everything of the foreign company a request might change.
QString TestServer::foreignFingerprint()
{
    QStringList parts;
    for (const char *t : {"company", "departments", "staff", "jobs", "cache_houses"}) {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("platform")));
        q.exec(QStringLiteral("SELECT * FROM %1 WHERE %2 = 2002 ORDER BY 1")
                   .arg(QLatin1String(t), QLatin1String(qstrcmp(t, "company") ? "company_id" : "id")));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            parts << row.join(QLatin1Char('|'));
        }
    }
    return parts.join(QLatin1Char('\n'));
}

void TestServer::initTestCase()
{
    // Raises the soft limit on open files to the hard limit so the 1000 idle sockets of
    // stalledConnectionsDoNotBlock fit; if getrlimit fails the limit is left as it is.
    rlimit rl{};
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0) {
        rl.rlim_cur = rl.rlim_max;
        setrlimit(RLIMIT_NOFILE, &rl);
    }
    // Sets the server's login lock to 1 s, which attemptLimit relies on when it waits for the lock
    // to pass.
    m_server.setExtraArguments({QStringLiteral("--lock-seconds"), QStringLiteral("1")});
    QVERIFY2(m_server.start(), qPrintable(m_server.output()));
    m_port = QUrl(m_server.baseUrl()).port();

    // The test's own connection to the server's database file; the 5000 ms busy time-out makes its
    // statements wait for the server's locks instead of failing at once.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("platform"));
    db.setDatabaseName(QDir(m_server.dataDir()).filePath(QStringLiteral("platform.db")));
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    QVERIFY(db.open());

    // A second company the demo users must never see or touch. Its
    // member's password is still in the old stored form.
    const QString legacy = QString::fromLatin1(
        QCryptographicHash::hash(("s1:" + kForeignPassword).toUtf8(), QCryptographicHash::Sha256).toHex());
    QVERIFY(sql(
        QStringLiteral(
            "INSERT INTO company(id,name,short_name,city_id,joint_sale_id,info) VALUES(2002,?,?,'510100','0','{}')"),
        {QStringLiteral("外部秘密公司"), QStringLiteral("外部秘密")}));
    QVERIFY(sql(QStringLiteral("INSERT INTO departments(id,company_id,parent_id,name,level,sort,city_id) "
                               "VALUES(9901,2002,-1,?,1,1,'510100')"),
                {QStringLiteral("外部秘密部门")}));
    QVERIFY(sql(QStringLiteral("INSERT INTO jobs(id,company_id,name,rights,auth,sort) VALUES(9901,2002,?,'1','[]',1)"),
                {QStringLiteral("外部秘密职位")}));
    // The salt 's1' stored here is the prefix hashed into legacy above, so the foreign member can
    // log in with kForeignPassword in the old form.
    QVERIFY(sql(
        QStringLiteral(
            "INSERT INTO "
            "staff(id,yonghuid,company_id,name,phone,salt,password_hash,job_id,main_dept_id,status,is_manager,city_id) "
            "VALUES(9901,990001,2002,?,?,'s1',?,9901,9901,0,1,'510100')"),
        {QStringLiteral("外部秘密员工"), kForeignPhone, legacy}));
    QVERIFY(sql(QStringLiteral("INSERT INTO staff_depts VALUES(9901,9901)")));
    // Its data carries the marker too, so a house endpoint that returns it shows up in foreignIds.
    QVERIFY(sql(QStringLiteral("INSERT INTO cache_houses(id,company_id,city_id,lasttime,isdel,data) "
                               "VALUES(990001,2002,'510100','2020/01/01 00:00:00',0,?)"),
                {QStringLiteral("{\"id\":990001,\"name\":\"外部秘密房源\"}")}));

    // Both use the default password "123456"; each test below reuses these two sessions.
    m_manager = login(QStringLiteral("13800000000"));
    m_member = login(QStringLiteral("13900000002"));
    QVERIFY(!m_manager.isEmpty());
    QVERIFY(!m_member.isEmpty());
}

void TestServer::cleanupTestCase()
{
    // The connection is closed before removeDatabase so no open handle remains when the name is
    // removed, and only then is the server stopped.
    QSqlDatabase::database(QStringLiteral("platform")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("platform"));
    m_server.stop();
}

// Each row: who asks (how the session is presented), what, and the refusal
// expected. "code" is the envelope's code, "status" the HTTP status.
void TestServer::attacks_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");
    QTest::addColumn<qint64>("declared"); // > 0: a body of this size is announced, not sent

    const QByteArray form = "application/x-www-form-urlencoded";
    const QByteArray json = "application/json";
    const QByteArray edit = "name=" + QUrl::toPercentEncoding(QStringLiteral("被改掉的公司")) + "&sname=x";
    // A missing or invalid session still gets HTTP 200; the refusal is the envelope code 400 with
    // null data, as the end of attacks checks.
    QTest::newRow("no session") << "none"
                                << "workcenter/companyInfo" << QByteArray() << form << 200 << 400 << qint64(0);
    QTest::newRow("forged session") << "forged"
                                    << "workcenter/companyInfo" << QByteArray() << form << 200 << 400 << qint64(0);
    QTest::newRow("session past its absolute age")
        << "aged"
        << "workcenter/companyInfo" << QByteArray() << form << 200 << 400 << qint64(0);
    QTest::newRow("session idle too long")
        << "idle"
        << "workcenter/companyInfo" << QByteArray() << form << 200 << 400 << qint64(0);
    QTest::newRow("staff member removed")
        << "removed"
        << "workcenter/companyInfo" << QByteArray() << form << 200 << 400 << qint64(0);
    // A valid member session on a manager endpoint is refused with code 405 instead of 400.
    QTest::newRow("member on a manager endpoint")
        << "member"
        << "workcenter/companyedit" << edit << form << 200 << 405 << qint64(0);
    QTest::newRow("cookie-only write") << "cookie"
                                       << "workcenter/companyedit" << edit << form << 200 << 400 << qint64(0);
    QTest::newRow("cookie-only read of data")
        << "cookie"
        << "workcenter/companyInfo" << QByteArray() << form << 200 << 400 << qint64(0);
    const QByteArray multipart = "multipart/form-data; boundary=XyZ";
    // Size rows announce more than the limit: 40 KiB form, 150 << 20 = 157286400 bytes for login,
    // 600 KiB JSON, 21 MiB upload. Only 1024 bytes are sent, so a 413 reply proves the server
    // refused by the header.
    QTest::newRow("form over its limit") << "manager"
                                         << "workcenter/companyedit" << QByteArray() << form << 413 << 413
                                         << qint64(40 * 1024);
    QTest::newRow("login body before any check")
        << "none"
        << "host/login" << QByteArray() << form << 413 << 413 << qint64(150 << 20);
    QTest::newRow("json over its limit") << "manager"
                                         << "workcenter/companyedit" << QByteArray() << json << 413 << 413
                                         << qint64(600 * 1024);
    QTest::newRow("upload over its limit")
        << "manager"
        << "app/upphoto" << QByteArray() << multipart << 413 << 413 << qint64(21 << 20);
    // The organization, computer, staff and joint-sale endpoints: nothing
    // without a session, and a cookie alone does not make one.
    for (const char *e :
         {"omp/emp/accountCount", "omp/dept/get_sub_depts", "omp/emp/dept_staff", "omp/emp/dept_staff_search",
          "omp/dept/DepartmentExport", "workcenter/addstaff", "omp/dept/Add", "omp/dept/edit",
          "workcenter/authmenulist", "workcenter/setauth", "omp/base/pcauthposts", "workcenter/authbind",
          "workcenter/authdelete", "workcenter/UpdateRemark", "omp/emp/dept_staff_detail", "omp/emp/handover_count",
          "omp/emp/save_staff", "omp/emp/selectdept", "workcenter/resetpassword", "omp/emp/zhuan_bumen",
          "workcenter/newDelStaff", "omp/dept/dept_detail", "omp/dept/delete", "lmai/dept/get_sub_depts",
          "omp/emp/redovov_dept_staff", "omp/emp/redovov_staff_detail", "lmai/company/invite",
          "lmai/company/invite_accept"}) {
        for (const char *who : {"none", "cookie"})
            QTest::addRow("%s, %s", e, who) << who << e << QByteArray() << form << 200 << 400 << qint64(0);
    }
    QTest::newRow("upload route past its limit, no session")
        << "none"
        << "app/upphoto" << QByteArray() << form << 413 << 413 << qint64(30 << 20);
}

void TestServer::attacks()
{
    QFETCH(QString, who);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(int, status);
    QFETCH(int, code);
    QFETCH(qint64, declared);
    // Removing a member ends all his sessions, so not the shared member's.
    const QString removedPhone = sqlValue(QStringLiteral("SELECT phone FROM staff WHERE company_id = 1001 AND status = "
                                                         "0 AND is_manager = 0 AND id > 2 ORDER BY id LIMIT 1"))
                                     .toString();

    httplib::Headers headers;
    if (who == QLatin1String("forged")) {
        // A token of the right shape that the server never issued.
        headers.emplace("token", "0123456789abcdef0123456789abcdef0123456789abcdef");
    } else if (who == QLatin1String("manager")) {
        headers.emplace("token", m_manager.toStdString());
    } else if (who == QLatin1String("member")) {
        headers.emplace("token", m_member.toStdString());
    } else if (who == QLatin1String("cookie")) {
        // The manager's valid token, but only as the kvsession cookie, with no token header.
        headers.emplace("Cookie", "kvsession=" + m_manager.toStdString());
    } else if (who != QLatin1String("none")) {
        // A fresh session of its own, then aged, left idle or orphaned.
        const QString phone = who == QLatin1String("removed") ? removedPhone : QStringLiteral("13900000002");
        const QString token = login(phone);
        QVERIFY(!token.isEmpty());
        // The new session is shown to work before it is aged, left idle or orphaned, so a later
        // refusal comes from that change alone.
        QCOMPARE(post(QStringLiteral("workcenter/companyInfo"), QByteArray(), token).code(), 200);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // aged moves created_at back 8 days, idle moves last_seen back 9 hours, and removed sets
        // the member's status to 2.
        if (who == QLatin1String("aged"))
            QVERIFY(sql(QStringLiteral("UPDATE sessions SET created_at = ? WHERE token = ?"),
                        {now - 8 * 24 * 3600, token}));
        else if (who == QLatin1String("idle"))
            QVERIFY(sql(QStringLiteral("UPDATE sessions SET last_seen = ? WHERE token = ?"), {now - 9 * 3600, token}));
        else
            QVERIFY(sql(QStringLiteral("UPDATE staff SET status = 2 WHERE phone = ?"), {phone}));
        headers.emplace("token", token.toStdString());
    }
    // Taken before the request so the edit rows can show that the company name did not change,
    // whatever the reply said.
    const QString nameBefore = sqlValue(QStringLiteral("SELECT name FROM company WHERE id = 1001")).toString();
    Reply r;
    // Rows with a declared size bypass httplib and go through announceBody, with each header
    // turned into a raw "name: value" line.
    if (declared > 0) {
        QList<QByteArray> raw{"Content-Type: " + contentType};
        for (const auto &h : headers)
            raw << QByteArray::fromStdString(h.first + ": " + h.second);
        r = announceBody(m_port, path.toLatin1(), raw, declared);
    } else {
        r = call("POST", path, body, headers, contentType.constData());
    }
    if (who == QLatin1String("removed")) {
        // Restores the member for later rows and tests; the repeated request then shows the
        // session ended by the removal stays ended.
        QVERIFY(sql(QStringLiteral("UPDATE staff SET status = 0 WHERE phone = ?"), {removedPhone}));
        // Re-admitting does not bring the ended session back.
        QCOMPARE(call("POST", path, body, headers, contentType.constData()).code(), 400);
    }
    QCOMPARE(r.status, status);
    QCOMPARE(r.code(), code);
    // Every refusal must carry a non-empty message for the client to show.
    QVERIFY2(!r.envelope.value(QStringLiteral("message")).toString().isEmpty(), r.body.constData());
    QCOMPARE(sqlValue(QStringLiteral("SELECT name FROM company WHERE id = 1001")).toString(), nameBefore);
    if (status == 200 && code == 400)
        QVERIFY(r.envelope.value(QStringLiteral("data")).isNull());
}

// The demo manager names records of another company: every read shows
// nothing of them and every write leaves them as they were.
void TestServer::foreignIds_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("write"); // a change that must be refused outright
    QTest::newRow("house detail") << "app/synchouseInfo" << QByteArray("id=990001") << false;
    QTest::newRow("house details by list")
        << "app/SyncHousebookDetail" << QByteArray("houseids=990001&communityids=") << false;
    QTest::newRow("staff archive") << "p/archives/getRosterInfo" << QByteArray("userid=990001") << false;
    QTest::newRow("department archive") << "omp/archives/getRosterInfo" << QByteArray("deptId=9901") << false;
    QTest::newRow("job rights") << "workcenter/jobauthInfo" << QByteArray("id=9901") << false;
    QTest::newRow("job rename") << "workcenter/jobedit" << QByteArray("id=9901&name=renamed") << true;
    QTest::newRow("job delete") << "workcenter/jobdelete" << QByteArray("id=9901") << true;
    QTest::newRow("decoy delete") << "app/FishHouseDelete" << QByteArray("id=990001") << true;
    QTest::newRow("qualifications") << "House/getCompanyQualifications" << QByteArray("companyid=2002") << false;
    QTest::newRow("alliance walk") << "lmai/lwpV2" << QByteArray("companyid=2002&deptId=-1&appid=1") << false;
    QTest::newRow("alliance below") << "lmai/dept/lwpSub" << QByteArray("deptids=9901&appid=1") << false;
    QTest::newRow("chooser below") << "omp/dept/lwpSub" << QByteArray("deptids=9901&appid=1") << false;
    QTest::newRow("chooser search") << "omp/lwpV2" << QByteArray("key=%E5%A4%96%E9%83%A8&appid=1") << false;
    QTest::newRow("house view record") << "hbook/houseview" << QByteArray("id=990001") << true;
    QTest::newRow("staff info") << "omp/emp/dept_staff_info" << QByteArray("userid=9901") << false;
    QTest::newRow("staff archive save") << "p/archives/updatePersonalInfo"
                                        << QByteArray("{\"userid\":990001,\"data\":[]}") << true;
    QTest::newRow("department archive save")
        << "omp/archives/updateStoreInfo" << QByteArray("{\"deptid\":9901,\"data\":[]}") << true;
}

void TestServer::foreignIds()
{
    // Each row names a record of company 2002 while using the manager of company 1001.
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(bool, write);
    const QString before = foreignFingerprint();
    // Guards against an empty fingerprint, which would make the unchanged check below meaningless.
    QVERIFY(before.contains(QString::fromUtf8(kMarker)));
    // Bodies starting with '{' are sent as JSON, all others as form data.
    const Reply r = body.startsWith('{')
                        ? call("POST", path, body, {{"token", m_manager.toStdString()}}, "application/json")
                        : post(path, body, m_manager);
    // Write rows must be refused with a code other than 200; read rows may succeed but must return
    // nothing foreign.
    if (write)
        QVERIFY2(r.code() != 200, r.body.constData());
    QVERIFY2(r.status == 200, r.body.constData());
    QVERIFY2(!r.body.contains(kMarker), r.body.constData());
    QCOMPARE(foreignFingerprint(), before);
}

// 1,000 connections that say nothing and 8 that send their headers a byte
// at a time used to take every worker; a normal request must still be
// answered while they stay open.
void TestServer::stalledConnectionsDoNotBlock()
{
    // Opens 1000 connections that never send anything; all must connect for the test to mean
    // anything.
    std::vector<int> idle;
    for (int i = 0; i < 1000; ++i) {
        const int fd = openSocket(m_port);
        if (fd >= 0)
            idle.push_back(fd);
    }
    QCOMPARE(int(idle.size()), 1000);
    std::atomic<bool> stop{false};
    std::vector<std::thread> tricklers;
    for (int t = 0; t < 8; ++t) {
        // Eight threads each send one byte every 100 ms for up to 200 bytes, about 20 s; past the
        // end of the text they keep resending its last byte, so the header never ends.
        tricklers.emplace_back([this, &stop] {
            const int fd = openSocket(m_port);
            const QByteArray text =
                "GET /workcenter/jobposts HTTP/1.1\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
            for (int i = 0; fd >= 0 && !stop && i < 200; ++i) {
                if (::send(fd, text.constData() + qMin(i, text.size() - 1), 1, MSG_NOSIGNAL) != 1)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (fd >= 0)
                ::close(fd);
        });
    }
    // Gives the slow connections 300 ms to reach the server before the real request is made.
    QThread::msleep(300);

    // The client gives up after 3 s, shorter than the server's 5 s read
    // time-out that used to free a stalled worker now and then.
    httplib::Client cli("127.0.0.1", m_port);
    cli.set_connection_timeout(3, 0);
    cli.set_read_timeout(3, 0);
    // Two requests in a row, both answered with code 200 while the stalled connections stay open.
    const auto kept = cli.Post("/workcenter/companyInfo", {{"token", m_manager.toStdString()}}, "",
                               "application/x-www-form-urlencoded");
    const auto again = cli.Post("/workcenter/companyInfo", {{"token", m_manager.toStdString()}}, "",
                                "application/x-www-form-urlencoded");
    // The threads are stopped and joined before any check, because a failing QVERIFY returns early
    // and destroying a joinable std::thread ends the process.
    stop = true;
    for (auto &t : tricklers)
        t.join();
    for (int fd : idle)
        ::close(fd);
    QVERIFY(kept);
    QVERIFY(again);
    QCOMPARE(
        QJsonDocument::fromJson(QByteArray::fromStdString(kept->body)).object().value(QStringLiteral("code")).toInt(),
        200);
    QCOMPARE(
        QJsonDocument::fromJson(QByteArray::fromStdString(again->body)).object().value(QStringLiteral("code")).toInt(),
        200);
}

void TestServer::interruptedFirstStart_data()
{
    QTest::addColumn<bool>("killWhileSeeding");
    QTest::newRow("killed while seeding") << true;
    QTest::newRow("empty database of an older start") << false;
}

void TestServer::interruptedFirstStart()
{
    QFETCH(bool, killWhileSeeding);
    // The server object's data directory is used before start, so the interrupted run and the real
    // start share one database file.
    PlatformServer server;
    const QString dbFile = QDir(server.dataDir()).filePath(QStringLiteral("platform.db"));
    if (killWhileSeeding) {
        QProcess first;
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(QDir(qEnvironmentVariable("KV_BIN_DIR")).filePath(QStringLiteral("kv_server")),
                    {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"), server.dataDir()});
        QString out;
        // Waits up to 20 s per read for the "seeding" line, then kills the process; if "listening"
        // was printed first, seeding had already finished and the row proves nothing.
        while (!out.contains(QLatin1String("seeding")) && first.waitForReadyRead(20000))
            out += QString::fromUtf8(first.readAll());
        QVERIFY2(out.contains(QLatin1String("seeding")), qPrintable(out));
        first.kill();
        QVERIFY(first.waitForFinished(5000));
        QVERIFY2(!out.contains(QLatin1String("listening")), "seeding ended before the kill");
    } else {
        // Opening for writing creates a zero-length database file.
        QFile empty(dbFile);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    // The server must finish seeding over what the first start left, which the demo manager's
    // login then shows.
    QVERIFY2(server.start(), qPrintable(server.output()));
    const int port = QUrl(server.baseUrl()).port();
    httplib::Client cli("127.0.0.1", port);
    const auto r = cli.Post("/host/login", "phone=13800000000&password=123456", "application/x-www-form-urlencoded");
    QVERIFY(r);
    QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object().value(QStringLiteral("code")).toInt(),
             200);
}

void TestServer::attemptLimit()
{
    const QString phone = QStringLiteral("13800000000");
    Reply r;
    // Five wrong passwords in a row, each refused with 401, lock that phone number.
    for (int i = 0; i < 5; ++i) {
        login(phone, QStringLiteral("wrong%1").arg(i), &r);
        QCOMPARE(r.code(), 401);
    }
    // Now even the right password waits, with a message the client shows.
    QVERIFY(login(phone, QStringLiteral("123456"), &r).isEmpty());
    QCOMPARE(r.code(), 429);
    QVERIFY2(r.envelope.value(QStringLiteral("message")).toString().contains(QStringLiteral("密码错误次数过多")),
             r.body.constData());
    // Other accounts are not held up by it.
    QVERIFY(!login(QStringLiteral("13900000002")).isEmpty());
    // After the wait (1 s in this server's settings) the right password works.
    QTRY_VERIFY_WITH_TIMEOUT(!login(phone).isEmpty(), 10000);

    // The password re-check of a logged-in user is limited the same way.
    const QString member = login(QStringLiteral("13900000002"));
    for (int i = 0; i < 5; ++i)
        QCOMPARE(post(QStringLiteral("account/checkpassword"), "password=bad", member)
                     .envelope.value(QStringLiteral("data"))
                     .toBool(),
                 false);
    QCOMPARE(post(QStringLiteral("account/checkpassword"), "password=123456", member).code(), 429);
    // The check is repeated until the right password passes again, within 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(post(QStringLiteral("account/checkpassword"), "password=123456", member)
                                 .envelope.value(QStringLiteral("data"))
                                 .toBool(),
                             10000);
}

void TestServer::passwordsStoredSlowAndUpgraded()
{
    const QString stored = sqlValue(QStringLiteral("SELECT password_hash FROM staff WHERE id = 1")).toString();
    // Stored hashes of the demo staff use the "$argon2id$" form.
    QVERIFY2(stored.startsWith(QLatin1String("$argon2id$")), qPrintable(stored));
    // The foreign member still has the old form until the next good login.
    QVERIFY(!sqlValue(QStringLiteral("SELECT password_hash FROM staff WHERE id = 9901"))
                 .toString()
                 .startsWith(QLatin1Char('$')));
    // A wrong password must not rewrite the old stored form.
    QVERIFY(login(kForeignPhone, QStringLiteral("nope")).isEmpty());
    QVERIFY(!sqlValue(QStringLiteral("SELECT password_hash FROM staff WHERE id = 9901"))
                 .toString()
                 .startsWith(QLatin1Char('$')));
    // A good login with the old form succeeds and rewrites the hash to "$argon2id$", and the next
    // login works against the new form.
    QVERIFY(!login(kForeignPhone, kForeignPassword).isEmpty());
    QVERIFY(sqlValue(QStringLiteral("SELECT password_hash FROM staff WHERE id = 9901"))
                .toString()
                .startsWith(QLatin1String("$argon2id$")));
    QVERIFY(!login(kForeignPhone, kForeignPassword).isEmpty());
}

void TestServer::logoutEndsSession()
{
    const QString token = login(QStringLiteral("13900000002"));
    QCOMPARE(post(QStringLiteral("workcenter/companyInfo"), QByteArray(), token).code(), 200);
    QCOMPARE(post(QStringLiteral("host/logout"), QByteArray(), token).code(), 200);
    // The logged-out token is refused like any invalid session.
    QCOMPARE(post(QStringLiteral("workcenter/companyInfo"), QByteArray(), token).code(), 400);
    // Only the ended session: the member's other sessions go on.
    QCOMPARE(post(QStringLiteral("workcenter/companyInfo"), QByteArray(), m_member).code(), 200);
}

void TestServer::searchKeysMatchLiterally_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("found");
    // "%" and "_" are the wildcards of SQL LIKE; each row expects them to match nothing, while a
    // real city name matches once.
    QTest::newRow("cities, percent") << "mcitys/getcityposts"
                                     << "%" << 0;
    QTest::newRow("cities, underscore") << "mcitys/getcityposts"
                                        << "__" << 0;
    QTest::newRow("cities, a real name") << "mcitys/getcityposts"
                                         << "成都" << 1;
    QTest::newRow("chooser, percent") << "omp/lwpV2"
                                      << "%" << 0;
    QTest::newRow("chooser, underscore") << "omp/lwpV2"
                                         << "_" << 0;
    QTest::newRow("alliance, percent") << "lmai/lwpV2"
                                       << "%" << 0;
}

void TestServer::searchKeysMatchLiterally()
{
    QFETCH(QString, path);
    QFETCH(QString, key);
    QFETCH(int, found);
    const Reply r = post(path, "appid=1&key=" + QUrl::toPercentEncoding(key), m_manager);
    QCOMPARE(r.code(), 200);
    const QJsonValue data = r.envelope.value(QStringLiteral("data"));
    // Some endpoints answer with an array, others with an object whose "dept" and "employee"
    // arrays are counted together.
    const int count = data.isArray() ? data.toArray().size()
                                     : data.toObject().value(QStringLiteral("dept")).toArray().size() +
                                           data.toObject().value(QStringLiteral("employee")).toArray().size();
    QCOMPARE(count, found);
}

void TestServer::syncMissesNothingAndRepeatsNothing()
{
    // Sends the same stamp for the house and community times and returns the data object of the
    // reply.
    auto page = [this](const QString &stamp) {
        return post(QStringLiteral("app/synchousebook"),
                    "lasttime=" + QUrl::toPercentEncoding(stamp) +
                        "&community_lastupdatatime=" + QUrl::toPercentEncoding(stamp),
                    m_manager)
            .envelope.value(QStringLiteral("data"))
            .toObject();
    };
    // A whole sync from the start: every house once.
    QSet<qint64> seen;
    int received = 0;
    QString stamp = QStringLiteral("2000/01/01 00:00:00");
    // Follows the returned lastupdatatime from page to page, at most 200 pages, until nextpage is
    // false.
    for (int i = 0; i < 200; ++i) {
        const QJsonObject d = page(stamp);
        for (const QJsonValue &h : d.value(QStringLiteral("housebook")).toArray()) {
            seen.insert(h.toObject().value(QStringLiteral("id")).toVariant().toLongLong());
            ++received;
        }
        stamp = d.value(QStringLiteral("lasttime")).toObject().value(QStringLiteral("lastupdatatime")).toString();
        if (!d.value(QStringLiteral("nextpage")).toBool())
            break;
    }
    // received equal to the number of distinct ids means no house came twice; the next check means
    // none was missed.
    QCOMPARE(received, seen.size());
    QCOMPARE(
        seen.size(),
        sqlValue(QStringLiteral("SELECT COUNT(*) FROM cache_houses WHERE company_id = 1001 AND isdel = 0")).toInt());

    // A change in the very second of a sync: held back by that sync, then
    // delivered exactly once by the next.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    // Gives the house with the smallest id of company 1001 a change stamped with the current
    // second.
    QVERIFY(sql(QStringLiteral("UPDATE cache_houses SET lasttime = ? WHERE id = (SELECT MIN(id) FROM cache_houses "
                               "WHERE company_id = 1001)"),
                {now}));
    const qint64 changed =
        sqlValue(QStringLiteral("SELECT MIN(id) FROM cache_houses WHERE company_id = 1001")).toLongLong();
    const QJsonObject during = page(stamp);
    const QString after =
        during.value(QStringLiteral("lasttime")).toObject().value(QStringLiteral("lastupdatatime")).toString();
    int times = 0;
    for (const QJsonValue &h : during.value(QStringLiteral("housebook")).toArray())
        times += h.toObject().value(QStringLiteral("id")).toVariant().toLongLong() == changed;
    // Waits up to 3 s for the clock to leave that second before asking for the next page.
    QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) > now, 3000);
    const QJsonObject next = page(after);
    for (const QJsonValue &h : next.value(QStringLiteral("housebook")).toArray())
        times += h.toObject().value(QStringLiteral("id")).toVariant().toLongLong() == changed;
    // Across the page taken during that second and the next one, the changed house must appear
    // exactly once.
    QCOMPARE(times, 1);
    const QJsonObject last =
        page(next.value(QStringLiteral("lasttime")).toObject().value(QStringLiteral("lastupdatatime")).toString());
    QCOMPARE(last.value(QStringLiteral("housebook")).toArray().size(), 0);
}

void TestServer::allianceMustBeMutual()
{
    // The foreign member's own session is used to ask about the demo company.
    const QString foreign = login(kForeignPhone, kForeignPassword);
    QVERIFY(!foreign.isEmpty());
    auto sees = [&](const QString &token, const QByteArray &body) {
        const Reply r = post(QStringLiteral("lmai/lwpV2"), body, token);
        // Counts as seeing when the reply succeeds and its body mentions company 1001.
        return r.code() == 200 && r.body.contains("1001");
    };
    // The foreign company names the demo company's alliance; the demo
    // company names none.
    QVERIFY(sql(QStringLiteral("UPDATE company SET joint_sale_id = '1001' WHERE id = 2002")));
    QVERIFY(!sees(foreign, "companyid=1001&deptId=-1&appid=1"));
    QVERIFY(!sees(foreign, "companyid=0&appid=1"));
    // Once the demo company names it too, both see each other.
    QVERIFY(sql(QStringLiteral("UPDATE company SET joint_sale_id = '1001' WHERE id = 1001")));
    QVERIFY(sees(foreign, "companyid=1001&deptId=-1&appid=1"));
    QVERIFY(post(QStringLiteral("lmai/lwpV2"), "companyid=0&appid=1", m_manager).body.contains(kMarker));
    // Both are set back to '0' so later tests see no alliance; afterwards the foreign side must
    // again see nothing.
    QVERIFY(sql(QStringLiteral("UPDATE company SET joint_sale_id = '0' WHERE id IN (1001, 2002)")));
    QVERIFY(!sees(foreign, "companyid=1001&deptId=-1&appid=1"));
}

void TestServer::houseDbBuiltOncePerDataVersion()
{
    const httplib::Headers h{{"token", m_manager.toStdString()}};
    const Reply first = call("GET", QStringLiteral("hbook/housedb.zip"), QByteArray(), h);
    QCOMPARE(first.status, 200);
    // "PK" starts every zip archive, so this shows a real file came back.
    QVERIFY(first.body.startsWith("PK"));
    const QDir dir(QDir(m_server.dataDir()).filePath(QStringLiteral("housedb")));
    // After the first download exactly one "1001-*.zip" file lies in the housedb directory.
    const QStringList files = dir.entryList({QStringLiteral("1001-*.zip")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    const QDateTime built = QFileInfo(dir.filePath(files.first())).lastModified();
    QCOMPARE(call("GET", QStringLiteral("hbook/housedb.zip"), QByteArray(), h).body, first.body);
    // An unchanged modification time shows the second download reused the built file.
    QCOMPARE(QFileInfo(dir.filePath(files.first())).lastModified(), built);
    // Changed data: a new file replaces the old one.
    QVERIFY(sql(QStringLiteral("UPDATE cache_houses SET isdel = 1, lasttime = '2031/01/01 00:00:00' WHERE id = "
                               "(SELECT MAX(id) FROM cache_houses WHERE company_id = 1001)")));
    const Reply changed = call("GET", QStringLiteral("hbook/housedb.zip"), QByteArray(), h);
    QCOMPARE(changed.status, 200);
    QVERIFY(changed.body != first.body);
    const QStringList now = dir.entryList({QStringLiteral("1001-*.zip")}, QDir::Files);
    QCOMPARE(now.size(), 1);
    QVERIFY(now != files);
    // Without a session there is no file.
    QVERIFY(!call("GET", QStringLiteral("hbook/housedb.zip")).body.startsWith("PK"));
}

void TestServer::wholeHouseDbOffered_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("building");
    QTest::addColumn<QString>("lasttime");
    QTest::addColumn<bool>("whole");
    // "=" stands for the server's current build.
    QTest::newRow("fresh client") << ""
                                  << ""
                                  << "2018/01/01 00:00:00" << true;
    QTest::newRow("fresh, no stamp") << ""
                                     << ""
                                     << "" << true;
    QTest::newRow("synced by pages") << ""
                                     << ""
                                     << "2026/12/01 08:00:00" << false;
    QTest::newRow("older build") << "0"
                                 << "0"
                                 << "2026/12/01 08:00:00" << true;
    QTest::newRow("current build") << "="
                                   << "="
                                   << "2026/12/01 08:00:00" << false;
}

void TestServer::wholeHouseDbOffered()
{
    QFETCH(QString, version);
    QFETCH(QString, building);
    QFETCH(QString, lasttime);
    QFETCH(bool, whole);
    // "=" is replaced by the version and building values stored for company 1001 in cache_housedb.
    if (version == QLatin1String("="))
        version = sqlValue(QStringLiteral("SELECT version FROM cache_housedb WHERE company_id = 1001")).toString();
    if (building == QLatin1String("="))
        building = sqlValue(QStringLiteral("SELECT building FROM cache_housedb WHERE company_id = 1001")).toString();
    const httplib::Headers h{{"token", m_manager.toStdString()}};
    const QString path = QStringLiteral("hbook/checkhousedb?version=%1&building=%2&lasttime=%3")
                             .arg(version, building, QString::fromLatin1(QUrl::toPercentEncoding(lasttime)));
    const Reply r = call("GET", path, QByteArray(), h);
    QCOMPARE(r.status, 200);
    const QString address = r.envelope.value(QStringLiteral("data")).toString();
    // The whole database is offered only when the returned address names hbook/housedb.zip.
    QCOMPARE(address.contains(QLatin1String("hbook/housedb.zip")), whole);
}

void TestServer::uploadsDecodedAndServedToOwnCompany()
{
    // Builds a multipart body with boundary XyZ, a file field named "a.png" and an octet-stream
    // type, so the server cannot rely on the declared type.
    auto upload = [this](const QByteArray &content, const QString &token) {
        const QByteArray body = "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\n"
                                "Content-Type: application/octet-stream\r\n\r\n" +
                                content + "\r\n--XyZ--\r\n";
        return call("POST", QStringLiteral("app/upphoto"), body, {{"token", token.toStdString()}},
                    "multipart/form-data; boundary=XyZ");
    };
    // The right first bytes are not enough.
    const Reply fake = upload(QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(200, 'x'), m_manager);
    QVERIFY(fake.code() != 200);

    // A real 16×16 PNG encoded in memory is accepted.
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    const Reply up = upload(png, m_manager);
    QCOMPARE(up.code(), 200);
    // The stored file's address comes back in the message field; only its path is kept.
    const QString path = QUrl(up.envelope.value(QStringLiteral("message")).toString()).path();
    QVERIFY(path.startsWith(QLatin1String("/uploads/")));

    const QString foreign = login(kForeignPhone, kForeignPassword);
    // Without a session the file is 401, for another company 404, and for its own company 200 with
    // the same bytes.
    QCOMPARE(call("GET", path).status, 401);
    QCOMPARE(call("GET", path, QByteArray(), {{"token", foreign.toStdString()}}).status, 404);
    const Reply own = call("GET", path, QByteArray(), {{"token", m_manager.toStdString()}});
    QCOMPARE(own.status, 200);
    QCOMPARE(own.body, png);
    // Downloads may carry the session as the cookie alone.
    QCOMPARE(call("GET", path, QByteArray(), {{"Cookie", "kvsession=" + m_manager.toStdString()}}).status, 200);

    // The company's certificate pictures likewise.
    QCOMPARE(call("GET", QStringLiteral("static/home/licence1.png")).status, 401);
    QCOMPARE(call("GET", QStringLiteral("static/home/licence1.png"), QByteArray(), {{"token", foreign.toStdString()}})
                 .status,
             404);
    QCOMPARE(call("GET", QStringLiteral("static/home/licence1.png"), QByteArray(), {{"token", m_manager.toStdString()}})
                 .status,
             200);
    // The banner needs no session, unlike the certificate pictures.
    QCOMPARE(call("GET", QStringLiteral("static/home/banner1.png")).status, 200);
    // And the identity card and contract pictures of the archives.
    const QString card = QStringLiteral("static/archives/idcard_front.png");
    QCOMPARE(call("GET", card).status, 401);
    QCOMPARE(call("GET", card, QByteArray(), {{"token", foreign.toStdString()}}).status, 404);
    QCOMPARE(call("GET", card, QByteArray(), {{"token", m_manager.toStdString()}}).status, 200);
}

void TestServer::missingUpdateFileIs404()
{
    // A missing file answers with both HTTP 404 and a JSON envelope carrying code 404 and a
    // message.
    const Reply r = call("GET", QStringLiteral("upgrade/files/no_such_module.dll"));
    QCOMPARE(r.status, 404);
    QCOMPARE(r.code(), 404);
    QVERIFY(!r.envelope.value(QStringLiteral("message")).toString().isEmpty());
}

// Seeds and handlers call one another inside transactions.
void TestServer::nestedTransactions()
{
    QTemporaryDir dir;
    // Db is used straight on a temporary file, without the server.
    Db db;
    QVERIFY(db.open(dir.filePath(QStringLiteral("t.db"))));
    QVERIFY(db.script(QStringLiteral("CREATE TABLE t(v INTEGER)")));
    auto values = [&db] {
        QStringList out;
        for (const QVariantMap &r : db.query(QStringLiteral("SELECT v FROM t ORDER BY v")))
            out << r.value(QStringLiteral("v")).toString();
        return out.join(QLatin1Char(','));
    };
    // An inner failure undoes only the inner part.
    QVERIFY(db.transaction([&] {
        db.exec(QStringLiteral("INSERT INTO t VALUES(1)"));
        const bool inner = db.transaction([&] {
            db.exec(QStringLiteral("INSERT INTO t VALUES(2)"));
            return false;
        });
        db.exec(QStringLiteral("INSERT INTO t VALUES(3)"));
        return !inner;
    }));
    QCOMPARE(values(), QStringLiteral("1,3"));
    // An inner success does not commit what the outer one then rolls back.
    QVERIFY(!db.transaction([&] {
        db.exec(QStringLiteral("INSERT INTO t VALUES(4)"));
        if (!db.transaction([&] { return db.exec(QStringLiteral("INSERT INTO t VALUES(5)")); }))
            return true;
        return false;
    }));
    QCOMPARE(values(), QStringLiteral("1,3"));
    // Three levels deep, all committed together.
    QVERIFY(db.transaction([&] {
        return db.transaction(
            [&] { return db.transaction([&] { return db.exec(QStringLiteral("INSERT INTO t VALUES(6)")); }); });
    }));
    QCOMPARE(values(), QStringLiteral("1,3,6"));
    db.close();
}

QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"
