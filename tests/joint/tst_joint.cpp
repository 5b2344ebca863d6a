// The joint-sale organization against a scripted server: company ids on
// every request, partners' departments left alone, rows and search hits
// opening the right company's detail, the job change and the invitation.
#include "AlertProbe.h"
#include "CommonAddWidget.h"
#include "CustomTabWidget.h"
#include "DataCenter.h"
#include "FakeServer.h"
#include "HostSettings.h"
#include "JointSale_PersonManagerStaffDetailMessageWidget.h"
#include "JointSale_PersonalManagerChangeJobWidget.h"
#include "JointSale_PersonalMangerBuMenStaffWidget.h"
#include "ManagerControlCenter.h"
#include "OrgTestUtil.h"
#include "PersonManagerLeftSearchStaffItemView.h"
#include "PersonManagerStaffListItemView.h"
#include "PersonManagerWidget.h"
#include "PersonalMangerBuMenStaffWidget.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

// Company id of the signed-in session's own company; the scripted root level and every own row
// carry it.
constexpr int kOwn = 1001;
// Company id of the partner; its company item in the tree uses the negated id, -1002, as its
// department id.
constexpr int kPartner = 1002;

// Builds one department entry the way the scripted get_sub_depts level returns it; superId
// defaults to -1, the root's id.
QJsonObject dept(int company, int id, const QString &name, bool subs, int superId = -1)
{
    return QJsonObject{{"memberCount", 3},     {"name", name}, {"superId", superId},
                       {"companyid", company}, {"deptId", id}, {"hasSubDept", subs}};
}

// Builds one staff row; userid is 700000 plus the staff id, so staff 511 has userid 700511, the
// pair the card tests reuse.
QJsonObject staff(int company, int id, const QString &name)
{
    return QJsonObject{{"companyid", company}, {"staffid", id},         {"userid", 700000 + id},
                       {"cityname", "成都"},   {"name", name},          {"phone", "13600000001"},
                       {"storeid", 1},         {"storename", "一号店"}, {"job", "置业顾问"},
                       {"pcstatus", true},     {"mobilestatus", true},  {"statusname", "已加入"},
                       {"isboss", false},      {"apply", false}};
}

// Reads one decoded query parameter of a recorded request; a missing key gives an empty string,
// which toInt turns into 0.
QString query(const FakeServer::Request &r, const QString &key)
{
    return QUrlQuery(r.query).queryItemValue(key, QUrl::FullyDecoded);
}

// Parses a recorded request body as a JSON object; a body that is not a JSON object yields an
// empty object.
QJsonObject jsonBody(const FakeServer::Request &r)
{
    return QJsonDocument::fromJson(r.body).object();
}

} // namespace

// Drives the joint-sale organization widgets against FakeServer, whose scripted routes are rebuilt
// before each test in init.
class TestJoint : public QObject
{
    Q_OBJECT

    FakeServer *m_server = nullptr;
    // Session set up by begin() in init and removed in cleanup; tests that need a non-manager call
    // begin(false) again.
    OrgSession m_session;
    // Answers the alerts each test raises; it is created in init with the answer Know, so
    // confirmations are not accepted unless a test sets Sure.
    AlertProbe *m_probe = nullptr;

    // Own company: 11 (with staff); the partner's item -1002 holds 51.
    void scriptTree()
    {
        // The tree is served from the lmai route: company -1 at 1001 gives an own department 11
        // and the partner item -1002, which has sub-departments; -1002 at 1002 gives department
        // 51; any other pair gives an empty level.
        m_server->on("omp/emp/accountCount", FakeServer::envelope(QJsonObject{{"count", 12}}));
        m_server->on("lmai/dept/get_sub_depts", [](const FakeServer::Request &r) {
            const int company = query(r, "companyId").toInt();
            const int id = query(r, "deptId").toInt();
            QJsonArray level;
            if (company == kOwn && id == -1)
                level = {dept(kOwn, 11, "成都事业部", false), dept(kPartner, -kPartner, "蓉城联卖", true)};
            else if (company == kPartner && id == -kPartner)
                level = {dept(kPartner, 51, "春熙路片区", false)};
            return FakeServer::envelope(level);
        });
        // Every staff list holds one row whose staff id is the department id times ten plus one,
        // so department 51 lists staff 511 and department 11 lists staff 111, both with the
        // company asked for.
        m_server->on("omp/emp/redovov_dept_staff", [](const FakeServer::Request &r) {
            const int company = query(r, "companyId").toInt();
            const int id = query(r, "deptId").toInt();
            return FakeServer::envelope(QJsonObject{
                {"total", 1}, {"data", QJsonArray{staff(company, id * 10 + 1, QStringLiteral("员工%1").arg(id))}}});
        });
    }

