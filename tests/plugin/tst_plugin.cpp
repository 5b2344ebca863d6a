/*
 * Qt Test cases for the manager-center module, each run against a frame that init builds anew: a
 * 1200×800 main widget holding a CustomTabWidget that already has one "工作台" tab, both published
 * through DataCenter::MainWindowWidget and DataCenter::KVTabBar. ManagerControlCenter is driven
 * either through the CommonSignalTool message bus or by direct calls. StandInCenter swaps the page
 * and overlay builders for labels and TestOverlay views, so tab reuse, guarded page pointers, the
 * joint-sale flag and overlay size and lifetime can be checked alone. cleanup tears the frame down
 * and resets session and settings. The last test loads the built module with QLibrary.
 */
#include "AlertProbe.h"
#include "FakeServer.h"
#include "HostSettings.h"
#include "CommonAddWidget.h"
#include "CommonSignalTool.h"
#include "CustomTabWidget.h"
#include "DataCenter.h"
#include "ManagerCenterTopOperateView.h"
#include "ManagerControlCenter.h"

#include <QLabel>
#include <QLibrary>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QtTest>

#include <functional>

// A detail view standing in for the module's overlays.
class TestOverlay : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Holds the argument list the center's builder handed to StandInCenter::overlay, so a test row
    // can compare it with the list it expects.
    QVariantList args;
signals:
    // The center connects to this signal through wireOverlayClose; the overlays test shows that
    // emitting it hides the view at once and deletes it later.
    void closeWidget();
};

// A control center whose pages and overlays are test views, so the frame's
// own steps (guarded pointers, tabs, overlay size and lifetime) can be seen
// before the real pages exist.
class StandInCenter : public ManagerControlCenter
{
public:
    using ManagerControlCenter::ManagerControlCenter;
    // Gets one entry per call of buildPersonManagerPage, so its length counts how often the page
    // was really built and each value is the jointSale argument of that build.
    QList<bool> jointFlags;
    // Stays 0 when the center refuses a detail request before calling any builder, as
    // overlaysNeedTheTabContainer checks.
    int overlayBuilds = 0;
    // Guarded pointer to the newest overlay; it turns null once that view is deleted, which lets
    // tests wait for deletion with QTRY_VERIFY.
    QPointer<TestOverlay> lastOverlay;

protected:
    // Records the flag and returns a plain label; the center, not this label, decides the tab's
    // title.
    QWidget *buildPersonManagerPage(QWidget *parent, bool jointSale) override
    {
        jointFlags.append(jointSale);
        return new QLabel(QStringLiteral("组织架构"), parent);
    }
    QWidget *buildComputerPage(QWidget *parent) override { return new QLabel(QStringLiteral("电脑"), parent); }
    // Shared by all four detail builders: counts the build, stores the arguments, lets the base
    // class wire the close signal and remembers the view.
    QWidget *overlay(QWidget *parent, const QVariantList &args)
    {
        ++overlayBuilds;
        auto *view = new TestOverlay(parent);
        view->args = args;
        wireOverlayClose(view);
        lastOverlay = view;
        return view;
    }
    QWidget *buildStaffDetail(QWidget *parent, int id, int yongid) override
    {
        return overlay(parent, {id, yongid});
    }
    QWidget *buildOtherCompanyDetail(QWidget *parent, int comid, int id) override
    {
        return overlay(parent, {comid, id});
    }
    QWidget *buildDeptDetail(QWidget *parent, int deptid) override { return overlay(parent, {deptid}); }
    QWidget *buildFieldEditor(QWidget *parent, int type, const QString &groupName, const QString &groupId,
                              const QVariantMap &map, bool isNew) override
    {
        return overlay(parent, {type, groupName, groupId, map, isNew});
    }
};

class TestPlugin : public QObject
{
    Q_OBJECT

private:
    QWidget *m_main = nullptr;
    CustomTabWidget *m_tabs = nullptr;
    // Pages may ask the server for data; they get empty answers here, and
    // any alert they raise is closed.
    FakeServer m_server;
    AlertProbe *m_probe = nullptr;

