/*
 * Tests the person-or-department chooser widgets against a FakeServer whose level() handler serves
 * a fixed organization: the company node -1 under deptId 0, four top departments under it, and
 * 高新大区 with two people under 101. init() restores that handler on both omp/lwpV2 and lmai/lwpV2
 * and clears the request log before each test, so tests may override routes or read back exactly
 * the requests they caused. Tests find rows by name prefix, click their down button or checkbox,
 * and compare query strings, emitted entries and the chosen side; the last group feeds replies
 * with bad numbers, huge lists and very long names.
 */
#include "AlertProbe.h"
#include "DataCenter.h"
#include "FakeServer.h"
#include "JointSale_PersonOrDepartmentChooseWidget.h"
#include "PersonOrDepartmentChooseWidget.h"
#include "PersonOrDepartmentHadChooseItemView.h"
#include "PersonOrDepartmentItemView.h"
#include "ScrollListWidget.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

namespace {
// Every department carries companyid 1001, the same value initTestCase sets as
// DataCenter::CompanyID.
QJsonObject dept(int id, const QString &name, int members, bool sub, int stats = 0)
{
    return QJsonObject{{"deptId", id},      {"deptName", name},          {"memberCount", members},
                       {"hasSubDept", sub}, {"statisticsswitch", stats}, {"companyid", 1001}};
}

QJsonObject person(int userid, const QString &name)
{
    // staffid is userid minus 500000, so 宋欣怡 with userid 500064 has staffid 64, the id
    // singleChoiceEmitsOneEntry expects.
    return QJsonObject{{"username", name},
                       {"userid", userid},
                       {"staffid", userid - 500000},
                       {"mobile", "13900000001"},
                       {"headerphoto", ""},
                       {"storeid", 104},
                       {"storename", QStringLiteral("锦江1号店")}};
}

QMap<QString, QString> queryOf(const FakeServer::Request &r)
{
    // Values are fully decoded so Chinese keys compare as text; a repeated key keeps its last
    // value because insert() replaces.
    QMap<QString, QString> out;
    const QUrlQuery q(r.query);
    for (const auto &item : q.queryItems(QUrl::FullyDecoded))
        out.insert(item.first, item.second);
    return out;
}

// A small organization: the company node, two top departments (one empty,
// one kept out of the statistics), people in department 101.
FakeServer::Reply level(const FakeServer::Request &r)
{
    // A key parameter wins over deptId and returns only 高新大区. Otherwise a deptId of 0, or a
    // missing or non-numeric one, gives the company node -1; -1 gives the four top departments;
    // 101 gives 高新大区 plus two people, the people only when appid is 1. Any other id gives empty
    // lists.
    const QMap<QString, QString> q = queryOf(r);
    const int deptId = q.value(QStringLiteral("deptId")).toInt();
    const bool people = q.value(QStringLiteral("appid")) == QLatin1String("1");
    QJsonArray depts;
    QJsonArray employees;
    if (q.contains(QStringLiteral("key"))) {
        depts.append(dept(102, QStringLiteral("高新大区"), 3, false));
    } else if (deptId == 0) {
        depts.append(dept(-1, QStringLiteral("安居示范"), 20, true));
    } else if (deptId == -1) {
        depts.append(dept(101, QStringLiteral("成都事业部"), 12, true));
        depts.append(dept(150, QStringLiteral("筹备组"), 0, false));
        // 152 and 160 carry statistics switches 2 and 1, the two cases statisticsCheck probes.
        depts.append(dept(152, QStringLiteral("总部职能中心"), 5, true, 2));
        depts.append(dept(160, QStringLiteral("IT支持部"), 2, false, 1));
    } else if (deptId == 101) {
        depts.append(dept(102, QStringLiteral("高新大区"), 3, false));
        if (people) {
            employees.append(person(500060, QStringLiteral("刘子涵")));
            employees.append(person(500064, QStringLiteral("宋欣怡")));
        }
    }
    return FakeServer::envelope(QJsonObject{{"nodeType", 1}, {"dept", depts}, {"employee", employees}});
}
} // namespace

class TestChooser : public QObject
{
    Q_OBJECT
private:
    FakeServer m_server;

    // Matches by prefix because names get a member count appended, as in 成都事业部(12人); returns null
    // until the row exists, which QTRY_VERIFY polls on.
    static PersonOrDepartmentItemView *row(PersonOrDepartmentChooseBase &w, const QString &startsWith)
    {
        for (PersonOrDepartmentItemView *v : w.itemViews()) {
            if (v->nameText().startsWith(startsWith))
                return v;
        }
        return nullptr;
    }

