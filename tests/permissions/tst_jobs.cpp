/*
 * Drives the job-management pages against a scripted FakeServer: the add/edit form's checks and
 * request bodies, the job list, deleting a job after a confirmation, and the path from the home
 * page to the permission editor and back. init rescripts the server before each test, and the
 * jobposts handler returns whatever m_jobs holds at that moment, so a handler that edits m_jobs
 * changes what the next refresh lists. Alerts are caught by AlertProbe. Pages open their forms in
 * top-level CommonAddWidget frames, which openFrames finds. cleanup closes every alert and frame
 * so that each test starts with none visible.
 */
#include "AcountSet_AddJobWidget.h"
#include "AcountSet_JobListView.h"
#include "AcountSet_JobView.h"
#include "AlertProbe.h"
#include "AlertWidget.h"
#include "CommonAddWidget.h"
#include "FakeServer.h"
#include "ManagerMainPageWidget.h"
#include "OmitLabel.h"
#include "PermTestUtil.h"
#include "PermissionManageWidget.h"
#include "ScrollListWidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {
// Tests count these frames to tell when a page has opened or closed one. Hidden frames are
// skipped, so a frame that has been closed no longer counts even if it still exists.
QList<CommonAddWidget *> openFrames()
{
    QList<CommonAddWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *f = qobject_cast<CommonAddWidget *>(w); f && f->isVisible())
            out << f;
    }
    return out;
}

// Returns the rows' "label_name" texts in row order. Every row must carry that label, because a
// null findChild result would be dereferenced.
QStringList rowNames(AcountSet_JobView &page)
{
    QStringList out;
    for (AcountSet_JobListView *r : page.rows())
        out << r->findChild<QLabel *>(QStringLiteral("label_name"))->text();
    return out;
}
} // namespace

class TestJobs : public QObject
{
    Q_OBJECT
private:
    // Started once and shared by all tests. Its script and request log are reset in init.
    FakeServer m_server;
    PermSession m_session;
    // The server-side job list. It is rebuilt in init and changed by the add and delete handlers
    // so that later refreshes see the change.
    QJsonArray m_jobs;

private slots:
    void initTestCase()
    {
        // A failed start stops the whole run here rather than failing each test separately.
        QVERIFY(m_server.start());
        m_server.useForAllBases();
    }

    void init()
    {
        // Clears the handlers and recorded requests so that count(path) starts at zero in every
        // test.
        m_server.clearScript();
        m_server.clearRequests();
        // Ids 1 to 3 in row order, so row i holds job i+1. For example, row 2 is 置业顾问 with id 3.
        m_jobs = QJsonArray{job(1, QStringLiteral("总经理"), QStringLiteral("全面负责")),
                            job(2, QStringLiteral("店长"), QStringLiteral("门店经营")),
                            job(3, QStringLiteral("置业顾问"), QStringLiteral("带看成交"))};
        // The job list follows the server's state, like the real one.
        m_server.on(QStringLiteral("workcenter/jobposts"),
                    [this](const FakeServer::Request &) { return FakeServer::envelope(m_jobs); });
        m_session.begin(QJsonArray());
    }

    void cleanup()
    {
        // A leftover alert or frame would be counted by the next test's probe or openFrames. The
        // short wait lets the closes take effect before the session is removed.
        AlertProbe::closeAll();
        for (CommonAddWidget *f : openFrames())
            f->closeWidget();
        QTest::qWait(20);
        m_session.remove();
    }