    // Counts tabs whose title matches exactly; a result of 1 after repeated requests shows a page
    // was reused, not added again.
    int tabsTitled(const QString &title) const
    {
        int n = 0;
        for (int i = 0; i < m_tabs->count(); ++i)
            n += m_tabs->tabText(i) == title ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase()
    {
        // The fake server starts once for the whole run; init only points the data bases at it for
        // each test.
        QVERIFY(m_server.start());
    }
    void init()
    {
        DataCenter::resetSession();
        // Done after resetSession so the session reset cannot undo the redirection to the fake
        // server.
        m_server.useForAllBases();
        m_probe = new AlertProbe(AlertProbe::Know, this);
        m_main = new QWidget;
        m_main->resize(1200, 800);
        m_tabs = new CustomTabWidget(m_main);
        m_tabs->setGeometry(0, 40, 1200, 760);
        // One tab exists before any test runs, so a count of 1 afterwards means the center added
        // no tab.
        m_tabs->addTabWidget(QStringLiteral("工作台"), new QLabel(QStringLiteral("工作台")));
        m_main->show();
        // The center finds the main window and the tab container only through these globals, so
        // they must be set before any center is created or messaged.
        DataCenter::MainWindowWidget = m_main;
        DataCenter::KVTabBar = m_tabs;
    }
    void cleanup()
    {
        delete m_probe;
        m_probe = nullptr;
        AlertProbe::closeAll();
        HostSettings::resetDefaults();
        // Deleting m_main also deletes m_tabs, its child, which is why m_tabs is only set to null.
        delete m_main;
        m_main = nullptr;
        m_tabs = nullptr;
        DataCenter::MainWindowWidget = nullptr;
        DataCenter::KVTabBar = nullptr;
        DataCenter::resetSession();
        // QTest::qWait processes queued events, including deferred deletions, so views closed by
        // this test are gone before the next one starts.
        QTest::qWait(20);
    }

    void managerCenterMessageGivesOneCurrentTab()
    {
        QWidget owner;
        // install parents the center to owner; owner lives on the stack, so the center dies with
        // it at the end of the test.
        ManagerControlCenter *center = ManagerControlCenter::install(&owner);
        QCOMPARE(center->parent(), &owner);

        // A null sender and empty payload are enough: the message alone adds the "管理中心" tab and
        // makes it current.
        CommonSignalTool::Instance()->send_reviceMsg(QStringLiteral("APP_ManagerCenter"), QVariant(), nullptr);
        QCOMPARE(tabsTitled(QStringLiteral("管理中心")), 1);
        QPointer<QWidget> page = center->mainPage();
        QVERIFY(page);
        QCOMPARE(m_tabs->currentWidget(), page.data());

        // Switching to the first tab, then sending the message again with another payload and
        // sender, must reselect the same page instead of adding a second one.
        m_tabs->setCurrentIndex(0);
        CommonSignalTool::Instance()->send_reviceMsg(QStringLiteral("APP_ManagerCenter"), 5, &owner);
        QCOMPARE(tabsTitled(QStringLiteral("管理中心")), 1);
        QCOMPARE(m_tabs->count(), 2);
        QCOMPARE(center->mainPage(), page.data());
        QCOMPARE(m_tabs->currentWidget(), page.data());
    }

    void otherMessagesAreIgnored()
    {
        QWidget owner;
        ManagerControlCenter *center = ManagerControlCenter::install(&owner);
        // The key is matched case-sensitively: the lower-case "app_managercenter" and an empty key
        // open nothing, like unrelated keys.
        for (const QString &key : {QStringLiteral("updata_head_img"), QStringLiteral("request_fail"),
                                   QStringLiteral("app_managercenter"), QString()})
            CommonSignalTool::Instance()->send_reviceMsg(key, QVariant(), nullptr);
        QCOMPARE(m_tabs->count(), 1);
        QVERIFY(!center->mainPage());
    }

    void pageOfAClosedTabIsBuiltAnew()
    {
        ManagerControlCenter center;
        center.addMainPage();
        QPointer<QWidget> first = center.mainPage();
        // Closing the tab deletes the page later, so the test waits; the center's page pointer is
        // guarded and must then read null.
        m_tabs->closeTabAt(m_tabs->indexOf(first));
        QTRY_VERIFY(first.isNull());
        QVERIFY(!center.mainPage());

        // A second request after the close builds a fresh page instead of reusing the dangling
        // one.
        center.addMainPage();
        QVERIFY(center.mainPage());
        QCOMPARE(tabsTitled(QStringLiteral("管理中心")), 1);
        QCOMPARE(m_tabs->currentWidget(), center.mainPage());
    }

    void organizationPageIsBuiltOncePerTab()
    {
        StandInCenter center;
        // Equal company and joint-sale ids make the joint-sale view apply, so the first build is
        // expected to get true.
        DataCenter::CompanyID = DataCenter::JointSaleCompanyId = QStringLiteral("1001");
        center.addPersonMangerPage();
        center.addComputerMangerPage();
        // Asking again while the tab is open reuses the page: jointFlags keeps a single entry.
        center.addPersonMangerPage();
        QCOMPARE(center.jointFlags, QList<bool>{true});
        QCOMPARE(tabsTitled(QStringLiteral("组织架构")), 1);
        QCOMPARE(tabsTitled(QStringLiteral("绑定电脑")), 1);
        QCOMPARE(m_tabs->currentWidget(), center.personManagerPage());
        // One widget lies between the page and the tab widget, so the page's grandparent is
        // m_tabs.
        QCOMPARE(center.personManagerPage()->parentWidget()->parentWidget(), m_tabs);

        // The flag is evaluated again when the page is built again.
        QPointer<QWidget> page = center.personManagerPage();
        m_tabs->closeTabAt(m_tabs->indexOf(page));
        QTRY_VERIFY(page.isNull());
        // Changed only after the old page is gone, so the next build shows whether the flag is
        // read again at build time; the expected entry is false.
        DataCenter::JointSaleCompanyId = QStringLiteral("2002");
        center.addPersonMangerPage();
        QCOMPARE(center.jointFlags, (QList<bool>{true, false}));
    }

    // The rows show that equal ids alone are not enough: equal "0", empty, non-numeric and
    // negative ids all expect false; only the equal "1001" pair expects true.
    void jointSaleFlag_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("jointSale");
        QTest::addColumn<bool>("expected");
        QTest::newRow("both 0") << "0" << "0" << false;
        QTest::newRow("same real company") << "1001" << "1001" << true;
        QTest::newRow("other joint-sale company") << "1001" << "2002" << false;
        QTest::newRow("both empty") << "" << "" << false;
        QTest::newRow("not a number") << "abc" << "abc" << false;
        QTest::newRow("negative") << "-5" << "-5" << false;
    }
    void jointSaleFlag()
    {
        QFETCH(QString, company);
        QFETCH(QString, jointSale);
        QFETCH(bool, expected);
        DataCenter::CompanyID = company;
        DataCenter::JointSaleCompanyId = jointSale;
        // The static check and the flag passed to the page builder must agree for every row.
        QCOMPARE(ManagerControlCenter::isJointSaleView(), expected);
        StandInCenter center;
        center.addPersonMangerPage();
        QCOMPARE(center.jointFlags, QList<bool>{expected});
    }

