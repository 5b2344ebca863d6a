// The joint-sale organization against the real platform server: partners'
// data only inside the alliance, departments of others refused, search
// across the alliance, job changes where allowed, invitations accepted.
#include "Base_URL.h"
#include "DataCenter.h"
#include "DemoSession.h"
#include "HostSettings.h"
#include "NetRequestObjecet.h"
#include "PlatformServer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>
#include <QtTest>

namespace {

// Account of the manager who leads the alliance; company 1002.
const QString kJointManager = QStringLiteral("13600000000");    // leads the alliance (1002)
const QString kPartnerManager = QStringLiteral("13600000100");  // 1003
const QString kOutsiderManager = QStringLiteral("13600000200"); // 1004, outside
const QString kDemoManager = QStringLiteral("13800000000");     // 1001, a member

// Result of one synchronous call: ok with data on success, or the failure code and message; ok
// false with code 0 means no answer came within the time limit.
struct Answer
{
    bool ok = false;
    int code = 0;
    QString message;
    QJsonValue data;
};

// Sends one request and spins the event loop until loadFinish or twenty seconds pass, in 10 ms
// slices; alerts are turned off so that a failure does not open a dialog that would block the
// loop.
Answer call(const QString &path, const QVariant &params, int method = NetRequestObjecet::Get,
            int kind = NetRequestObjecet::Form)
{
    Answer a;
    NetRequestObjecet request;
    request.disableAlert();
    bool done = false;
    // The lambdas capture locals by reference; this is safe because the request object dies before
    // call returns.
    QObject::connect(&request, &NetRequestObjecet::loadSuccess, [&](QJsonValue v) {
        a.ok = true;
        a.data = v;
    });
    QObject::connect(&request, &NetRequestObjecet::loadFail, [&](int code, QString msg) {
        a.code = code;
        a.message = msg;
    });
    QObject::connect(&request, &NetRequestObjecet::loadFinish, [&] { done = true; });
    request.request(Base_URL::build(Base_URL::S, path), params, method, kind, true);
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // On success the message comes from the request itself, since loadSuccess carries only the
    // data.
    if (a.ok)
        a.message = request.message();
    return a;
}

// Asks for the sub-departments of one department of one company; both ids are sent as strings.
Answer level(int company, int dept)
{
    return call("lmai/dept/get_sub_depts",
                QVariantMap{{"companyId", QString::number(company)}, {"deptId", QString::number(dept)}});
}

// Collects one integer field from each entry of a level; a missing field gives 0, and a value that
// is not an array gives an empty list.
QList<int> idsOf(const QJsonValue &level, const char *key = "deptId")
{
    QList<int> ids;
    for (const QJsonValue &v : level.toArray())
        ids << v.toObject().value(QLatin1String(key)).toInt();
    return ids;
}

// Lists a company's root staff, using department id minus the company id (1003 becomes -1003), 50
// to a page, and returns the first row whose isboss matches and which is not an applicant; if none
// matches, it returns an empty object.
QJsonObject firstStaff(int company, bool boss)
{
    const Answer a = call("omp/emp/redovov_dept_staff", QVariantMap{{"companyId", QString::number(company)},
                                                                    {"deptId", QString::number(-company)},
                                                                    {"pageindex", 1},
                                                                    {"pagesize", 50}});
    for (const QJsonValue &v : a.data.toObject().value("data").toArray()) {
        const QJsonObject o = v.toObject();
        if (o.value("isboss").toBool() == boss && !o.value("apply").toBool())
            return o;
    }
    return QJsonObject();
}

} // namespace

class TestJointServer : public QObject
{
    Q_OBJECT
    PlatformServer m_server;

