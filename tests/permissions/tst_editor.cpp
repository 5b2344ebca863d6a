/*
 * Qt Test suite that drives PermissionManageWidget, the per-job permission editor, against a
 * FakeServer whose replies each test scripts. initTestCase starts the server once and points every
 * base at it. init clears the script and request log and begins a session with three jobs, and
 * cleanup closes alerts and frames before removing that session. The tests check which job loads
 * first and what is requested, how changes are merged by item id, and that late or failed replies
 * never save one job's set under another job's id. They also cover the escaped save body, job
 * names with markup or ampersands, applications without a page, and how sibling module pages are
 * reused.
 */
#include "AlertProbe.h"
#include "CommonAddWidget.h"
#include "FakeServer.h"
#include "NetRequestObjecet.h"
#include "PermTestUtil.h"
#include "PermissionBaseWidget.h"
#include "PermissionManageWidget.h"
#include "SiblingLibrary.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextDocument>
#include <QUrl>
#include <QtTest>

namespace {

// Every application kind the editor meets: its own page (1), the map page
// (8), a sibling's page (2), a sibling that is not installed (9) and an
// application without a page (20). "mark" tells the jobs' sets apart; the
// note carries every character that would split a form body.
QJsonArray setFor(int jobId)
{
    // jobId changes only three things: the mark on the first two entries, item 5 of the first
    // entry and item 133 of the map entry. So setFor(1) and setFor(2) never compare equal, while
    // the entries for 9 and 20 are the same for both jobs.
    return QJsonArray{
        QJsonObject{
            {"id", 1},
            {"title", QStringLiteral("管理中心")},
            {"mark", jobId},
            {"content",
             QJsonArray{
                 QJsonObject{
                     {"id", 1}, {"selected", true}, {"range", 0}, {"bumens", "[]"}, {"sons", QStringLiteral("店长")}},
                 QJsonObject{{"id", 3}, {"selected", false}, {"range", 3}, {"bumens", "[]"}},
                 QJsonObject{{"id", 5}, {"selected", jobId == 1}}}}},
        QJsonObject{{"id", 2},
                    {"title", QStringLiteral("房源本")},
                    {"mark", jobId},
                    {"content",
                     QJsonArray{QJsonObject{{"id", 201},
                                            {"name", QStringLiteral("新增房源")},
                                            {"selected", true},
                                            {"note", "a&b=c%d+e#f"}},
                                QJsonObject{{"id", 202}, {"name", QStringLiteral("编辑房源")}, {"selected", false}}}}},
        QJsonObject{{"id", 8},
                    {"title", QStringLiteral("学区找房")},
                    {"content", QJsonArray{QJsonObject{{"id", 133}, {"selected", jobId == 2}}}}},
        QJsonObject{{"id", 9}, {"title", QStringLiteral("电子签约")}, {"content", QJsonArray{}}},
        QJsonObject{{"id", 20}, {"title", QStringLiteral("未来应用")}, {"content", QJsonArray{}}},
    };
}

// Lets authSet(), a list of variant maps, be compared with setFor output through QJsonArray
// equality.
QJsonArray toJson(const QList<QVariantMap> &list)
{
    QJsonArray a;
    for (const QVariantMap &m : list)
        a.append(QJsonObject::fromVariantMap(m));
    return a;
}

// Reads the form field "id" from the request body; toInt yields 0 when the field is missing or not
// numeric, which matches no job here.
int requestedJob(const FakeServer::Request &r)
{
    return r.formFields().value(QStringLiteral("id")).toInt();
}

// The set a save posted, decoded as a peer would.
QJsonArray postedSet(const FakeServer::Request &r)
{
    // The content value goes through one percent-decoding step before JSON parsing. A body that is
    // not a JSON array parses to an empty array, which fails every comparison against setFor.
    const QString content = r.formFields().value(QStringLiteral("content"));
    return QJsonDocument::fromJson(QUrl::fromPercentEncoding(content.toUtf8()).toUtf8()).array();
}

// Job buttons are searched before application buttons and the first exact text match wins; nullptr
// when no button has that text.
QPushButton *button(PermissionManageWidget &w, const QString &text)
{
    for (QPushButton *b : w.jobButtons() + w.appButtonList()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Only visible CommonAddWidget top-level windows are closed, through closeWidget, so no frame
// opened by one test is still up in the next.
void closeFrames()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *f = qobject_cast<CommonAddWidget *>(w); f && f->isVisible())
            f->closeWidget();
    }
}

} // namespace