    // Opens an organization tab, waits for the partner item, then expands it so department 51 is
    // loaded; the caller owns the returned widget.
    PersonManagerWidget *openTab()
    {
        auto *tab = new PersonManagerWidget(nullptr, true);
        tab->resize(1280, 800);
        tab->show();
        PersonalMangerBuMenStaffWidget *page = tab->jointStaffPage()->page();
        // QTRY_VERIFY returns on failure, which is not allowed in a function that returns a
        // pointer, so it runs inside an immediately called lambda; a failure is recorded and only
        // the lambda returns.
        [&] { QTRY_VERIFY(page->itemOf(-kPartner)); }();
        // Levels load as they are opened, as the user opens the partner.
        page->itemOf(-kPartner)->setExpanded(true);
        [&] { QTRY_VERIFY(page->itemOf(51)); }();
        return tab;
    }

    // Selects exactly one department and waits until the right pane shows that department's single
    // scripted staff row; a failed check returns from this helper only, and the calling test is
    // still marked failed.
    void select(PersonalMangerBuMenStaffWidget *page, int deptId)
    {
        QTreeWidgetItem *item = page->itemOf(deptId);
        QVERIFY(item);
        // Clearing first keeps a previous selection from remaining alongside the new one.
        page->tree()->clearSelection();
        item->setSelected(true);
        // Called by name, so updateRightView must stay a slot or invokable; if it is renamed,
        // invokeMethod only returns false and the waits below time out.
        QMetaObject::invokeMethod(page, "updateRightView");
        QTRY_COMPARE(page->staffDeptId(), deptId);
        QTRY_COMPARE(page->staffRows().size(), 1);
    }

private slots:
    void initTestCase()
    {
        // One server serves all tests; it is deleted in cleanupTestCase.
        m_server = new FakeServer;
        QVERIFY(m_server->start());
        // Points every base URL at the fake server so no request leaves the test.
        m_server->useForAllBases();
    }
    void cleanupTestCase()
    {
        delete m_server;
        // Puts the host settings back after useForAllBases redirected them.
        HostSettings::resetDefaults();
    }
    void init()
    {
        // Scripts and recorded requests are cleared so that counts in each test start from zero
        // and no route from a previous test answers.
        m_server->clearScript();
        m_server->clearRequests();
        m_session.begin(true);
        // Makes the own company the joint-sale company, which the root binding checked in
        // requestsNameTheCompany expects to be 1001.
        DataCenter::JointSaleCompanyId = DataCenter::CompanyID;
        scriptTree();
        m_probe = new AlertProbe(AlertProbe::Know, this);
    }
    void cleanup()
    {
        delete m_probe;
        // Closes any alert still open so the next test's probe sees only its own.
        AlertProbe::closeAll();
        m_session.remove();
    }

