// The staff endpoints of the platform server: a removal hands everything
// over and closes the account and its sessions, a transfer moves the person,
// receivers and departments are checked, a reset password replaces the old
// one, and a department with members cannot be deleted.
#include "AlertProbe.h"
#include "DataCenter.h"
#include "DemoSession.h"
#include "HostSettings.h"
#include "LoginClient.h"
#include "NetRequestObjecet.h"
#include "PlatformServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

// Drives the staff and department endpoints of a locally started PlatformServer over real HTTP and
// checks both the answers and the state left behind. call() sends one NetRequestObjecet request
// and blocks on its loadFinish signal, turning the success or failure signals into an Answer.
// detail() and counts() are call() shortcuts that read a staff record and the number of items a
// person holds. The current login lives in the DataCenter globals, so save() and restore() swap
// sessions: the manager's session from initTestCase is the default, and each test that logs in as
// someone else puts it back before returning.
class TestStaffServer : public QObject
{
    Q_OBJECT

private:
    PlatformServer m_server;
    QString m_base;
    QString m_managerUser;

    // ok is set only by loadSuccess, and code and message only by loadFail, so a request that
    // times out reads as a failure with code 0 and an empty message.
    struct Answer
    {
        bool ok = false;
        int code = 0;
        QString message;
        QJsonValue data;
    };
    // The lambdas write into the local a by reference; the spy's wait runs the event loop until
    // loadFinish or 20 seconds pass, so a is filled before it is returned.
    Answer call(const QString &path, const QVariant &params, int method = NetRequestObjecet::Post,
                int kind = NetRequestObjecet::Form)
    {
        NetRequestObjecet request;
        request.disableAlert();
        Answer a;
        connect(&request, &NetRequestObjecet::loadSuccess, this, [&a](const QJsonValue &v) {
            a.ok = true;
            a.data = v;
        });
        connect(&request, &NetRequestObjecet::loadFail, this, [&a](int code, const QString &m) {
            a.code = code;
            a.message = m;
        });
        QSignalSpy done(&request, &NetRequestObjecet::loadFinish);
        request.request(m_base + path, params, method, kind);
        // The wait result is ignored; on timeout the default Answer comes back and the caller's
        // checks fail.
        done.wait(20000);
        return a;
    }
    // On failure data is undefined, so toObject() gives an empty object and every later value
    // reads as 0 or an empty string.
    QJsonObject detail(int staffid)
    {
        return call("omp/emp/dept_staff_detail", QVariantMap{{"staffid", staffid}}, NetRequestObjecet::Get)
            .data.toObject();
    }
    // The object carries the keys houses, xiezuo and clients that the tests compare.
    QJsonObject counts(int staffid)
    {
        return call("omp/emp/handover_count", QVariantMap{{"id", staffid}}, NetRequestObjecet::Get).data.toObject();
    }
    // The session of a login, kept to be put back later.
    struct Saved
    {
        QVariantMap headers;
        QVariant cookie;
    };
    // The headers and cookie held in DataCenter carry the current login, so writing them back
    // makes later calls go out as that login.
    Saved save() { return {DataCenter::HttpHeadMap, DataCenter::CookieVar}; }
    void restore(const Saved &s)
    {
        DataCenter::HttpHeadMap = s.headers;
        DataCenter::CookieVar = s.cookie;
    }

private slots:
    void initTestCase()
    {
        // On failure the server's output is printed, which shows why it did not come up.
        QVERIFY2(m_server.start(), qPrintable(m_server.output()));
        m_base = m_server.baseUrl();
        QVERIFY(DemoSession::login(m_base));
        // Kept to compare with the takeover person in transferMovesThePerson.
        m_managerUser = DataCenter::YongHuID;
    }