class TestEditor : public QObject
{
    Q_OBJECT
private:
    // Lives for the whole run; init resets its script and request log before each test.
    FakeServer m_server;
    PermSession m_session;

    // Every jobauthInfo request is answered with setFor of the requested id. When delayForJob1 is
    // positive, only job 1's reply is held back by that amount.
    void answerSets(int delayForJob1 = 0)
    {
        m_server.on(QStringLiteral("workcenter/jobauthInfo"), [delayForJob1](const FakeServer::Request &r) {
            const int id = requestedJob(r);
            FakeServer::Reply reply = FakeServer::envelope(setFor(id));
            if (id == 1 && delayForJob1 > 0)
                reply = FakeServer::delayed(reply, delayForJob1);
            return reply;
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_server.useForAllBases();
        // Sibling module files are looked up in the directory named by KV_BIN_DIR.
        SiblingLibrary::setApplicationDir(qEnvironmentVariable("KV_BIN_DIR"));
    }

    void init()
    {
        m_server.clearScript();
        m_server.clearRequests();
        // Job order matters: editor index 0 is job 1 and index 1 is job 2, as the data rows and
        // button clicks below assume.
        m_session.begin(QJsonArray{job(1, QStringLiteral("总经理")), job(2, QStringLiteral("店长")),
                                   job(3, QStringLiteral("置业顾问"))});
    }

    void cleanup()
    {
        // Alerts and frames are closed before the short wait so their pending events run, and only
        // then is the session removed.
        AlertProbe::closeAll();
        closeFrames();
        QTest::qWait(20);
        m_session.remove();
    }

    void opensOnTheGivenJob_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("jobId");
        QTest::newRow("second") << 1 << 2;
        // Indexes outside the job list, too large or negative, fall back to the first job, id 1.
        QTest::newRow("beyond the list: first") << 7 << 1;
        QTest::newRow("negative: first") << -1 << 1;
    }

    void opensOnTheGivenJob()
    {
        QFETCH(int, index);
        QFETCH(int, jobId);
        answerSets();
        PermissionManageWidget editor(nullptr, index);
        // Loading is asynchronous, so the test polls until the reply has been applied.
        QTRY_COMPARE(editor.loadedJobId(), jobId);
        QCOMPARE(m_server.count(QStringLiteral("workcenter/jobauthInfo")), 1);
        // The download body is exactly "id=N", with no other form field.
        QCOMPARE(m_server.requestsTo(QStringLiteral("workcenter/jobauthInfo")).first().body,
                 QStringLiteral("id=%1").arg(jobId).toUtf8());
        QCOMPARE(editor.saveButton()->text(), QStringLiteral("保存<%1>设置").arg(editor.highlightedJob()->text()));
        // One application button per entry of setFor, which has five; the first is highlighted and
        // its page is a PermissionBaseWidget.
        QCOMPARE(editor.appButtonList().size(), 5);
        QCOMPARE(editor.highlightedApp(), editor.appButtonList().first());
        QVERIFY(qobject_cast<PermissionBaseWidget *>(editor.pageArea()->currentWidget()));
        // The highlighted job again: no second download.
        editor.highlightedJob()->click();
        // Clicking the already highlighted job must not start another download, so the count stays
        // 1 after the wait.
        QTest::qWait(100);
        QCOMPARE(m_server.count(QStringLiteral("workcenter/jobauthInfo")), 1);
    }

    void noJobSendsNothing()
    {
        // With no jobs, a save click sends no request and shows no alert, and the label carries no
        // job name.
        PermSession::setJobs(QJsonArray());
        AlertProbe probe;
        PermissionManageWidget editor(nullptr, 0);
        editor.saveButton()->click();
        QTest::qWait(150);
        QCOMPARE(m_server.requests().size(), 0);
        QCOMPARE(probe.alerts().size(), 0);
        QCOMPARE(editor.saveButton()->text(), QStringLiteral("保存设置"));
    }

    // Changes merged by item id: the item is replaced whole, unknown items
    // and applications are dropped, other applications stay as they were.
    void dealBackValueMergesById_data()
    {
        QTest::addColumn<int>("appId");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<int>("appIndex");  // entry whose content changes, -1 none
        QTest::addColumn<int>("itemIndex"); // item replaced by the first change
        // itemIndex is the position inside the entry's content: item id 5 is the third item of
        // entry 0, so index 2.
        QTest::newRow("whole item replaced") << 1 << R"([{"id":5,"selected":true,"extra":"x"}])" << 0 << 2;
        QTest::newRow("unknown item dropped, known one taken")
            << 2 << R"([{"id":999,"selected":true},{"id":202,"selected":true}])" << 1 << 1;
        QTest::newRow("unknown item only") << 1 << R"([{"id":999,"selected":true}])" << -1 << -1;
        QTest::newRow("unknown application") << 7 << R"([{"id":1,"selected":false}])" << -1 << -1;
        QTest::newRow("item without id") << 1 << R"([{"selected":false}])" << -1 << -1;
    }

    void dealBackValueMergesById()
    {
        QFETCH(int, appId);
        QFETCH(QString, changed);
        QFETCH(int, appIndex);
        QFETCH(int, itemIndex);
        answerSets();
        PermissionManageWidget editor(nullptr, 0);
        QTRY_COMPARE(editor.loadedJobId(), 1);
        const QList<QVariantMap> list = NetRequestObjecet::jsonToMapList(changed);
        // Called directly, without any page, to test the merge alone.
        editor.dealBackValue(appId, list);

        QJsonArray expected = setFor(1);
        if (appIndex >= 0) {
            QJsonObject app = expected.at(appIndex).toObject();
            QJsonArray content = app.value("content").toArray();
            // In the two-change row the first id, 999, is unknown, so the expected item is the
            // second. Item 202 at content index 1 of entry 1 becomes {"id":202,"selected":true}
            // and loses its name, since the whole item is replaced.
            const QVariantMap taken = list.size() > 1 ? list.at(1) : list.first();
            content.replace(itemIndex, QJsonObject::fromVariantMap(taken));
            app.insert("content", content);
            expected.replace(appIndex, app);
        }
        QCOMPARE(toJson(editor.authSet()), expected);
    }

    // Job A selected, job B clicked, A's reply arrives late: whatever B's
    // reply did, a save posts B's set under B's id, or nothing.
    void lateReplyNeverSavedUnderAnotherJob_data()
    {
        QTest::addColumn<int>("firstDelay");
        QTest::addColumn<QString>("secondReply");
        QTest::addColumn<bool>("saved");
        QTest::newRow("A late, B loaded") << 500 << "set" << true;
        QTest::newRow("A late, B failed") << 500 << "fail" << false;
        QTest::newRow("A late, B not an array") << 500 << "object" << false;
        QTest::newRow("A late, B still loading") << 500 << "hang" << false;
        QTest::newRow("A loaded, B failed") << 0 << "fail" << false;
        QTest::newRow("A loaded, B not an array") << 0 << "object" << false;
    }

    void lateReplyNeverSavedUnderAnotherJob()
    {
        QFETCH(int, firstDelay);
        QFETCH(QString, secondReply);
        QFETCH(bool, saved);
        // Job 1's reply is delayed by firstDelay. Job 2 gets one of four replies: a 500 error, an
        // object wrapping the list instead of an array, a reply held for 3000 that is still
        // pending after the 800 wait, or a plain set.
        m_server.on(QStringLiteral("workcenter/jobauthInfo"), [firstDelay, secondReply](const FakeServer::Request &r) {
            if (requestedJob(r) == 1)
                return FakeServer::delayed(FakeServer::envelope(setFor(1)), firstDelay);
            if (secondReply == QLatin1String("fail"))
                return FakeServer::envelope(QJsonValue(), 500, QStringLiteral("服务器错误"));
            if (secondReply == QLatin1String("object"))
                return FakeServer::envelope(QJsonObject{{"list", setFor(2)}});
            if (secondReply == QLatin1String("hang"))
                return FakeServer::delayed(FakeServer::envelope(setFor(2)), 3000);
            return FakeServer::envelope(setFor(2));
        });
        AlertProbe probe;
        PermissionManageWidget editor(nullptr, 0);
        // The first download must have been sent before job 2 is clicked, so that A's reply can
        // arrive after the switch.
        QTRY_COMPARE(m_server.count(QStringLiteral("workcenter/jobauthInfo")), 1);
        if (firstDelay == 0)
            QTRY_COMPARE(editor.loadedJobId(), 1);
        button(editor, QStringLiteral("店长"))->click();
        QTRY_COMPARE(m_server.count(QStringLiteral("workcenter/jobauthInfo")), 2);
        QTest::qWait(800); // A's reply has come and gone
        // The current job follows the click at once, whether or not job 2's set arrived.
        QCOMPARE(editor.currentJobId(), 2);

        editor.saveButton()->click();
        if (saved) {
            QTRY_COMPARE(m_server.count(QStringLiteral("workcenter/jobedit")), 1);
            const FakeServer::Request post = m_server.requestsTo(QStringLiteral("workcenter/jobedit")).first();
            // The posted id and set must both belong to job 2, proving A's late reply neither
            // overwrote the set nor the id.
            QCOMPARE(post.formFields().value(QStringLiteral("id")), QStringLiteral("2"));
            QCOMPARE(postedSet(post), setFor(2));
            QVERIFY(probe.waitForAlerts(1));
            QCOMPARE(probe.alertTexts(), QStringList{QStringLiteral("保存<店长>权限设置成功！")});
        } else {
            QVERIFY(probe.waitForAlerts(1));
            // Every row without a usable set for job 2 must refuse with the not-yet-loaded notice
            // and post nothing.
            QCOMPARE(probe.alertTexts(), QStringList{QStringLiteral("该职位的权限尚未加载完成，请稍后再保存！")});
            QTest::qWait(100);
            QCOMPARE(m_server.count(QStringLiteral("workcenter/jobedit")), 0);
        }
    }

    // The saved body carries every application, the page's change merged,
    // with the text escaped so it reaches the server unchanged.
    void saveSendsTheWholeSet()
    {
        answerSets();
        AlertProbe probe;
        PermissionManageWidget editor(nullptr, 0);
        editor.resize(900, 640);
        editor.show();
        QTRY_COMPARE(editor.loadedJobId(), 1);
        auto *page = qobject_cast<PermissionBaseWidget *>(editor.page(1));
        QVERIFY(page);
        // itemBox(3) is item id 3, content index 1 of entry 0, which starts unselected; the
        // expected set below flips exactly that item's selected flag.
        page->itemBox(3)->click();
        // Another application and back: the change is still shown.
        button(editor, QStringLiteral("学区找房"))->click();
        // Switching to the map page and back must keep the checked state on the first page.
        QVERIFY(editor.pageArea()->currentWidget() == editor.page(8));
        button(editor, QStringLiteral("管理中心"))->click();
        QVERIFY(page->itemBox(3)->isChecked());

        editor.saveButton()->click();
        QTRY_COMPARE(m_server.count(QStringLiteral("workcenter/jobedit")), 1);
        const FakeServer::Request post = m_server.requestsTo(QStringLiteral("workcenter/jobedit")).first();
        // The note "a&b=c%d+e#f" must not appear raw, or its & and = would split the form body.
        QVERIFY(!post.body.contains("a&b"));
        // The body carries only the content and id fields.
        QCOMPARE(post.formFields().keys(), (QStringList{QStringLiteral("content"), QStringLiteral("id")}));
        QJsonArray expected = setFor(1);
        QJsonObject app = expected.at(0).toObject();
        QJsonArray content = app.value("content").toArray();
        QJsonObject item = content.at(1).toObject();
        item.insert("selected", true);
        content.replace(1, item);
        app.insert("content", content);
        expected.replace(0, app);
        QCOMPARE(postedSet(post), expected);
        QVERIFY(probe.waitForAlerts(1));
        QCOMPARE(probe.alertTexts(), QStringList{QStringLiteral("保存<总经理>权限设置成功！")});
    }

    // A job name that reads like markup is shown as typed, on the button
    // and in the saved notice.
    void jobNameShownAsText()
    {
        // Job 1 is named "b" so the label contains "<b>", and job 2 contains an ampersand.
        PermSession::setJobs(QJsonArray{job(1, QStringLiteral("b")), job(2, QStringLiteral("A&B"))});
        answerSets();
        AlertProbe probe;
        PermissionManageWidget editor(nullptr, 0);
        QTRY_COMPARE(editor.loadedJobId(), 1);
        QCOMPARE(editor.saveButton()->text(), QStringLiteral("保存<b>设置"));
        // A button shows a single & as a mnemonic marker, so the text holds it doubled to display
        // "A&B".
        QCOMPARE(editor.jobButtons().at(1)->text(), QStringLiteral("A&&B"));
        editor.saveButton()->click();
        QVERIFY(probe.waitForAlerts(1));
        // What the alert's label shows: it reads the text as HTML only when
        // it looks like HTML.
        const QString text = probe.alertTexts().first();
        QTextDocument shown;
        // Both an HTML-escaped notice and a plain-text notice pass, as long as the label displays
        // the literal "<b>".
        if (Qt::mightBeRichText(text))
            shown.setHtml(text);
        else
            shown.setPlainText(text);
        QCOMPARE(shown.toPlainText(), QStringLiteral("保存<b>权限设置成功！"));
    }

    void applicationsWithoutAPage()
    {
        answerSets();
        AlertProbe probe;
        PermissionManageWidget editor(nullptr, 0);
        QTRY_COMPARE(editor.loadedJobId(), 1);
        // Kept to prove that clicking an application that is not installed leaves the shown page
        // unchanged.
        QWidget *before = editor.pageArea()->currentWidget();
        // Not installed: nothing shown, nothing said.
        button(editor, QStringLiteral("电子签约"))->click();
        QTest::qWait(100);
        QCOMPARE(editor.pageArea()->currentWidget(), before);
        QCOMPARE(probe.alerts().size(), 0);
        button(editor, QStringLiteral("未来应用"))->click();
        // An application with no page at all answers with a notice instead.
        QVERIFY(probe.waitForAlerts(1));
        QCOMPARE(probe.alertTexts(), QStringList{QStringLiteral("即将开放，敬请期待！")});
    }

    void switchingJobsNeverShowsThePreviousJobsPage()
    {
        m_server.on(QStringLiteral("workcenter/jobauthInfo"), [](const FakeServer::Request &r) {
            if (requestedJob(r) == 1)
                return FakeServer::envelope(setFor(1));
            // The next job's first application has no page on this machine.
            return FakeServer::envelope(QJsonArray{setFor(2).at(3), setFor(2).at(0)});
        });
        PermissionManageWidget editor(nullptr, 0);
        QTRY_COMPARE(editor.loadedJobId(), 1);
        QCOMPARE(editor.pageArea()->currentWidget(), editor.page(1));
        button(editor, QStringLiteral("店长"))->click();
        QTRY_COMPARE(editor.loadedJobId(), 2);
        // Although job 2's set contains application 1, the previous job's page must not stay on
        // screen; index 0 of the page area is shown instead.
        QVERIFY(editor.pageArea()->currentWidget() != editor.page(1));
        QCOMPARE(editor.pageArea()->currentIndex(), 0);
        // The set is exactly job 2's reply, two entries, with nothing carried over from job 1.
        QCOMPARE(toJson(editor.authSet()), (QJsonArray{setFor(2).at(3), setFor(2).at(0)}));
    }

    // A sibling's page is made once and reused for the next job; its
    // changes land in the set of the job shown now.
    void siblingPageFollowsTheJob()
    {
        answerSets();
        PermissionManageWidget editor(nullptr, 0);
        editor.resize(900, 640);
        editor.show();
        QTRY_COMPARE(editor.loadedJobId(), 1);
        button(editor, QStringLiteral("房源本"))->click();
        QWidget *page = editor.page(2);
        // The sibling module for application 2 must have put its page into the slot when the
        // button was clicked.
        QVERIFY2(page, "kv_listings did not fill its slot");
        QCOMPARE(editor.pageArea()->currentWidget(), page);
        const int pages = editor.pageArea()->count();

        button(editor, QStringLiteral("店长"))->click();
        QTRY_COMPARE(editor.loadedJobId(), 2);
        button(editor, QStringLiteral("房源本"))->click();
        QCOMPARE(editor.page(2), page);
        // Same page pointer and an unchanged page count mean no second page was added for job 2.
        QCOMPARE(editor.pageArea()->count(), pages);
        // Check boxes are named after item ids; item 202 is unselected in job 2's set.
        auto *box = page->findChild<QCheckBox *>(QStringLiteral("checkBox_item_202"));
        QVERIFY(box && !box->isChecked());
        box->click();
        const QVariantMap app2 = editor.authSet().at(1);
        // mark 2 shows the change landed in job 2's set, not in job 1's.
        QCOMPARE(app2.value("mark").toInt(), 2);
        const QVariantMap item = app2.value("content").toList().at(1).toMap();
        QCOMPARE(item.value("selected").toBool(), true);
        // The name is kept because the sibling reports the whole item, not only the changed key.
        QCOMPARE(item.value("name").toString(), QStringLiteral("编辑房源"));
    }

    // The stand-in modules as the editor calls them: the page goes into the
    // slot once, each call refills it and reports to that call's callback.
    void siblingExportReusesItsPage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("appId");
        QTest::newRow("listings") << "kv_listings.dll"
                                  << "initAutuView" << 2;
        QTest::newRow("estates") << "kv_estates.dll"
                                 << "initAutuView" << 4;
        QTest::newRow("shared stock, cloud") << "kv_sharedstock.dll"
                                             << "initAutuView_cloud" << 6;
        QTest::newRow("shared stock, city") << "kv_sharedstock.dll"
                                            << "initAutuView_city" << 7;
    }

