// The job endpoints of the real platform server, driven through the
// module's own request object as the pages send them.
#include "AlertProbe.h"
#include "BaseMessage_SqlTable.h"
#include "DataCenter.h"
#include "DemoSession.h"
#include "NetRequestObjecet.h"
#include "PermissionBaseWidget.h"
#include "PermissionManageWidget.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The outcome of one call: code 200 with the data and the request's message, the server's refusal
// code with its message, or -1 when no finish arrived within 10 s.
struct Result
{
    int code = 0; // 200 on success
    QString message;
    QJsonValue data;
};

// Login names for DemoSession::login. Tests switch between the two to check the manager-only
// endpoints.
const QString kManager = QStringLiteral("13800000000");
const QString kStaff = QStringLiteral("13900000002");
} // namespace

class TestJobServer : public QObject
{
    Q_OBJECT
private:
    // The server's data directory. It lives for the whole run, so the restart in stateKept reads
    // the same state.
    QTemporaryDir m_data;
    QProcess m_server;
    QString m_base;

    // Starts kv_server from KV_BIN_DIR on port 0 and reads its merged output until a "listening
    // on" line gives the base URL. It gives up after 60 s and then returns false. The captured URL
    // ends in a slash, so request paths are appended without a leading one.
    bool startServer()
    {
        // Cleared so that a restart cannot go on using the old server's URL and port.
        m_base.clear();
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(qEnvironmentVariable("KV_BIN_DIR") + QStringLiteral("/kv_server"),
                       {"--port", "0", "--data-dir", m_data.path()});
        QElapsedTimer t;
        t.start();
        QString out;
        while (m_base.isEmpty() && t.elapsed() < 60000) {
            m_server.waitForReadyRead(200);
            // Output is accumulated because the listening line may arrive split across several
            // reads.
            out += QString::fromUtf8(m_server.readAll());
            const auto m = QRegularExpression(QStringLiteral("listening on (http://127.0.0.1:\\d+/)")).match(out);
            if (m.hasMatch())
                m_base = m.captured(1);
        }
        return !m_base.isEmpty();
    }

    void stopServer()
    {
        // Asks the process to end and waits up to 10 s so the data directory is left settled
        // before a restart or cleanup.
        m_server.terminate();
        m_server.waitForFinished(10000);
    }

    // Sends one form body through the module's NetRequestObjecet with alerts turned off, so
    // refusals come back as results instead of pop-ups. It then spins the event loop in 10 ms
    // steps until loadFinish or 10 s have passed. The lambdas write into the locals r and done by
    // reference, which works only while this method is still waiting.
    Result call(const QString &path, const QString &body)
    {
        NetRequestObjecet request;
        request.disableAlert();
        Result r;
        bool done = false;
        connect(&request, &NetRequestObjecet::loadSuccess, this, [&r](QJsonValue v) {
            r.code = 200;
            r.data = v;
        });
        connect(&request, &NetRequestObjecet::loadFail, this, [&r](int code, QString msg) {
            r.code = code;
            r.message = msg;
        });
        connect(&request, &NetRequestObjecet::loadFinish, this, [&done] { done = true; });
        request.requestBody(m_base + path, body.toUtf8(), 0);
        QElapsedTimer t;
        t.start();
        while (!done && t.elapsed() < 10000)
            QTest::qWait(10);
        // -1 marks a timeout, kept apart from any code the server can return.
        if (!done)
            r.code = -1;
        // On success the message is read from the request, since loadSuccess delivers only the
        // data.
        if (r.code == 200)
            r.message = request.message();
        return r;
    }

    // If the call fails, its data is undefined and toArray gives an empty array, so callers see no
    // jobs.
    QJsonArray jobs() { return call(QStringLiteral("workcenter/jobposts"), QString()).data.toArray(); }

    // Returns the first job whose name matches exactly, or an empty object. A caller that then
    // reads "id" gets 0.
    QJsonObject jobNamed(const QString &name)
    {
        for (const QJsonValue &j : jobs()) {
            if (j.toObject().value("name").toString() == name)
                return j.toObject();
        }
        return {};
    }

    QJsonArray setOf(const QString &job)
    {
        const int id = jobNamed(job).value("id").toInt();
        return call(QStringLiteral("workcenter/jobauthInfo"), QStringLiteral("id=%1").arg(id)).data.toArray();
    }

    // The jobs item 1 of a job's set may give to staff.
    QStringList sonsOf(const QString &job)
    {
        // "sons" is a comma-separated string in the first item of the first application.
        // SkipEmptyParts turns an empty string into an empty list.
        const QJsonArray items = setOf(job).first().toObject().value("content").toArray();
        return items.first().toObject().value("sons").toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    }