    void removalHandsOverAndEndsTheSession()
    {
        // Taken before logging in as staff 30, because DemoSession::login overwrites the session
        // globals.
        const Saved manager = save();
        // Staff 30 logs in on a device of his own.
        const QJsonObject before = detail(30);
        QCOMPARE(before.value("statusname").toString(), QStringLiteral("已加入"));
        const QString phone = before.value("phone").toString();
        QVERIFY(DemoSession::login(m_base, phone));
        const Saved leaver = save();
        // Proves the leaver's session works, so the later failure shows the removal ended it.
        QVERIFY(call("account/initialize", QVariantMap()).ok);
        restore(manager);

        const QJsonObject c = counts(30);
        QVERIFY(c.value("houses").toInt() > 0);
        QVERIFY(c.value("clients").toInt() > 0);
        // toVariant().toLongLong() accepts the id whether the server sends it as a number or a
        // string.
        const qint64 self = before.value("userid").toVariant().toLongLong();
        const qint64 houseTo = detail(31).value("userid").toVariant().toLongLong();
        const qint64 xiezuoTo = detail(32).value("userid").toVariant().toLongLong();
        const int housesBefore = counts(31).value("houses").toInt();

        // The leaver cannot take over his own listings, and a receiver is needed.
        Answer a =
            call("workcenter/newDelStaff",
                 QVariantMap{{"id", 30}, {"housetoUserid", self}, {"xiezuoUserid", xiezuoTo}, {"clientfenpeitype", 0}});
        // The refusals come in order: the leaver named as his own house receiver, then no
        // xiezuoUserid, then clienttoUserid 0, which counts as no client receiver.
        QVERIFY(!a.ok);
        QCOMPARE(a.message, QStringLiteral("请选择删除该员工的房源处理给谁"));
        a = call("workcenter/newDelStaff",
                 QVariantMap{{"id", 30}, {"housetoUserid", houseTo}, {"clientfenpeitype", 0}});
        QCOMPARE(a.message, QStringLiteral("请选择删除该员工的房源团队协作处理给谁"));
        a = call(
            "workcenter/newDelStaff",
            QVariantMap{{"id", 30}, {"housetoUserid", houseTo}, {"xiezuoUserid", xiezuoTo}, {"clienttoUserid", 0}});
        QCOMPARE(a.message, QStringLiteral("请选择删除该员工的客源处理给谁"));
        // The refused calls left staff 30 in place.
        QCOMPARE(detail(30).value("statusname").toString(), QStringLiteral("已加入"));

        // Staff 31 takes both houses and clients, so one receiver may fill two roles.
        a = call("workcenter/newDelStaff",
                 QVariantMap{
                     {"id", 30}, {"housetoUserid", houseTo}, {"xiezuoUserid", xiezuoTo}, {"clienttoUserid", houseTo}});
        QVERIFY2(a.ok, qPrintable(a.message));
        QCOMPARE(a.data.toObject().value("houses").toInt(), c.value("houses").toInt());
        QCOMPARE(a.data.toObject().value("clients").toInt(), c.value("clients").toInt());
        // The receiver grows by exactly the leaver's count, e.g. 5 houses before plus 3 moved
        // gives 8.
        QCOMPARE(counts(31).value("houses").toInt(), housesBefore + c.value("houses").toInt());
        const QJsonObject after = counts(30);
        QCOMPARE(after.value("houses").toInt(), 0);
        QCOMPARE(after.value("xiezuo").toInt(), 0);
        QCOMPARE(after.value("clients").toInt(), 0);
        QCOMPARE(detail(30).value("statusname").toString(), QStringLiteral("已离职"));

        // His session is gone and he cannot log in again.
        restore(leaver);
        a = call("account/initialize", QVariantMap());
        QVERIFY(!a.ok);
        // A removed person's old session is answered with code 400.
        QCOMPARE(a.code, 400);
        restore(manager);
        const LoginResult again = LoginClient::login(m_base, phone, QStringLiteral("123456"));
        QVERIFY(again.status != LoginResult::Ok);

        // The operation log names the hand-over.
        const QJsonArray log =
            call("log/operationLogList", QVariantMap{{"pageindex", 1}, {"pagesize", 5}}, NetRequestObjecet::Get)
                .data.toObject()
                .value("data")
                .toArray();
        // The first entry is taken as the removal, so this relies on the newest entry coming first
        // and on nothing being logged in between.
        QVERIFY(!log.isEmpty());
        const QJsonObject entry = log.first().toObject();
        QCOMPARE(entry.value("action").toString(), QStringLiteral("办理了员工离职"));
        QVERIFY(entry.value("describe").toString().contains(QStringLiteral("套房源转给")));
    }