    void siblingExportReusesItsPage()
    {
        QFETCH(QString, file);
        QFETCH(QString, entry);
        QFETCH(int, appId);
        // Applications 6 and 7 share one module file and differ only in their entry point.
        QCOMPARE(PermissionManageWidget::moduleFileOf(appId), file);
        QCOMPARE(PermissionManageWidget::entryPointOf(appId), entry.toLatin1());
        auto fn = reinterpret_cast<SiblingExports::InitAutuViewFn>(
            SiblingLibrary::resolve(file, entry.toLatin1().constData(), SiblingLibrary::Quiet));
        QVERIFY(fn);

        // The callbacks are captureless lambdas so they can convert to a plain function pointer; a
        // static list is the only state they can reach, hence the clear for each data row.
        static QList<QPair<QString, void *>> calls;
        calls.clear();
        auto first = [](QString json, void *context) { calls << qMakePair(QStringLiteral("first:") + json, context); };
        auto second = [](QString json, void *context) {
            calls << qMakePair(QStringLiteral("second:") + json, context);
        };
        QWidget editor;
        QStackedWidget stack(&editor);
        QWidget *slot = nullptr;
        // a and b serve only as distinct context addresses, so the test can tell which call's
        // context a report carries.
        int a = 0;
        int b = 0;
        const QVariantList jobA{QVariantMap{{"id", 11}, {"name", "one"}, {"selected", true}, {"scope", 3}},
                                QVariantMap{{"id", 12}, {"name", "two"}, {"selected", false}}};
        const QVariantList jobB{QVariantMap{{"id", 11}, {"name", "one"}, {"selected", false}, {"scope", 1}}};
        fn(&editor, &stack, &slot, jobA, first, &a);
        QVERIFY(slot);
        QWidget *page = slot;
        QCOMPARE(stack.count(), 1);
        QCOMPARE(stack.currentWidget(), page);
        // One check box per item of jobA, which has two.
        QCOMPARE(page->findChildren<QCheckBox *>().size(), 2);

        fn(&editor, &stack, &slot, jobB, second, &b);
        QCOMPARE(slot, page);
        QCOMPARE(stack.count(), 1);
        // Polled, because the first call's boxes may not be gone at once.
        QTRY_COMPARE(page->findChildren<QCheckBox *>().size(), 1);
        auto *box = page->findChild<QCheckBox *>(QStringLiteral("checkBox_item_11"));
        QVERIFY(box && !box->isChecked());
        box->click();
        // Only the second call's callback, with &b as context, is reported; the first call's
        // callback is no longer used.
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().second, static_cast<void *>(&b));
        QVERIFY(calls.first().first.startsWith(QStringLiteral("second:")));
        // The whole item, every key of it, not only what changed.
        const QList<QVariantMap> reported = NetRequestObjecet::jsonToMapList(calls.first().first.mid(7));
        QCOMPARE(reported.size(), 1);
        // jobB's item with scope 1, not jobA's 3, and selected now true after the click.
        QCOMPARE(reported.first(), (QVariantMap{{"id", 11}, {"name", "one"}, {"selected", true}, {"scope", 1}}));
    }
};

// Builds the application object that the widgets need and runs every private slot as a test.
QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