    // Every level and staff list is asked for with its item's company.
    void requestsNameTheCompany()
    {
        // The unique_ptr deletes the tab when the test returns, including after a failed check.
        std::unique_ptr<PersonManagerWidget> tab(openTab());
        PersonalMangerBuMenStaffWidget *page = tab->jointStaffPage()->page();
        QCOMPARE(page->bindingOf(page->rootItem()).data.companyid, kOwn);
        // The joint page must use the lmai level route and the redovov staff route, never the
        // plain omp ones.
        QVERIFY(m_server->count("omp/dept/get_sub_depts") == 0 && m_server->count("omp/emp/dept_staff") == 0);
        QStringList levels;
        for (const FakeServer::Request &r : m_server->requestsTo("lmai/dept/get_sub_depts"))
            levels << query(r, "companyId") + QLatin1Char('/') + query(r, "deptId");
        // The level requests must include 1001/-1 for the root and 1002/-1002 for the partner
        // item; the message lists all pairs seen if the check fails.
        QVERIFY2(levels.contains("1001/-1") && levels.contains("1002/-1002"), qPrintable(levels.join(' ')));
        select(page, 51);
        // After department 51 is selected, the newest staff request must name the partner company,
        // 51 and a page size of 10.
        const FakeServer::Request last = m_server->requestsTo("omp/emp/redovov_dept_staff").last();
        QCOMPARE(query(last, "companyId"), QStringLiteral("1002"));
        QCOMPARE(query(last, "deptId"), QStringLiteral("51"));
        QCOMPARE(query(last, "pagesize"), QStringLiteral("10"));
        // No export and no department detail on this page.
        QVERIFY(page->findChild<QPushButton *>("pushButton_export")->isHidden());
        QVERIFY(page->findChild<QPushButton *>("pushButton_edit")->isHidden());
    }

    // The edit and delete buttons show only for an own department other than the root; add staff
    // shows for department 11 and for the own root.
    void editAndDeleteOnlyOwnDepartments_data()
    {
        QTest::addColumn<int>("deptId");
        QTest::addColumn<bool>("shown");
        QTest::newRow("own department") << 11 << true;
        QTest::newRow("own root") << -1 << false;
        QTest::newRow("partner company") << -kPartner << false;
        QTest::newRow("partner department") << 51 << false;
    }
    void editAndDeleteOnlyOwnDepartments()
    {
        QFETCH(int, deptId);
        QFETCH(bool, shown);
        std::unique_ptr<PersonManagerWidget> tab(openTab());
        JointSale_PersonalMangerBuMenStaffWidget *joint = tab->jointStaffPage();
        select(joint->page(), deptId);
        QCOMPARE(joint->editDeptButton()->isVisibleTo(joint), shown);
        QCOMPARE(joint->deleteButton()->isVisibleTo(joint), shown);
        // isVisibleTo checks the button's own visibility state relative to the joint widget,
        // independent of whether the tab is on screen.
        QCOMPARE(joint->page()->findChild<QPushButton *>("pushButton_addStaff")->isVisibleTo(joint),
                 deptId == 11 || deptId == -1);
        // Nothing is sent for a hidden button even when called.
        QMetaObject::invokeMethod(joint, "deleteDepartment");
        QMetaObject::invokeMethod(joint, "editDepartment");
        if (shown) {
            // In the shown case a dialog is open afterwards; no delete reaches the server here,
            // because the probe still answers Know.
            QVERIFY(joint->openDialog());
        } else {
            QVERIFY(!joint->openDialog());
            // The wait gives any late alert time to appear before the check that none did.
            QTest::qWait(200);
            QVERIFY(m_probe->alerts().isEmpty());
        }
        QCOMPARE(m_server->count("omp/dept/delete"), 0);
    }

    void notManagerSeesNoEditForUnmanagedDepartment()
    {
        // A non-manager session; JointSaleCompanyId is set again because the session was begun
        // again.
        m_session.begin(false);
        DataCenter::JointSaleCompanyId = DataCenter::CompanyID;
        std::unique_ptr<PersonManagerWidget> tab(openTab());
        JointSale_PersonalMangerBuMenStaffWidget *joint = tab->jointStaffPage();
        select(joint->page(), 11);
        QVERIFY(joint->editDeptButton()->isHidden());
        QVERIFY(joint->deleteButton()->isHidden());
        QVERIFY(joint->inviteButton()->isHidden());
    }