    // "which" picks the call made by the open lambda in overlays; "args" is the list the matching
    // builder must forward, e.g. addField expects an empty map and isNew true, editField the given
    // map and false.
    void overlays_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QVariantList>("args");
        // Repeated in overlays because a data function and its test function share no locals; both
        // copies must stay equal for the "edit field" row to pass.
        const QVariantMap field{{"key", "k1"}, {"fieldName", "籍贯"}};
        QTest::newRow("staff detail") << 0 << QVariantList{7, 70};
        QTest::newRow("joint-sale staff detail") << 1 << QVariantList{2002, 8};
        QTest::newRow("department detail") << 2 << QVariantList{12};
        QTest::newRow("add field") << 3 << QVariantList{0, "基本信息", "g1", QVariantMap(), true};
        QTest::newRow("edit field") << 4 << QVariantList{1, "基本信息", "g1", field, false};
    }
    void overlays()
    {
        QFETCH(int, which);
        QFETCH(QVariantList, args);
        StandInCenter center;
        const QVariantMap field{{"key", "k1"}, {"fieldName", "籍贯"}};
        auto open = [&] {
            switch (which) {
            case 0:
                center.showStaffDetail(7, 70, QStringLiteral("张三"));
                break;
            case 1:
                center.showOtherCompanyDetail(2002, 8);
                break;
            case 2:
                center.loadDeptDetail(12);
                break;
            case 3:
                center.addField(0, QStringLiteral("基本信息"), QStringLiteral("g1"));
                break;
            default:
                center.editField(1, QStringLiteral("基本信息"), QStringLiteral("g1"), field);
                break;
            }
        };
        // Each call goes through the center's public request, which must end in exactly one
        // builder call.
        open();
        QPointer<TestOverlay> view = center.lastOverlay;
        QVERIFY(view);
        QCOMPARE(view->args, args);
        // An overlay is parented to the tab widget itself and sized to it, covering the tabs
        // instead of becoming a tab, so the tab count stays 1.
        QCOMPARE(view->parentWidget(), m_tabs);
        QCOMPARE(view->size(), m_tabs->size());
        QVERIFY(view->isVisible());
        QCOMPARE(m_tabs->count(), 1); // not a tab

        // Not remembered: every request builds a new view.
        open();
        QPointer<TestOverlay> second = center.lastOverlay;
        QVERIFY(second && second != view);

        // Closing the first view hides it at once and deletes it later, while the second stays
        // alive until its own close signal.
        emit view->closeWidget();
        QVERIFY(!view->isVisible());
        QTRY_VERIFY(view.isNull());
        QVERIFY(second);
        emit second->closeWidget();
        QTRY_VERIFY(second.isNull());
    }

    void overlaysNeedTheTabContainer()
    {
        StandInCenter center;
        // With no tab container published, neither detail requests nor addMainPage may build
        // anything.
        DataCenter::KVTabBar = nullptr;
        center.showStaffDetail(1, 2, QString());
        center.loadDeptDetail(3);
        center.addMainPage();
        QCOMPARE(center.overlayBuilds, 0);
        QVERIFY(!center.mainPage());
    }

    // companyHeyan returns its frame; the expected position centres it on m_main, e.g. ((1200 −
    // 600) / 2, (800 − 600) / 2) = (300, 100) mapped to screen coordinates.
    void companyHeyanOpensTheShadedFrame()
    {
        QPointer<CommonAddWidget> frame = ManagerControlCenter::companyHeyan(m_main);
        QVERIFY(frame && frame->isVisible());
        QCOMPARE(frame->size(), QSize(600, 600));
        QCOMPARE(frame->findChild<QLabel *>(QStringLiteral("label_title"))->text(), QStringLiteral("申请公司核验资质"));
        QCOMPARE(frame->shadeMode(), 1);
        QCOMPARE(frame->shadeColor(), QColor(0, 0, 0, 30));
        QVERIFY(frame->contentWidgetPtr());
        QCOMPARE(frame->pos(), m_main->mapToGlobal(QPoint((1200 - 600) / 2, (800 - 600) / 2)));

        // The frame owns two shade buttons and the first is a child of m_main; a click on it must
        // not close the frame.
        const QList<QPushButton *> shades = frame->shadeButtons();
        QCOMPARE(shades.size(), 2);
        QCOMPARE(shades.first()->parentWidget(), m_main);
        QTest::mouseClick(shades.first(), Qt::LeftButton); // swallowed
        QTest::qWait(30);
        QVERIFY(frame && frame->isVisible());
        // Only the frame's own closeWidget closes it; the frame is then deleted, not just hidden.
        frame->closeWidget();
        QTRY_VERIFY(frame.isNull());
    }

    void refreshStripEmitsRefresh()
    {
        ManagerCenterTopOperateView strip;
        QCOMPARE(strip.size(), QSize(697, 41));
        // The refresh button has no text, a fixed width of 35, a 20×20 icon and its picture set
        // through the style sheet.
        auto *button = strip.findChild<QPushButton *>(QStringLiteral("pushButton_refresh"));
        QCOMPARE(button->text(), QString());
        QCOMPARE(button->minimumWidth(), 35);
        QCOMPARE(button->maximumWidth(), 35);
        QCOMPARE(button->iconSize(), QSize(20, 20));
        QVERIFY(button->styleSheet().contains(QStringLiteral(":/res/sx1.png")));
        QSignalSpy refresh(&strip, &ManagerCenterTopOperateView::refreshData);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(refresh.count(), 1);
    }

    void moduleExportsResolveByName()
    {
        // The module's directory comes from the KV_BIN_DIR environment variable; the test fails
        // with the loader's error text when the file cannot be loaded.
        const QString path = qEnvironmentVariable("KV_BIN_DIR") + QStringLiteral("/kv_managercenter.so");
        QLibrary lib(path);
        QVERIFY2(lib.load(), qPrintable(lib.errorString()));
        using InitFn = void (*)(QWidget *);
        using VersionFn = int (*)();
        // The exports are resolved by plain name and cast to the signatures the host is expected
        // to call; companyHeyan takes the parent widget like init.
        auto init = reinterpret_cast<InitFn>(lib.resolve("init"));
        auto version = reinterpret_cast<VersionFn>(lib.resolve("getVersion"));
        auto heyan = reinterpret_cast<InitFn>(lib.resolve("companyHeyan"));
        QVERIFY(init && version && heyan);
        QCOMPARE(version(), 1);

        // The module shares the host library's session and bus.
        QWidget owner;
        // init installs the module's center on owner without opening anything; only the bus
        // message afterwards adds the "管理中心" tab.
        init(&owner);
        QCOMPARE(m_tabs->count(), 1); // init opens nothing by itself
        CommonSignalTool::Instance()->send_reviceMsg(QStringLiteral("APP_ManagerCenter"), QVariant(), nullptr);
        QCOMPARE(tabsTitled(QStringLiteral("管理中心")), 1);

        // The frame opened through the export is only reachable through DataCenter's "main" theme
        // list, so closeWidget is invoked by name on each entry and the test waits for the list to
        // empty.
        heyan(m_main);
        QTRY_VERIFY(!DataCenter::themeWidgets(QStringLiteral("main")).isEmpty());
        for (QWidget *w : DataCenter::themeWidgets(QStringLiteral("main")))
            QMetaObject::invokeMethod(w, "closeWidget");
        QTRY_VERIFY(DataCenter::themeWidgets(QStringLiteral("main")).isEmpty());
    }
};

QTEST_MAIN(TestPlugin)
#include "tst_plugin.moc"
