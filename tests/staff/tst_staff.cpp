// The staff detail, the transfer and removal forms and the department
// detail against a scripted server: what goes out, what is refused, and how
// the control center closes and refreshes.
#include "../permissions/PermTestUtil.h"
#include "AcountPasswordCheckWidget.h"
#include "AlertProbe.h"
#include "Bridge.h"
#include "CityChooseWidget.h"
#include "CommonAddWidget.h"
#include "CommonSignalTool.h"
#include "CustomTabWidget.h"
#include "DataCenter.h"
#include "DeptDetailBaseMessageWidget.h"
#include "FakeServer.h"
#include "HostSettings.h"
#include "ManagerControlCenter.h"
#include "MoreCityManagerListWidget.h"
#include "MyWeb.h"
#include "MyWebWidget.h"
#include "OmitLabel.h"
#include "PersonDeleteWidget.h"
#include "PersonManagerDeptDetailMessageWidget.h"
#include "PersonManagerStaffBaseMessageWidget.h"
#include "PersonManagerStaffDetailMessageWidget.h"
#include "PersonManagerStaffFileMessageWidget.h"
#include "PersonManagerWidget.h"
#include "PersonOrDepartmentChooseWidget.h"
#include "PersonOrDepartmentItemView.h"
#include "PersonalManagerChangeBumenWidget.h"
#include "PersonalMangerBuMenStaffWidget.h"
#include "UserMessage_DataSqlTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Canned detail for staff 7, user 500007, served at omp/emp/dept_staff_detail by default. The
// tests read its values back: name 张三, phone 13900000007, store 110 锦江1号店 and statusname 已加入.
// notJoinedCannotBeEdited copies it and changes statusname only. Its userid is the same one the
// removal forms use for the person leaving, so the self-exclusion checks compare against it.
QJsonObject staffDetail()
{
    // The baseline matters for the save checks. jobid 4 is the first entry of the scripted job
    // list, so picking index 1 means a change to id 3. pcstatus false means ticking the PC lock is
    // a change that is sent as pcstate 1.
    return QJsonObject{{"headerphoto", ""},
                       {"companyid", 1001},
                       {"staffid", 7},
                       {"cityid", 510100},
                       {"cityname", "成都"},
                       {"userid", 500007},
                       {"name", "张三"},
                       {"phone", "13900000007"},
                       {"storeid", 110},
                       {"storename", "锦江1号店"},
                       {"job", "置业顾问"},
                       {"jobid", 4},
                       {"pcstatus", false},
                       {"mobilestatus", false},
                       {"statusname", "已加入"},
                       {"isboss", false},
                       {"recommenderid", ""},
                       {"recommender", ""},
                       {"level", "中级"},
                       {"email", "z@a.cn"},
                       {"gonghao", "A07"},
                       {"remark", ""},
                       {"ruzhishijian", "2024-03-01"},
                       {"siling", "2年"},
                       {"role", "员工"},
                       {"hidephone", false},
                       {"addtime", ""},
                       {"dept", QJsonArray{QJsonObject{{"deptid", 110}, {"name", "锦江1号店"}}}}};
}

// One employee row for the scripted lwpV2 tree, all in store 110. staffid is derived from the user
// id, e.g. 500008 - 500000 = 8, so the two ids stay consistent for any person built here.
QJsonObject person(const QString &name, qint64 userid)
{
    return QJsonObject{{"username", name},  {"userid", userid}, {"staffid", userid - 500000}, {"mobile", ""},
                       {"headerphoto", ""}, {"storeid", 110},   {"storename", "锦江1号店"}};
}

// The real organization page, kept so the tests can watch it.
class Center : public ManagerControlCenter
{
public:
    // Set by the override below each time the organization page is built. As a QPointer it turns
    // null once that page widget is deleted. detailWithoutOrganizationPageStillOpens relies on
    // this to check both "never built" and "built then deleted".
    QPointer<PersonManagerWidget> page;

protected:
    // Lets the base class build the page as usual and only records the result. It returns the
    // recorded pointer, so the caller receives what was stored after the qobject_cast.
    QWidget *buildPersonManagerPage(QWidget *parent, bool jointSale) override
    {
        page = qobject_cast<PersonManagerWidget *>(ManagerControlCenter::buildPersonManagerPage(parent, jointSale));
        return page;
    }
};

// Two cities for mcitys/getcityposts. The tests pick index 1, 重庆 500100, and then expect that id
// in saved bodies and that name in labels.
QJsonArray cities()
{
    return QJsonArray{QJsonObject{{"id", 510100}, {"name", "成都"}}, QJsonObject{{"id", 500100}, {"name", "重庆"}}};
}

} // namespace

// Drives real widgets against the scripted server. init gives every test a fresh host window, tab
// container and alert probe, and cleanup tears them down. The server starts once, but its script
// and request log are reset per test, so request counts always start from zero.
class TestStaff : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests. Every check on "what goes out" reads its request log by path.
    FakeServer m_server;
    // Opened in init with the two jobs and removed in cleanup.
    PermSession m_session;
    // Top-level host, registered as DataCenter::MainWindowWidget for the test's duration and
    // deleted in cleanup.
    QWidget *m_main = nullptr;
    // Child of m_main, registered as DataCenter::KVTabBar. The control-center tests find the
    // detail overlays inside it.
    CustomTabWidget *m_tabs = nullptr;
    // Answers and records alerts and notices. It is recreated per test with the answer Know, and
    // tests that must confirm a question switch it to Sure first.
    AlertProbe *m_probe = nullptr;

    // Parses the body of the latest request to the path as JSON. When nothing was sent it returns
    // an empty object, so a following QCOMPARE fails on missing values instead of calling last()
    // on an empty list.
    QJsonObject lastJson(const QString &path)
    {
        const auto reqs = m_server.requestsTo(path);
        return reqs.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(reqs.last().body).object();
    }
    // Returns the first visible person/department chooser found under any top-level widget. It
    // returns null until the chooser is shown, which is why callers poll it with QTRY_VERIFY.
    // Hidden instances left from earlier steps are skipped.
    PersonOrDepartmentChooseWidget *chooser()
    {
        const auto list = QApplication::topLevelWidgets();
        for (QWidget *w : list) {
            if (auto *c = w->findChild<PersonOrDepartmentChooseWidget *>())
                if (c->isVisible())
                    return c;
        }
        return nullptr;
    }
    // Same visible-child search as chooser(), for any widget type. Callers use a null result to
    // prove a dialog has closed.
    template <class W> static W *findTop()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *c = w->findChild<W *>())
                if (c->isVisible())
                    return c;
        }
        return nullptr;
    }
    // The row's first checkbox. Its enabled state is what the tests use to decide whether a row
    // can be ticked.
    static QCheckBox *rowBox(PersonOrDepartmentItemView *view) { return view->findChild<QCheckBox *>(); }