    // Reads the job's whole set, replaces the sons of the first item only, and sends the whole set
    // back through jobedit's content field. Returns whether the server answered 200.
    bool setSons(const QString &job, const QStringList &sons)
    {
        QJsonArray set = setOf(job);
        // Qt JSON values taken out of a container are copies, so every level has to be written
        // back, from the item out to the set, before the edit shows up in set.
        QJsonObject app = set.first().toObject();
        QJsonArray items = app.value("content").toArray();
        QJsonObject item = items.first().toObject();
        item.insert("sons", sons.join(QLatin1Char(',')));
        items.replace(0, item);
        app.insert("content", items);
        set.replace(0, app);
        // The compact JSON is escaped like any other form value, so its characters cannot split
        // the body.
        const QString json = QString::fromUtf8(QJsonDocument(set).toJson(QJsonDocument::Compact));
        return call(QStringLiteral("workcenter/jobedit"),
                    QStringLiteral("content=%1&id=%2")
                        .arg(escaped(json), QString::number(jobNamed(job).value("id").toInt())))
                   .code == 200;
    }

    // Uses the request class's own form escaping, so these bodies match the ones the pages send.
    static QString escaped(const QString &text) { return NetRequestObjecet::escapeFormText(text); }

private slots:
    void initTestCase()
    {
        // Points QStandardPaths at its test locations, so the cache files written here stay out of
        // the user's real directories.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_data.isValid());
        QVERIFY(startServer());
        QVERIFY(DemoSession::login(m_base, kManager));
    }