    // Goes from the company node down to the top departments.
    void openTopLevel(PersonOrDepartmentChooseBase &w)
    {
        // Waits for the top request to show the company node before clicking its down button.
        QTRY_VERIFY(row(w, QStringLiteral("安居示范")));
        // Both routes are counted so the helper serves the plain and the joint-sale chooser;
        // waiting for exactly one more request confirms the down click fetched level -1.
        const int before = m_server.count(QStringLiteral("omp/lwpV2")) + m_server.count(QStringLiteral("lmai/lwpV2"));
        goDown(row(w, QStringLiteral("安居示范")));
        QTRY_COMPARE(m_server.count(QStringLiteral("omp/lwpV2")) + m_server.count(QStringLiteral("lmai/lwpV2")),
                     before + 1);
        QTRY_VERIFY(row(w, QStringLiteral("成都事业部")));
    }

    static void goDown(PersonOrDepartmentItemView *v)
    {
        QTest::mouseClick(v->findChild<QPushButton *>(QStringLiteral("pushButton_down")), Qt::LeftButton);
    }

    static void tick(PersonOrDepartmentItemView *v)
    {
        // The press goes to (8, 8), near the box's top-left corner, rather than QTest's default of
        // the widget centre.
        QTest::mouseClick(v->findChild<QCheckBox *>(QStringLiteral("checkBox")), Qt::LeftButton, {}, QPoint(8, 8));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        // Every server base the widgets use points at the fake server, which is started once for
        // all tests.
        m_server.useForAllBases();
        DataCenter::CompanyID = QStringLiteral("1001");
    }

    void init()
    {
        // Routes overridden by an earlier test and the request log are dropped, so each test's
        // counts start at zero with only level() installed.
        m_server.clearScript();
        m_server.clearRequests();
        m_server.on(QStringLiteral("omp/lwpV2"), FakeServer::Handler(level));
        m_server.on(QStringLiteral("lmai/lwpV2"), FakeServer::Handler(level));
    }

    // Closes alerts a test left open, such as the one statisticsCheck raises.
    void cleanup() { AlertProbe::closeAll(); }