    // The form validates, strips every blank from the name and escapes
    // what would split the body; nothing goes out after a refusal.
    void submitChecksAndSends_data()
    {
        // An id of 0 means the add form and a positive id means the edit form for that job. An
        // empty alert means the submit must go out, and path and body then give the expected
        // request.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("describe");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::newRow("blank name") << "   "
                                    << "x" << 0 << QStringLiteral("请填写职位名称") << ""
                                    << "";
        // Blanks and a tab are stripped before the administrator check, so " 管 理\t员 " is refused
        // like the bare name.
        QTest::newRow("administrator with blanks") << QStringLiteral(" 管 理\t员 ") << QStringLiteral("说明") << 0
                                                   << QStringLiteral("职位名称不能与管理员同名，请修改职位名称!") << ""
                                                   << "";
        QTest::newRow("empty description")
            << QStringLiteral("店长") << "" << 0 << QStringLiteral("请填写职位描述") << ""
            << "";
        // Only the name loses its blanks: " 区域 经理 " is sent as "区域经理". The all-blank description "
        // " is sent as it is and, unlike the empty one, is not refused.
        QTest::newRow("blanks removed, blank description kept")
            << QStringLiteral(" 区域 经理 ") << "  " << 0 << ""
            << "workcenter/jobadd" << QStringLiteral("name=区域经理&describe=  ");
        // The body is form-encoded, so & = % + # inside values become %26 %3D %25 %2B %23. This
        // keeps "&id=1" in the description from being read as a separate field.
        QTest::newRow("separators escaped")
            << QStringLiteral("A&B=C") << QStringLiteral("50%+&id=1#x") << 0 << ""
            << "workcenter/jobadd" << QStringLiteral("name=A%26B%3DC&describe=50%25%2B%26id%3D1%23x");
        // The edit path goes to jobedit and appends id=7 after the two text fields.
        QTest::newRow("edit carries the id") << QStringLiteral("店长") << QStringLiteral("门店") << 7 << ""
                                             << "workcenter/jobedit" << QStringLiteral("name=店长&describe=门店&id=7");
    }

    void submitChecksAndSends()
    {
        QFETCH(QString, name);
        QFETCH(QString, describe);
        QFETCH(int, id);
        QFETCH(QString, alert);
        QFETCH(QString, path);
        QFETCH(QString, body);
        AlertProbe probe;
        AcountSet_AddJobWidget form;
        // setData puts the form in edit mode with the old values. The fields are overwritten next,
        // so only the id reaches the body.
        if (id > 0)
            form.setData(QStringLiteral("旧名"), QStringLiteral("旧说明"), id);
        form.findChild<QLineEdit *>(QStringLiteral("nameLineEdit"))->setText(name);
        form.findChild<QLineEdit *>(QStringLiteral("desLineEdit"))->setText(describe);
        // The spies are attached before the click so that a signal emitted during the click is
        // still counted.
        QSignalSpy added(&form, &AcountSet_AddJobWidget::addSuccess);
        QSignalSpy edited(&form, &AcountSet_AddJobWidget::editSuccss);
        form.findChild<QToolButton *>(QStringLiteral("sureToolButton"))->click();
        if (!alert.isEmpty()) {
            QVERIFY(probe.waitForAlerts(1));
            QCOMPARE(probe.alerts().first().kind, int(AlertWidget::Warning));
            QCOMPARE(probe.alertTexts(), QStringList{alert});
            // After a refusal, wait a little so that a late request would show up, then require
            // that nothing reached the server.
            QTest::qWait(50);
            QCOMPARE(m_server.requests().size(), 0);
            return;
        }
        // The request is asynchronous, so poll until exactly one has reached the expected path.
        QTRY_COMPARE(m_server.count(path), 1);
        QCOMPARE(QString::fromUtf8(m_server.requestsTo(path).first().body), body);
        QVERIFY(probe.waitForAlerts(1));
        QCOMPARE(probe.alertTexts(),
                 QStringList{id > 0 ? QStringLiteral("修改职位成功!") : QStringLiteral("添加职位成功!")});
        // Exactly one of the two signals fires, chosen by whether the form was editing (id > 0) or
        // adding.
        QCOMPARE(added.count(), id > 0 ? 0 : 1);
        QCOMPARE(edited.count(), id > 0 ? 1 : 0);
    }