    void transferMovesThePerson()
    {
        const QJsonObject before = detail(40);
        const qint64 user = before.value("userid").toVariant().toLongLong();
        // userid -1 asks for the takeover person, which must be the manager; the comparison needs
        // the server to send this userid as a string.
        const QJsonObject takeover =
            call("omp/emp/dept_staff_info", QVariantMap{{"userid", "-1"}}, NetRequestObjecet::Get).data.toObject();
        QCOMPARE(takeover.value("userid").toString(), m_managerUser);
        // Picks the other of stores 106 and 107 so the move is always a change: storeid 106 goes
        // to 107, anything else goes to 106.
        const int target = before.value("storeid").toInt() == 106 ? 107 : 106;
        // Department 999999 is refused with the message asking for a main department.
        Answer a =
            call("omp/emp/zhuan_bumen", QVariantMap{{"userid", user}, {"housetouserid", 0}, {"newdeptid", 999999}},
                 NetRequestObjecet::Post, NetRequestObjecet::Json);
        QCOMPARE(a.message, QStringLiteral("请选择员工要转入的主部门"));
        a = call("omp/emp/zhuan_bumen",
                 QVariantMap{
                     {"userid", user}, {"housetouserid", takeover.value("userid").toString()}, {"newdeptid", target}},
                 NetRequestObjecet::Post, NetRequestObjecet::Json);
        QVERIFY2(a.ok, qPrintable(a.message));
        const QJsonObject after = detail(40);
        QCOMPARE(after.value("storeid").toInt(), target);
        bool listed = false;
        // The new store must also appear among the person's departments, not only as storeid.
        for (const QJsonValue &d : after.value("dept").toArray())
            listed = listed || d.toObject().value("deptid").toInt() == target;
        QVERIFY(listed);
        // The transfer also hands his houses to the takeover person.
        QCOMPARE(counts(40).value("houses").toInt(), 0);
    }

    void saveChangesOnlyTheKeysSent()
    {
        const QJsonObject before = detail(50);
        // Only level is sent; the checks below show that name, job and city keep their values.
        Answer a = call("omp/emp/save_staff",
                        QVariantMap{{"userid", before.value("userid").toInt()}, {"staffid", 50}, {"level", "高级"}},
                        NetRequestObjecet::Post, NetRequestObjecet::Json);
        QVERIFY2(a.ok, qPrintable(a.message));
        const QJsonObject after = detail(50);
        QCOMPARE(after.value("level").toString(), QStringLiteral("高级"));
        QCOMPARE(after.value("name").toString(), before.value("name").toString());
        QCOMPARE(after.value("jobid").toInt(), before.value("jobid").toInt());
        QCOMPARE(after.value("cityid").toInt(), before.value("cityid").toInt());
        // The ids must name the same person.
        a = call("omp/emp/save_staff", QVariantMap{{"userid", 1}, {"staffid", 50}, {"level", "初级"}},
                 NetRequestObjecet::Post, NetRequestObjecet::Json);
        QVERIFY(!a.ok);
    }

