// The organization tab as the control center opens it, and the page's
// signals reaching the control center's detail slots.
#include "AlertProbe.h"
#include "CustomTabWidget.h"
#include "DataCenter.h"
#include "FakeServer.h"
#include "HostSettings.h"
#include "ManagerControlCenter.h"
#include "OrgTestUtil.h"
#include "PersonManagerWidget.h"
#include "PersonalMangerBuMenStaffWidget.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

// Records the overlays asked for instead of building them.
class RecordingCenter : public ManagerControlCenter
{
public:
    // Each entry is a tag naming the overlay kind followed by its ids, appended in call order, so
    // one comparison checks both the arguments and the order in which the page's signals arrived.
    QList<QVariantList> calls;

protected:
    // Returns no widget, so the test sees only that the request reached the center, with its ids,
    // and no overlay is shown.
    QWidget *buildStaffDetail(QWidget *, int id, int yongid) override
    {
        calls << QVariantList{"staff", id, yongid};
        return nullptr;
    }
    QWidget *buildOtherCompanyDetail(QWidget *, int comid, int id) override
    {
        calls << QVariantList{"other", comid, id};
        return nullptr;
    }
    QWidget *buildDeptDetail(QWidget *, int deptid) override
    {
        calls << QVariantList{"dept", deptid};
        return nullptr;
    }
};

} // namespace

class TestOrgCenter : public QObject
{
    Q_OBJECT
    FakeServer m_server;
    OrgSession m_session;
    QWidget *m_main = nullptr;
    CustomTabWidget *m_tabs = nullptr;

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }
    // Each test starts with a fresh session and canned replies: an account count of 3, an empty
    // level of sub-departments and an empty staff page. A shown main widget with a tab widget is
    // stored in the DataCenter globals, where the control center's pages open.
    void init()
    {
        m_session.begin(true);
        m_server.useForAllBases();
        m_server.clearRequests();
        m_server.on("omp/emp/accountCount", FakeServer::envelope(QJsonObject{{"count", 3}}));
        m_server.on("omp/dept/get_sub_depts", FakeServer::envelope(QJsonArray()));
        m_server.on("omp/emp/dept_staff", FakeServer::envelope(QJsonObject{{"total", 0}, {"data", QJsonArray()}}));
        m_main = new QWidget;
        m_main->resize(1200, 800);
        m_tabs = new CustomTabWidget(m_main);
        m_tabs->setGeometry(0, 40, 1200, 760);
        m_main->show();
        DataCenter::MainWindowWidget = m_main;
        DataCenter::KVTabBar = m_tabs;
    }
    // Alerts are closed before the main widget goes. The globals are cleared after the delete so
    // that no later test finds a pointer to the deleted widgets.
    void cleanup()
    {
        AlertProbe::closeAll();
        delete m_main;
        DataCenter::KVTabBar = nullptr;
        DataCenter::MainWindowWidget = nullptr;
        m_session.remove();
        HostSettings::resetDefaults();
    }

    // A second addPersonMangerPage must not add a tab; it brings back the same page. The 200 ms
    // wait gives any late alert from the canned replies time to appear.
    void organizationTabOpensOnce()
    {
        AlertProbe probe;
        RecordingCenter center;
        center.addPersonMangerPage();
        auto *page = qobject_cast<PersonManagerWidget *>(center.personManagerPage());
        QVERIFY(page);
        QVERIFY(!page->isJointSale());
        QCOMPARE(m_tabs->tabText(m_tabs->currentIndex()), QStringLiteral("组织架构"));
        const int tabs = m_tabs->count();
        center.addPersonMangerPage();
        QCOMPARE(m_tabs->count(), tabs);
        QCOMPARE(m_tabs->currentWidget(), page);
        QTest::qWait(200);
        QVERIFY(probe.alertTexts().isEmpty());

        // The page's requests for details reach the control center.
        emit page->bumenStaffPage()->staffDetail(7, 500007, QStringLiteral("王芳"));
        emit page->bumenStaffPage()->deptDetail(104);
        emit page->otherStaffDetail(1002, 9);
        QCOMPARE(center.calls, (QList<QVariantList>{{"staff", 7, 500007}, {"dept", 104}, {"other", 1002, 9}}));
    }

    // Opening the page loads the tree once. Choosing the company level (-1) and refreshing must
    // ask again for both the tree and the account count, so each count rises to 2.
    void refreshFromTheStripReloadsTheTree()
    {
        ManagerControlCenter center;
        center.addPersonMangerPage();
        auto *page = qobject_cast<PersonManagerWidget *>(center.personManagerPage());
        QTRY_COMPARE(m_server.count("omp/dept/get_sub_depts"), 1);
        page->setChooseDeptId(-1);
        page->refreshContent();
        QTRY_COMPARE(m_server.count("omp/dept/get_sub_depts"), 2);
        QTRY_COMPARE(m_server.count("omp/emp/accountCount"), 2);
    }
};

QTEST_MAIN(TestOrgCenter)
#include "tst_org_center.moc"