    void requestNamesTheLevelAndTheKind_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("appid");
        // Type 0 asks for departments with appid 0; type 2 asks with appid 1, the flag level()
        // uses to add people.
        QTest::newRow("departments") << 0 << "0";
        QTest::newRow("people") << 2 << "1";
    }

    void requestNamesTheLevelAndTheKind()
    {
        QFETCH(int, type);
        QFETCH(QString, appid);
        PersonOrDepartmentChooseWidget w(nullptr, false);
        w.setChooseType(type, true, 0);
        // The first request is for the top: deptId 0, mdept 0 and no key.
        QTRY_COMPARE(m_server.count(QStringLiteral("omp/lwpV2")), 1);
        const FakeServer::Request r = m_server.requestsTo(QStringLiteral("omp/lwpV2")).first();
        QCOMPARE(r.method, QStringLiteral("GET"));
        const QMap<QString, QString> q = queryOf(r);
        QCOMPARE(q.value(QStringLiteral("deptId")), QStringLiteral("0"));
        QCOMPARE(q.value(QStringLiteral("appid")), appid);
        QCOMPARE(q.value(QStringLiteral("mdept")), QStringLiteral("0"));
        QVERIFY(!q.contains(QStringLiteral("key")));
    }

    void rowsShowMemberCountsAndTheWayDown()
    {
        PersonOrDepartmentChooseWidget w(nullptr, true);
        // The second constructor argument is the sub-department option; true makes descriptions
        // end in (含以下).
        w.setChooseType(0, true, 0);
        openTopLevel(w);
        QCOMPARE(queryOf(m_server.requestsTo(QStringLiteral("omp/lwpV2")).last()).value(QStringLiteral("deptId")),
                 QStringLiteral("-1"));
        QCOMPARE(row(w, QStringLiteral("成都事业部"))->nameText(), QStringLiteral("成都事业部(12人)"));
        // No members: the name alone.
        QCOMPARE(row(w, QStringLiteral("筹备组"))->nameText(), QStringLiteral("筹备组"));
        // Only 成都事业部 has hasSubDept set, and only it gets a down control.
        QVERIFY(row(w, QStringLiteral("成都事业部"))->hasDownControl());
        QVERIFY(!row(w, QStringLiteral("筹备组"))->hasDownControl());
        // One navigation tab per level shown: the top and level -1.
        QCOMPARE(w.navTabs().size(), 2);
    }

    void navigationLabelsReturnToALevel()
    {
        PersonOrDepartmentChooseWidget w(nullptr, true);
        // Type 1 lists people as well, since 刘子涵 only comes back when appid is 1.
        w.setChooseType(1, true, 0);
        openTopLevel(w);
        goDown(row(w, QStringLiteral("成都事业部")));
        QTRY_VERIFY(row(w, QStringLiteral("刘子涵")));
        QCOMPARE(w.navTabs().size(), 3);
        auto *first = w.findChild<QLabel *>(QStringLiteral("label_bumen_first"));
        auto *third = w.findChild<QLabel *>(QStringLiteral("label_bumen_third"));
        // The choose property marks the level shown now, the deepest one.
        QCOMPARE(first->property("choose").toString(), QStringLiteral("false"));
        QCOMPARE(third->property("choose").toString(), QStringLiteral("true"));
        // The second label is the company node's level.
        w.navTabClick(1);
        QTRY_VERIFY(row(w, QStringLiteral("筹备组")));
        // Clicking tab 1 dropped the deeper tab; the back button then climbs one more level, to
        // the top.
        QCOMPARE(w.navTabs().size(), 2);
        w.findChild<QPushButton *>(QStringLiteral("pushButton_back"))->click();
        QTRY_VERIFY(row(w, QStringLiteral("安居示范")));
        QCOMPARE(w.navTabs().size(), 1);
    }

    void typeTwoOffersNoDepartmentBoxes()
    {
        PersonOrDepartmentChooseWidget w(nullptr, false);
        w.setChooseType(2, false, 0);
        openTopLevel(w);
        goDown(row(w, QStringLiteral("成都事业部")));
        QTRY_VERIFY(row(w, QStringLiteral("刘子涵")));
        // Under type 2, departments are only for walking down: they have no box and are never
        // ticked.
        QVERIFY(!row(w, QStringLiteral("高新大区"))->isCheckable());
        QVERIFY(!row(w, QStringLiteral("高新大区"))->isChecked());
        QVERIFY(row(w, QStringLiteral("刘子涵"))->isCheckable());
    }

    void singleChoiceEmitsOneEntry()
    {
        PersonOrDepartmentChooseWidget w(nullptr, false);
        w.setChooseType(2, false, 0);
        // Single choice: the title says so and select-all is hidden.
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("label_choose_title"))->text(), QStringLiteral("选择(单选)："));
        QVERIFY(w.findChild<QCheckBox *>(QStringLiteral("checkBox_allChoose"))->isHidden());
        openTopLevel(w);
        goDown(row(w, QStringLiteral("成都事业部")));
        QTRY_VERIFY(row(w, QStringLiteral("宋欣怡")));
        tick(row(w, QStringLiteral("刘子涵")));
        tick(row(w, QStringLiteral("宋欣怡"))); // a second tick replaces the first
        QVERIFY(!row(w, QStringLiteral("刘子涵"))->isChecked());
        // The spies start after the ticks, so they count only what the sure button emits.
        QSignalSpy single(&w, &PersonOrDepartmentChooseBase::backSingleChoose);
        QSignalSpy multi(&w, &PersonOrDepartmentChooseBase::backChoose);
        w.findChild<QPushButton *>(QStringLiteral("pushButton_sure"))->click();
        QCOMPARE(single.count(), 1);
        QCOMPARE(multi.count(), 0);
        const QVariantMap entry = single.first().at(0).toMap();
        QCOMPARE(entry.value(QStringLiteral("name")).toString(), QStringLiteral("宋欣怡"));
        // yonghuid carries userid and id carries staffid: 500064 − 500000 = 64.
        QCOMPARE(entry.value(QStringLiteral("yonghuid")).toLongLong(), 500064);
        QCOMPARE(entry.value(QStringLiteral("id")).toLongLong(), 64);
        QCOMPARE(entry.value(QStringLiteral("storename")).toString(), QStringLiteral("锦江1号店"));
        QCOMPARE(entry.value(QStringLiteral("with_down")).toBool(), false);
        // The second signal argument is the display text.
        QCOMPARE(single.first().at(1).toString(), QStringLiteral("宋欣怡"));
    }

    void descriptions_data()
    {
        QTest::addColumn<bool>("subBox");
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<QString>("des");
        // With the sub-department option every ticked name gets (含以下) and entries are joined by ；;
        // without it the name stands alone.
        QTest::newRow("with sub-departments")
            << true << QStringList{"成都事业部", "筹备组"} << QStringLiteral("成都事业部(含以下)；筹备组(含以下)");
        QTest::newRow("chosen only") << false << QStringList{"成都事业部"} << QStringLiteral("成都事业部");
    }

    void descriptions()
    {
        QFETCH(bool, subBox);
        QFETCH(QStringList, ticks);
        QFETCH(QString, des);
        PersonOrDepartmentChooseWidget w(nullptr, subBox);
        w.setChooseType(0, true, 0);
        openTopLevel(w);
        for (const QString &t : ticks)
            tick(row(w, t));
        QCOMPARE(w.getDes(), des);
        // Each ticked row also appears once on the chosen side.
        QCOMPARE(w.chosenViews().size(), ticks.size());
    }

    void wholeCompanyIsDescribedAlone()
    {
        PersonOrDepartmentChooseWidget w(nullptr, true);
        // A pre-chosen department does not stop the company node from being described as 全公司
        // alone.
        w.setHadChooseData({QVariantMap{{"dept_id", 101}, {"dept_name", QStringLiteral("成都事业部")}}});
        w.setChooseType(0, true, 0);
        QTRY_VERIFY(row(w, QStringLiteral("安居示范")));
        tick(row(w, QStringLiteral("安居示范")));
        QCOMPARE(w.getDes(), QStringLiteral("全公司"));
    }

    void preChosenEntriesShowTicked()
    {
        PersonOrDepartmentChooseWidget w(nullptr, false);
        w.setHadChooseData({QVariantMap{{"dept_id", 150}, {"dept_name", QStringLiteral("筹备组")}},
                            QVariantMap{{"dept_id", 999},
                                        {
                                            "dept_name",
                                            QStringLiteral("隐藏"),
                                        },
                                        {"hideData", true}}});
        w.setChooseType(0, true, 0);
        QCOMPARE(w.chosenViews().size(), 1); // the hidden entry is kept, not listed
        openTopLevel(w);
        // Pre-chosen 筹备组 shows ticked once its row is built.
        QVERIFY(row(w, QStringLiteral("筹备组"))->isChecked());
        QVERIFY(!row(w, QStringLiteral("成都事业部"))->isChecked());
        // Deleting on the right unticks the row.
        QTest::mouseClick(w.chosenViews().first()->findChild<QPushButton *>(QStringLiteral("pushButton_delete")),
                          Qt::LeftButton);
        QVERIFY(!row(w, QStringLiteral("筹备组"))->isChecked());
        // The hidden entry stays in chosenItems after the visible one is deleted, though it was
        // never in chosenViews.
        QCOMPARE(w.chosenItems().size(), 1);
    }

    void selectAllTicksTheCurrentRows()
    {
        PersonOrDepartmentChooseWidget w(nullptr, false);
        w.setChooseType(0, true, 0);
        openTopLevel(w);
        auto *all = w.findChild<QCheckBox *>(QStringLiteral("checkBox_allChoose"));
        QVERIFY(!all->isHidden());
        all->click();
        // All four top departments of level -1 are ticked; the second click unticks them.
        QCOMPARE(w.chosenItems().size(), 4);
        all->click();
        QCOMPARE(w.chosenItems().size(), 0);
    }

    void statisticsCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("this department") << QStringLiteral("IT支持部") << QStringLiteral("当前部门不参数业务数据统计!");
        QTest::newRow("and below") << QStringLiteral("总部职能中心")
                                   << QStringLiteral("当前部门及下级部门不参数业务数据统计!");
    }

    void statisticsCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        PersonOrDepartmentChooseWidget w(nullptr, false);
        // The third argument 1 turns on the statistics check; 160 (switch 1) and 152 (switch 2)
        // each raise their own message and stay unticked.
        w.setChooseType(0, false, 1);
        openTopLevel(w);
        AlertProbe probe;
        tick(row(w, name));
        QVERIFY(probe.waitForAlerts(1));
        QCOMPARE(probe.alerts().first().text, message);
        QVERIFY(!row(w, name)->isChecked());
        QVERIFY(w.chosenItems().isEmpty());
        // Without the option the same department can be chosen.
        PersonOrDepartmentChooseWidget plain(nullptr, false);
        // Same server routes; the third argument 0 leaves the check off.
        plain.setChooseType(0, false, 0);
        openTopLevel(plain);
        tick(row(plain, name));
        QCOMPARE(plain.chosenItems().size(), 1);
    }

    void searchRestartsAtTheTopWithTheKey()
    {
        PersonOrDepartmentChooseWidget w(nullptr, false);
        w.setChooseType(0, true, 0);
        openTopLevel(w);
        // Only the search request is left to count.
        m_server.clearRequests();
        w.findChild<QLineEdit *>(QStringLiteral("lineEdit_search"))->setText(QStringLiteral("高 新"));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.count(QStringLiteral("omp/lwpV2")), 1, 3000);
        const QMap<QString, QString> q = queryOf(m_server.requestsTo(QStringLiteral("omp/lwpV2")).first());
        // The space typed in the box is gone from the key, and the search starts again at deptId 0
        // with one navigation tab.
        QCOMPARE(q.value(QStringLiteral("key")), QStringLiteral("高新"));
        QCOMPARE(q.value(QStringLiteral("deptId")), QStringLiteral("0"));
        QTRY_VERIFY(row(w, QStringLiteral("高新大区")));
        QCOMPARE(w.navTabs().size(), 1);
    }

    void subDepartmentsAreAddedHidden()
    {
        // lwpSub answers every expansion with 高新大区 and 刘子涵.
        m_server.on(
            QStringLiteral("omp/dept/lwpSub"),
            FakeServer::envelope(QJsonObject{{"dept", QJsonArray{dept(102, QStringLiteral("高新大区"), 3, false)}},
                                             {"user", QJsonArray{person(500060, QStringLiteral("刘子涵"))}}}));
        PersonOrDepartmentChooseWidget w(nullptr, true);
        w.setChooseType(0, true, 0);
        openTopLevel(w);
        tick(row(w, QStringLiteral("成都事业部")));
        tick(row(w, QStringLiteral("筹备组")));
        QSignalSpy spy(&w, &PersonOrDepartmentChooseBase::backChoose);
        // The signal waits for the lwpSub reply, hence the QTRY below.
        w.submitData();
        QTRY_COMPARE(spy.count(), 1);
        const QMap<QString, QString> q = queryOf(m_server.requestsTo(QStringLiteral("omp/dept/lwpSub")).first());
        // Both ticked ids are sent together, comma-joined in tick order, with appid 0 for
        // departments.
        QCOMPARE(q.value(QStringLiteral("deptids")), QStringLiteral("101,150"));
        QCOMPARE(q.value(QStringLiteral("appid")), QStringLiteral("0"));
        const QList<QVariantMap> entries = spy.first().at(0).value<QList<QVariantMap>>();
        // Four entries: the two ticked departments with with_down set, then the expansion's
        // department and person; the added department carries hideData.
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries.at(0).value(QStringLiteral("with_down")).toBool(), true);
        QCOMPARE(entries.at(2).value(QStringLiteral("dept_id")).toInt(), 102);
        QCOMPARE(entries.at(2).value(QStringLiteral("hideData")).toBool(), true);
        QCOMPARE(entries.at(3).value(QStringLiteral("yonghuid")).toLongLong(), 500060);
        QCOMPARE(spy.first().at(1).toString(), QStringLiteral("成都事业部(含以下)；筹备组(含以下)"));
    }

    void tickedBoxSendsNoExpansion()
    {
        PersonOrDepartmentChooseWidget w(nullptr, true);
        w.setChooseType(0, true, 0);
        openTopLevel(w);
        // With checkBox_only_chooseContent ticked, no lwpSub request is made and the signal comes
        // at once, so no QTRY is needed; the entry's with_down is false.
        w.findChild<QCheckBox *>(QStringLiteral("checkBox_only_chooseContent"))->setChecked(true);
        tick(row(w, QStringLiteral("成都事业部")));
        QSignalSpy spy(&w, &PersonOrDepartmentChooseBase::backChoose);
        w.submitData();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(m_server.count(QStringLiteral("omp/dept/lwpSub")), 0);
        QCOMPARE(spy.first().at(0).value<QList<QVariantMap>>().first().value(QStringLiteral("with_down")).toBool(),
                 false);
    }

    void cancelClosesWithoutAChoice()
    {
        PersonOrDepartmentChooseWidget w(nullptr, true);
        w.setChooseType(0, true, 0);
        QSignalSpy close(&w, &PersonOrDepartmentChooseBase::closeWidget);
        QSignalSpy choose(&w, &PersonOrDepartmentChooseBase::backChoose);
        // The chooser's first request must land within this test, not in
        // the count of the next one.
        QTRY_COMPARE(m_server.count(QStringLiteral("omp/lwpV2")), 1);
        w.findChild<QPushButton *>(QStringLiteral("pushButton_cancel"))->click();
        QCOMPARE(close.count(), 1);
        QCOMPARE(choose.count(), 0);
    }

    void jointSaleNamesTheCompany()
    {
        JointSale_PersonOrDepartmentChooseWidget w(nullptr, false);
        w.setChooseType(0, true, 0);
        openTopLevel(w);
        const QList<FakeServer::Request> r = m_server.requestsTo(QStringLiteral("lmai/lwpV2"));
        // The joint-sale chooser uses lmai/lwpV2 only: companyid 0 for the top, then 1001 from
        // DataCenter for level -1.
        QCOMPARE(r.size(), 2);
        QCOMPARE(queryOf(r.at(0)).value(QStringLiteral("companyid")), QStringLiteral("0"));
        QCOMPARE(queryOf(r.at(1)).value(QStringLiteral("companyid")), QStringLiteral("1001"));
        QCOMPARE(m_server.count(QStringLiteral("omp/lwpV2")), 0);
        tick(row(w, QStringLiteral("筹备组")));
        QSignalSpy spy(&w, &PersonOrDepartmentChooseBase::backChoose);
        w.submitData();
        // The chosen entry keeps the department's companyid.
        QCOMPARE(spy.first().at(0).value<QList<QVariantMap>>().first().value(QStringLiteral("companyid")).toLongLong(),
                 1001);
    }

    // ---- replies the server should never send ---------------------------

    void memberCountsAndIdsAreReadChecked_data()
    {
        // Expected text: whole numbers, numeric text and 7.0 all show (7人); 2.5 is cut to 2;
        // values past the int range show 2147483647; negative and null counts show the name alone.
        QTest::addColumn<QJsonValue>("memberCount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("number") << QJsonValue(7) << QStringLiteral("西区(7人)");
        QTest::newRow("numeric text") << QJsonValue(QStringLiteral("7")) << QStringLiteral("西区(7人)");
        QTest::newRow("whole double") << QJsonValue(7.0) << QStringLiteral("西区(7人)");
        QTest::newRow("negative") << QJsonValue(-3) << QStringLiteral("西区");
        QTest::newRow("fraction") << QJsonValue(2.5) << QStringLiteral("西区(2人)");
        QTest::newRow("1e308") << QJsonValue(1e308) << QStringLiteral("西区(2147483647人)");
        QTest::newRow("2^63") << QJsonValue(9223372036854775808.0) << QStringLiteral("西区(2147483647人)");
        QTest::newRow("null") << QJsonValue() << QStringLiteral("西区");
    }

    void memberCountsAndIdsAreReadChecked()
    {
        QFETCH(QJsonValue, memberCount);
        QFETCH(QString, shown);
        // Beside the row under test, departments whose ids cannot be used:
        // they are left out instead of turning into the company level.
        const QJsonArray depts{
            QJsonObject{{"deptId", 301},
                        {"deptName", QStringLiteral("西区")},
                        {"memberCount", memberCount},
                        {"hasSubDept", true}},
            QJsonObject{{"deptId", 9223372036854775808.0}, {"deptName", QStringLiteral("溢出")}, {"hasSubDept", true}},
            QJsonObject{{"deptId", 1e308}, {"deptName", QStringLiteral("巨大")}, {"hasSubDept", true}},
            QJsonObject{{"deptId", 3.5}, {"deptName", QStringLiteral("小数")}, {"hasSubDept", true}},
            QJsonObject{{"deptName", QStringLiteral("无编号")}, {"hasSubDept", true}}};
        // deptId 0 gets the test rows; any other deptId, here 301, gets one child so the descent
        // can be checked.
        m_server.on(QStringLiteral("omp/lwpV2"), [depts](const FakeServer::Request &r) {
            if (queryOf(r).value(QStringLiteral("deptId")) == QLatin1String("0"))
                return FakeServer::envelope(QJsonObject{{"dept", depts}});
            return FakeServer::envelope(
                QJsonObject{{"dept", QJsonArray{dept(302, QStringLiteral("西区一组"), 3, false)}}});
        });
        PersonOrDepartmentChooseWidget w(nullptr, false);
        w.setChooseType(0, true, 0);
        QTRY_VERIFY(row(w, QStringLiteral("西区")));
        // Only 西区 is listed: the rows with deptId 2^63, 1e308, 3.5 or none are dropped.
        QCOMPARE(w.itemViews().size(), 1);
        QCOMPARE(row(w, QStringLiteral("西区"))->nameText(), shown);
        goDown(row(w, QStringLiteral("西区")));
        QTRY_VERIFY(row(w, QStringLiteral("西区一组")));
        // Going down sends 301, so the id read from the reply is used unchanged.
        QCOMPARE(queryOf(m_server.requestsTo(QStringLiteral("omp/lwpV2")).last()).value(QStringLiteral("deptId")),
                 QStringLiteral("301"));
    }

    void aHugeListIsBuiltInBatchesWithoutRepeats()
    {
        QJsonArray people;
        // The 100000 entries name each of 50000 users twice, through i % 50000.
        for (int i = 0; i < 100000; ++i)
            people.append(
                QJsonObject{{"username", QStringLiteral("员工%1").arg(i % 50000)}, {"userid", 600000 + i % 50000}});
        m_server.on(QStringLiteral("omp/lwpV2"), FakeServer::envelope(QJsonObject{{"employee", people}}));
        PersonOrDepartmentChooseWidget w(nullptr, false);
        w.resize(800, 600);
        w.show();
        w.setChooseType(2, true, 0);
        // Every user once (the list repeats each of them), rows built a batch at a time.
        QTRY_COMPARE(w.items().size(), 50000);
        QTRY_COMPARE(w.itemViews().size(), PersonOrDepartmentChooseBase::kRowBatch);
        auto *list = w.findChild<ScrollListWidget *>(QStringLiteral("listWidget_choose"));
        // A more button appears while rows remain unbuilt; each click adds one batch.
        QTRY_VERIFY(list->isMoreButtonVisible());
        list->moreButton()->click();
        QTRY_COMPARE(w.itemViews().size(), 2 * PersonOrDepartmentChooseBase::kRowBatch);

        // Select all takes the whole list, and the chosen side is batched too.
        QCheckBox *all = w.findChild<QCheckBox *>(QStringLiteral("checkBox_allChoose"));
        all->click();
        // Select all takes every item, whether its row is built or not, while the chosen side
        // still builds only one batch; the last built row on the left is ticked.
        QCOMPARE(w.chosenItems().size(), 50000);
        QCOMPARE(w.chosenViews().size(), PersonOrDepartmentChooseBase::kRowBatch);
        QVERIFY(w.itemViews().last()->isChecked());
        all->click();
        QCOMPARE(w.chosenItems().size(), 0);
    }

    void longNamesAreCut()
    {
        // One million copies of one character; the stored username is cut to kNameLength.
        const QString name = QString(1000000, QChar(0x540D));
        m_server.on(QStringLiteral("omp/lwpV2"),
                    FakeServer::envelope(
                        QJsonObject{{"employee", QJsonArray{QJsonObject{{"username", name}, {"userid", 7}}}}}));
        PersonOrDepartmentChooseWidget w(nullptr, false);
        w.setChooseType(2, true, 0);
        QTRY_COMPARE(w.itemViews().size(), 1);
        // The cap is checked on the stored item, not on the row's text.
        QCOMPARE(w.items().first().username.size(), DepartmentChoose_Model::kNameLength);
    }

    void thePanelBackgroundIsPainted()
    {
        PersonOrDepartmentChooseWidget w(nullptr, false);
        w.resize(700, 500);
        w.setChooseType(0, true, 0);
        // The grab follows the first request; pixel (2, 2), near the top-left corner, must hold
        // the panel colour.
        QTRY_COMPARE(m_server.count(QStringLiteral("omp/lwpV2")), 1);
        const QImage shot = w.grab().toImage();
        QCOMPARE(shot.pixelColor(2, 2), QColor(244, 246, 248));
    }
};

// QTEST_MAIN builds the application object and runs every private slot as a test, with init and
// cleanup around each.
QTEST_MAIN(TestChooser)
#include "tst_chooser.moc"
