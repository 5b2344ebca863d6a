/*
 * Widget tests for the organization page, the add-staff and add-department forms, the staff export
 * and the web view's download names, each against a FakeServer scripted per test. scriptTree
 * serves a two-level tree and a staff endpoint that pages through m_totals. openPage waits until
 * the root shows two departments and the first staff rows. select selects one tree item and calls
 * updateRightView. AlertProbe collects alerts and notices. TestPage returns a path chosen by the
 * test in place of a file dialog, and readXlsx reads the written workbook back. Each test starts
 * from a cleared script and request log and a new session.
 */
#include "AlertProbe.h"
#include "CommonAddWidget.h"
#include "DataCenter.h"
#include "FakeServer.h"
#include "HostSettings.h"
#include "MyWeb.h"
#include "OmitLabel.h"
#include "OrgTestUtil.h"
#include "PersonDepartmentListItemView.h"
#include "PersonManagerAddDepartmentWidget.h"
#include "PersonManagerAddStaffWidget.h"
#include "PersonManagerLeftSearchStaffItemView.h"
#include "PersonManagerStaffListItemView.h"
#include "PersonOrDepartmentChooseBase.h"
#include "PersonalMangerBuMenStaffWidget.h"
#include "SiblingLibrary.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrlQuery>
#include <QXmlStreamReader>
#include <QtTest>

#include <zip.h>

namespace {

// Builds one department in the shape that get_sub_depts returns. The default superId of -1 puts it
// on the company's top level, the same key m_levels uses for that level.
QJsonObject dept(int id, const QString &name, int members, bool subs, int superId = -1)
{
    return QJsonObject{{"memberCount", members}, {"name", name}, {"superId", superId},
                       {"companyid", 1001},      {"deptId", id}, {"hasSubDept", subs}};
}

// By default the member has joined and is not an admin. staffid is i and userid is 500000 + i, so
// staff(3) has userid 500003. Each key in over replaces the default or adds a new one.
QJsonObject staff(int i, const QJsonObject &over = QJsonObject())
{
    QJsonObject o{{"companyid", 1001},
                  {"staffid", i},
                  {"userid", 500000 + i},
                  {"cityname", "成都"},
                  {"name", QStringLiteral("员工%1").arg(i)},
                  {"phone", "13900000000"},
                  {"storeid", 11},
                  {"storename", "成都事业部"},
                  {"job", "置业顾问"},
                  {"pcstatus", true},
                  {"mobilestatus", true},
                  {"statusname", "已加入"},
                  {"isboss", false},
                  {"apply", false}};
    for (auto it = over.begin(); it != over.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// Reads the value as sent on the wire, still encoded, so a key like "a%26b" is returned exactly as
// the page encoded it.
QString queryValue(const FakeServer::Request &r, const QString &key)
{
    return QUrlQuery(r.query).queryItemValue(key, QUrl::FullyEncoded);
}

// Reads a worksheet back from the file itself: shared strings and cells.
QList<QStringList> readXlsx(const QString &path)
{
    QList<QStringList> rows;
    int err = 0;
    // If the file cannot be opened, the list comes back empty and the row-count checks fail.
    zip_t *z = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &err);
    if (!z)
        return rows;
    // Reads a whole archive entry into a buffer sized from zip_stat. A missing or unreadable entry
    // gives empty bytes, and the XML reader then sees no elements.
    auto readEntry = [z](const char *name) {
        QByteArray out;
        zip_stat_t st;
        if (zip_stat(z, name, 0, &st) != 0)
            return out;
        zip_file_t *f = zip_fopen(z, name, 0);
        if (!f)
            return out;
        out.resize(int(st.size));
        zip_fread(f, out.data(), st.size);
        zip_fclose(f);
        return out;
    };
    // Each si element may hold several t runs. They are joined, and the result is appended when
    // the si ends, so a cell's shared index equals its position in this list.
    QStringList shared;
    QXmlStreamReader ss(readEntry("xl/sharedStrings.xml"));
    QString current;
    while (!ss.atEnd()) {
        ss.readNext();
        if (ss.isStartElement() && ss.name() == QLatin1String("si"))
            current.clear();
        else if (ss.isStartElement() && ss.name() == QLatin1String("t"))
            current += ss.readElementText();
        else if (ss.isEndElement() && ss.name() == QLatin1String("si"))
            shared << current;
    }
    // A row element starts a new empty list. A c element records its reference and type for the v
    // element that follows. Values outside any row are skipped.
    QXmlStreamReader sheet(readEntry("xl/worksheets/sheet1.xml"));
    QString ref, type;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == QLatin1String("row")) {
            rows << QStringList();
        } else if (sheet.isStartElement() && sheet.name() == QLatin1String("c")) {
            ref = sheet.attributes().value("r").toString();
            type = sheet.attributes().value("t").toString();
        } else if (sheet.isStartElement() && sheet.name() == QLatin1String("v") && !rows.isEmpty()) {
            const QString v = sheet.readElementText();
            int col = 0;
            for (const QChar c : ref) {
                if (!c.isLetter())
                    break;
                // The column is read from the reference's leading letters in base 26: "A1" gives
                // 1, "Q1" gives 17, "AA1" gives 27.
                col = col * 26 + (c.unicode() - 'A' + 1);
            }
            QStringList &row = rows.last();
            // Columns skipped before this cell are filled with empty strings, so a value always
            // sits at column minus one. Cells missing at the end of a row are left out.
            while (row.size() < col)
                row << QString();
            // Type "s" means the value is an index into the shared strings. An index out of range
            // gives an empty string through value().
            row[col - 1] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        }
    }
    zip_close(z);
    return rows;
}

