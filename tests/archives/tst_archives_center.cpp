// The archive settings page and its field editor as the control center
// opens them over the tab container.
#include "AlertProbe.h"
#include "CustomTabWidget.h"
#include "DataCenter.h"
#include "FakeServer.h"
#include "FieldManagerEditMessageWidget.h"
#include "FieldManagerStackWidget.h"
#include "HostSettings.h"
#include "ManagerControlCenter.h"
#include "StaffFileFieldMangerWidget.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Qt Test fixture for the control center's archive-settings page. Each test function gets a fresh
// top-level window and tab container, and every request goes to an in-process FakeServer.
class TestArchivesCenter : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase. In init, useForAllBases points every base URL at it, so the
    // control center's catalogue and save requests are answered and counted here.
    FakeServer m_server;
    // Owns m_tabs and, by parenting, anything laid over the tabs, so the single delete in cleanup
    // removes the page and any editor still open.
    QWidget *m_main = nullptr;
    CustomTabWidget *m_tabs = nullptr;
    AlertProbe *m_probe = nullptr;

    // Only direct children of the tab container are returned, so a size of 1 means exactly one
    // editor was laid over the tabs, not one nested inside the page.
    QList<FieldManagerEditMessageWidget *> editors() const
    {
        return m_tabs->findChildren<FieldManagerEditMessageWidget *>(QString(), Qt::FindDirectChildrenOnly);
    }

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }
    void init()
    {
        // The session, base URLs and request log are reset per test, so the request counts
        // compared below start from zero.
        DataCenter::resetSession();
        m_server.useForAllBases();
        m_server.clearRequests();
        // One group, sys01, that allows adding fields and has no fields yet. The staff and
        // department catalogue paths get the same answer.
        const QJsonArray groups{QJsonObject{
            {"groupName", "岗位信息"}, {"groupId", "sys01"}, {"fieldadd", true}, {"fieldList", QJsonArray{}}}};
        m_server.on("archives/customFieldSetting/getFieldListV2", FakeServer::envelope(groups));
        m_server.on("omp/customFieldSetting/getFieldListV2", FakeServer::envelope(groups));
        // The save endpoint answers an empty success envelope, which is enough for the editor to
        // report success.
        m_server.on("archives/customFieldSetting/addFieldWithContact", FakeServer::envelope(QJsonValue()));
        m_probe = new AlertProbe(AlertProbe::Know, this);
        m_main = new QWidget;
        m_main->resize(1200, 800);
        m_tabs = new CustomTabWidget(m_main);
        m_tabs->setGeometry(0, 40, 1200, 760);
        m_main->show();
        // These globals must point at this window and tab bar before any ManagerControlCenter is
        // built, because the tests compare its tab against m_tabs.
        DataCenter::MainWindowWidget = m_main;
        DataCenter::KVTabBar = m_tabs;
    }
    void cleanup()
    {
        // Alerts are closed before the window goes, and the globals are cleared after it, so no
        // later test reaches a deleted widget through DataCenter.
        delete m_probe;
        AlertProbe::closeAll();
        delete m_main;
        m_main = nullptr;
        DataCenter::KVTabBar = nullptr;
        DataCenter::MainWindowWidget = nullptr;
        HostSettings::resetDefaults();
    }

    // A second loadFieldManager must reuse the open tab, not add one. The catalogue is fetched
    // once, and QTRY waits because the request is asynchronous.
    void archiveSettingsTabIsTheRealPage()
    {
        ManagerControlCenter center;
        center.loadFieldManager();
        auto *page = qobject_cast<FieldManagerStackWidget *>(center.fieldManagerPage());
        QVERIFY(page);
        QCOMPARE(m_tabs->currentWidget(), page);
        QCOMPARE(m_tabs->tabText(m_tabs->currentIndex()), QStringLiteral("档案设置"));
        center.loadFieldManager();
        QCOMPARE(m_tabs->count(), 1);
        QTRY_COMPARE(m_server.count("archives/customFieldSetting/getFieldListV2"), 1);
    }

    // "新增" on a group opens the editor over the tabs, set up for that
    // group; a successful save closes it and reloads the tab shown.
    void addOpensTheEditorAndSaveReloads()
    {
        ManagerControlCenter center;
        center.loadFieldManager();
        auto *page = qobject_cast<FieldManagerStackWidget *>(center.fieldManagerPage());
        // The page must have built its one block from the canned catalogue before an add is
        // signalled for that group.
        QTRY_COMPARE(page->staffContent()->blocks().size(), 1);
        // The signal is emitted directly with type 0, the group name and the group id, as the
        // group's add button would send it.
        emit page->addItem(0, QStringLiteral("岗位信息"), QStringLiteral("sys01"));
        QCOMPARE(editors().size(), 1);
        // A QPointer lets the test see the editor being deleted after a successful save without
        // holding a dangling pointer.
        QPointer<FieldManagerEditMessageWidget> editor = editors().first();
        QVERIFY(editor->isNew());
        QCOMPARE(editor->type(), 0);
        QCOMPARE(editor->titleLabel()->text(), QStringLiteral("新增岗位信息字段"));
        QCOMPARE(editor->size(), m_tabs->size());
        QVERIFY(editor->isVisible());
        QCOMPARE(m_tabs->count(), 1);

        editor->nameEdit()->setText(QStringLiteral("工位"));
        editor->saveButton()->click();
        // Success deletes the editor and reloads the tab, which shows as a second catalogue
        // request.
        QTRY_VERIFY(editor.isNull());
        QTRY_COMPARE(m_server.count("archives/customFieldSetting/getFieldListV2"), 2);
        // The add request body must carry the group id from the signal and the name typed into the
        // editor.
        const QJsonObject body =
            QJsonDocument::fromJson(m_server.requestsTo("archives/customFieldSetting/addFieldWithContact").first().body)
                .object();
        QCOMPARE(body.value("groupId").toString(), QStringLiteral("sys01"));
        QCOMPARE(body.value("fieldName").toString(), QStringLiteral("工位"));
    }

    // The edit is set up with the group id and the field, never swapped; a
    // click on the shade left of the panel closes it.
    void editOpensTheEditorAndTheShadeCloses()
    {
        ManagerControlCenter center;
        center.loadFieldManager();
        auto *page = qobject_cast<FieldManagerStackWidget *>(center.fieldManagerPage());
        const QVariantMap field{{"fieldName", "工号"},
                                {"fieldType", "TextField"},
                                {"key", "k1"},
                                {"systemFlag", true},
                                {"groupId", "sys01"}};
        // The group name here differs from the one in the catalogue. The checks below show the
        // title is built from the field's own name and the edit keeps the group id.
        emit page->editClick(1, QStringLiteral("门店信息"), QStringLiteral("sys01"), field);
        QCOMPARE(editors().size(), 1);
        QPointer<FieldManagerEditMessageWidget> editor = editors().first();
        QVERIFY(!editor->isNew());
        QCOMPARE(editor->type(), 1);
        QCOMPARE(editor->titleLabel()->text(), QStringLiteral("编辑工号字段"));
        QCOMPARE(editor->nameEdit()->text(), QStringLiteral("工号"));
        // The shade is found by object name, and the click at (10, 10) falls on the shade to the
        // left of the panel.
        QWidget *shade = editor->findChild<QWidget *>(QStringLiteral("widget_background"));
        QVERIFY(shade);
        QTest::mouseClick(shade, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(editor.isNull());
    }
};

QTEST_MAIN(TestArchivesCenter)
#include "tst_archives_center.moc"