    void refusedSubmitKeepsTheFormOpen()
    {
        AlertProbe probe;
        // jobadd answers code 405 with a message. The form must show that message as an alert and
        // must not close.
        m_server.on(QStringLiteral("workcenter/jobadd"),
                    FakeServer::envelope(QJsonValue(), 405, QStringLiteral("已有名为“店长”的职位，请修改职位名称！")));
        AcountSet_JobView page;
        // The page's add button opens the form inside a new frame, which is the only frame
        // present.
        page.findChild<QPushButton *>(QStringLiteral("addStoreBtn"))->click();
        QTRY_COMPARE(openFrames().size(), 1);
        auto *form = openFrames().first()->findChild<AcountSet_AddJobWidget *>();
        QVERIFY(form);
        form->findChild<QLineEdit *>(QStringLiteral("nameLineEdit"))->setText(QStringLiteral("店长"));
        form->findChild<QLineEdit *>(QStringLiteral("desLineEdit"))->setText(QStringLiteral("x"));
        form->findChild<QToolButton *>(QStringLiteral("sureToolButton"))->click();
        QVERIFY(probe.waitForAlerts(1));
        QCOMPARE(probe.alertTexts(), QStringList{QStringLiteral("已有名为“店长”的职位，请修改职位名称！")});
        // Still one frame, and the typed name is still there, so the user can correct it and
        // submit again.
        QCOMPARE(openFrames().size(), 1);
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("nameLineEdit"))->text(), QStringLiteral("店长"));
    }

    void listComesFromTheRefreshedCache()
    {
        AcountSet_JobView page;
        page.show();
        // Showing the page triggers exactly one jobposts fetch, and its three jobs become three
        // rows.
        QTRY_COMPARE(page.rows().size(), 3);
        QCOMPARE(m_server.count(QStringLiteral("workcenter/jobposts")), 1);
        QCOMPARE(rowNames(page),
                 (QStringList{QStringLiteral("总经理"), QStringLiteral("店长"), QStringLiteral("置业顾问")}));
        // The row's description comes from the job's "describe" field; OmitLabel::fullText is what
        // is compared.
        QCOMPARE(page.rows().at(1)->findChild<OmitLabel *>(QStringLiteral("label_contents"))->fullText(),
                 QStringLiteral("门店经营"));
        // The third row's "设置" asks for the third job's permissions.
        QSignalSpy auth(&page, &AcountSet_JobView::jobAuthSet);
        page.rows().at(2)->findChild<QPushButton *>(QStringLiteral("pushButton_auth"))->click();
        QCOMPARE(auth.count(), 1);
        // jobAuthSet carries the row index (2), not the job id (3).
        QCOMPARE(auth.first().first().toInt(), 2);
        // "编辑" opens the edit form pre-filled from "describe".
        page.rows().at(1)->findChild<QPushButton *>(QStringLiteral("pushButton_edit"))->click();
        QTRY_COMPARE(openFrames().size(), 1);
        auto *form = openFrames().first()->findChild<AcountSet_AddJobWidget *>();
        // Row 1 is 店长, so the edit form holds that job's id 2, its name and its description.
        QCOMPARE(form->jobId(), 2);
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("nameLineEdit"))->text(), QStringLiteral("店长"));
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("desLineEdit"))->text(), QStringLiteral("门店经营"));
    }

    void emptyListKeepsTheHeader()
    {
        // m_jobs is emptied before the page exists, so its first fetch returns no jobs.
        m_jobs = QJsonArray();
        AcountSet_JobView page;
        page.show();
        QTRY_COMPARE(m_server.count(QStringLiteral("workcenter/jobposts")), 1);
        // The list still reaches page 1 with zero rows, and the header label stays visible.
        QTRY_COMPARE(page.listWidget()->currentPage(), 1);
        QCOMPARE(page.rows().size(), 0);
        QVERIFY(page.findChild<QLabel *>(QStringLiteral("label_header_name"))->isVisible());
    }

    void addedJobAppearsAfterRefresh()
    {
        AlertProbe probe;
        // The add handler appends job 9 to m_jobs, so the refresh that follows a successful add
        // sees four jobs.
        m_server.on(QStringLiteral("workcenter/jobadd"), [this](const FakeServer::Request &) {
            m_jobs.append(job(9, QStringLiteral("区域经理"), QStringLiteral("大区")));
            return FakeServer::envelope(QJsonObject{{"id", 9}});
        });
        AcountSet_JobView page;
        page.show();
        QTRY_COMPARE(page.rows().size(), 3);
        page.addJob();
        QTRY_COMPARE(openFrames().size(), 1);
        auto *form = openFrames().first()->findChild<AcountSet_AddJobWidget *>();
        form->findChild<QLineEdit *>(QStringLiteral("nameLineEdit"))->setText(QStringLiteral("区域经理"));
        form->findChild<QLineEdit *>(QStringLiteral("desLineEdit"))->setText(QStringLiteral("大区"));
        form->findChild<QToolButton *>(QStringLiteral("sureToolButton"))->click();
        // On success the page fetches jobposts a second time and closes the form's frame. The new
        // job is last because it was appended.
        QTRY_COMPARE(page.rows().size(), 4);
        QTRY_COMPARE(openFrames().size(), 0);
        QCOMPARE(rowNames(page).last(), QStringLiteral("区域经理"));
        QCOMPARE(m_server.count(QStringLiteral("workcenter/jobposts")), 2);
    }

    void deleteAsksThenRefreshes_data()
    {
        // confirm chooses the probe's answer to the confirmation tip. serverAccepts chooses
        // whether jobdelete succeeds or returns the in-use refusal.
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("serverAccepts");
        QTest::addColumn<QStringList>("after");
        const QStringList all{QStringLiteral("总经理"), QStringLiteral("店长"), QStringLiteral("置业顾问")};
        QTest::newRow("cancelled") << false << true << all;
        QTest::newRow("refused: job in use") << true << false << all;
        QTest::newRow("deleted") << true << true << QStringList{QStringLiteral("总经理"), QStringLiteral("置业顾问")};
    }

    void deleteAsksThenRefreshes()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, serverAccepts);
        QFETCH(QStringList, after);
        m_server.on(QStringLiteral("workcenter/jobdelete"), [this, serverAccepts](const FakeServer::Request &) {
            if (!serverAccepts)
                return FakeServer::envelope(
                    QJsonValue(), 405, QStringLiteral("还有3名员工是“店长”职位，请先更改这些员工的职位后再删除！"));
            // Index 1 is job id 2, the job in row 1 that the test deletes.
            m_jobs.removeAt(1);
            return FakeServer::envelope(QJsonValue());
        });
        AcountSet_JobView page;
        page.show();
        QTRY_COMPARE(page.rows().size(), 3);
        // The probe is created only after the rows load, and it answers the delete confirmation
        // with Sure or Cancel.
        AlertProbe probe(confirm ? AlertProbe::Sure : AlertProbe::Cancel);
        page.rows().at(1)->findChild<QPushButton *>(QStringLiteral("pushButton_delete"))->click();
        QVERIFY(probe.waitForAlerts(1));
        QCOMPARE(probe.alertTexts().first(), QStringLiteral("您确定要删除该职位吗？删除前请更改所有该职位员工身份！"));
        QCOMPARE(probe.alerts().first().kind, int(AlertWidget::Tip));
        if (!confirm) {
            // After Cancel, wait long enough that a stray request would show up. No jobdelete may
            // be sent and the rows stay the same.
            QTest::qWait(100);
            QCOMPARE(m_server.count(QStringLiteral("workcenter/jobdelete")), 0);
            QCOMPARE(rowNames(page), after);
            return;
        }
        QTRY_COMPARE(m_server.count(QStringLiteral("workcenter/jobdelete")), 1);
        // Row 1's job id goes out as the only field.
        QCOMPARE(m_server.requestsTo(QStringLiteral("workcenter/jobdelete")).first().body, QByteArray("id=2"));
        if (serverAccepts) {
            // An accepted delete makes the page fetch jobposts again, and the deleted row
            // disappears.
            QTRY_COMPARE(m_server.count(QStringLiteral("workcenter/jobposts")), 2);
            QTRY_COMPARE(rowNames(page), after);
        } else {
            // The request object shows the server's reason; the list stays.
            QVERIFY(probe.waitForAlerts(2));
            QVERIFY(probe.alertTexts().last().contains(QStringLiteral("请先更改这些员工的职位")));
            // A refused delete does not refetch, so the count stays at the single initial fetch.
            QCOMPARE(m_server.count(QStringLiteral("workcenter/jobposts")), 1);
            QCOMPARE(rowNames(page), after);
        }
    }

    // The home page's shortcuts: 职位管理, then a row's "设置" opens 权限设置
    // on that job, and "管理角色>" leads back to 职位管理.
    void homeShortcutsLeadFromJobsToPermissions()
    {
        // jobauthInfo returns an empty set, so the editor can load without any permission data.
        m_server.on(QStringLiteral("workcenter/jobauthInfo"), FakeServer::envelope(QJsonArray()));
        ManagerMainPageWidget home;
        // The test expects this item to open the frame titled 职位管理 whose content is the job list.
        home.clickPushButtonItem(9);
        QTRY_COMPARE(openFrames().size(), 1);
        CommonAddWidget *frame = openFrames().first();
        QCOMPARE(frame->findChild<QLabel *>(QStringLiteral("label_title"))->text(), QStringLiteral("职位管理"));
        auto *jobs = qobject_cast<AcountSet_JobView *>(frame->contentWidgetPtr());
        QVERIFY(jobs);
        QTRY_COMPARE(jobs->rows().size(), 3);
        jobs->rows().at(2)->findChild<QPushButton *>(QStringLiteral("pushButton_auth"))->click();
        // The auth button replaces the job frame with the editor's frame instead of adding a
        // second one: still one frame, but a different one.
        QTRY_VERIFY(openFrames().size() == 1 && openFrames().first() != frame);
        frame = openFrames().first();
        QCOMPARE(frame->findChild<QLabel *>(QStringLiteral("label_title"))->text(), QStringLiteral("权限设置"));
        auto *editor = qobject_cast<PermissionManageWidget *>(frame->contentWidgetPtr());
        QVERIFY(editor);
        // The editor opens on index 2, the same index the row's signal carried. Its save button
        // names the job, and it requests that job's set with id=3.
        QCOMPARE(editor->currentJobIndex(), 2);
        QCOMPARE(editor->saveButton()->text(), QStringLiteral("保存<置业顾问>设置"));
        QTRY_COMPARE(m_server.count(QStringLiteral("workcenter/jobauthInfo")), 1);
        QCOMPARE(m_server.requestsTo(QStringLiteral("workcenter/jobauthInfo")).first().body, QByteArray("id=3"));

        // This button leads back to 职位管理, again by replacing the frame.
        editor->findChild<QPushButton *>(QStringLiteral("pushButton_jobManager"))->click();
        QTRY_VERIFY(openFrames().size() == 1 && openFrames().first() != frame);
        QCOMPARE(openFrames().first()->findChild<QLabel *>(QStringLiteral("label_title"))->text(),
                 QStringLiteral("职位管理"));
        // "取消" closes the editor's frame.
        home.clickPushButtonItem(3);
        // This item opens a second frame next to the first. The editor's frame is found by the
        // type of its content rather than by its position in the list.
        QTRY_COMPARE(openFrames().size(), 2);
        CommonAddWidget *editorFrame = nullptr;
        for (CommonAddWidget *f : openFrames()) {
            if (qobject_cast<PermissionManageWidget *>(f->contentWidgetPtr()))
                editorFrame = f;
        }
        QVERIFY(editorFrame);
        editorFrame->findChild<QPushButton *>(QStringLiteral("pushButton_cancel"))->click();
        QTRY_COMPARE(openFrames().size(), 1);
    }
};

// Creates the application object that the widgets need and runs each private slot as a test.
QTEST_MAIN(TestJobs)
#include "tst_jobs.moc"