    // Logs in as the given account; a failed check returns only from this helper, so the test goes
    // on as the previous account.
    void as(const QString &phone) { QVERIFY(DemoSession::login(m_server.baseUrl(), phone)); }

private slots:
    void initTestCase()
    {
        // Skipped rather than failed when the server binary is not built in KV_BIN_DIR.
        if (!QFileInfo::exists(qEnvironmentVariable("KV_BIN_DIR") + "/kv_server"))
            QSKIP("kv_server is not built");
        // On failure, the message shows the server's output.
        QVERIFY2(m_server.start(), qPrintable(m_server.output()));
    }
    void cleanupTestCase()
    {
        m_server.stop();
        DataCenter::resetSession();
        HostSettings::resetDefaults();
    }

    void jointManagerLogsInToTheJointView()
    {
        as(kJointManager);
        QCOMPARE(DataCenter::CompanyID, QStringLiteral("1002"));
        // Logging in as the lead makes its own company the joint-sale company; a member logged in
        // keeps the lead's 1002 as the joint-sale company while its own id differs.
        QCOMPARE(DataCenter::JointSaleCompanyId, DataCenter::CompanyID);
        as(kDemoManager);
        QCOMPARE(DataCenter::JointSaleCompanyId, QStringLiteral("1002"));
        QVERIFY(DataCenter::CompanyID != DataCenter::JointSaleCompanyId);
    }

    // Qt runs these slots in declaration order against one server; the invitation test comes last
    // because it adds 1004 to the alliance, which this test expects to be absent.
    void treeSpansTheAlliance()
    {
        as(kJointManager);
        const Answer root = level(1002, -1);
        QVERIFY2(root.ok, qPrintable(root.message));
        const QList<int> ids = idsOf(root.data);
        QVERIFY(ids.contains(-1001) && ids.contains(-1003));
        QVERIFY(!ids.contains(-1004));
        for (const QJsonValue &v : root.data.toArray()) {
            // Each company item has a negative id whose companyid is its negation; -1003 belongs
            // to 1003.
            if (v.toObject().value("deptId").toInt() < 0)
                QCOMPARE(v.toObject().value("companyid").toInt(), -v.toObject().value("deptId").toInt());
        }
        const Answer partner = level(1003, -1003);
        QVERIFY(partner.ok && !partner.data.toArray().isEmpty());
        for (const QJsonValue &v : partner.data.toArray())
            QCOMPARE(v.toObject().value("companyid").toInt(), 1003);
        // A department asked for under the wrong company is not found.
        const int partnerDept = idsOf(partner.data).first();
        // A partner's department asked for under another company is answered 404; a company
        // outside the alliance is answered 405, both for levels and for staff.
        QCOMPARE(level(1001, partnerDept).code, 404);
        // A company outside the alliance is not shown.
        QCOMPARE(level(1004, -1).code, 405);
        QCOMPARE(call("omp/emp/redovov_dept_staff", QVariantMap{{"companyId", "1004"}, {"deptId", "-1"}}).code, 405);
    }

    void partnersDepartmentsAndTheRootAreRefused()
    {
        as(kJointManager);
        // As seen from the lead, the partner's departments are those of member 1001.
        const int partnerDept = idsOf(level(1001, -1001).data).first();
        const Answer del = call("omp/dept/delete", QVariantMap{{"deptId", QString::number(partnerDept)}},
                                NetRequestObjecet::Post, NetRequestObjecet::Form);
        QVERIFY(!del.ok);
        QCOMPARE(del.code, 404);
        const Answer edit = call("omp/dept/edit", QVariantMap{{"id", QString::number(partnerDept)}, {"name", "改名"}},
                                 NetRequestObjecet::Post, NetRequestObjecet::Form);
        QVERIFY(!edit.ok);
        // The own root, the company item -1002 and 0 are refused for both delete and edit.
        for (const char *root : {"-1", "-1002", "0"}) {
            QVERIFY(!call("omp/dept/delete", QVariantMap{{"deptId", root}}, NetRequestObjecet::Post,
                          NetRequestObjecet::Form)
                         .ok);
            QVERIFY(!call("omp/dept/edit", QVariantMap{{"id", root}, {"name", "x"}}, NetRequestObjecet::Post,
                          NetRequestObjecet::Form)
                         .ok);
        }
        // The partner's department is still there, with its name.
        as(kDemoManager);
        // As member 1001 itself, the plain omp route with no company id still lists the
        // department, so the refused calls changed nothing.
        QVERIFY(idsOf(call("omp/dept/get_sub_depts", QVariantMap{{"deptId", "-1"}}).data).contains(partnerDept));
    }