    void resetPasswordReplacesTheOldOne()
    {
        const QString phone = detail(60).value("phone").toString();
        const Answer a = call("workcenter/resetpassword", QVariantMap{{"staffid", 60}});
        QVERIFY2(a.ok, qPrintable(a.message));
        // The new password comes back as the plain data string.
        const QString password = a.data.toString();
        QVERIFY(password.size() >= 8);
        QVERIFY(password != QStringLiteral("123456"));
        // The logins sit between save and restore, so whatever session they leave is replaced by
        // the manager's before the log query.
        const Saved manager = save();
        QVERIFY(LoginClient::login(m_base, phone, QStringLiteral("123456")).status != LoginResult::Ok);
        QCOMPARE(LoginClient::login(m_base, phone, password).status, LoginResult::Ok);
        restore(manager);
        // Nothing of it reaches the log.
        const QJsonArray log =
            call("log/operationLogList", QVariantMap{{"pageindex", 1}, {"pagesize", 20}}, NetRequestObjecet::Get)
                .data.toObject()
                .value("data")
                .toArray();
        // Each entry is serialized to JSON text and searched for the password anywhere in it.
        for (const QJsonValue &e : log)
            QVERIFY(!QString::fromUtf8(QJsonDocument(e.toObject()).toJson()).contains(password));
    }

    void deptDeleteRefusedWithMembersOrChildren()
    {
        // Department 101 has sub-departments, so this refusal comes before any check on its staff.
        Answer a = call("omp/dept/delete", QVariantMap{{"deptId", "101"}});
        QVERIFY(!a.ok);
        QCOMPARE(a.message, QStringLiteral("该部门下还有子部门，请先删除或移走子部门！"));
        // A department with staff and nothing below it.
        int leaf = 0;
        // Scans staff 70 to 119 and stops at the first whose store has no sub-departments; store >
        // 0 skips records that came back empty.
        for (int staff = 70; staff < 120 && leaf == 0; ++staff) {
            const int store = detail(staff).value("storeid").toInt();
            const QJsonObject below =
                call("omp/dept/lwpSub", QVariantMap{{"deptids", QString::number(store)}, {"appid", 0}, {"mdept", 0}},
                     NetRequestObjecet::Get)
                    .data.toObject();
            if (store > 0 && below.value("dept").toArray().isEmpty())
                leaf = store;
        }
        // Fails if no such store exists in that staff range.
        QVERIFY(leaf > 0);
        a = call("omp/dept/delete", QVariantMap{{"deptId", QString::number(leaf)}});
        QVERIFY(!a.ok);
        QCOMPARE(a.message, QStringLiteral("该部门下还有员工，请先将员工移出该部门！"));
        // The refused delete left the department in place, and its detail still answers.
        const QJsonObject d =
            call("omp/dept/dept_detail", QVariantMap{{"deptId", QString::number(leaf)}}, NetRequestObjecet::Get)
                .data.toObject();
        QCOMPARE(d.value("deptId").toInt(), leaf);
    }

    // A member without the organization right changes nobody.
    void rightsAreCheckedOnTheServer()
    {
        const Saved manager = save();
        // DemoSession::login replaces the manager's session until restore below.
        QVERIFY(DemoSession::login(m_base, QStringLiteral("13900000002")));
        // Staff 2 is a sales agent (job 4): no organization right.
        Answer a = call("workcenter/resetpassword", QVariantMap{{"staffid", 80}});
        QVERIFY(!a.ok);
        // A missing right is answered with code 405.
        QCOMPARE(a.code, 405);
        a = call("workcenter/newDelStaff",
                 QVariantMap{{"id", 80}, {"housetoUserid", 500002}, {"xiezuoUserid", 500002}, {"clientfenpeitype", 1}});
        QVERIFY(!a.ok);
        restore(manager);
        // Checked as the manager, after restore: staff 80 was not removed.
        QCOMPARE(detail(80).value("statusname").toString(), QStringLiteral("已加入"));

        // A store manager (job 3) holds the right, yet not over the
        // company's administrator.
        const QString storeManager = detail(9).value("phone").toString();
        QVERIFY(DemoSession::login(m_base, storeManager));
        a = call("workcenter/resetpassword", QVariantMap{{"staffid", 1}});
        QVERIFY(!a.ok);
        QCOMPARE(a.message, QStringLiteral("您没有管理该员工的权限！"));
        // Puts the manager's session back for any later call.
        restore(manager);
    }
};

// QTEST_MAIN runs the private slots in declaration order; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestStaffServer)
#include "tst_staff_server.moc"