// The page with the export file answered by the test.
class TestPage : public PersonalMangerBuMenStaffWidget
{
public:
    // proposal keeps the path the page suggested. answer is returned as the user's choice. An
    // empty proposal after an export shows the chooser was never asked.
    QString answer;
    QString proposal;

protected:
    QString chooseExportFile(const QString &p) override
    {
        proposal = p;
        return answer;
    }
};

} // namespace

class TestOrganization : public QObject
{
    Q_OBJECT

    FakeServer *m_server = nullptr;
    OrgSession m_session;
    AlertProbe *m_probe = nullptr;
    // Keyed by deptId, with -1 for the company level. The staff handler reads each total from
    // here.
    QHash<int, int> m_totals; // staff per department
    // Child departments per parent id. A parent with no entry gets an empty array through value().
    QHash<int, QJsonArray> m_levels;

    void scriptTree()
    {
        // The top level holds 11 (25 members, with sub-departments) and the empty 12. Only 11 has
        // a child, 21, with 4 members. The account count of 42 appears in the root's label.
        m_levels[-1] = QJsonArray{dept(11, "成都事业部", 25, true), dept(12, "空部门", 0, false)};
        m_levels[11] = QJsonArray{dept(21, "锦江大区", 4, false, 11)};
        m_totals = {{-1, 25}, {11, 25}, {12, 0}, {21, 4}};
        m_server->on("omp/emp/accountCount", FakeServer::envelope(QJsonObject{{"count", 42}}));
        m_server->on("omp/dept/get_sub_depts", [this](const FakeServer::Request &r) {
            return FakeServer::envelope(m_levels.value(queryValue(r, "deptId").toInt()));
        });
        m_server->on("omp/emp/dept_staff", [this](const FakeServer::Request &r) {
            const int d = queryValue(r, "deptId").toInt();
            const int index = queryValue(r, "pageindex").toInt();
            const int size = queryValue(r, "pagesize").toInt();
            const int total = m_totals.value(d);
            QJsonArray rows;
            // Serves rows (index-1)*size up to the total. For example, page 3 of size 10 with a
            // total of 25 gives i from 20 to 24: five rows, staff(21) to staff(25). Pages past the
            // end are empty.
            for (int i = (index - 1) * size; i < qMin(total, index * size); ++i)
                rows.append(staff(i + 1));
            return FakeServer::envelope(QJsonObject{{"total", total}, {"data", rows}});
        });
    }

    // The caller owns the page. The QTRY macros return from the enclosing function on failure,
    // which does not compile in a function returning a pointer. Each one is therefore run inside a
    // lambda returning void.
    TestPage *openPage()
    {
        auto *page = new TestPage;
        page->resize(1400, 831);
        page->show();
        [&] { QTRY_VERIFY(page->rootItem() && page->rootItem()->childCount() == 2); }();
        [&] { QTRY_VERIFY(!page->staffRows().isEmpty()); }();
        return page;
    }

    // Clears the selection first so that only this department is selected. updateRightView is
    // called by name to load its staff list. If the id has no item, QVERIFY returns from select.
    void select(PersonalMangerBuMenStaffWidget *page, int deptId)
    {
        QTreeWidgetItem *item = page->itemOf(deptId);
        QVERIFY(item);
        page->tree()->clearSelection();
        item->setSelected(true);
        QMetaObject::invokeMethod(page, "updateRightView");
    }

    QString pageText(QWidget *page) { return page->findChild<QLabel *>("label_page")->text(); }

private slots:
    // One server is shared by every test and answers for every base URL.
    void initTestCase()
    {
        m_server = new FakeServer;
        QVERIFY(m_server->start());
        m_server->useForAllBases();
    }
    void cleanupTestCase()
    {
        delete m_server;
        HostSettings::resetDefaults();
    }
    void init()
    {
        // The script is cleared before scriptTree, so a handler replaced by one test, such as the
        // delayed level, cannot reach the next.
        m_server->clearScript();
        m_server->clearRequests();
        m_session.begin(true);
        scriptTree();
        m_probe = new AlertProbe(AlertProbe::Know, this);
    }
    void cleanup()
    {
        delete m_probe;
        AlertProbe::closeAll();
        m_session.remove();
        // Undoes the application directory that the export tests set.
        SiblingLibrary::setApplicationDir(QString());
    }