    void searchCoversTheAllianceForItsLead()
    {
        as(kPartnerManager);
        // The member is found as the partner manager, before switching to the lead account that
        // runs the search.
        const QJsonObject member = firstStaff(1003, false);
        QVERIFY(!member.isEmpty());
        const QString name = member.value("name").toString();
        auto search = [&] {
            // The name goes into the query string percent-encoded, and no other parameters are
            // sent.
            return call("omp/emp/dept_staff_search?appid=1&key=" + QString::fromLatin1(QUrl::toPercentEncoding(name)),
                        QVariant());
        };
        as(kJointManager);
        const Answer hits = search();
        QVERIFY(hits.ok);
        QJsonObject hit;
        // The hit is matched by comparing its id with the member's staffid; if none matches, hit
        // stays empty and the company check fails.
        for (const QJsonValue &v : hits.data.toArray()) {
            if (v.toObject().value("id").toInt() == member.value("staffid").toInt())
                hit = v.toObject();
        }
        QCOMPARE(hit.value("companyid").toInt(), 1003);
        const Answer card =
            call("omp/emp/redovov_staff_detail",
                 QVariantMap{{"companyid", "1003"}, {"staffid", QString::number(hit.value("id").toInt())}});
        QVERIFY2(card.ok, qPrintable(card.message));
        QCOMPARE(card.data.toObject().value("name").toString(), name);
        // The staff id under another company is not found.
        QCOMPARE(call("omp/emp/redovov_staff_detail",
                      QVariantMap{{"companyid", "1002"}, {"staffid", QString::number(hit.value("id").toInt())}})
                     .code,
                 404);
        // A member that does not lead searches its own company only.
        as(kDemoManager);
        // Every hit must be of company 1001; an empty result also passes.
        for (const QJsonValue &v : search().data.toArray())
            QVERIFY(v.toObject().value("companyid").toInt() == 1001);
    }

    void jobChangeOnlyWhereAllowed()
    {
        as(kJointManager);
        const QJsonObject member = firstStaff(1003, false);
        const QJsonObject boss = firstStaff(1003, true);
        QVERIFY(!member.isEmpty() && !boss.isEmpty());
        const int userid = member.value("userid").toInt();
        QList<QJsonObject> partnerJobs;
        // The job list seen by the lead spans the alliance; exactly four of its jobs belong to
        // 1003.
        const Answer jobs = call("workcenter/jobposts", QVariantMap{{"redovov", "1"}}, NetRequestObjecet::Post);
        for (const QJsonValue &v : jobs.data.toArray()) {
            if (v.toObject().value("companyid").toInt() == 1003)
                partnerJobs << v.toObject();
        }
        QCOMPARE(partnerJobs.size(), 4);
        QJsonObject target;
        for (const QJsonObject &j : partnerJobs) {
            if (j.value("name").toString() == QStringLiteral("行政专员"))
                target = j;
        }
        const int jobid = target.value("id").toInt();
        // The first job in the same list serves as a job of another company, which the change must
        // refuse with 401.
        const int ownJob =
            idsOf(call("workcenter/jobposts", QVariantMap{{"redovov", "1"}}, NetRequestObjecet::Post).data, "id")
                .first();
        auto change = [](int user, int job) {
            return call("omp/emp/redovov_staff_changejob", QVariantMap{{"userid", user}, {"jobid", job}},
                        NetRequestObjecet::Post, NetRequestObjecet::Json);
        };
        // A member company's manager may not change a partner's staff.
        as(kDemoManager);
        // Order of checks: a member that does not lead gets 405, another company's job 401, the
        // administrator 405; then the real change succeeds.
        QCOMPARE(change(userid, jobid).code, 405);
        as(kJointManager);
        // Another company's job, the administrator, and the same job are refused.
        QCOMPARE(change(userid, ownJob).code, 401);
        QCOMPARE(change(boss.value("userid").toInt(), jobid).code, 405);
        // This change stays on the server, so the repeated change below is refused as the same
        // job.
        const Answer done = change(userid, jobid);
        QVERIFY2(done.ok, qPrintable(done.message));
        const Answer card =
            call("omp/emp/redovov_staff_detail",
                 QVariantMap{{"companyid", "1003"}, {"staffid", QString::number(member.value("staffid").toInt())}});
        QCOMPARE(card.data.toObject().value("job").toString(), QStringLiteral("行政专员"));
        QCOMPARE(card.data.toObject().value("jobid").toInt(), jobid);
        const Answer again = change(userid, jobid);
        QVERIFY(!again.ok);
        QCOMPARE(again.message, QStringLiteral("请选择一个与当前职位不同的职位"));
    }