    void cleanupTestCase()
    {
        // The server is stopped first. Then the cache paths are read, the database connections
        // closed, and each file removed together with its -wal, -shm and -journal sidecars.
        stopServer();
        // The cache files the editor test wrote for the demo company.
        BaseSqlObject o;
        const QString paths[] = {o.getDBAddress(BaseSqlObject::UserDB), o.getDBAddress(BaseSqlObject::CompanyDB)};
        o.removeAllConnect();
        for (const QString &path : paths) {
            for (const char *suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(path + QString::fromLatin1(suffix));
        }
    }

    // Logs in as the manager before every test, because onlyManagersTouchJobs switches to the
    // staff login and stateKept restarts the server.
    void init() { QVERIFY(DemoSession::login(m_base, kManager)); }

    // The demo data has at least six jobs, each with a non-empty description mirrored in
    // "contents". Each job's set lists applications 1 to 9 in order, each with a title and a
    // content array, and the first application holds 7 items.
    void demoJobsCarryEveryApplication()
    {
        const QJsonArray list = jobs();
        QVERIFY(list.size() >= 6);
        for (const QJsonValue &j : list) {
            const QJsonObject job = j.toObject();
            QVERIFY(!job.value("describe").toString().isEmpty());
            QCOMPARE(job.value("contents").toString(), job.value("describe").toString());
            const Result r =
                call(QStringLiteral("workcenter/jobauthInfo"), QStringLiteral("id=%1").arg(job.value("id").toInt()));
            QCOMPARE(r.code, 200);
            QList<int> apps;
            for (const QJsonValue &a : r.data.toArray()) {
                apps << a.toObject().value("id").toInt();
                QVERIFY(!a.toObject().value("title").toString().isEmpty());
                QVERIFY(a.toObject().value("content").isArray());
            }
            QCOMPARE(apps, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
            QCOMPARE(r.data.toArray().first().toObject().value("content").toArray().size(), 7);
        }
    }

    void jobNameRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("describe");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        // The name the job is expected to be stored under once blanks are removed.
        QTest::addColumn<QString>("stored");
        QTest::newRow("administrator with blanks")
            << QStringLiteral("管 理 员") << "x" << QStringLiteral("职位名称不能与管理员同名，请修改职位名称!") << "";
        QTest::newRow("only blanks") << QStringLiteral(" \t ") << "x" << QStringLiteral("请填写职位名称") << "";
        QTest::newRow("duplicate") << QStringLiteral("店长") << "x"
                                   << QStringLiteral("已有名为“店长”的职位，请修改职位名称！") << "";
        // Duplicates are found after blanks are stripped: " 店 长 " becomes "店长", which already
        // exists.
        QTest::newRow("duplicate once blanks go")
            << QStringLiteral(" 店 长 ") << "x" << QStringLiteral("已有名为“店长”的职位，请修改职位名称！") << "";
        QTest::newRow("comma") << QStringLiteral("店长,助理") << "x" << QStringLiteral("职位名称不能包含逗号！") << "";
        // 21 copies of one character, one past the 20-character limit named in the refusal.
        QTest::newRow("too long") << QString(21, QChar(0x5B57)) << "x" << QStringLiteral("职位名称不能超过20个字！")
                                  << "";
        QTest::newRow("no description") << QStringLiteral("助理") << "" << QStringLiteral("请填写职位描述") << "";
        // Blanks go only from the name. The description is stored exactly as sent, spaces and
        // separators included.
        QTest::newRow("accepted, blanks removed, text kept whole")
            << QStringLiteral(" 渠道 专员 ") << QStringLiteral("负责 A&B=1% 渠道+合作#") << ""
            << QStringLiteral("渠道专员");
    }

    void jobNameRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, describe);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        // Counted first so that a refusal can be shown to have added nothing.
        const int before = jobs().size();
        const Result r = call(QStringLiteral("workcenter/jobadd"),
                              QStringLiteral("name=%1&describe=%2").arg(escaped(name), escaped(describe)));
        if (!refusal.isEmpty()) {
            // Every refusal comes back as code 405 with the server's message.
            QCOMPARE(r.code, 405);
            QCOMPARE(r.message, refusal);
            QCOMPARE(jobs().size(), before);
            return;
        }
        QCOMPARE(r.code, 200);
        QCOMPARE(jobs().size(), before + 1);
        const QJsonObject added = jobNamed(stored);
        QCOMPARE(added.value("describe").toString(), describe);
        // A new job holds every application, nothing granted.
        const Result set =
            call(QStringLiteral("workcenter/jobauthInfo"), QStringLiteral("id=%1").arg(added.value("id").toInt()));
        // A new job gets all nine applications with no item selected.
        QCOMPARE(set.data.toArray().size(), 9);
        for (const QJsonValue &app : set.data.toArray()) {
            for (const QJsonValue &item : app.toObject().value("content").toArray())
                QVERIFY(!item.toObject().value("selected").toBool());
        }
    }

    // The form's body changes name and description only; the editor's body
    // changes the set only.
    void editChangesOnlyWhatItCarries()
    {
        const QJsonObject job = jobNamed(QStringLiteral("置业顾问"));
        const int id = job.value("id").toInt();
        const QJsonArray setBefore =
            call(QStringLiteral("workcenter/jobauthInfo"), QStringLiteral("id=%1").arg(id)).data.toArray();

        // A body with only name, describe and id. The stored name drops the blank ("高级顾问") but
        // keeps the same id.
        Result r = call(QStringLiteral("workcenter/jobedit"),
                        QStringLiteral("name=%1&describe=%2&id=%3")
                            .arg(escaped(QStringLiteral("高级 顾问")), escaped(QStringLiteral("带看 & 成交")))
                            .arg(id));
        QCOMPARE(r.code, 200);
        QJsonObject after = jobNamed(QStringLiteral("高级顾问"));
        QCOMPARE(after.value("id").toInt(), id);
        // Sets that named the job name it by its new name.
        QCOMPARE(sonsOf(QStringLiteral("总经理")),
                 (QStringList{QStringLiteral("区域经理"), QStringLiteral("店长"), QStringLiteral("高级顾问"),
                              QStringLiteral("行政专员"), QStringLiteral("财务")}));
        // "contents" mirrors the new description, and the name-only edit leaves the permission set
        // untouched.
        QCOMPARE(after.value("contents").toString(), QStringLiteral("带看 & 成交"));
        QCOMPARE(call(QStringLiteral("workcenter/jobauthInfo"), QStringLiteral("id=%1").arg(id)).data.toArray(),
                 setBefore);

        // The second edit sends only content. Item 0 of the first application is selected and
        // given sons "店长,高级顾问". The set read back must equal what was sent, and the description
        // must still be the one from the first edit.
        QJsonArray changed = setBefore;
        QJsonObject app = changed.at(0).toObject();
        QJsonArray items = app.value("content").toArray();
        QJsonObject item = items.at(0).toObject();
        item.insert("selected", true);
        item.insert("sons", QStringLiteral("店长,高级顾问"));
        items.replace(0, item);
        app.insert("content", items);
        changed.replace(0, app);
        const QString json = QString::fromUtf8(QJsonDocument(changed).toJson(QJsonDocument::Compact));
        r = call(QStringLiteral("workcenter/jobedit"),
                 QStringLiteral("content=%1&id=%2").arg(escaped(json), QString::number(id)));
        QCOMPARE(r.code, 200);
        QCOMPARE(call(QStringLiteral("workcenter/jobauthInfo"), QStringLiteral("id=%1").arg(id)).data.toArray(),
                 changed);
        after = jobNamed(QStringLiteral("高级顾问"));
        QCOMPARE(after.value("describe").toString(), QStringLiteral("带看 & 成交"));
    }

    void editRefusals_data()
    {
        QTest::addColumn<QString>("body"); // %1: the id of 店长
        QTest::addColumn<QString>("refusal");
        QTest::newRow("rename to the administrator") << QStringLiteral("name=管理员&describe=x&id=%1")
                                                     << QStringLiteral("职位名称不能与管理员同名，请修改职位名称!");
        QTest::newRow("rename onto another job") << QStringLiteral("name=总经理&describe=x&id=%1")
                                                 << QStringLiteral("已有名为“总经理”的职位，请修改职位名称！");
        QTest::newRow("set not an array")
            << QStringLiteral("content={}&id=%1") << QStringLiteral("权限数据格式有误，保存失败！");
        // The JSON is sent unescaped. The item inside lacks an id, which the server refuses as
        // malformed.
        QTest::newRow("item without id") << QStringLiteral(
                                                "content=[{\"id\":1,\"content\":[{\"selected\":true}]}]&id=%1")
                                         << QStringLiteral("权限数据格式有误，保存失败！");
        // This body has no %1, so the fixed id is sent as it is and names no existing job.
        QTest::newRow("unknown job") << QStringLiteral("name=甲&describe=x&id=99999")
                                     << QStringLiteral("该职位不存在或已被删除！");
        // Only an id, with neither name, describe nor content.
        QTest::newRow("nothing to change") << QStringLiteral("id=%1") << QStringLiteral("没有需要修改的内容！");
    }

    void editRefusals()
    {
        QFETCH(QString, body);
        QFETCH(QString, refusal);
        const QJsonObject job = jobNamed(QStringLiteral("店长"));
        const int id = job.value("id").toInt();
        const QJsonValue set = call(QStringLiteral("workcenter/jobauthInfo"), QStringLiteral("id=%1").arg(id)).data;
        // Bodies that contain %1 receive 店长's id. The others go out unchanged.
        const Result r =
            call(QStringLiteral("workcenter/jobedit"), body.contains(QLatin1String("%1")) ? body.arg(id) : body);
        QCOMPARE(r.code, 405);
        QCOMPARE(r.message, refusal);
        // A refused edit must leave both the job record and its set exactly as they were.
        QCOMPARE(jobNamed(QStringLiteral("店长")), job);
        QCOMPARE(call(QStringLiteral("workcenter/jobauthInfo"), QStringLiteral("id=%1").arg(id)).data, set);
    }

    void deleteRefusedWhileInUse()
    {
        // 店长 still has staff, so deleting it is refused. The regex accepts any staff count in the
        // message.
        const int id = jobNamed(QStringLiteral("店长")).value("id").toInt();
        Result r = call(QStringLiteral("workcenter/jobdelete"), QStringLiteral("id=%1").arg(id));
        QCOMPARE(r.code, 405);
        QVERIFY2(QRegularExpression(QStringLiteral("^还有\\d+名员工是“店长”职位，请先更改这些员工的职位后再删除！$"))
                     .match(r.message)
                     .hasMatch(),
                 qPrintable(r.message));
        QVERIFY(!jobNamed(QStringLiteral("店长")).isEmpty());

        // A new job without staff can be deleted. Listing it first in 区域经理's sons shows that
        // deleting it also removes it from other jobs' lists.
        QCOMPARE(call(QStringLiteral("workcenter/jobadd"), QStringLiteral("name=临时&describe=x")).code, 200);
        const int spare = jobNamed(QStringLiteral("临时")).value("id").toInt();
        const QStringList before = sonsOf(QStringLiteral("区域经理"));
        QVERIFY(setSons(QStringLiteral("区域经理"), before + QStringList{QStringLiteral("临时")}));
        r = call(QStringLiteral("workcenter/jobdelete"), QStringLiteral("id=%1").arg(spare));
        QCOMPARE(r.code, 200);
        QVERIFY(jobNamed(QStringLiteral("临时")).isEmpty());
        QCOMPARE(sonsOf(QStringLiteral("区域经理")), before);
        // Once the job is deleted, its set can no longer be read.
        QCOMPARE(call(QStringLiteral("workcenter/jobauthInfo"), QStringLiteral("id=%1").arg(spare)).code, 405);
    }

    void onlyManagersTouchJobs_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        // Every job endpoint is covered, including reading a set. Each is refused for staff.
        QTest::newRow("add") << "workcenter/jobadd" << QStringLiteral("name=越权&describe=x");
        QTest::newRow("edit") << "workcenter/jobedit" << QStringLiteral("name=越权&describe=x&id=%1");
        QTest::newRow("save set") << "workcenter/jobedit" << QStringLiteral("content=[]&id=%1");
        QTest::newRow("delete") << "workcenter/jobdelete" << QStringLiteral("id=%1");
        QTest::newRow("read set") << "workcenter/jobauthInfo" << QStringLiteral("id=%1");
    }

    void onlyManagersTouchJobs()
    {
        QFETCH(QString, path);
        QFETCH(QString, body);
        // The snapshot is taken as the manager, before switching logins.
        const QJsonObject job = jobNamed(QStringLiteral("财务"));
        const int id = job.value("id").toInt();
        const QJsonValue set = call(QStringLiteral("workcenter/jobauthInfo"), QStringLiteral("id=%1").arg(id)).data;
        const int count = jobs().size();
        // From here until the next login, the test's calls are made under the staff login.
        QVERIFY(DemoSession::login(m_base, kStaff));
        const Result r = call(path, body.contains(QLatin1String("%1")) ? body.arg(id) : body);
        QCOMPARE(r.code, 405);
        QCOMPARE(r.message, QStringLiteral("只有管理员可以管理职位和权限！"));
        // Switches back to the manager before comparing, because staff may not read sets.
        QVERIFY(DemoSession::login(m_base, kManager));
        QCOMPARE(jobs().size(), count);
        QCOMPARE(jobNamed(QStringLiteral("财务")), job);
        QCOMPARE(call(QStringLiteral("workcenter/jobauthInfo"), QStringLiteral("id=%1").arg(id)).data, set);
    }

    // The editor as a manager uses it: the jobs from a fresh cache, one item
    // changed on the module's own page, saved, and read back from the server.
    void editorSavesThroughThePlatform()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The cache object deletes itself once allLoadFinish fires. The spy waits for its first
        // loadDataSuccess, with up to 10 s allowed.
        auto *cache = new BaseMessage_SqlTable;
        QSignalSpy loaded(cache, &BaseSqlObject::loadDataSuccess);
        connect(cache, &BaseSqlObject::allLoadFinish, cache, &QObject::deleteLater);
        cache->updataSqlData(4);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);

        // A separate table object reads the refreshed cache. The position of 财务 in its job names
        // is the index the editor is given.
        const int index = BaseMessage_SqlTable().jobNames().indexOf(QStringLiteral("财务"));
        QVERIFY(index >= 0);
        const int id = jobNamed(QStringLiteral("财务")).value("id").toInt();
        AlertProbe probe;
        PermissionManageWidget editor(nullptr, index);
        // The editor loads asynchronously. The test waits until the job it loaded matches the
        // server's id for 财务.
        QTRY_COMPARE_WITH_TIMEOUT(editor.loadedJobId(), id, 10000);
        auto *page = qobject_cast<PermissionBaseWidget *>(editor.page(1));
        QVERIFY(page);
        // The item is toggled from whatever state it had, so the saved value is expected to be
        // !was.
        const bool was = page->itemBox(175)->isChecked();
        page->itemBox(175)->click();
        editor.saveButton()->click();
        QVERIFY(probe.waitForAlerts(1, 10000));
        QCOMPARE(probe.alertTexts(), QStringList{QStringLiteral("保存<财务>权限设置成功！")});

        // Read back from the server: all nine applications are still there, and item 175 of the
        // first application holds the flipped value.
        const QJsonArray saved = setOf(QStringLiteral("财务"));
        QCOMPARE(saved.size(), 9);
        bool found = false;
        for (const QJsonValue &item : saved.first().toObject().value("content").toArray()) {
            if (item.toObject().value("id").toInt() == 175) {
                QCOMPARE(item.toObject().value("selected").toBool(), !was);
                found = true;
            }
        }
        QVERIFY(found);
    }

    // Writes survive a restart of the server.
    void stateKept()
    {
        QCOMPARE(call(QStringLiteral("workcenter/jobadd"), QStringLiteral("name=留存&describe=重启后仍在")).code, 200);
        // The restart reuses m_data but may get a new port, so the base URL is read again and the
        // session is logged in anew.
        stopServer();
        QVERIFY(startServer());
        QVERIFY(DemoSession::login(m_base, kManager));
        QCOMPARE(jobNamed(QStringLiteral("留存")).value("describe").toString(), QStringLiteral("重启后仍在"));
    }
};

// Creates the application object that the widgets and NetRequestObjecet need, and runs each
// private slot as a test.
QTEST_MAIN(TestJobServer)
#include "tst_jobserver.moc"