    void deleteAsksAndReloadsTheLevel()
    {
        // The delete route answers success with null data.
        m_server->on("omp/dept/delete", FakeServer::envelope(QJsonValue()));
        std::unique_ptr<PersonManagerWidget> tab(openTab());
        JointSale_PersonalMangerBuMenStaffWidget *joint = tab->jointStaffPage();
        select(joint->page(), 11);
        // Sure accepts the confirmation the delete button raises.
        m_probe->setAnswer(AlertProbe::Sure);
        // Counted after the selection so that only reloads caused by the delete raise the count.
        const int levelsBefore = m_server->count("lmai/dept/get_sub_depts");
        QTest::mouseClick(joint->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(m_server->count("omp/dept/delete"), 1);
        QCOMPARE(m_probe->alertTexts().first(), QStringLiteral("您确定要删除<成都事业部>吗？"));
        // The department id is sent as a form field, not in the query.
        QCOMPARE(m_server->requestsTo("omp/dept/delete").first().formFields().value("deptId"), QStringLiteral("11"));
        QTRY_VERIFY(m_server->count("lmai/dept/get_sub_depts") > levelsBefore);
        // The level that held it is rebuilt and its parent (the root) selected.
        QTRY_VERIFY(joint->page()->rootItem() && joint->page()->rootItem()->isSelected());
        QTRY_COMPARE(joint->page()->staffDeptId(), -1);
    }

    void rowsOpenTheirCompanysDetail_data()
    {
        QTest::addColumn<int>("deptId");
        QTest::addColumn<bool>("partner");
        QTest::newRow("own") << 11 << false;
        QTest::newRow("partner") << 51 << true;
    }
    // Clicking a row emits otherStaffDetail(company, staff id) for a partner row and
    // staffDetail(staff id, 0, name) for an own row; department 51 gives (1002, 511) and
    // department 11 gives (111, 0, name).
    void rowsOpenTheirCompanysDetail()
    {
        QFETCH(int, deptId);
        QFETCH(bool, partner);
        std::unique_ptr<PersonManagerWidget> tab(openTab());
        QSignalSpy own(tab.get(), &PersonManagerWidget::staffDetail);
        QSignalSpy other(tab.get(), &PersonManagerWidget::otherStaffDetail);
        PersonalMangerBuMenStaffWidget *page = tab->jointStaffPage()->page();
        select(page, deptId);
        QTest::mouseClick(page->staffRows().first(), Qt::LeftButton);
        if (partner) {
            QCOMPARE(other.count(), 1);
            QCOMPARE(other.first(), (QVariantList{kPartner, deptId * 10 + 1}));
            QCOMPARE(own.count(), 0);
        } else {
            QCOMPARE(own.count(), 1);
            // Only the own signal carries the name, taken from the scripted row.
            QCOMPARE(own.first(), (QVariantList{deptId * 10 + 1, 0, QStringLiteral("员工%1").arg(deptId)}));
            QCOMPARE(other.count(), 0);
        }
    }

    // Hits name their company, or are placed by a department already in the
    // tree; a staff hit opens that company's detail.
    void searchOpensTheRightCompany_data()
    {
        // Each hit is resolved to a company either from its companyid field or from a department
        // in suozai_bumens that is already in the tree.
        QTest::addColumn<QJsonObject>("hit");
        QTest::addColumn<int>("company");
        QTest::newRow("named partner")
            << QJsonObject{{"id", 901}, {"userid", 1},           {"name", "李四"},
                           {"type", 0}, {"companyid", kPartner}, {"suozai_bumens", QJsonArray{}}}
            << kPartner;
        // This hit has no companyid; 51 is in the tree under the partner because openTab expanded
        // it, so the hit resolves to 1002.
        QTest::newRow("placed by its department")
            << QJsonObject{{"id", 902}, {"userid", 2}, {"name", "王五"}, {"type", 0}, {"suozai_bumens", QJsonArray{51}}}
            << kPartner;
        QTest::newRow("own") << QJsonObject{{"id", 903}, {"userid", 3},       {"name", "赵六"},
                                            {"type", 0}, {"companyid", kOwn}, {"suozai_bumens", QJsonArray{11}}}
                             << kOwn;
        // Department 999 is in no loaded level and no companyid is given, so the hit falls back to
        // the own company.
        QTest::newRow("unknown falls back to own") << QJsonObject{{"id", 904},
                                                                  {"userid", 4},
                                                                  {"name", "钱七"},
                                                                  {"type", 0},
                                                                  {"suozai_bumens", QJsonArray{999}}}
                                                   << kOwn;
    }
    void searchOpensTheRightCompany()
    {
        QFETCH(QJsonObject, hit);
        QFETCH(int, company);
        // The search route returns only this hit, so the result list has one row.
        m_server->on("omp/emp/dept_staff_search", FakeServer::envelope(QJsonArray{hit}));
        std::unique_ptr<PersonManagerWidget> tab(openTab());
        QSignalSpy own(tab.get(), &PersonManagerWidget::staffDetail);
        QSignalSpy other(tab.get(), &PersonManagerWidget::otherStaffDetail);
        PersonalMangerBuMenStaffWidget *page = tab->jointStaffPage()->page();
        page->findChild<QLineEdit *>("lineEdit_search")->setText(hit.value("name").toString());
        // Runs the search slot directly instead of waiting for a typing or button trigger; the
        // name must stay invokable.
        QMetaObject::invokeMethod(page, "download_searchData");
        QTRY_COMPARE(page->searchRows().size(), 1);
        QTest::mouseClick(page->searchRows().first(), Qt::LeftButton);
        const int id = hit.value("id").toInt();
        if (company == kPartner) {
            QCOMPARE(other.count(), 1);
            QCOMPARE(other.first(), (QVariantList{kPartner, id}));
        } else {
            QCOMPARE(own.count(), 1);
            // For own hits only the first signal argument, the staff id, is checked.
            QCOMPARE(own.first().at(0).toInt(), id);
        }
    }

    void partnerDepartmentHitOpensUnderItsCompany()
    {
        // A hit with type 1 here is a department; it names the partner company and has no
        // super_ids.
        m_server->on("omp/emp/dept_staff_search",
                     FakeServer::envelope(QJsonArray{QJsonObject{{"id", 51},
                                                                 {"userid", 0},
                                                                 {"name", "春熙路片区"},
                                                                 {"type", 1},
                                                                 {"companyid", kPartner},
                                                                 {"super_ids", QJsonArray{}}}}));
        std::unique_ptr<PersonManagerWidget> tab(openTab());
        PersonalMangerBuMenStaffWidget *page = tab->jointStaffPage()->page();
        // Collapsing the root first means the click has to open the path to the department again.
        page->rootItem()->setExpanded(false);
        page->findChild<QLineEdit *>("lineEdit_search")->setText(QStringLiteral("春熙"));
        QMetaObject::invokeMethod(page, "download_searchData");
        QTRY_COMPARE(page->searchRows().size(), 1);
        QTest::mouseClick(page->searchRows().first(), Qt::LeftButton);
        // The partner item must be among the expanded ids, since 51 lies beneath it.
        QVERIFY(page->expandedIds().contains(-kPartner));
        QTRY_VERIFY(page->itemOf(51) && page->itemOf(51)->isSelected());
        QTRY_COMPARE(page->staffDeptId(), 51);
        // The staff list opened for the department must be asked for under the partner company.
        QCOMPARE(query(m_server->requestsTo("omp/emp/redovov_dept_staff").last(), "companyId"), QStringLiteral("1002"));
    }

    void containerClearsTheSelection()
    {
        std::unique_ptr<PersonManagerWidget> tab(openTab());
        PersonalMangerBuMenStaffWidget *page = tab->jointStaffPage()->page();
        select(page, 51);
        // Setting a chosen department on the container clears the joint page's own selection; -1
        // is the value selectedId gives when nothing is chosen.
        tab->setChooseDeptId(51);
        QCOMPARE(page->selectedId(), -1);
    }

    void inviteChecksThePhone_data()
    {
        // The typed number is sent only when, after blanks are removed, it is eleven digits;
        // empty, blank, short and lettered entries are refused.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blanks") << QStringLiteral("   ") << false;
        QTest::newRow("too short") << QStringLiteral("1360000") << false;
        QTest::newRow("letters") << QStringLiteral("1360000abcd") << false;
        QTest::newRow("mobile") << QStringLiteral("136 0000 0200") << true;
    }
    void inviteChecksThePhone()
    {
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        // The invite route returns an id, as the real server does.
        m_server->on("lmai/company/invite", FakeServer::envelope(QJsonObject{{"id", 1}}));
        std::unique_ptr<PersonManagerWidget> tab(openTab());
        JointSale_PersonalMangerBuMenStaffWidget *joint = tab->jointStaffPage();
        QVERIFY(joint->inviteButton()->isVisibleTo(joint));
        QCOMPARE(joint->inviteButton()->text(), QStringLiteral("邀请新公司加入"));
        // Sure with input text answers the input alert the invite button raises as if the user
        // typed and confirmed.
        m_probe->setAnswer(AlertProbe::Sure);
        m_probe->setInputText(typed);
        QTest::mouseClick(joint->inviteButton(), Qt::LeftButton);
        // Two alerts are expected: the input prompt, then either the refusal or the result.
        QVERIFY(m_probe->waitForAlerts(2));
        const AlertProbe::Alert input = m_probe->alerts().first();
        QVERIFY(input.inputMode);
        // Switched to Know so that the remaining alerts are dismissed instead of accepted.
        m_probe->setAnswer(AlertProbe::Know);
        if (sent) {
            QTRY_COMPARE(m_server->count("lmai/company/invite"), 1);
            const FakeServer::Request r = m_server->requestsTo("lmai/company/invite").first();
            QCOMPARE(r.method, QStringLiteral("POST"));
            // The request is a POST with a JSON body whose phone is the typed number with its
            // blanks removed.
            QCOMPARE(jsonBody(r).value("phone").toString(), QStringLiteral("13600000200"));
            QTRY_COMPARE(m_probe->alertTexts().last(), QStringLiteral("发送邀请成功，等待对方同意!"));
        } else {
            QCOMPARE(m_probe->alertTexts().at(1), QStringLiteral("请输入要邀请公司管理员手机号码"));
            // The refusal is the second alert, and kind 0 is the kind it must have.
            QCOMPARE(m_probe->alerts().at(1).kind, 0);
            // The wait lets any late request arrive before the check that none was sent.
            QTest::qWait(200);
            QCOMPARE(m_server->count("lmai/company/invite"), 0);
        }
    }

    // --- the staff card and the job change --------------------------------

    void cardShowsTheDetailAndChangesTheJob()
    {
        // Detail for partner staff 511 with current job 103; the jobs route lists two jobs of 1002
        // and one of 1001.
        m_server->on("omp/emp/redovov_staff_detail", FakeServer::envelope(QJsonObject{{"companyid", kPartner},
                                                                                      {"staffid", 511},
                                                                                      {"userid", 700511},
                                                                                      {"name", "李四"},
                                                                                      {"phone", "13600000011"},
                                                                                      {"job", "置业顾问"},
                                                                                      {"jobid", 103},
                                                                                      {"statusname", "已加入"},
                                                                                      {"isboss", false},
                                                                                      {"storename", "春熙路1号店"},
                                                                                      {"headerphoto", ""}}));
        m_server->on("workcenter/jobposts", FakeServer::envelope(QJsonArray{
                                                QJsonObject{{"id", 102}, {"name", "店长"}, {"companyid", kPartner}},
                                                QJsonObject{{"id", 103}, {"name", "置业顾问"}, {"companyid", kPartner}},
                                                QJsonObject{{"id", 2}, {"name", "区域经理"}, {"companyid", kOwn}}}));
        m_server->on("omp/emp/redovov_staff_changejob", FakeServer::envelope(QJsonValue(), 200, "修改职位成功"));
        // The card is built from a company id and a staff id and loads its detail from the server
        // itself.
        JointSale_PersonManagerStaffDetailMessageWidget card(kPartner, 511);
        QSignalSpy refresh(&card, &JointSale_PersonManagerStaffDetailMessageWidget::refreshStaffList);
        QSignalSpy closed(&card, &OrgDetailFrame::closeWidget);
        card.resize(1200, 700);
        card.show();
        QTRY_COMPARE(card.nameLabel()->text(), QStringLiteral("李四"));
        const FakeServer::Request detail = m_server->requestsTo("omp/emp/redovov_staff_detail").first();
        // The detail route takes lower-case companyid and staffid, unlike the companyId used by
        // the tree routes.
        QCOMPARE(query(detail, "companyid"), QStringLiteral("1002"));
        QCOMPARE(query(detail, "staffid"), QStringLiteral("511"));
        QCOMPARE(card.phoneLabel()->text(), QStringLiteral("手机号码：13600000011"));
        QCOMPARE(card.jobLabel()->text(), QStringLiteral("置业顾问"));
        QVERIFY(card.nameLabel()->styleSheet().contains("bold 18px"));
        QVERIFY(card.jobButton()->isVisibleTo(&card));

        QTest::mouseClick(card.jobButton(), Qt::LeftButton);
        QVERIFY(card.openDialog());
        auto *form = card.openDialog()->findChild<JointSale_PersonalManagerChangeJobWidget *>();
        QVERIFY(form);
        QCOMPARE(form->jobLabel()->text(), QStringLiteral("置业顾问"));
        // Only the person's own company's jobs are offered.
        QTRY_COMPARE(form->jobBox()->count(), 2);
        const QList<FakeServer::Request> jobAsks = m_server->requestsTo("workcenter/jobposts");
        QCOMPARE(jobAsks.size(), 1);
        // The job list is asked for once, with the form field redovov set to 1.
        QCOMPARE(jobAsks.first().formFields().value("redovov"), QStringLiteral("1"));
        // Index 1 is job 103, the current job, so submitting it only raises an alert and sends
        // nothing.
        form->jobBox()->setCurrentIndex(1);
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QVERIFY(m_probe->waitForAlerts(1));
        QCOMPARE(m_probe->alertTexts().last(), QStringLiteral("请选择一个与当前职位不同的职位"));
        QCOMPARE(m_server->count("omp/emp/redovov_staff_changejob"), 0);

        // Index 0 is job 102, which is different from the current job and is therefore sent.
        form->jobBox()->setCurrentIndex(0);
        // Counted before the submit so that the reload after the change can be told apart from the
        // first load.
        const int loads = m_server->count("omp/emp/redovov_staff_detail");
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(m_server->count("omp/emp/redovov_staff_changejob"), 1);
        const QJsonObject sentJob = jsonBody(m_server->requestsTo("omp/emp/redovov_staff_changejob").first());
        // The body carries the staff's userid, not its staff id; toVariant accepts either a number
        // or a string.
        QCOMPARE(sentJob.value("userid").toVariant().toInt(), 700511);
        QCOMPARE(sentJob.value("jobid").toVariant().toInt(), 102);
        QTRY_COMPARE(refresh.count(), 1);
        QTRY_VERIFY(!card.openDialog());
        // After the change, the card asks for its list to be refreshed, closes the dialog and
        // reloads its own detail once, but does not close itself.
        QTRY_COMPARE(m_server->count("omp/emp/redovov_staff_detail"), loads + 1);
        QCOMPARE(closed.count(), 0);
    }

    void noJobToGive()
    {
        // As a non-manager, the form built for job 103 raises the no-manageable-jobs alert when it
        // loads, even though the route lists job 102.
        m_session.begin(false);
        m_server->on("workcenter/jobposts", FakeServer::envelope(QJsonArray{
                                                QJsonObject{{"id", 102}, {"name", "店长"}, {"companyid", kPartner}}}));
        JointSale_PersonalManagerChangeJobWidget form(kPartner, 700511, 103, QStringLiteral("置业顾问"));
        QVERIFY(m_probe->waitForAlerts(1));
        QCOMPARE(m_probe->alertTexts().last(),
                 QStringLiteral("您当前的账户没有可管理的职位，如有需要请联系管理员进行设置！"));
        // Submitting with nothing chosen raises the choose-a-job alert and sends no change
        // request.
        QMetaObject::invokeMethod(&form, "submitData");
        QVERIFY(m_probe->waitForAlerts(2));
        QCOMPARE(m_probe->alertTexts().last(), QStringLiteral("请选择职位"));
        QCOMPARE(m_server->count("omp/emp/redovov_staff_changejob"), 0);
    }

    // The control center opens the partner's card over the tab container;
    // its refresh reaches the organization tab, its close deletes it.
    void controlCenterOpensThePartnerCard()
    {
        m_server->on("omp/emp/redovov_staff_detail", FakeServer::envelope(QJsonObject{{"companyid", kPartner},
                                                                                      {"staffid", 511},
                                                                                      {"userid", 700511},
                                                                                      {"name", "李四"},
                                                                                      {"statusname", "已加入"}}));
        QWidget main;
        // The tab widget is a child of main, so it is deleted with main at the end of the test.
        auto *tabs = new CustomTabWidget(&main);
        tabs->resize(1100, 700);
        main.show();
        // The control center places the card over this global tab widget, so it must be set before
        // the signal is emitted.
        DataCenter::KVTabBar = tabs;
        ManagerControlCenter center;
        center.addPersonMangerPage();
        auto *tab = qobject_cast<PersonManagerWidget *>(center.personManagerPage());
        QVERIFY(tab && tab->jointStaffPage());
        // The same wait-and-expand as in openTab, repeated on the tab the control center created.
        [&] { QTRY_VERIFY(tab->jointStaffPage()->page()->itemOf(-kPartner)); }();
        tab->jointStaffPage()->page()->itemOf(-kPartner)->setExpanded(true);
        [&] { QTRY_VERIFY(tab->jointStaffPage()->page()->itemOf(51)); }();
        // QPointer becomes null when the card is deleted, which is how the close is observed.
        QPointer<JointSale_PersonManagerStaffDetailMessageWidget> card;
        emit tab->otherStaffDetail(kPartner, 511);
        card = tabs->findChild<JointSale_PersonManagerStaffDetailMessageWidget *>();
        QVERIFY(card);
        QCOMPARE(card->companyId(), kPartner);
        QCOMPARE(card->staffId(), 511);
        // The card covers the whole tab widget.
        QCOMPARE(card->size(), tabs->size());
        QVERIFY(card->isVisible());
        QTRY_COMPARE(card->nameLabel()->text(), QStringLiteral("李四"));
        const int levels = m_server->count("lmai/dept/get_sub_depts");
        // The card's refresh signal must reach the organization tab, which then asks for its
        // levels again.
        emit card->refreshStaffList();
        QTRY_VERIFY(m_server->count("lmai/dept/get_sub_depts") > levels);
        emit card->closeWidget();
        QTRY_VERIFY(card.isNull());
        // Reset because the tab widget is deleted with main when the test returns.
        DataCenter::KVTabBar = nullptr;
    }

    void administratorsJobIsNotOffered()
    {
        // An administrator (isboss true) with a given job.
        m_server->on("omp/emp/redovov_staff_detail", FakeServer::envelope(QJsonObject{{"companyid", kPartner},
                                                                                      {"staffid", 500},
                                                                                      {"userid", 700500},
                                                                                      {"name", "蓉城总"},
                                                                                      {"phone", "13600000000"},
                                                                                      {"job", "总经理"},
                                                                                      {"statusname", "已加入"},
                                                                                      {"isboss", true}}));
        JointSale_PersonManagerStaffDetailMessageWidget card(kPartner, 500);
        card.show();
        // For an administrator, the card shows the administrator text in place of the stored job
        // and hides the job button.
        QTRY_COMPARE(card.jobLabel()->text(), QStringLiteral("管理员"));
        QVERIFY(card.jobButton()->isHidden());
    }
};

QTEST_MAIN(TestJoint)
#include "tst_joint.moc"