    void invitationJoinsTheAlliance()
    {
        as(kDemoManager);
        QCOMPARE(call("lmai/company/invite", QVariantMap{{"phone", kOutsiderManager}}, NetRequestObjecet::Post,
                      NetRequestObjecet::Json)
                     .code,
                 405);
        as(kJointManager);
        for (const char *bad : {"", "1360000020", "136000002001", "2360000020x"}) {
            const Answer a = call("lmai/company/invite", QVariantMap{{"phone", bad}}, NetRequestObjecet::Post,
                                  NetRequestObjecet::Json);
            QVERIFY(!a.ok);
            QCOMPARE(a.message, QStringLiteral("请输入要邀请公司管理员手机号码"));
        }
        // Not an administrator; already a member.
        QCOMPARE(call("lmai/company/invite", QVariantMap{{"phone", "13600000201"}}, NetRequestObjecet::Post,
                      NetRequestObjecet::Json)
                     .code,
                 404);
        QCOMPARE(call("lmai/company/invite", QVariantMap{{"phone", kPartnerManager}}, NetRequestObjecet::Post,
                      NetRequestObjecet::Json)
                     .code,
                 405);
        const Answer invited = call("lmai/company/invite", QVariantMap{{"phone", kOutsiderManager}},
                                    NetRequestObjecet::Post, NetRequestObjecet::Json);
        QVERIFY2(invited.ok, qPrintable(invited.message));
        QCOMPARE(invited.message, QStringLiteral("发送邀请成功，等待对方同意!"));
        const int id = invited.data.toObject().value("id").toInt();
        QVERIFY(id > 0);
        // Not a member before the answer.
        QCOMPARE(level(1004, -1004).code, 405);
        // Only the invited company's manager accepts.
        as(kPartnerManager);
        // The invitation id is accepted only by the invited company's manager and only once; the
        // second acceptance fails.
        QVERIFY(!call("lmai/company/invite_accept", QVariantMap{{"id", id}}, NetRequestObjecet::Post).ok);
        as(kOutsiderManager);
        const Answer accepted = call("lmai/company/invite_accept", QVariantMap{{"id", id}}, NetRequestObjecet::Post);
        QVERIFY2(accepted.ok, qPrintable(accepted.message));
        QVERIFY(!call("lmai/company/invite_accept", QVariantMap{{"id", id}}, NetRequestObjecet::Post).ok);
        as(kJointManager);
        QVERIFY(level(1004, -1004).ok);
        // After acceptance, company 1004's level opens and its item -1004 appears in the lead's
        // root level.
        QVERIFY(idsOf(level(1002, -1).data).contains(-1004));
    }
};

QTEST_MAIN(TestJointServer)
#include "tst_joint_server.moc"