    // Ten rows per page. 25 members give 3 pages and 5 rows on the last. 4 members give 1 page. An
    // empty department reports 0 pages and shows no rows.
    void pagesOfTen_data()
    {
        QTest::addColumn<int>("deptId");
        QTest::addColumn<QString>("firstLabel");
        QTest::addColumn<int>("lastPageRows");
        QTest::newRow("empty") << 12 << "当前第1页，共0页 部门员工总数：0人" << 0;
        QTest::newRow("25 staff") << 11 << "当前第1页，共3页 部门员工总数：25人" << 5;
        QTest::newRow("4 staff") << 21 << "当前第1页，共1页 部门员工总数：4人" << 4;
    }
    void pagesOfTen()
    {
        QFETCH(int, deptId);
        QFETCH(QString, firstLabel);
        QFETCH(int, lastPageRows);
        std::unique_ptr<TestPage> page(openPage());
        // The company root shows the whole company, top-level departments below it.
        QCOMPARE(page->rootItem()->text(0), QStringLiteral("安居示范(42)"));
        QCOMPARE(page->deptRows().size(), 2);
        QVERIFY(page->findChild<QPushButton *>("pushButton_edit")->isHidden());
        // Department 21 exists only after 11 is expanded and its level has loaded.
        if (deptId == 21) {
            page->rootItem()->child(0)->setExpanded(true);
            QTRY_VERIFY(page->itemOf(21));
        }
        select(page.get(), deptId);
        QTRY_COMPARE(pageText(page.get()), firstLabel);
        // Walks forward to the last page. With 0 pages the loop does not run, and the index must
        // stay at 1 through qMax(1, 0).
        for (int i = 1; i < page->pageCount(); ++i)
            page->nextPage();
        QTRY_COMPARE(page->staffRows().size(), lastPageRows);
        QCOMPARE(page->pageIndex(), qMax(1, page->pageCount()));
        // Beyond the last page: a warning and nothing else.
        const int requests = m_server->count("omp/emp/dept_staff");
        page->nextPage();
        QVERIFY(m_probe->waitForAlerts(1));
        QCOMPARE(m_probe->alertTexts().last(), QStringLiteral("当前已是本部门员工列表最后一页！"));
        QCOMPARE(m_server->count("omp/emp/dept_staff"), requests);
    }

    void firstPageAndReselect()
    {
        std::unique_ptr<TestPage> page(openPage());
        // Going back from page 1 only warns.
        page->previousPage();
        QVERIFY(m_probe->waitForAlerts(1));
        QCOMPARE(m_probe->alertTexts().last(), QStringLiteral("当前已是本部门员工列表第一页，无法向前翻页了！"));
        select(page.get(), 11);
        QTRY_COMPARE(page->staffDeptId(), 11);
        page->nextPage();
        QTRY_COMPARE(pageText(page.get()), QStringLiteral("当前第2页，共3页 部门员工总数：25人"));
        // The same department again keeps its page; another one starts at 1.
        select(page.get(), 11);
        QTRY_COMPARE(pageText(page.get()), QStringLiteral("当前第2页，共3页 部门员工总数：25人"));
        select(page.get(), 12);
        QTRY_COMPARE(pageText(page.get()), QStringLiteral("当前第1页，共0页 部门员工总数：0人"));
    }

    void lateLevelReplyAfterRefresh()
    {
        std::unique_ptr<TestPage> page(openPage());
        page->rootItem()->child(0)->setExpanded(true);
        QTRY_VERIFY(page->itemOf(21));
        select(page.get(), 11);
        QTRY_COMPARE(page->staffDeptId(), 11);
        // The old answer for department 11 is slow; a refresh deletes the
        // items it was asked for and a newer answer arrives first.
        int calls = 0;
        // The first request for 11 is held for 700 ms and answers with child 31. Later requests
        // for 11 answer at once with child 32.
        m_server->on("omp/dept/get_sub_depts", [this, &calls](const FakeServer::Request &r) {
            const int d = queryValue(r, "deptId").toInt();
            if (d == 11 && calls++ == 0)
                return FakeServer::delayed(FakeServer::envelope(QJsonArray{dept(31, "旧的下级", 1, false, 11)}), 700);
            if (d == 11)
                return FakeServer::envelope(QJsonArray{dept(32, "新的下级", 2, false, 11)});
            return FakeServer::envelope(m_levels.value(d));
        });
        // The slow request starts first, then the refresh asks again. The 1000 ms wait is longer
        // than the 700 ms delay, so the stale reply does arrive. It must add nothing: there is no
        // 31, and 11 has one child.
        QMetaObject::invokeMethod(page.get(), "downloadSonItemData", Q_ARG(int, 11));
        page->refreshContent();
        QTRY_VERIFY(page->itemOf(32));
        QTest::qWait(1000);
        QVERIFY(!page->itemOf(31));
        QCOMPARE(page->itemOf(11)->childCount(), 1);
        // Branches and selection survive the refresh.
        QVERIFY(page->expandedIds().contains(11));
        QTRY_VERIFY(page->itemOf(11)->isSelected());
    }

    void refreshKeepsOpenBranchAndSelection()
    {
        std::unique_ptr<TestPage> page(openPage());
        page->rootItem()->child(0)->setExpanded(true);
        QTRY_VERIFY(page->itemOf(21));
        select(page.get(), 21);
        // Waits until the right side shows a title for 21, so the refresh starts from a loaded
        // selection.
        QTRY_COMPARE(page->findChild<QLabel *>("label_title")->property("text").toString().isEmpty(), false);
        page->refreshContent();
        QTRY_VERIFY(page->itemOf(21) && page->itemOf(21)->isSelected());
        QVERIFY(page->itemOf(11)->isExpanded());
        QTRY_COMPARE(page->staffDeptId(), 21);
    }