private slots:
    // Runs once per run. If the server cannot start, every later test would fail anyway.
    void initTestCase() { QVERIFY(m_server.start()); }
    // Runs before each test. The session starts first and the script is rebuilt from empty, so one
    // test's overrides never leak into the next. Tests that need other replies call on() again for
    // the same path after this, relying on the later reply taking effect.
    void init()
    {
        // The same two jobs, id 4 then id 3, go to the session and to workcenter/jobposts. The job
        // combo therefore has exactly 2 entries.
        m_session.begin(QJsonArray{job(4, "置业顾问"), job(3, "店长")});
        DataCenter::isManager = true;
        m_server.useForAllBases();
        // Clearing the log makes counts absolute within a test. For example, "dept_staff_detail
        // twice" means one load plus one reload.
        m_server.clearRequests();
        m_server.clearScript();
        m_server.on("omp/emp/dept_staff_detail", FakeServer::envelope(staffDetail()));
        m_server.on("workcenter/jobposts", FakeServer::envelope(QJsonArray{job(4, "置业顾问"), job(3, "店长")}));
        m_server.on("p/archives/getRosterInfo", FakeServer::envelope(QJsonArray{}));
        // The takeover person's userid is scripted as the string "500001". The transfer check
        // reads it as a string from takeoverRecord but expects the integer 500001 in the sent
        // body.
        m_server.on("omp/emp/dept_staff_info",
                    FakeServer::envelope(QJsonObject{{"userid", "500001"}, {"name", "陈总"}}));
        // These counts become the removal form's hand-over text: 12 houses, 3 collaboration houses
        // and 5 clients.
        m_server.on("omp/emp/handover_count", FakeServer::envelope(QJsonObject{
                                                  {"houses", 12}, {"xiezuo", 3}, {"clients", 5}, {"xiezuomax", 200}}));
        // The default tree holds the person leaving, 张三 500007, and one other person, 李四 500008.
        // That gives the receiver chooser exactly two rows, one of which must be disabled.
        m_server.on("omp/lwpV2", FakeServer::envelope(QJsonObject{
                                     {"nodeType", 1},
                                     {"dept", QJsonArray{}},
                                     {"employee", QJsonArray{person("张三", 500007), person("李四", 500008)}}}));
        // Parented to the test object, but deleted explicitly in cleanup before the leftover
        // alerts are closed.
        m_probe = new AlertProbe(AlertProbe::Know, this);
        // The host window is 1200x800 and the tab area is 1200x760, starting 40 pixels down. It is
        // shown so that isVisible checks on its children mean something. The overlay check
        // compares against the tab area's size.
        m_main = new QWidget;
        m_main->resize(1200, 800);
        m_tabs = new CustomTabWidget(m_main);
        m_tabs->setGeometry(0, 40, 1200, 760);
        m_main->show();
        DataCenter::MainWindowWidget = m_main;
        DataCenter::KVTabBar = m_tabs;
    }
    // The order matters. The probe goes first and open alerts are closed. Framed dialogs that are
    // still top-level are then deleted so later findTop and chooser() scans cannot hit them. Only
    // after that are the host and the globals that point at it cleared, leaving no dangling
    // DataCenter pointers, and the session and host settings are reset.
    void cleanup()
    {
        delete m_probe;
        AlertProbe::closeAll();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w != m_main && w->inherits("CommonAddWidget"))
                delete w;
        }
        delete m_main;
        m_main = nullptr;
        DataCenter::KVTabBar = nullptr;
        DataCenter::MainWindowWidget = nullptr;
        m_session.remove();
        HostSettings::resetDefaults();
    }

    // ---- transfer -------------------------------------------------------

    void transferNeedsADepartmentAndSendsTheTakeover()
    {
        // Created before the form so every cache request the form triggers is caught.
        QSignalSpy cache(CommonSignalTool::Instance(), &CommonSignalTool::baseSqlReq);
        // Built from just the user id and the current store name. The old-department label shows
        // that store name immediately, with no request needed.
        PersonalManagerChangeBumenWidget form({{"userid", 500007}, {"storename", "锦江1号店"}});
        QCOMPARE(form.oldLabel()->text(), QStringLiteral("锦江1号店"));
        // The takeover record arrives asynchronously from dept_staff_info, so the check polls
        // until it holds user 500001.
        QTRY_COMPARE(form.takeoverRecord().value("userid").toString(), QStringLiteral("500001"));
        QSignalSpy done(&form, &PersonalManagerChangeBumenWidget::changeStoreSuccess);
        // Submitting with no department chosen is refused locally. The alert names the missing
        // department and nothing reaches omp/emp/zhuan_bumen.
        form.submitButton()->click();
        QVERIFY(m_probe->waitForAlerts(1));
        QCOMPARE(m_probe->alertTexts().last(), QStringLiteral("请选择员工要转入的主部门"));
        QCOMPARE(m_server.count("omp/emp/zhuan_bumen"), 0);

        // Choosing department 120 fills the label with its full name. The next submit is then
        // accepted.
        form.setChosenDept({{"dept_id", 120}, {"dept_name", "高新1号店"}});
        QCOMPARE(form.bumenLabel()->fullText(), QStringLiteral("高新1号店"));
        form.submitButton()->click();
        QTRY_COMPARE(done.count(), 1);
        // The success signal carries the new department's id and then its name, in that order.
        QCOMPARE(done.first().at(0).toInt(), 120);
        QCOMPARE(done.first().at(1).toString(), QStringLiteral("高新1号店"));
        const QJsonObject body = lastJson("omp/emp/zhuan_bumen");
        // The body combines three sources: the form's own user 500007, the takeover record's
        // 500001 (string turned into a number) and the chosen department 120.
        QCOMPARE(body.value("userid").toInt(), 500007);
        QCOMPARE(body.value("housetouserid").toInt(), 500001);
        QCOMPARE(body.value("newdeptid").toInt(), 120);
        QVERIFY(m_probe->waitForAlerts(2));
        QCOMPARE(m_probe->alertTexts().last(), QStringLiteral("该员工转主部门成功!"));
        // Waits for at least one cache request, then counts the emissions whose first two
        // arguments are 1 and 9. Exactly one must be found.
        QTRY_VERIFY(!cache.isEmpty());
        int nines = 0;
        for (const auto &c : cache)
            nines += c.at(0).toInt() == 1 && c.at(1).toInt() == 9;
        QCOMPARE(nines, 1);
    }

    // ---- removal --------------------------------------------------------

    void removalBody_data()
    {
        // One row per radio button for the clients. Radio 0 and 1 send clientfenpeitype 0 or 1.
        // Radio 2 sends clienttoUserid=500010 instead. The id field is the staff id 7, not the
        // user id, and the house and collaboration receivers are sent in every row.
        QTest::addColumn<int>("radio");
        QTest::addColumn<QString>("expected");
        QTest::newRow("department public") << 0 << "id=7&housetoUserid=500008&xiezuoUserid=500009&clientfenpeitype=0";
        QTest::newRow("company public") << 1 << "id=7&housetoUserid=500008&xiezuoUserid=500009&clientfenpeitype=1";
        QTest::newRow("a chosen person") << 2 << "id=7&housetoUserid=500008&xiezuoUserid=500009&clienttoUserid=500010";
    }
    // All three receivers are filled in every row, so rows 0 and 1 also prove that a chosen client
    // receiver is left out of the body unless radio 2 is picked.
    void removalBody()
    {
        QFETCH(int, radio);
        QFETCH(QString, expected);
        // Scripted here rather than in init, so only the removal checks can succeed against this
        // path.
        m_server.on("workcenter/newDelStaff", FakeServer::envelope(QJsonValue()));
        QSignalSpy cache(CommonSignalTool::Instance(), &CommonSignalTool::baseSqlReq);
        PersonDeleteWidget form(
            {{"id", 7}, {"userid", 500007}, {"name", "张三"}, {"phone", "139"}, {"storename", "锦江1号店"}});
        // The form must be shown for the visibility check on the client-receiver row to be
        // meaningful.
        form.show();
        QSignalSpy done(&form, &PersonDeleteWidget::deleteStaffSuccess);
        form.radio(radio)->click();
        // The client-receiver row is visible only for radio 2.
        QCOMPARE(form.chooseCustomerRow()->isVisible(), radio == 2);
        form.setChosen(PersonDeleteWidget::HouseSlot, {{"yonghuid", 500008}, {"name", "李四"}});
        form.setChosen(PersonDeleteWidget::XieZuoSlot, {{"yonghuid", 500009}, {"name", "王五"}});
        form.setChosen(PersonDeleteWidget::CustomerSlot, {{"yonghuid", 500010}, {"name", "赵六"}});
        form.deleteButton()->click();
        QTRY_COMPARE(done.count(), 1);
        // The body is compared as a whole string. Key order, encoding and any extra key all
        // matter.
        QCOMPARE(QString::fromUtf8(m_server.requestsTo("workcenter/newDelStaff").last().body), expected);
        QVERIFY(m_probe->waitForAlerts(1));
        QCOMPARE(m_probe->alertTexts().last(), QStringLiteral("删除该员工成功!"));
        int nines = 0;
        // Same single-emission rule as the transfer: one cache request with arguments 1 and 9.
        for (const auto &c : cache)
            nines += c.at(0).toInt() == 1 && c.at(1).toInt() == 9;
        QCOMPARE(nines, 1);
    }

    // Each receiver the form needs is asked for in order; the person
    // leaving never counts as a receiver.
    void removalRefused_data()
    {
        // Each row fills just enough to fail one check, and 0 means the slot is left empty.
        // Example: "self takes collaboration" has a valid house taker 500008 but gives
        // collaboration to 500007, the leaving user, so the second message is expected. Rows with
        // radio 0 or 1 never reach the client check.
        QTest::addColumn<qint64>("house");
        QTest::addColumn<qint64>("xiezuo");
        QTest::addColumn<int>("radio");
        QTest::addColumn<qint64>("customer");
        QTest::addColumn<QString>("message");
        QTest::newRow("no house taker") << 0ll << 500009ll << 0 << 0ll << "请选择删除该员工的房源处理给谁";
        QTest::newRow("self takes houses") << 500007ll << 500009ll << 0 << 0ll << "请选择删除该员工的房源处理给谁";
        QTest::newRow("no collaboration taker")
            << 500008ll << 0ll << 0 << 0ll << "请选择删除该员工的房源团队协作处理给谁";
        QTest::newRow("self takes collaboration")
            << 500008ll << 500007ll << 1 << 0ll << "请选择删除该员工的房源团队协作处理给谁";
        QTest::newRow("person chosen but none") << 500008ll << 500009ll << 2 << 0ll << "请选择删除该员工的客源处理给谁";
        QTest::newRow("self takes clients")
            << 500008ll << 500009ll << 2 << 500007ll << "请选择删除该员工的客源处理给谁";
    }
    // The form gets only id, userid and name, and is never shown. The refusals depend only on the
    // chosen receivers and the radio.
    void removalRefused()
    {
        QFETCH(qint64, house);
        QFETCH(qint64, xiezuo);
        QFETCH(int, radio);
        QFETCH(qint64, customer);
        QFETCH(QString, message);
        PersonDeleteWidget form({{"id", 7}, {"userid", 500007}, {"name", "张三"}});
        form.radio(radio)->click();
        // A zero skips setChosen, so the slot stays empty instead of holding user 0.
        if (house)
            form.setChosen(PersonDeleteWidget::HouseSlot, {{"yonghuid", house}, {"name", "甲"}});
        if (xiezuo)
            form.setChosen(PersonDeleteWidget::XieZuoSlot, {{"yonghuid", xiezuo}, {"name", "乙"}});
        if (customer)
            form.setChosen(PersonDeleteWidget::CustomerSlot, {{"yonghuid", customer}, {"name", "丙"}});
        form.deleteButton()->click();
        QVERIFY(m_probe->waitForAlerts(1));
        QCOMPARE(m_probe->alertTexts().last(), message);
        // Gives any stray request time to arrive before asserting that none was sent.
        QTest::qWait(100);
        QCOMPARE(m_server.count("workcenter/newDelStaff"), 0);
    }

    // The person's own row in the receiver chooser cannot be ticked, and
    // the form shows what the removal hands over to whom.
    void removalExcludesThePersonAndShowsTheHandover()
    {
        // Showing the form starts the hand-over count request. The label carries the 12 houses
        // before any receiver is chosen.
        PersonDeleteWidget form({{"id", 7}, {"userid", 500007}, {"name", "张三"}});
        form.show();
        QTRY_VERIFY(form.handoverLabel()->text().contains(QStringLiteral("房源 12 套")));
        // Clicking the house receiver label opens the person chooser over the lwpV2 tree.
        QTest::mouseClick(form.findChild<OmitLabel *>("label_house_people"), Qt::LeftButton);
        QTRY_VERIFY(chooser());
        PersonOrDepartmentChooseWidget *c = chooser();
        QTRY_COMPARE(c->itemViews().size(), 2);
        // The hand-over counts are requested by staff id as the query string.
        QCOMPARE(m_server.requestsTo("omp/emp/handover_count").last().query, QStringLiteral("id=7"));
        for (PersonOrDepartmentItemView *v : c->itemViews()) {
            // Only the leaving user's own row, 500007, is disabled. 李四's row stays tickable.
            const bool self = v->itemData().userid == 500007;
            QCOMPARE(rowBox(v)->isEnabled(), !self);
        }
        // Emits the chooser's pick signal directly, as a row choice would. The form stores it in
        // the house slot.
        emit c->backSingleChoose({{"yonghuid", 500008}, {"name", "李四"}, {"nodeType", 1}}, QString());
        QCOMPARE(form.chosen(PersonDeleteWidget::HouseSlot).value("name").toString(), QStringLiteral("李四"));
        const QString text = form.handoverLabel()->text();
        // The label lists each hand-over. A chosen taker is named. An unchosen collaboration taker
        // shows （未选择）. With no radio clicked, clients read as going to the store's public pool.
        QVERIFY2(text.contains(QStringLiteral("房源 12 套 → 李四")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("团队协作房源 3 套 → （未选择）")));
        QVERIFY(text.contains(QStringLiteral("客源 5 位 转为门店公客")));
    }

    // ---- staff detail ---------------------------------------------------

    void saveSendsOnlyChangedKeys_data()
    {
        // Each row edits one field. After the ids are removed, the body must hold only that key.
        // The sent key can differ from the field: name is sent as username, and the PC lock as
        // pcstate 1. Job index 1 is sent as jobid 3, because jobposts lists 4 then 3. The
        // recommender is sent as its yonghuid 500008.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("name") << "name" << QVariantMap{{"username", "张三丰"}};
        QTest::newRow("level") << "level" << QVariantMap{{"level", "高级"}};
        QTest::newRow("job") << "job" << QVariantMap{{"jobid", 3}};
        QTest::newRow("pc lock") << "pc" << QVariantMap{{"pcstate", 1}};
        QTest::newRow("join date") << "date" << QVariantMap{{"ruzhishijian", "2025-01-02"}};
        QTest::newRow("recommender") << "recommender" << QVariantMap{{"recommender", 500008}};
    }
    // Waiting for both the detail and the job list matters. An edit made before loading finished
    // could be taken as the original value.
    void saveSendsOnlyChangedKeys()
    {
        QFETCH(QString, field);
        QFETCH(QVariantMap, expected);
        m_server.on("omp/emp/save_staff", FakeServer::envelope(QJsonValue()));
        PersonManagerStaffBaseMessageWidget tab(7, 500007);
        QTRY_VERIFY(tab.isLoaded());
        QTRY_COMPARE(tab.jobBox()->count(), 2);
        if (field == "name")
            tab.nameEdit()->setText(QStringLiteral("张三丰"));
        else if (field == "level")
            tab.levelBox()->setCurrentText(QStringLiteral("高级"));
        else if (field == "job")
            tab.jobBox()->setCurrentIndex(1);
        else if (field == "pc")
            tab.pcLock()->setChecked(true);
        else if (field == "date")
            tab.setJoinTime(QStringLiteral("2025-01-02"));
        else
            tab.setRecommender({{"yonghuid", 500008}, {"name", "李四"}});
        // The spy is created after the edit, so only the refresh that follows the save is counted.
        QSignalSpy refresh(&tab, &PersonManagerStaffBaseMessageWidget::refreshStaffList);
        tab.saveButton()->click();
        QTRY_COMPARE(m_server.count("omp/emp/save_staff"), 1);
        // take() strips userid and staffid, which are always sent. The remaining map must then
        // equal the expected one key exactly.
        QVariantMap body = lastJson("omp/emp/save_staff").toVariantMap();
        QCOMPARE(body.take("userid").toInt(), 500007);
        QCOMPARE(body.take("staffid").toInt(), 7);
        QCOMPARE(body, expected);
        QTRY_COMPARE(refresh.count(), 1);
        QVERIFY(m_probe->waitForAlerts(1));
        QCOMPARE(m_probe->alertTexts().last(), QStringLiteral("保存成功！"));
        // After a successful save the detail is fetched again: the initial load plus one reload.
        QTRY_COMPARE(m_server.count("omp/emp/dept_staff_detail"), 2);
    }

    // With no edit, the save is refused with an alert and no request is sent.
    void saveWithoutChangeSendsNothing()
    {
        PersonManagerStaffBaseMessageWidget tab(7, 500007);
        QTRY_VERIFY(tab.isLoaded());
        QTRY_COMPARE(tab.jobBox()->count(), 2);
        tab.saveButton()->click();
        QVERIFY(m_probe->waitForAlerts(1));
        QCOMPARE(m_probe->alertTexts().last(), QStringLiteral("您尚未修改任何信息！"));
        QCOMPARE(m_server.count("omp/emp/save_staff"), 0);
    }

    // A photo that does not reach the server stops the save: nothing is
    // sent and the failure is said.
    void failedPhotoUploadSendsNothing()
    {
        // The upload endpoint fails with HTTP 500 and a non-JSON body.
        m_server.on("app/upphoto", FakeServer::raw("oops", 500));
        QTemporaryDir dir;
        const QString file = dir.filePath("face.jpg");
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(file));
        PersonManagerStaffBaseMessageWidget tab(7, 500007);
        QTRY_VERIFY(tab.isLoaded());
        QSignalSpy head(&tab, &PersonManagerStaffBaseMessageWidget::headImage);
        // Compressing the picture emits headImage once. The photo then waits for the next save.
        tab.compressPhoto(file);
        QTRY_COMPARE(head.count(), 1);
        m_probe->setAnswer(AlertProbe::Know);
        tab.saveButton()->click();
        QTRY_COMPARE(m_server.count("app/upphoto"), 1);
        // A longer timeout, because the alert comes only after the upload round trip has failed.
        QVERIFY(m_probe->waitForAlerts(1, 10000));
        // Searches the joined alert texts, since the failure notice need not be the last alert
        // shown.
        QVERIFY(m_probe->alertTexts().join("|").contains(QStringLiteral("头像上传失败")));
        QTest::qWait(200);
        QCOMPARE(m_server.count("omp/emp/save_staff"), 0);

        // A working upload sends the address with the ids only.
        m_server.on("app/upphoto", FakeServer::envelope(QJsonObject{{"url", "http://img.example/face.jpg"}}, 200,
                                                        QStringLiteral("http://img.example/face.jpg")));
        // The second save uses the same tab, so the pending photo is uploaded again. This time the
        // address is saved.
        m_server.on("omp/emp/save_staff", FakeServer::envelope(QJsonValue()));
        tab.saveButton()->click();
        QTRY_COMPARE(m_server.count("omp/emp/save_staff"), 1);
        QVariantMap body = lastJson("omp/emp/save_staff").toVariantMap();
        // QVariantMap keeps its keys sorted, so this list is alphabetical. Only the photo address
        // and the two ids are sent.
        QCOMPARE(body.keys(), (QStringList{"headerphoto", "staffid", "userid"}));
        QCOMPARE(body.value("headerphoto").toString(), QStringLiteral("http://img.example/face.jpg"));
    }

    // A detail whose statusname is 未加入 turns the page read-only. The not-joined label shows, save
    // and reset are hidden, the name edit is disabled and the status text is styled red. The view
    // is shown so these visibility checks hold.
    void notJoinedCannotBeEdited()
    {
        QJsonObject d = staffDetail();
        d.insert("statusname", "未加入");
        m_server.on("omp/emp/dept_staff_detail", FakeServer::envelope(d));
        PersonManagerStaffDetailMessageWidget view(7, 500007);
        view.show();
        QTRY_VERIFY(view.baseTab()->isLoaded());
        QVERIFY(view.baseTab()->notJoinedLabel()->isVisible());
        QVERIFY(!view.baseTab()->saveButton()->isVisible());
        QVERIFY(!view.baseTab()->nameEdit()->isEnabled());
        QVERIFY(!view.resetButton()->isVisible());
        QVERIFY(view.statusLabel()->styleSheet().contains(QStringLiteral("rgb(240, 80, 70)")));
    }

    // Opened without a user id (the joint-sale view's own staff), the page
    // uses the one the detail carries for the archive and for saving.
    void missingUserIdComesFromTheDetail()
    {
        // Scripted up front because the save happens after the user id has been learned from the
        // detail.
        m_server.on("omp/emp/save_staff", FakeServer::envelope(QJsonValue()));
        PersonManagerStaffDetailMessageWidget view(7, 0);
        // The archive tab waits for the detail and then asks with userid=500007 taken from it, not
        // with the 0 it was opened with.
        QTRY_COMPARE(m_server.count("p/archives/getRosterInfo"), 1);
        QCOMPARE(m_server.requestsTo("p/archives/getRosterInfo").last().query, QStringLiteral("userid=500007"));
        QCOMPARE(view.fileTab()->ownerId(), 500007);
        QCOMPARE(view.nameLabel()->text(), QStringLiteral("张三"));
        QCOMPARE(view.phoneLabel()->text(), QStringLiteral("手机号码：13900000007"));
        QTRY_COMPARE(view.baseTab()->jobBox()->count(), 2);
        view.baseTab()->nameEdit()->setText(QStringLiteral("张三丰"));
        view.baseTab()->saveButton()->click();
        QTRY_COMPARE(m_server.count("omp/emp/save_staff"), 1);
        QCOMPARE(lastJson("omp/emp/save_staff").value("userid").toInt(), 500007);
    }

    // The flow is: confirm question, then the manager's password check, then the reset. The probe
    // answers Sure to the question. The reset request goes out only after the check dialog is
    // submitted and checkpassword succeeds.
    void resetPasswordShowsTheNewOneOnce()
    {
        m_server.on("workcenter/resetpassword", FakeServer::envelope(QStringLiteral("Xy7pQ2mK9a")));
        PersonManagerStaffDetailMessageWidget view(7, 500007);
        view.show();
        QTRY_VERIFY(view.resetButton()->isVisible());
        m_server.on("account/checkpassword", FakeServer::envelope(true));
        m_probe->setAnswer(AlertProbe::Sure);
        view.resetButton()->click();
        // Nothing goes out before the manager's own password is checked.
        AcountPasswordCheckWidget *check = nullptr;
        // The double parentheses allow the assignment inside the polled condition, so check holds
        // the dialog once it appears.
        QTRY_VERIFY((check = findTop<AcountPasswordCheckWidget>()));
        QCOMPARE(m_server.count("workcenter/resetpassword"), 0);
        check->findChild<QLineEdit *>("lineEdit_password")->setText(QStringLiteral("123456"));
        check->findChild<QPushButton *>("pushButton_sure")->click();
        QTRY_COMPARE(m_server.count("workcenter/resetpassword"), 1);
        QCOMPARE(m_server.count("account/checkpassword"), 1);
        // The reset is sent as a form body holding only the staff id.
        QCOMPARE(QString::fromUtf8(m_server.requestsTo("workcenter/resetpassword").last().body),
                 QStringLiteral("staffid=7"));
        QVERIFY(m_probe->waitForAlerts(2));
        QCOMPARE(m_probe->alertTexts().first(), QStringLiteral("您确定要重置<张三>的登录密码吗？"));
        // The last alert shows the new password exactly as the server returned it.
        QCOMPARE(m_probe->alertTexts().last(), QStringLiteral("重置密码成功，新密码：Xy7pQ2mK9a"));
    }

    // One's own city changed: the re-login alert, then the host is told.
    void ownCityChangeAsksForANewLogin()
    {
        // Makes the logged-in phone number equal to the detail's phone. That is what makes this
        // detail count as the user's own here.
        DataCenter::UserPhoneNumber = QStringLiteral("13900000007");
        m_server.on("omp/emp/save_staff", FakeServer::envelope(QJsonValue()));
        QSignalSpy lost(CommonSignalTool::Instance(), &CommonSignalTool::lostLogin);
        PersonManagerStaffBaseMessageWidget tab(7, 500007);
        QTRY_VERIFY(tab.isLoaded());
        QTRY_COMPARE(tab.jobBox()->count(), 2);
        // Only the city changes, to 重庆 500100. The save must carry that cityid.
        tab.setCity({{"cityid", 500100}, {"city", "重庆"}});
        tab.saveButton()->click();
        QTRY_COMPARE(m_server.count("omp/emp/save_staff"), 1);
        QCOMPARE(lastJson("omp/emp/save_staff").value("cityid").toInt(), 500100);
        QVERIFY(m_probe->waitForAlerts(1));
        QCOMPARE(m_probe->alertTexts().last(), QStringLiteral("由于您的所在城市发生改变，需要重新登录！"));
        QTRY_COMPARE(lost.count(), 1);
        // The host is told through lostLogin with a map whose "use" is must_again_login. This
        // comes after the re-login alert.
        QCOMPARE(lost.first().at(0).toMap().value("use").toString(), QStringLiteral("must_again_login"));
    }

    // The city comes from the city chooser; the company's cities open in
    // the multi-city list.
    void staffCityChooserAndCityList()
    {
        // The city list and an empty district list are scripted, so the chooser can complete
        // without districts.
        m_server.on("mcitys/getcityposts", FakeServer::envelope(cities()));
        m_server.on("app/getcitydistrict", FakeServer::envelope(QJsonArray{}));
        m_server.on("omp/emp/save_staff", FakeServer::envelope(QJsonValue()));
        PersonManagerStaffBaseMessageWidget tab(7, 500007);
        tab.show();
        QTRY_VERIFY(tab.isLoaded());
        QTRY_COMPARE(tab.jobBox()->count(), 2);
        // Clicking the city label opens the city chooser as a visible child of a top-level window.
        QTest::mouseClick(tab.cityLabel(), Qt::LeftButton);
        CityChooseWidget *c = findTop<CityChooseWidget>();
        QVERIFY(c);
        QTRY_COMPARE(c->cities().size(), 2);
        c->chooseCity(c->cities().at(1));
        // Choosing a city asks for its districts once before it can be confirmed.
        QTRY_COMPARE(m_server.count("app/getcitydistrict"), 1);
        c->findChild<QPushButton *>("pushButton_sure")->click();
        // Confirming closes the chooser. The label then shows 重庆 and the save sends 500100.
        QTRY_VERIFY(!findTop<CityChooseWidget>());
        QCOMPARE(tab.cityLabel()->fullText(), QStringLiteral("重庆"));
        tab.saveButton()->click();
        QTRY_COMPARE(m_server.count("omp/emp/save_staff"), 1);
        QCOMPARE(lastJson("omp/emp/save_staff").value("cityid").toInt(), 500100);
        QVERIFY(m_probe->waitForAlerts(1));
        // Only the save success is alerted. No re-login alert is expected for this city change.
        QCOMPARE(m_probe->alertTexts(), QStringList{QStringLiteral("保存成功！")});

        // Counted before the click, so only the list's own fetch is measured.
        const int before = m_server.count("mcitys/getcityposts");
        QTest::mouseClick(tab.findChild<QLabel *>("label_moreCity"), Qt::LeftButton);
        auto *list = findTop<MoreCityManagerListWidget>();
        QVERIFY(list);
        // The multi-city list opens at a fixed 700x550, fetches the cities once more and raises no
        // alert.
        QCOMPARE(list->size(), QSize(700, 550));
        QTRY_COMPARE(m_server.count("mcitys/getcityposts"), before + 1);
        QCOMPARE(m_probe->alertTexts().size(), 1);
    }

    // An empty department list is refused locally. A list of two ids is joined with commas, giving
    // "110,121", and sent as form fields together with userid and staffid as strings.
    void departmentsNeedOne()
    {
        PersonManagerStaffBaseMessageWidget tab(7, 500007);
        QTRY_VERIFY(tab.isLoaded());
        tab.submitBuMenModifyData({});
        QVERIFY(m_probe->waitForAlerts(1));
        QCOMPARE(m_probe->alertTexts().last(), QStringLiteral("请至少选择一个部门"));
        QCOMPARE(m_server.count("omp/emp/selectdept"), 0);
        m_server.on("omp/emp/selectdept", FakeServer::envelope(QJsonValue()));
        tab.submitBuMenModifyData({{{"dept_id", 110}}, {{"dept_id", 121}}});
        QTRY_COMPARE(m_server.count("omp/emp/selectdept"), 1);
        const auto fields = m_server.requestsTo("omp/emp/selectdept").last().formFields();
        QCOMPARE(fields.value("deptIds"), QStringLiteral("110,121"));
        QCOMPARE(fields.value("userid"), QStringLiteral("500007"));
        QCOMPARE(fields.value("staffid"), QStringLiteral("7"));
    }

    // ---- control center -------------------------------------------------

    void staffDetailOverlayRefreshesTheOrganization()
    {
        // The real control center builds its organization page through Center, so center.page can
        // be watched.
        Center center;
        center.addPersonMangerPage();
        QVERIFY(center.page);
        // Building the page loads the sub-departments and the account count once each.
        QTRY_COMPARE(m_server.count("omp/dept/get_sub_depts"), 1);
        QTRY_COMPARE(m_server.count("omp/emp/accountCount"), 1);
        center.page->setChooseDeptId(120);
        // The staff detail opens as an overlay inside the tab area and fills it exactly.
        center.showStaffDetail(7, 500007, QStringLiteral("张三"));
        auto *view = m_tabs->findChild<PersonManagerStaffDetailMessageWidget *>();
        QVERIFY(view);
        QCOMPARE(view->size(), m_tabs->size());
        QPointer<PersonManagerStaffDetailMessageWidget> guard(view);
        // A refresh from the overlay reloads both lists once more. The page keeps department 120
        // selected rather than resetting.
        emit view->refreshStaffList();
        // The page reloads and keeps the department it shows.
        QTRY_COMPARE(m_server.count("omp/dept/get_sub_depts"), 2);
        QTRY_COMPARE(m_server.count("omp/emp/accountCount"), 2);
        QCOMPARE(center.page->bumenStaffPage()->selectedId(), 120);
        // Closing the overlay destroys it, which the QPointer guard observes.
        view->closeButton()->click();
        QTRY_VERIFY(guard.isNull());
    }

    void deptDeleteClosesAndResetsTheOrganization()
    {
        // Department 120 under 101 is scripted for the detail view, and a successful delete is
        // scripted too.
        m_server.on("omp/dept/dept_detail",
                    FakeServer::envelope(QJsonObject{{"deptId", 120},
                                                     {"name", "高新1号店"},
                                                     {"superDept", QJsonObject{{"id", 101}, {"name", "成都事业部"}}}}));
        m_server.on("omp/dept/delete", FakeServer::envelope(QJsonValue()));
        Center center;
        center.addPersonMangerPage();
        QTRY_COMPARE(m_server.count("omp/dept/get_sub_depts"), 1);
        center.page->setChooseDeptId(120);
        center.loadDeptDetail(120);
        auto *view = m_tabs->findChild<PersonManagerDeptDetailMessageWidget *>();
        QVERIFY(view);
        QPointer<PersonManagerDeptDetailMessageWidget> guard(view);
        QTRY_COMPARE(view->baseTab()->nameEdit()->text(), QStringLiteral("高新1号店"));
        // Sure confirms the delete question that appears first.
        m_probe->setAnswer(AlertProbe::Sure);
        view->baseTab()->deleteButton()->click();
        // After the delete the detail overlay is destroyed. The request carries deptId=120 as a
        // form field.
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(m_server.requestsTo("omp/dept/delete").last().formFields().value("deptId"), QStringLiteral("120"));
        // The deleted department gives way to the company's top level.
        QTRY_COMPARE(m_server.count("omp/dept/get_sub_depts"), 2);
        // The organization reloads, and its selection becomes -1 instead of the removed 120.
        QCOMPARE(center.page->bumenStaffPage()->selectedId(), -1);
        QCOMPARE(m_probe->alertTexts().first(), QStringLiteral("您确定要删除<高新1号店>吗？"));
        // The delete success comes as a notice, not an alert, so it is read from noticeTexts.
        QVERIFY(m_probe->waitForNotices(1));
        QCOMPARE(m_probe->noticeTexts().last(), QStringLiteral("删除部门成功！"));
    }

    void detailWithoutOrganizationPageStillOpens()
    {
        // The staff detail is opened before any organization page exists.
        Center center;
        center.showStaffDetail(7, 500007, QString());
        auto *view = m_tabs->findChild<PersonManagerStaffDetailMessageWidget *>();
        QVERIFY(view);
        // A refresh with no page must not build one. center.page stays null.
        emit view->refreshStaffList();
        QVERIFY(!center.page);

        // A closed organization tab is left alone as well.
        center.addPersonMangerPage();
        QTRY_COMPARE(m_server.count("omp/dept/get_sub_depts"), 1);
        // Deletes the page widget itself. Both the QPointer and personManagerPage() then report
        // none.
        delete center.page.data();
        QVERIFY(!center.personManagerPage());
        // A refresh after the page has gone sends no new sub-department request; the count stays
        // at 1.
        emit view->refreshStaffList();
        QTest::qWait(100);
        QCOMPARE(m_server.count("omp/dept/get_sub_depts"), 1);
    }

    // ---- department detail ----------------------------------------------

    void deptParentExcludesItselfAndBelow()
    {
        // Department 120 sits under 101. lwpSub reports 121 and 122 as lying below 120.
        m_server.on("omp/dept/dept_detail",
                    FakeServer::envelope(QJsonObject{{"deptId", 120},
                                                     {"name", "高新大区"},
                                                     {"superDept", QJsonObject{{"id", 101}, {"name", "成都事业部"}}}}));
        m_server.on("omp/dept/lwpSub",
                    FakeServer::envelope(
                        QJsonObject{{"dept", QJsonArray{QJsonObject{{"deptId", 121}}, QJsonObject{{"deptId", 122}}}},
                                    {"user", QJsonArray{}}}));
        // Builds one department row for the lwpV2 tree: a leaf with 3 members.
        auto dept = [](int id, const QString &name) {
            return QJsonObject{{"deptId", id}, {"deptName", name}, {"memberCount", 3}, {"hasSubDept", false}};
        };
        m_server.on("omp/lwpV2",
                    FakeServer::envelope(QJsonObject{
                        {"nodeType", 0},
                        {"dept", QJsonArray{dept(101, "成都事业部"), dept(120, "高新大区"), dept(121, "高新1号店"),
                                            dept(122, "高新1号店一组"), dept(130, "城北大区")}},
                        {"employee", QJsonArray{}}}));
        // Opens the department detail directly, without the control center, and waits until the
        // parent id 101 is loaded.
        DeptDetailBaseMessageWidget tab(120);
        tab.show();
        QTRY_COMPARE(tab.superId(), 101);
        QTest::mouseClick(tab.superLabel(), Qt::LeftButton);
        QTRY_VERIFY(chooser());
        // Opening the parent chooser asks lwpSub for what lies below department 120.
        QCOMPARE(m_server.requestsTo("omp/dept/lwpSub").last().formFields().value("deptids"), QStringLiteral("120"));
        PersonOrDepartmentChooseWidget *c = chooser();
        // All five departments are listed. Only 101 and 130 can be ticked: 120 itself and its
        // sub-departments 121 and 122 are disabled.
        QTRY_COMPARE(c->itemViews().size(), 5);
        for (PersonOrDepartmentItemView *v : c->itemViews()) {
            const int id = v->itemData().deptId;
            QCOMPARE(rowBox(v)->isEnabled(), id == 101 || id == 130);
        }
        // Picking a sub-department through the signal is refused with an alert, and the parent
        // stays 101. Picking 130 is accepted.
        emit c->backSingleChoose({{"dept_id", 122}, {"dept_name", "高新1号店一组"}}, QString());
        QVERIFY(m_probe->waitForAlerts(1));
        QCOMPARE(tab.superId(), 101);
        emit c->backSingleChoose({{"dept_id", 130}, {"dept_name", "城北大区"}}, QString());
        QCOMPARE(tab.superId(), 130);
    }

    void deptSaveBodyAndSwitches()
    {
        // The scripted detail sets coordinates, a manager, hidedept true, limitswitch false,
        // statisticsswitch 2 and one city with one district. The checks below show how each one
        // appears on the form.
        m_server.on("omp/dept/dept_detail",
                    FakeServer::envelope(QJsonObject{
                        {"deptId", 120},
                        {"name", "高新大区"},
                        {"superDept", QJsonObject{{"id", 101}, {"name", "成都事业部"}}},
                        {"longitude", "104.06"},
                        {"latitude", "30.57"},
                        {"manager", QJsonObject{{"id", 500003}, {"name", "王经理"}}},
                        {"hidedept", true},
                        {"limitswitch", false},
                        {"statisticsswitch", 2},
                        {"cityinfo", QJsonArray{QJsonObject{
                                         {"cityid", 510100},
                                         {"city", "成都"},
                                         {"quyu", QJsonArray{QJsonObject{{"id", 5101}, {"name", "高新区"}}}}}}}}));
        m_server.on("omp/dept/edit", FakeServer::envelope(QJsonValue()));
        DeptDetailBaseMessageWidget tab(120);
        tab.show();
        QTRY_COMPARE(tab.cityList().size(), 1);
        // Having coordinates shows the marked text. The manager's name fills the leader label.
        QCOMPARE(tab.mapLabel()->text(), QStringLiteral("已标注位置"));
        QCOMPARE(tab.laderLabel()->fullText(), QStringLiteral("王经理"));
        // Initially radioButton_notjoin and radioButton_range_down are checked and the range row
        // is visible. The city reads "成都（高新区）", city name then districts in full-width brackets.
        QVERIFY(tab.radio("radioButton_notjoin")->isChecked());
        QVERIFY(tab.radio("radioButton_range_down")->isChecked());
        QVERIFY(tab.rangeRow()->isVisible());
        QCOMPARE(tab.cityLabels().size(), 1);
        QCOMPARE(tab.cityLabels().first()->text(), QStringLiteral("成都（高新区）"));
        // Clicking radioButton_join hides the range row. The save then sends statisticsswitch 0,
        // while hidedept is still sent as 1 and limitswitch as 0.
        tab.radio("radioButton_join")->click();
        QVERIFY(!tab.rangeRow()->isVisible());
        // Adding 成都 again with the same cityid 510100 leaves one entry, so the duplicate is not
        // added.
        tab.addCity({{"cityid", 510100}, {"city", "成都"}, {"quyu", QVariantList{}}});
        QCOMPARE(tab.cityList().size(), 1);
        tab.saveButton()->click();
        QTRY_COMPARE(m_server.count("omp/dept/edit"), 1);
        const QJsonObject body = lastJson("omp/dept/edit");
        QCOMPARE(body.value("id").toInt(), 120);
        QCOMPARE(body.value("superId").toInt(), 101);
        QCOMPARE(body.value("statisticsswitch").toInt(), 0);
        QCOMPARE(body.value("hidedept").toInt(), 1);
        QCOMPARE(body.value("limitswitch").toInt(), 0);
        // The manager goes out as an object carrying the loaded id 500003.
        QCOMPARE(body.value("manager").toObject().value("id").toInt(), 500003);
        QCOMPARE(body.value("cityinfo").toArray().size(), 1);
        QCOMPARE(body.value("cityinfo").toArray().first().toObject().value("cityid").toInt(), 510100);
    }

    // The permitted cities come from the city chooser with their districts,
    // the position from the map page's bridge; both reach the saved body.
    void deptCityAndMapReachTheSaveBody()
    {
        // Writes the company's own point into the user table's init column. An unmarked
        // department's map is centered on it.
        UserMessage_DataSqlTable user;
        user.setColumn(QStringLiteral("init"),
                       QStringLiteral("{\"ismanager\":1,\"lng\":\"104.066\",\"lat\":\"30.572\"}"));
        // The department starts with one city and no coordinates, so the map label invites
        // marking.
        m_server.on(
            "omp/dept/dept_detail",
            FakeServer::envelope(QJsonObject{
                {"deptId", 120},
                {"name", "高新大区"},
                {"superDept", QJsonObject{{"id", 101}, {"name", "成都事业部"}}},
                {"cityinfo", QJsonArray{QJsonObject{{"cityid", 510100}, {"city", "成都"}, {"quyu", QJsonArray{}}}}}}));
        m_server.on("mcitys/getcityposts", FakeServer::envelope(cities()));
        m_server.on("app/getcitydistrict",
                    FakeServer::envelope(QJsonArray{QJsonObject{{"id", 500103}, {"name", "渝中区"}},
                                                    QJsonObject{{"id", 500105}, {"name", "江北区"}}}));
        m_server.on("omp/dept/edit", FakeServer::envelope(QJsonValue()));
        // The view may ask for a page more than once.
        auto mapQueries = [this] {
            QStringList out;
            for (const auto &r : m_server.requestsTo("map/addmark.html"))
                out << r.query;
            return out;
        };
        DeptDetailBaseMessageWidget tab(120);
        tab.show();
        QTRY_COMPARE(tab.cityList().size(), 1);

        QTest::mouseClick(tab.findChild<QLabel *>("label_addCity"), Qt::LeftButton);
        CityChooseWidget *c = findTop<CityChooseWidget>();
        QVERIFY(c);
        // The city chooser sits inside a framed dialog that carries the title 选择城市.
        auto *frame = qobject_cast<CommonAddWidget *>(c->window());
        QVERIFY(frame);
        bool titled = false;
        for (QLabel *l : frame->findChildren<QLabel *>())
            titled = titled || l->text() == QStringLiteral("选择城市");
        QVERIFY(titled);
        QTRY_COMPARE(c->cities().size(), 2);
        // The city list request carries no "key" form field here.
        QVERIFY(!m_server.requestsTo("mcitys/getcityposts").last().formFields().contains("key"));
        c->chooseCity(c->cities().at(1));
        // Choosing 重庆 asks for its districts with city=500100 and shows two boxes. Ticking the
        // second keeps only 江北区 500105.
        QTRY_COMPARE(c->districtBoxes().size(), 2);
        QCOMPARE(m_server.requestsTo("app/getcitydistrict").last().formFields().value("city"),
                 QStringLiteral("500100"));
        c->districtBoxes().at(1)->click();
        c->findChild<QPushButton *>("pushButton_sure")->click();
        QTRY_VERIFY(!findTop<CityChooseWidget>());
        // Confirming appends 重庆 after 成都, labelled with the one district ticked.
        QCOMPARE(tab.cityList().size(), 2);
        QCOMPARE(tab.cityLabels().last()->text(), QStringLiteral("重庆（江北区）"));

        // Unmarked: the map centres on the company's own point.
        QCOMPARE(tab.mapLabel()->text(), QStringLiteral("去标注>"));
        QTest::mouseClick(tab.mapLabel(), Qt::LeftButton);
        QVERIFY(tab.mapFrame());
        QVERIFY(tab.mapWidget());
        QTRY_VERIFY(!mapQueries().isEmpty());
        QStringList asked = mapQueries();
        asked.removeDuplicates();
        // With no position yet, the page is asked for with the company's point as maplng and
        // maplat.
        QCOMPARE(asked, QStringList{QStringLiteral("maplng=104.066&maplat=30.572")});
        // The page reports "longitude,latitude" through its bridge. A well-formed report marks the
        // position and closes the map frame.
        emit tab.mapWidget()->webView()->bridge()->annotateData(QStringLiteral("104.1,30.6"));
        QCOMPARE(tab.mapLabel()->text(), QStringLiteral("已标注位置"));
        QTRY_VERIFY(!tab.mapFrame());

        // Marked: the map opens on the department's own position.
        tab.mapMark();
        // Once marked, the map is opened on the department's own point, given as lng and lat.
        QTRY_VERIFY(mapQueries().contains(QStringLiteral("lng=104.1&lat=30.6")));
        // A malformed report keeps the position.
        emit tab.mapWidget()->webView()->bridge()->annotateData(QStringLiteral("104.2"));
        QVERIFY(tab.mapFrame());
        QCOMPARE(tab.mapLabel()->text(), QStringLiteral("已标注位置"));

        tab.saveButton()->click();
        QTRY_COMPARE(m_server.count("omp/dept/edit"), 1);
        const QJsonObject body = lastJson("omp/dept/edit");
        // The coordinates are sent as strings. cityinfo holds the loaded 成都 and the added 重庆,
        // whose quyu lists just the ticked district.
        QCOMPARE(body.value("longitude").toString(), QStringLiteral("104.1"));
        QCOMPARE(body.value("latitude").toString(), QStringLiteral("30.6"));
        const QJsonArray saved = body.value("cityinfo").toArray();
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.at(0).toObject().value("cityid").toInt(), 510100);
        QCOMPARE(saved.at(1).toObject(),
                 (QJsonObject{{"cityid", 500100},
                              {"city", "重庆"},
                              {"quyu", QJsonArray{QJsonObject{{"id", 500105}, {"name", "江北区"}}}}}));

        // The page may go while the map is still loading.
        tab.mapMark();
        QTRY_VERIFY(mapQueries().size() > 2);
    }

    void deptWithoutRightShowsNoButtons()
    {
        // Both the global flag and the stored init column say the user is not a manager. init sets
        // the flag back to true for the next test.
        DataCenter::isManager = false;
        UserMessage_DataSqlTable user;
        user.setColumn(QStringLiteral("init"), QStringLiteral("{\"ismanager\":0}"));
        m_server.on("omp/dept/dept_detail", FakeServer::envelope(QJsonObject{{"deptId", 120}, {"name", "高新大区"}}));
        DeptDetailBaseMessageWidget tab(120);
        tab.show();
        // Without the right, the no-right label shows and neither the save nor the delete button
        // is visible.
        QTRY_VERIFY(tab.noRightLabel()->isVisible());
        QVERIFY(!tab.saveButton()->isVisible());
        QVERIFY(!tab.deleteButton()->isVisible());
    }
};

// Creates the application and runs every private slot of TestStaff. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestStaff)
#include "tst_staff.moc"