    // The key must be percent-encoded so that "&", "=", "%" and "+" cannot end or change the
    // query. In the blank row, no %20 appears in the expected key, so the blank is not sent.
    void searchTextIsPercentEncoded_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("ampersand and equals") << "a&b=c"
                                              << "a%26b%3Dc";
        QTest::newRow("percent") << "%"
                                 << "%25";
        QTest::newRow("plus") << "a+b"
                              << "a%2Bb";
        QTest::newRow("blank inside") << "张 三"
                                      << "%E5%BC%A0%E4%B8%89";
    }
    void searchTextIsPercentEncoded()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        // One staff hit (type 0) and one department hit (type 1). The rows are labelled by type in
        // the order received.
        m_server->on(
            "omp/emp/dept_staff_search",
            FakeServer::envelope(QJsonArray{
                QJsonObject{
                    {"id", 7}, {"userid", 500007}, {"name", "张三"}, {"type", 0}, {"suozai_bumens", QJsonArray{11}}},
                QJsonObject{{"id", 21}, {"name", "锦江大区"}, {"type", 1}, {"super_ids", QJsonArray{11}}}}));
        std::unique_ptr<TestPage> page(openPage());
        auto *box = page->findChild<QLineEdit *>("lineEdit_search");
        box->setText(typed);
        QMetaObject::invokeMethod(page.get(), "download_searchData");
        QTRY_COMPARE(m_server->count("omp/emp/dept_staff_search"), 1);
        const FakeServer::Request r = m_server->requestsTo("omp/emp/dept_staff_search").first();
        // The whole query is compared, so appid comes before key and nothing else may be added.
        QCOMPARE(r.query, QStringLiteral("appid=1&key=%1").arg(sent));
        QTRY_COMPARE(page->searchRows().size(), 2);
        QCOMPARE(page->searchRows().at(0)->text(), QStringLiteral("【员工】张三"));
        QCOMPARE(page->searchRows().at(1)->text(), QStringLiteral("【部门】锦江大区"));
        // Blanks only: back to the tree, nothing sent.
        box->setText(QStringLiteral("   "));
        QMetaObject::invokeMethod(page.get(), "download_searchData");
        QVERIFY(!page->isSearchPageShown());
        QCOMPARE(m_server->count("omp/emp/dept_staff_search"), 1);
    }

    void departmentHitOpensItsBranch()
    {
        // The department hit names its ancestor 11 in super_ids. Clicking it must expand 11,
        // select 21 and load 21's staff.
        m_server->on("omp/emp/dept_staff_search",
                     FakeServer::envelope(QJsonArray{
                         QJsonObject{{"id", 21}, {"name", "锦江大区"}, {"type", 1}, {"super_ids", QJsonArray{11}}}}));
        std::unique_ptr<TestPage> page(openPage());
        page->findChild<QLineEdit *>("lineEdit_search")->setText("锦江");
        QMetaObject::invokeMethod(page.get(), "download_searchData");
        QTRY_COMPARE(page->searchRows().size(), 1);
        QTest::mouseClick(page->searchRows().first(), Qt::LeftButton);
        QTRY_VERIFY(page->itemOf(21) && page->itemOf(21)->isSelected());
        QTRY_COMPARE(page->staffDeptId(), 21);
        QVERIFY(page->itemOf(11)->isExpanded());
    }

    void staffRows()
    {
        m_totals[12] = 3;
        // The staff endpoint is replaced by three fixed rows for any department: an admin, an
        // applicant and a member who has not joined yet, whose name holds markup.
        m_server->on(
            "omp/emp/dept_staff",
            FakeServer::envelope(QJsonObject{
                {"total", 3},
                {"data", QJsonArray{staff(1, {{"isboss", true}}), staff(2, {{"apply", true}, {"statusname", "待审核"}}),
                                    staff(3, {{"statusname", "未加入"}, {"name", "<b>x</b>"}})}}}));
        std::unique_ptr<TestPage> page(openPage());
        QSignalSpy detail(page.get(), &PersonalMangerBuMenStaffWidget::staffDetail);
        select(page.get(), 12);
        QTRY_COMPARE(page->staffRows().size(), 3);
        // The admin's fifth text is the admin label. The applicant's sixth text is the request to
        // join, shown in green. Not joined is red and joined is dark grey. Markup in a name is
        // shown as plain text.
        QCOMPARE(page->staffRows().at(0)->texts().at(4), QStringLiteral("管理员"));
        QCOMPARE(page->staffRows().at(1)->texts().at(5), QStringLiteral("申请加入"));
        QVERIFY(page->staffRows().at(1)->statusStyle().contains("rgb(68,136,0)"));
        QVERIFY(page->staffRows().at(2)->statusStyle().contains("rgb(255,0,0)"));
        QVERIFY(page->staffRows().at(0)->statusStyle().contains("rgb(60,60,60)"));
        QCOMPARE(page->staffRows().at(2)->texts().at(0), QStringLiteral("<b>x</b>"));
        // Each text in its own column, left to right.
        int lastX = -1;
        // The labels must lie left to right in this order, which is the order of the columns in
        // texts().
        for (const char *name :
             {"label_name", "label_phone", "label_city", "label_store", "label_job", "label_status"}) {
            auto *l = page->staffRows().at(0)->findChild<QLabel *>(name);
            QVERIFY2(l->x() > lastX, name);
            lastX = l->x();
        }
        // Clicking the applicant opens nothing. Clicking the third row emits staffDetail with
        // staffid 3, userid 500003 and the name exactly as received.
        QTest::mouseClick(page->staffRows().at(1), Qt::LeftButton);
        QCOMPARE(detail.count(), 0);
        QTest::mouseClick(page->staffRows().at(2), Qt::LeftButton);
        QCOMPARE(detail.count(), 1);
        QCOMPARE(detail.first(), (QVariantList{3, 500003, QStringLiteral("<b>x</b>")}));
    }

    void staffRowWithoutRight()
    {
        // A session without the management right: the no-permission label shows and the add button
        // is hidden.
        m_session.begin(false);
        std::unique_ptr<TestPage> page(openPage());
        QSignalSpy detail(page.get(), &PersonalMangerBuMenStaffWidget::staffDetail);
        QVERIFY(page->findChild<QLabel *>("label_noPermission")->isVisibleTo(page.get()));
        QVERIFY(page->findChild<QPushButton *>("pushButton_addStaff")->isHidden());
        QTest::mouseClick(page->staffRows().first(), Qt::LeftButton);
        QVERIFY(m_probe->waitForAlerts(1));
        QCOMPARE(m_probe->alertTexts().last(), QStringLiteral("您没有管理该部门员工的权限，不能继续查看!"));
        QCOMPARE(detail.count(), 0);
        // The export is refused before the password is even asked.
        QMetaObject::invokeMethod(page.get(), "importDeptData");
        QVERIFY(m_probe->waitForAlerts(2));
        QCOMPARE(m_probe->alertTexts().last(), QStringLiteral("您没有导出该部门员工的权限！"));
        QVERIFY(!page->openDialog());
    }

    // --- adding staff ----------------------------------------------------

    void addStaffValidation_data()
    {
        // Each row breaks one rule and expects its alert, with no addstaff request. "-1234567890"
        // is 11 characters long but has a sign, so it fails like the 10-, 12- and 13-digit
        // numbers.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("withJobs");
        QTest::addColumn<bool>("withCities");
        QTest::addColumn<bool>("withDept");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank name") << "  "
                                    << "13912345678" << true << true << true << "请填写添加员工姓名！";
        QTest::newRow("minus sign") << "王五"
                                    << "-1234567890" << true << true << true << "请填写添加正确位数的员工手机号码！";
        QTest::newRow("12 digits") << "王五"
                                   << "139123456789" << true << true << true << "请填写添加正确位数的员工手机号码！";
        QTest::newRow("13 digits") << "王五"
                                   << "1391234567890" << true << true << true << "请填写添加正确位数的员工手机号码！";
        QTest::newRow("10 digits") << "王五"
                                   << "1391234567" << true << true << true << "请填写添加正确位数的员工手机号码！";
        QTest::newRow("no job") << "王五"
                                << "13912345678" << false << true << true << "请选择职位";
        QTest::newRow("no city") << "王五"
                                 << "13912345678" << true << false << true << "请选择城市";
        QTest::newRow("no department") << "王五"
                                       << "13912345678" << true << true << false << "请选择所属部门";
    }
    void addStaffValidation()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(bool, withJobs);
        QFETCH(bool, withCities);
        QFETCH(bool, withDept);
        QFETCH(QString, message);
        // The form asks for jobs and cities when it is built. An empty list leaves that choice
        // unfilled, which the submit must reject.
        m_server->on(
            "workcenter/jobposts",
            FakeServer::envelope(withJobs ? QJsonArray{QJsonObject{{"id", 4}, {"name", "置业顾问"}}} : QJsonArray()));
        m_server->on("mcitys/getcityposts",
                     FakeServer::envelope(withCities ? QJsonArray{QJsonObject{{"id", 510100}, {"name", "成都"}}}
                                                     : QJsonArray()));
        PersonManagerAddStaffWidget form;
        QTRY_COMPARE(m_server->count("workcenter/jobposts"), 1);
        QTRY_COMPARE(m_server->count("mcitys/getcityposts"), 1);
        // Gives the replies time to fill the boxes before the fields are set.
        QTest::qWait(100);
        if (withDept)
            form.setChooseDept({{"dept_id", 11}, {"dept_name", "成都事业部"}});
        form.findChild<QLineEdit *>("lineEdit_name")->setText(name);
        form.findChild<QLineEdit *>("lineEdit_phone")->setText(phone);
        // The probe is cleared so that only alerts from the submit are searched.
        m_probe->clear();
        form.findChild<QPushButton *>("pushButton_submit")->click();
        QTRY_VERIFY(m_probe->alertTexts().contains(message));
        QCOMPARE(m_server->count("workcenter/addstaff"), 0);
    }

    void addStaffSendsForm()
    {
        m_server->on("workcenter/jobposts",
                     FakeServer::envelope(QJsonArray{QJsonObject{{"id", 4}, {"name", "置业顾问"}}}));
        m_server->on("mcitys/getcityposts",
                     FakeServer::envelope(QJsonArray{QJsonObject{{"id", 510100}, {"name", "成都"}}}));
        m_server->on("workcenter/addstaff", FakeServer::envelope(QJsonValue(), 200, ""));
        PersonManagerAddStaffWidget form;
        QSignalSpy added(&form, &PersonManagerAddStaffWidget::addsuccess);
        QTRY_VERIFY(!form.jobs().isEmpty() && !form.cities().isEmpty());
        auto *mainRow = form.findChild<QWidget *>("widget_main_bumen");
        form.setChooseDept({{"dept_id", 11}, {"dept_name", "成都事业部"}});
        // With one department chosen, the row for the main department stays hidden.
        QVERIFY(mainRow->isHidden());
        // Three departments, then two: the main box offers only the two.
        QMetaObject::invokeMethod(&form, "openChooseBumen", Q_ARG(QStringList, QStringList()));
        QVERIFY(form.chooser());
        // The chooser first returns three departments and then two. The main box must offer only
        // the latest two, and the label joins them with "；".
        emit form.chooser()->backChoose({{{"dept_id", 11}, {"dept_name", "A"}},
                                         {{"dept_id", 12}, {"dept_name", "B"}},
                                         {{"dept_id", 21}, {"dept_name", "C"}}},
                                        QString());
        QMetaObject::invokeMethod(&form, "openChooseBumen", Q_ARG(QStringList, QStringList()));
        emit form.chooser()->backChoose(
            {{{"dept_id", 21}, {"dept_name", "C"}}, {{"dept_id", 12}, {"dept_name", "B&B"}}}, QString());
        auto *mainBox = form.findChild<QComboBox *>("comboBox_main_bumen");
        QCOMPARE(mainBox->count(), 2);
        QVERIFY(!mainRow->isHidden());
        QCOMPARE(form.findChild<OmitLabel *>("label_bumen")->fullText(), QStringLiteral("C；B&B"));
        mainBox->setCurrentIndex(1);
        form.findChild<QLineEdit *>("lineEdit_name")->setText(" 王 五&x=1 ");
        form.findChild<QLineEdit *>("lineEdit_phone")->setText("13912345678");
        // The main box's index 1 is department 12, so storeid is 12 and addsuccess carries 12.
        // deptIds keeps the chooser's order, 21,12. Every blank in the name is removed, and "&"
        // and "=" are encoded.
        form.findChild<QPushButton *>("pushButton_submit")->click();
        QTRY_COMPARE(added.count(), 1);
        QCOMPARE(added.first().first().toInt(), 12);
        const QByteArray body = m_server->requestsTo("workcenter/addstaff").first().body;
        QCOMPARE(QString::fromUtf8(body),
                 QStringLiteral("name=王五%26x%3D1&phone=13912345678&storeid=12&jobs=4&cityid=510100&deptIds=21,12"));
        QVERIFY(m_probe->waitForAlerts(1));
        QCOMPARE(m_probe->alertTexts().last(), QStringLiteral("员工已添加成功！"));
    }

    void nonManagerJobsFiltered()
    {
        // The right has range 4 with an empty bumens list. The job from the server is filtered
        // out, so the form alerts and the job box stays empty.
        m_session.begin(
            false,
            QStringLiteral(
                R"([{"id":1,"title":"管理中心","content":[{"id":1,"selected":true,"range":4,"bumens":"[]","sons":""}]}])"));
        m_server->on("workcenter/jobposts",
                     FakeServer::envelope(QJsonArray{QJsonObject{{"id", 4}, {"name", "置业顾问"}}}));
        PersonManagerAddStaffWidget form;
        QVERIFY(m_probe->waitForAlerts(1));
        QCOMPARE(m_probe->alertTexts().last(),
                 QStringLiteral("您当前的账户没有可管理的职位，如有需要请联系管理员进行设置！"));
        QCOMPARE(form.findChild<QComboBox *>("comboBox_job")->count(), 0);
    }

    // --- departments -----------------------------------------------------

    void addDepartmentSubmit_data()
    {
        // A parent of 0 means none was chosen and is refused. A parent of -1 is the company level
        // and is accepted. An editId above 0 sends the request to edit instead of Add.
        QTest::addColumn<int>("editId");
        QTest::addColumn<int>("parentId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank name") << 0 << 11 << "   " << QString() << "请填写部门名称！";
        QTest::newRow("no parent") << 0 << 0 << "新部门" << QString() << "请选择上级部门！";
        QTest::newRow("under the company") << 0 << -1 << " 新 部门 "
                                           << "omp/dept/Add" << QString();
        QTest::newRow("edit") << 21 << 11 << "改名"
                              << "omp/dept/edit" << QString();
    }
    void addDepartmentSubmit()
    {
        QFETCH(int, editId);
        QFETCH(int, parentId);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QString, message);
        PersonManagerAddDepartmentWidget form;
        QSignalSpy added(&form, &PersonManagerAddDepartmentWidget::addSuccess);
        form.setParentDept(parentId, "上级");
        if (editId > 0)
            form.setEditDept(editId, name, QString(), QString());
        form.findChild<QLineEdit *>("lineEdit_name")->setText(name);
        form.findChild<QPushButton *>("pushButton_submit")->click();
        if (!message.isEmpty()) {
            QVERIFY(m_probe->waitForAlerts(1));
            QCOMPARE(m_probe->alertTexts().last(), message);
            QCOMPARE(m_server->count("omp/dept/Add") + m_server->count("omp/dept/edit"), 0);
            return;
        }
        QTRY_COMPARE(added.count(), 1);
        QCOMPARE(added.first().first().toInt(), parentId);
        // The sent JSON carries the name with every space removed, superId equal to the parent,
        // and an id only when editing. addSuccess reports the parent id.
        const QJsonObject sent = QJsonDocument::fromJson(m_server->requestsTo(path).first().body).object();
        QCOMPARE(sent.value("name").toString(), QString(name).remove(' '));
        QCOMPARE(sent.value("superId").toInt(), parentId);
        QCOMPARE(sent.contains("id"), editId > 0);
    }

    // Editing 11 asks lwpSub for 11's descendants. The excluded parents are 11 itself plus the
    // returned 21 and 31, so the department cannot be moved under its own branch.
    void parentChooserExcludesDescendants()
    {
        m_server->on("omp/dept/lwpSub",
                     FakeServer::envelope(
                         QJsonObject{{"dept", QJsonArray{QJsonObject{{"deptId", 21}}, QJsonObject{{"deptId", 31}}}},
                                     {"user", QJsonArray()}}));
        PersonManagerAddDepartmentWidget form;
        form.setParentDept(-1, "安居示范");
        form.setEditDept(11, "成都事业部", QString(), QString());
        QMetaObject::invokeMethod(&form, "openChooseBumen", Q_ARG(QStringList, QStringList()));
        QTRY_VERIFY(form.chooser());
        QCOMPARE(queryValue(m_server->requestsTo("omp/dept/lwpSub").first(), "deptids"), QStringLiteral("11"));
        QCOMPARE(form.excludedParentIds(), (QList<int>{11, 21, 31}));
        // Without the list of what lies below, no chooser opens.
        m_server->on("omp/dept/lwpSub", FakeServer::envelope(QJsonValue(), 500, "失败"));
        form.chooserFrame()->closeWidget();
        QTRY_VERIFY(!form.chooserFrame());
        QMetaObject::invokeMethod(&form, "openChooseBumen", Q_ARG(QStringList, QStringList()));
        QTRY_COMPARE(m_server->count("omp/dept/lwpSub"), 2);
        QTest::qWait(200);
        QVERIFY(!form.chooserFrame());
    }

    // With no mark yet, the map URL uses the default maplng/maplat centre. A value with three
    // parts is ignored. A valid "lng,lat" pair changes the label to its marked, blue state and
    // puts lng and lat in the URL.
    void mapPositionRoundTrip()
    {
        PersonManagerAddDepartmentWidget form;
        auto *label = form.findChild<OmitLabel *>("label_map");
        QCOMPARE(label->fullText(), QStringLiteral("请选择位置"));
        QVERIFY(form.mapUrl().endsWith("map/addmark.html?maplng=104.066&maplat=30.572"));
        QMetaObject::invokeMethod(&form, "annotateDataDeal", Q_ARG(QString, QStringLiteral("104.1,30.6,9")));
        QCOMPARE(label->fullText(), QStringLiteral("请选择位置"));
        QMetaObject::invokeMethod(&form, "annotateDataDeal", Q_ARG(QString, QStringLiteral("104.123456,30.654321")));
        QCOMPARE(label->fullText(), QStringLiteral("已标注位置"));
        QVERIFY(label->styleSheet().contains("rgb(44,137,255)"));
        QVERIFY(form.mapUrl().endsWith("map/addmark.html?lng=104.123456&lat=30.654321"));
    }

    // --- export ------------------------------------------------------------

    void exportWritesWorkbook()
    {
        // The second row gives userID as a number, has markup in its name and sets only
        // recommender. The export must write the name as given and leave its other columns empty.
        const QJsonArray reply{QJsonObject{{"userID", "500002"},
                                           {"name", "王芳"},
                                           {"phone", "13900000002"},
                                           {"sex", "女"},
                                           {"mainDepartment", "锦江1号店"},
                                           {"otherDepartment", "高新1号店"},
                                           {"position", "置业顾问"},
                                           {"entryDate", "2024-03-01"},
                                           {"activeState", "已激活"}},
                               QJsonObject{{"userID", 500003}, {"name", "<b>&amp;</b>"}, {"recommender", "陈总"}}};
        m_server->on("omp/dept/DepartmentExport", FakeServer::envelope(reply));
        // The export finds its files through SiblingLibrary, pointed here at the build's binary
        // directory.
        SiblingLibrary::setApplicationDir(qEnvironmentVariable("KV_BIN_DIR"));
        QTemporaryDir dir;
        std::unique_ptr<TestPage> page(openPage());
        select(page.get(), 11);
        QTRY_COMPARE(page->staffDeptId(), 11);
        // The test's chosen path is inside the temporary folder. The proposed name is built from
        // the selected department's name.
        page->answer = dir.filePath("通讯录.xlsx");
        QMetaObject::invokeMethod(page.get(), "downloadImportData");
        QVERIFY(m_probe->waitForNotices(1));
        QCOMPARE(m_probe->noticeTexts().last(), QStringLiteral("导出Excel表完成！"));
        QCOMPARE(queryValue(m_server->requestsTo("omp/dept/DepartmentExport").first(), "deptid"), QStringLiteral("11"));
        QVERIFY(page->proposal.endsWith("/通讯录(成都事业部).xlsx"));
        const QList<QStringList> rows = readXlsx(page->answer);
        // One header row plus one row per record, with 17 columns in the order of keys. Numbers
        // are compared through QString::number, so 500003 reads "500003". Absent keys give empty
        // strings, matching absent cells through value(c).
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).size(), 17);
        QCOMPARE(rows.at(0).first(), QStringLiteral("员工UserID"));
        QCOMPARE(rows.at(0).last(), QStringLiteral("激活状态"));
        const QStringList keys{"userID",      "name",           "phone",           "certNo",    "sex",
                               "birthTime",   "mainDepartment", "otherDepartment", "position",  "level",
                               "jobNumber",   "city",           "email",           "entryDate", "siLing",
                               "recommender", "activeState"};
        for (int r = 0; r < reply.size(); ++r) {
            for (int c = 0; c < keys.size(); ++c) {
                const QJsonValue v = reply.at(r).toObject().value(keys.at(c));
                QCOMPARE(rows.at(r + 1).value(c), v.isDouble() ? QString::number(v.toDouble()) : v.toString());
            }
        }
        // Hidden files are listed too, so no temporary file may remain beside the workbook.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"通讯录.xlsx"});
    }

    // The first two targets fail at different stages, and each must give an alert, no notice and
    // no new file. The target folder named taken.xlsx must still be a folder afterwards.
    void exportFailureLeavesNoFile()
    {
        m_server->on("omp/dept/DepartmentExport", FakeServer::envelope(QJsonArray{QJsonObject{{"name", "王芳"}}}));
        SiblingLibrary::setApplicationDir(qEnvironmentVariable("KV_BIN_DIR"));
        QTemporaryDir dir;
        std::unique_ptr<TestPage> page(openPage());
        // A folder that is not there: the writer cannot finish.
        page->answer = dir.filePath("missing/通讯录.xlsx");
        QMetaObject::invokeMethod(page.get(), "downloadImportData");
        QVERIFY(m_probe->waitForAlerts(1));
        QVERIFY(m_probe->alertTexts().last().startsWith(QStringLiteral("导出Excel表失败")));
        QVERIFY(m_probe->noticeTexts().isEmpty());
        QVERIFY(!QFileInfo::exists(page->answer));
        // A target the finished workbook cannot replace (a folder of that
        // name): an error, and no partial file left beside it.
        QVERIFY(QDir(dir.path()).mkdir("taken.xlsx"));
        page->answer = dir.filePath("taken.xlsx");
        QMetaObject::invokeMethod(page.get(), "downloadImportData");
        QVERIFY(m_probe->waitForAlerts(2));
        QVERIFY(m_probe->alertTexts().last().startsWith(QStringLiteral("导出Excel表失败")));
        QVERIFY(QFileInfo(page->answer).isDir());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"taken.xlsx"});
        QVERIFY(m_probe->noticeTexts().isEmpty());
        // No data: a warning, no file asked for.
        m_server->on("omp/dept/DepartmentExport", FakeServer::envelope(QJsonArray()));
        page->proposal.clear();
        QMetaObject::invokeMethod(page.get(), "downloadImportData");
        QVERIFY(m_probe->waitForAlerts(3));
        QCOMPARE(m_probe->alertTexts().last(), QStringLiteral("没有可供导出的数据！"));
        QVERIFY(page->proposal.isEmpty());
    }

    // --- web view ---------------------------------------------------------

    void downloadNames_data()
    {
        // downloadNameOf returns the downloadName query value. It sets the flag when the name
        // could reach outside the download folder: a parent step, an absolute path, a drive with a
        // backslash, or an encoded slash. It returns an empty name in those cases. A URL without
        // the item gives an empty name and no flag.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << "http://h/f?downloadName=a.xlsx"
                               << "a.xlsx" << false;
        QTest::newRow("none") << "http://h/f?x=1"
                              << "" << false;
        QTest::newRow("parent") << "http://h/f?downloadName=../x"
                                << "" << true;
        QTest::newRow("absolute") << "http://h/f?downloadName=/etc/x"
                                  << "" << true;
        QTest::newRow("drive") << "http://h/f?downloadName=C:%5Cx"
                               << "" << true;
        QTest::newRow("encoded slash") << "http://h/f?downloadName=a%2Fb"
                                       << "" << true;
    }
    void downloadNames()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(bool, refused);
        // Starts false, so a call that leaves the flag untouched reads as not refused.
        bool r = false;
        QCOMPARE(MyWeb::downloadNameOf(QUrl(url), &r), name);
        QCOMPARE(r, refused);
    }
};

QTEST_MAIN(TestOrganization)
#include "tst_organization.moc"
