/*
 * Checks the computer authorization page against a scripted FakeServer, and in the last two cases
 * against a started PlatformServer. Before each case, init resets the DataCenter session, gives
 * the case a fresh cached user with manager rights, and scripts default replies for the switch,
 * the computer list and the department tree; cleanup closes open alerts and framed forms and
 * deletes that user's database files. The helpers in the anonymous namespace build list records
 * and parse the query or form body of a recorded request. Each case drives the page through tree
 * clicks, buttons and the paused search field, then compares the requests the server recorded with
 * the rows and alerts the page shows.
 */
#include "AlertProbe.h"
#include "AlertWidget.h"
#include "BaseSqlObject.h"
#include "Base_URL.h"
#include "CheckedNumber.h"
#include "CommonAddWidget.h"
#include "ComputerAuthManagerWidget.h"
#include "ComputerAuthorizeListView.h"
#include "ComputerBindRemarkAddWidget.h"
#include "CustomLineEdit.h"
#include "DataCenter.h"
#include "DemoSession.h"
#include "FakeServer.h"
#include "NetRequestObjecet.h"
#include "PlatformServer.h"
#include "UserMessage_DataSqlTable.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QUrlQuery>
#include <QtTest>

namespace {

// Paths the FakeServer is scripted with and counts requests by: kList is the paged computer list,
// kSwitch reads the page-wide switch, kSetSwitch writes it, kBind, kDelete and kRemark act on one
// record, and kDepts loads the department tree.
const QString kList = QStringLiteral("omp/base/pcauthposts");
const QString kSwitch = QStringLiteral("workcenter/authmenulist");
const QString kSetSwitch = QStringLiteral("workcenter/setauth");
const QString kBind = QStringLiteral("workcenter/authbind");
const QString kDelete = QStringLiteral("workcenter/authdelete");
const QString kRemark = QStringLiteral("workcenter/UpdateRemark");
const QString kDepts = QStringLiteral("omp/dept/get_sub_depts");

// Builds one list record as the server would send it: a bound computer in department 101 with a
// last user, a last time and a remark. Each key in overrides then replaces or adds to these, so
// computer(7, {{"status", 0}}) gives id 7 with status 0 and every other default unchanged.
QJsonObject computer(int id, const QJsonObject &overrides = QJsonObject())
{
    QJsonObject o{{"id", id},
                  {"mac", QStringLiteral("AA-BB-CC-00-00-%1").arg(id % 100, 2, 10, QLatin1Char('0'))},
                  {"status", 1},
                  {"statusname", "已绑定"},
                  {"lastname", "王芳"},
                  {"lasttime", "2026-12-01 10:00:00"},
                  {"remark", "前台电脑"},
                  {"userdeptids", QJsonArray{101}}};
    // QJsonObject::insert overwrites an existing key, which is what lets an override replace a
    // default.
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// Returns count default records with consecutive ids starting at from; computers(20, 301) gives
// ids 301 to 320, which is how staleListRepliesDropped tells its replies apart.
QJsonArray computers(int count, int from = 1)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(computer(from + i));
    return out;
}

// Splits the request's query string into a map, fully decoded so that percent escapes and plus
// signs come back as the characters the page meant; a repeated key keeps its last value because
// QMap::insert overwrites.
QMap<QString, QString> queryOf(const FakeServer::Request &r)
{
    QMap<QString, QString> out;
    for (const auto &item : QUrlQuery(r.query).queryItems(QUrl::FullyDecoded))
        out.insert(item.first, item.second);
    return out;
}

// Same as queryOf, but for a form-encoded POST body read as UTF-8; the remark and bind tests
// compare these values with what was typed.
QMap<QString, QString> bodyOf(const FakeServer::Request &r)
{
    QMap<QString, QString> out;
    for (const auto &item : QUrlQuery(QString::fromUtf8(r.body)).queryItems(QUrl::FullyDecoded))
        out.insert(item.first, item.second);
    return out;
}

// The two top-level departments the fake server gives for the root query; the tree test expects
// each shown as name followed by memberCount in brackets, so 101 appears with 40.
QJsonArray depts()
{
    return QJsonArray{
        QJsonObject{
            {"deptId", 101}, {"name", "成都事业部"}, {"memberCount", 40}, {"hasSubDept", true}, {"superId", -1}},
        QJsonObject{
            {"deptId", 102}, {"name", "重庆事业部"}, {"memberCount", 30}, {"hasSubDept", false}, {"superId", -1}}};
}

// A user of its own per case, with the cached init record and rights.
struct CacheUser
{
    // Sets DataCenter's phone number to 173 followed by a random 8-digit number, so each case
    // reads and writes a user database of its own, then stores the init record and the rights
    // string for that user. The init JSON carries ismanager matching the flag and the company name
    // that the page shows on its tree root and title. The default auth of an empty array grants
    // nothing beyond what the manager flag gives.
    void begin(bool manager, const QString &auth = QStringLiteral("[]"))
    {
        DataCenter::UserPhoneNumber =
            QStringLiteral("173%1").arg(QRandomGenerator::global()->bounded(10000000, 99999999));
        DataCenter::isManager = manager;
        UserMessage_DataSqlTable user;
        user.setColumn(QStringLiteral("init"),
                       QStringLiteral("{\"name\":\"测试\",\"ismanager\":%1,\"companyname\":\"安居示范\"}")
                           .arg(manager ? QStringLiteral("true") : QStringLiteral("false")));
        user.setColumn(QStringLiteral("userauth"), auth);
    }
    // Closes every database connection before deleting, so no open handle keeps the files, then
    // removes the main file together with SQLite's WAL, shared-memory and journal files.
    void remove()
    {
        BaseSqlObject o;
        const QString path = o.getDBAddress(BaseSqlObject::UserDB);
        o.removeAllConnect();
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path + QString::fromLatin1(suffix));
    }
};

// Item 3 of the manager center with a chosen department.
QString computerRightFor(int deptId)
{
    // bumens is itself JSON text stored as a string value, not a nested array; with_down false
    // limits the right to department deptId alone, and rowsWithoutRightShowNoActions expects
    // exactly that.
    const QString bumens = QStringLiteral("[{\"dept_id\":%1,\"dept_name\":\"x\",\"with_down\":false}]").arg(deptId);
    // One group with id 1 holding item 3 selected with range 5 and the chosen department; the
    // compact JSON text is what begin() stores as the userauth column.
    const QJsonArray set{QJsonObject{
        {"id", 1},
        {"title", "管理中心"},
        {"content", QJsonArray{QJsonObject{{"id", 3}, {"selected", true}, {"range", 5}, {"bumens", bumens}}}}}};
    return QString::fromUtf8(QJsonDocument(set).toJson(QJsonDocument::Compact));
}

} // namespace

// QtTest runs the private slots in declaration order, calling init before and cleanup after each
// one, and a slot named with _data supplies rows for the slot of the same name.
class TestComputers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensOnCompanyRoot();
    void pagingWarnsAtEitherEnd();
    void searchReloadsFirstPage();
    void rowTexts_data();
    void rowTexts();
    void rowsWithoutRightShowNoActions_data();
    void rowsWithoutRightShowNoActions();
    void switchRevertsWhenRefused_data();
    void switchRevertsWhenRefused();
    void staleListRepliesDropped_data();
    void staleListRepliesDropped();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void bindSendsStateAndReloads();
    void remarkGoesOutEscaped();

    void againstPlatformServer();
    void serverChecksTheComputerRight();

private:
    // One FakeServer for the whole run, started once in initTestCase; its script and its recorded
    // requests are cleared in every init.
    FakeServer m_server;
    CacheUser m_user;
};

void TestComputers::initTestCase()
{
    // Qt's test mode sends QStandardPaths to test locations, so the user databases made by
    // CacheUser stay out of real user data.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.start());
}

void TestComputers::init()
{
    // The session is reset before the ids and the user are set, so nothing from the previous case
    // carries over into the page.
    DataCenter::resetSession();
    DataCenter::YongHuID = QStringLiteral("500001");
    DataCenter::CompanyID = QStringLiteral("1001");
    m_user.begin(true);
    m_server.useForAllBases();
    // Scripts are cleared after routing and before the three defaults below; a case replaces a
    // default by calling on() again with the same path.
    m_server.clearScript();
    m_server.clearRequests();
    // The switch reads as off, so a fresh page marks its close button as active, which
    // switchRevertsWhenRefused waits for.
    m_server.on(kSwitch, FakeServer::envelope(QJsonObject{{"auth", false}}));
    m_server.on(kList, FakeServer::envelope(computers(3)));
    // Only the root query with deptId -1 gets the two departments; any other department gets an
    // empty list, so the tree stops at two children.
    m_server.on(kDepts, [](const FakeServer::Request &r) {
        return FakeServer::envelope(r.query.contains("deptId=-1") ? depts() : QJsonArray());
    });
}

void TestComputers::cleanup()
{
    // Alerts and framed forms such as the remark form are top-level windows that would outlive the
    // page, so they are closed here before the next case starts.
    AlertProbe::closeAll();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *frame = qobject_cast<CommonAddWidget *>(w))
            frame->closeWidget();
    }
    // The short wait lets deferred deletions run before the database files are removed.
    QTest::qWait(50);
    m_user.remove();
}

void TestComputers::opensOnCompanyRoot()
{
    // Building the page is enough to send its first list request.
    ComputerAuthManagerWidget page;
    QTRY_COMPARE(m_server.count(kList), 1);
    const QMap<QString, QString> q = queryOf(m_server.requestsTo(kList).first());
    // The root is department -1 and the first load is page 1.
    QCOMPARE(q.value("deptid"), QStringLiteral("-1"));
    QCOMPARE(q.value("pageindex"), QStringLiteral("1"));
    QVERIFY2(!q.contains("name"), "an empty search sends no name");
    QTRY_COMPARE(page.rowViews().size(), 3);
    auto *tree = page.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    // The root item is selected from the start and named after the company in the cached init
    // record, as is the title label.
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("安居示范"));
    // The child items arrive only after the kDepts reply, hence the retrying compare.
    QTRY_COMPARE(tree->topLevelItem(0)->childCount(), 2);
    QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("成都事业部(40)"));
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("label_title"))->text(), QStringLiteral("安居示范"));

    // A department click loads its computers from page 1.
    tree->setCurrentItem(tree->topLevelItem(0)->child(1));
    // setCurrentItem alone does not emit itemClicked, so the click signal is emitted by hand the
    // way a user click would send it.
    emit tree->itemClicked(tree->topLevelItem(0)->child(1), 0);
    QTRY_COMPARE(m_server.count(kList), 2);
    QCOMPARE(queryOf(m_server.requestsTo(kList).last()).value("deptid"), QStringLiteral("102"));
    QCOMPARE(page.currentDeptId(), 102);
}

void TestComputers::pagingWarnsAtEitherEnd()
{
    // Page 1 is full, page 2 is empty.
    m_server.on(kList, [](const FakeServer::Request &r) {
        // Page 1 returns 20 records and any other page an empty list, which lets the page hit both
        // ends.
        return FakeServer::envelope(r.query.contains("pageindex=1") ? computers(20) : QJsonArray());
    });
    ComputerAuthManagerWidget page;
    QTRY_COMPARE(page.rowViews().size(), 20);
    // The probe records each alert shown while it lives and answers it with Know, so modal alerts
    // do not stall the test.
    AlertProbe probe(AlertProbe::Know);

    // The last button moves to the previous page; on page 1 it only warns, and the list count
    // stays at 1.
    page.findChild<QPushButton *>(QStringLiteral("pushButton_last"))->click();
    QVERIFY(probe.waitForAlerts(1));
    QCOMPARE(probe.alertTexts().last(), QStringLiteral("当前已是第一页，无法向前翻页了！"));
    QCOMPARE(probe.alerts().last().kind, int(AlertWidget::Warning));
    QCOMPARE(m_server.count(kList), 1);

    // From a full page 1 the next button does ask for page 2.
    page.findChild<QPushButton *>(QStringLiteral("pushButton_next"))->click();
    QTRY_COMPARE(m_server.count(kList), 2);
    QCOMPARE(queryOf(m_server.requestsTo(kList).last()).value("pageindex"), QStringLiteral("2"));
    // The empty page 2 clears both the records and the row views.
    QTRY_COMPARE(page.records().size(), 0);
    QCOMPARE(page.rowViews().size(), 0);

    // After an empty page, next warns that this is the last page, sends nothing and leaves the
    // current page at 2.
    page.findChild<QPushButton *>(QStringLiteral("pushButton_next"))->click();
    QVERIFY(probe.waitForAlerts(2));
    QCOMPARE(probe.alertTexts().last(), QStringLiteral("当前已是最后一页！"));
    QCOMPARE(m_server.count(kList), 2);
    QCOMPARE(page.currentPage(), 2);
}

void TestComputers::searchReloadsFirstPage()
{
    // Every page is full here, so next is never refused.
    m_server.on(kList, FakeServer::envelope(computers(20)));
    ComputerAuthManagerWidget page;
    QTRY_COMPARE(page.rowViews().size(), 20);
    auto *next = page.findChild<QPushButton *>(QStringLiteral("pushButton_next"));
    next->click();
    QTRY_COMPARE(m_server.count(kList), 2);
    QTRY_COMPARE(page.rowViews().size(), 20);
    next->click();
    QTRY_COMPARE(m_server.count(kList), 3);
    QCOMPARE(queryOf(m_server.requestsTo(kList).last()).value("pageindex"), QStringLiteral("3"));
    QTRY_COMPARE(page.rowViews().size(), 20);

    auto *search = page.findChild<CustomLineEdit *>(QStringLiteral("lineEdit_staff_name"));
    QCOMPARE(search->placeholderText(), QStringLiteral("请输入员工姓名"));
    // A short pause keeps the case quick; the assertions below are timed against 100 ms.
    search->setPauseMs(100);
    // Keystrokes before the pause send nothing.
    search->setText(QStringLiteral("王"));
    // The second text arrives within the pause of the first, so only one request follows, carrying
    // the later text.
    search->setText(QStringLiteral("王 芳&"));
    // 30 ms is inside the 100 ms pause, so nothing has been sent yet.
    QTest::qWait(30);
    QCOMPARE(m_server.count(kList), 3);
    QTRY_COMPARE(m_server.count(kList), 4);
    // Waiting well past the pause shows that the two edits led to exactly one request.
    QTest::qWait(300);
    QCOMPARE(m_server.count(kList), 4);
    const QMap<QString, QString> q = queryOf(m_server.requestsTo(kList).last());
    QCOMPARE(q.value("pageindex"), QStringLiteral("1"));
    // The inner space of the typed text is gone from the name and the ampersand arrives intact, so
    // the query keeps it as part of the value instead of starting a new item.
    QCOMPARE(q.value("name"), QStringLiteral("王芳&"));
    QCOMPARE(q.value("deptid"), QStringLiteral("-1"));
    // A search goes back to page 1 even though page 3 was showing, and stays in the current
    // department -1.
    QCOMPARE(page.currentPage(), 1);

    // Emptied again: no name at all.
    search->setText(QStringLiteral(" "));
    QTRY_COMPARE(m_server.count(kList), 5);
    QVERIFY(!queryOf(m_server.requestsTo(kList).last()).contains("name"));
}

void TestComputers::rowTexts_data()
{
    // Each row gives a record and what its row view must show: status text, a colour in the status
    // style, last user, last time and the bind button's text.
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("statusColor");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("lastTime");
    QTest::addColumn<QString>("button");
    // A bound record shows its status in dark grey and offers to unbind.
    QTest::newRow("bound") << computer(1) << "已绑定"
                           << "rgb(60,60,60)"
                           << "王芳"
                           << "2026-12-01 10:00:00"
                           << "解绑";
    // Status 0 shows in red, and empty last user and last time fall back to the placeholder text;
    // the button then offers to bind.
    QTest::newRow("applying, never logged in")
        << computer(2, {{"status", 0}, {"statusname", "申请中"}, {"lastname", ""}, {"lasttime", ""}}) << "申请中"
        << "rgb(255,0,0)"
        << "暂无"
        << "暂无"
        << "绑定";
    // A record holding only an id shows an empty status in the default colour, placeholders for
    // the missing fields and the bind button, as for a computer that is not bound.
    QTest::newRow("missing keys") << QJsonObject{{"id", 3}} << ""
                                  << "rgb(60,60,60)"
                                  << "暂无"
                                  << "暂无"
                                  << "绑定";
    // Status given as the string 1 still counts as bound, and a mac holding markup must show
    // literally.
    QTest::newRow("markup") << computer(4, {{"mac", "<b>PC</b>"}, {"status", "1"}}) << "已绑定"
                            << "rgb(60,60,60)"
                            << "王芳"
                            << "2026-12-01 10:00:00"
                            << "解绑";
}

void TestComputers::rowTexts()
{
    QFETCH(QJsonObject, record);
    QFETCH(QString, status);
    QFETCH(QString, statusColor);
    QFETCH(QString, lastName);
    QFETCH(QString, lastTime);
    QFETCH(QString, button);
    m_server.on(kList, FakeServer::envelope(QJsonArray{record}));
    ComputerAuthManagerWidget page;
    QTRY_COMPARE(page.rowViews().size(), 1);
    ComputerAuthorizeListView *row = page.rowViews().first();
    // Looks up a label by object name inside this one row view.
    auto label = [row](const char *name) { return row->findChild<QLabel *>(QString::fromLatin1(name)); };
    QCOMPARE(label("label_status")->text(), status);
    QVERIFY2(label("label_status")->styleSheet().contains(statusColor),
             qPrintable(label("label_status")->styleSheet()));
    QCOMPARE(label("label_lastname")->text(), lastName);
    QCOMPARE(label("label_lasttime")->text(), lastTime);
    QCOMPARE(label("label_mac")->text(), record.value("mac").toString());
    // Plain text format keeps the markup in the mac from being rendered.
    QCOMPARE(label("label_mac")->textFormat(), Qt::PlainText);
    QCOMPARE(row->findChild<QPushButton *>(QStringLiteral("pushButton_bind"))->text(), button);
}

void TestComputers::rowsWithoutRightShowNoActions_data()
{
    QTest::addColumn<bool>("manager");
    QTest::addColumn<QString>("auth");
    QTest::addColumn<bool>("switchShown");
    // The three manageable flags follow the three records built in the test: department 101,
    // departments 205 and 206, and no department.
    QTest::addColumn<QList<bool>>("manageable"); // rows of departments 101, 205, none
    QTest::newRow("manager") << true << QStringLiteral("[]") << true << QList<bool>{true, true, true};
    // A non-manager with the right over 101 sees the switch, but only the row whose user is in 101
    // may be managed.
    QTest::newRow("right over 101") << false << computerRightFor(101) << true << QList<bool>{true, false, false};
    // With no right the switch is hidden and no row offers any action.
    QTest::newRow("no right") << false << QStringLiteral("[]") << false << QList<bool>{false, false, false};
}

void TestComputers::rowsWithoutRightShowNoActions()
{
    QFETCH(bool, manager);
    QFETCH(QString, auth);
    QFETCH(bool, switchShown);
    QFETCH(QList<bool>, manageable);
    // The default manager user from init is replaced by this row's user before the page is built.
    m_user.remove();
    m_user.begin(manager, auth);
    m_server.on(kList,
                FakeServer::envelope(QJsonArray{computer(1), computer(2, {{"userdeptids", QJsonArray{205, 206}}}),
                                                computer(3, {{"userdeptids", QJsonArray{}}})}));
    ComputerAuthManagerWidget page;
    // The page is shown because isVisible is false for every child of an unshown window, whatever
    // its own state.
    page.show();
    QTRY_COMPARE(page.rowViews().size(), 3);
    QCOMPARE(page.findChild<QWidget *>(QStringLiteral("widget_switch"))->isVisible(), switchShown);
    for (int i = 0; i < 3; ++i) {
        ComputerAuthorizeListView *row = page.rowViews().at(i);
        const bool may = manageable.at(i);
        // Each row shows either the no-right label or the three action buttons, never both.
        QCOMPARE(row->findChild<QLabel *>(QStringLiteral("label_noright"))->isVisible(), !may);
        QCOMPARE(row->findChild<QLabel *>(QStringLiteral("label_noright"))->text(), QStringLiteral("无权限操作"));
        for (const char *b : {"pushButton_bind", "pushButton_remark", "pushButton_delete"})
            QCOMPARE(row->findChild<QPushButton *>(QString::fromLatin1(b))->isVisible(), may);
    }
}

void TestComputers::switchRevertsWhenRefused_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("errorAlert");
    // A server error with a message gives an error-kind alert carrying that message.
    QTest::newRow("server error") << QByteArray(R"({"code":500,"message":"服务器繁忙","data":null})") << true;
    // A refusal gives exactly one alert with the server's own text, and its kind is not checked.
    QTest::newRow("refused") << QByteArray(R"({"code":405,"message":"您没有管理员工电脑的权限！","data":null})")
                             << false;
    // A body that is not JSON also gives an error-kind alert, though its text cannot be compared.
    QTest::newRow("not json") << QByteArray("<html>oops</html>") << true;
}

void TestComputers::switchRevertsWhenRefused()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, errorAlert);
    // The set reply is held back 300 ms so that the page's immediate restyle can be checked before
    // the refusal arrives.
    m_server.on(kSetSwitch, FakeServer::delayed(FakeServer::raw(reply, 200, "application/json"), 300));
    ComputerAuthManagerWidget page;
    QTRY_COMPARE(m_server.count(kSwitch), 1);
    auto *open = page.findChild<QPushButton *>(QStringLiteral("pushButton_open"));
    auto *close = page.findChild<QPushButton *>(QStringLiteral("pushButton_close"));
    // The first switch read reports off, which marks the close button active.
    QTRY_VERIFY(close->property("active").toBool());

    AlertProbe probe(AlertProbe::Know);
    open->click();
    // Restyled at once ...
    QVERIFY(open->property("active").toBool());
    QVERIFY(open->styleSheet().contains("background:rgb(68,153,255)"));
    QTRY_COMPARE(m_server.count(kSetSwitch), 1);
    // The body carries only the wanted state, 1 for open.
    QCOMPARE(QString::fromUtf8(m_server.requestsTo(kSetSwitch).first().body), QStringLiteral("status=1"));
    // ... and back to what the server holds once it refuses.
    QTRY_VERIFY(close->property("active").toBool());
    QVERIFY(!open->property("active").toBool());
    QVERIFY(close->styleSheet().contains("background:rgb(68,153,255)"));
    QVERIFY(open->styleSheet().contains("background:white"));
    QTRY_COMPARE(m_server.count(kSwitch), 2);
    QVERIFY(probe.waitForAlerts(1));
    if (errorAlert) {
        QCOMPARE(probe.alerts().first().kind, int(AlertWidget::Error));
        // Only a JSON reply has a message to compare; the HTML reply's text is left unchecked.
        if (reply.startsWith("{"))
            QCOMPARE(probe.alertTexts().first(), QStringLiteral("服务器繁忙"));
    } else {
        QCOMPARE(probe.alertTexts(), QStringList{QStringLiteral("您没有管理员工电脑的权限！")});
    }
    QVERIFY(!page.authState());
}

void TestComputers::staleListRepliesDropped_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("department") << QStringLiteral("department");
    QTest::newRow("search") << QStringLiteral("search");
    QTest::newRow("page") << QStringLiteral("page");
}

void TestComputers::staleListRepliesDropped()
{
    QFETCH(QString, change);
    // The first list reply is slow and different; the request made after it
    // must decide what the page shows.
    int n = 0;
    // n counts list requests: the opening request, n = 1, gets ids from 101; the second gets ids
    // from 500 after 700 ms; the third gets ids from 301, since 1 + 3 * 100 = 301, straight away.
    m_server.on(kList, [&n](const FakeServer::Request &) {
        ++n;
        if (n == 2)
            return FakeServer::delayed(FakeServer::envelope(computers(20, 500)), 700);
        return FakeServer::envelope(computers(20, 1 + n * 100));
    });
    ComputerAuthManagerWidget page;
    // These 20 rows come from the first reply.
    QTRY_COMPARE(page.rowViews().size(), 20);
    auto *tree = page.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    // The tree must have its children before selectDepartment can find department 101.
    QTRY_COMPARE(tree->topLevelItem(0)->childCount(), 2);
    auto *search = page.findChild<CustomLineEdit *>(QStringLiteral("lineEdit_staff_name"));
    // A 10 ms pause makes each search text send its request almost at once.
    search->setPauseMs(10);
    auto *next = page.findChild<QPushButton *>(QStringLiteral("pushButton_next"));
    auto *last = page.findChild<QPushButton *>(QStringLiteral("pushButton_last"));

    // Request 2 (slow) ...
    if (change == QLatin1String("department")) {
        // Each data row makes the slow second request through a different kind of change.
        page.selectDepartment(101);
    } else if (change == QLatin1String("search")) {
        search->setText(QStringLiteral("王"));
    } else {
        next->click();
    }
    QTRY_COMPARE(m_server.count(kList), 2);
    // ... then request 3, answered at once.
    if (change == QLatin1String("department")) {
        page.selectDepartment(102);
    } else if (change == QLatin1String("search")) {
        search->setText(QStringLiteral("李"));
    } else {
        // The probe stays in scope for the click so any alert the previous-page button raises is
        // answered.
        AlertProbe probe(AlertProbe::Know);
        last->click();
    }
    QTRY_COMPARE(m_server.count(kList), 3);
    // Rows from the third reply start at id 301.
    QTRY_COMPARE(checked::intOr(page.records().first().value("id"), 0), 301);
    // One second is past the 700 ms delay, so the slow reply has arrived by now; the rows must
    // still be those of the third reply, which means the page drops replies to requests older than
    // its latest.
    QTest::qWait(1000);
    QCOMPARE(checked::intOr(page.records().first().value("id"), 0), 301);
    QCOMPARE(page.rowViews().first()->recordId(), 301);
}

void TestComputers::deleteAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    // Cancel and Close must both leave the record alone; only Sure deletes.
    QTest::newRow("cancelled") << int(AlertProbe::Cancel);
    QTest::newRow("closed") << int(AlertProbe::Close);
    QTest::newRow("confirmed") << int(AlertProbe::Sure);
}

void TestComputers::deleteAsksFirst()
{
    QFETCH(int, answer);
    ComputerAuthManagerWidget page;
    QTRY_COMPARE(page.rowViews().size(), 3);
    // The probe gives the data row's answer to the confirmation alert.
    AlertProbe probe{AlertProbe::Answer(answer)};
    // The second row holds the record with id 2.
    page.rowViews().at(1)->findChild<QPushButton *>(QStringLiteral("pushButton_delete"))->click();
    QVERIFY(probe.waitForAlerts(1));
    QCOMPARE(probe.alertTexts().first(), QStringLiteral("您是否确定要删除该绑定电脑？"));
    QCOMPARE(probe.alerts().first().kind, int(AlertWidget::Tip));
    // Without a Sure answer nothing goes out within 300 ms and all three rows stay.
    if (answer != AlertProbe::Sure) {
        QTest::qWait(300);
        QCOMPARE(m_server.count(kDelete), 0);
        QCOMPARE(page.rowViews().size(), 3);
        return;
    }
    QTRY_COMPARE(m_server.count(kDelete), 1);
    // The delete body carries only the record's id.
    QCOMPARE(QString::fromUtf8(m_server.requestsTo(kDelete).first().body), QStringLiteral("id=2"));
    // The row goes without a reload.
    QTRY_COMPARE(page.rowViews().size(), 2);
    QCOMPARE(page.records().size(), 2);
    QCOMPARE(page.rowViews().at(1)->recordId(), 3);
    QVERIFY(probe.waitForAlerts(2));
    QCOMPARE(probe.alertTexts().last(), QStringLiteral("删除绑定电脑成功！"));
    QCOMPARE(m_server.count(kList), 1);
}

void TestComputers::bindSendsStateAndReloads()
{
    // Row 0 is still applying and row 1 is bound, so their bind buttons send opposite states.
    m_server.on(kList,
                FakeServer::envelope(QJsonArray{computer(7, {{"status", 0}, {"statusname", "申请中"}}), computer(8)}));
    ComputerAuthManagerWidget page;
    QTRY_COMPARE(page.rowViews().size(), 2);
    AlertProbe probe(AlertProbe::Know);
    // Binding the applying record sends status 1 and is followed by a list reload.
    page.rowViews().at(0)->findChild<QPushButton *>(QStringLiteral("pushButton_bind"))->click();
    QTRY_COMPARE(m_server.count(kBind), 1);
    QCOMPARE(QString::fromUtf8(m_server.requestsTo(kBind).first().body), QStringLiteral("id=7&status=1"));
    QTRY_COMPARE(m_server.count(kList), 2);
    QVERIFY(probe.waitForAlerts(1));
    QCOMPARE(probe.alertTexts().first(), QStringLiteral("绑定电脑成功！"));

    QTRY_COMPARE(page.rowViews().size(), 2);
    // The bound record sends status 0, which unbinds it.
    page.rowViews().at(1)->findChild<QPushButton *>(QStringLiteral("pushButton_bind"))->click();
    QTRY_COMPARE(m_server.count(kBind), 2);
    QCOMPARE(QString::fromUtf8(m_server.requestsTo(kBind).last().body), QStringLiteral("id=8&status=0"));
    QVERIFY(probe.waitForAlerts(2));
    QCOMPARE(probe.alertTexts().last(), QStringLiteral("解绑电脑成功！"));
    QTRY_COMPARE(m_server.count(kList), 3);
    // Lets the last reload finish before the bind reply is changed.
    QTest::qWait(200);

    // A failed bind reports no success and keeps the rows.
    m_server.on(kBind, FakeServer::envelope(QJsonValue(), 500, QStringLiteral("失败")));
    QTRY_COMPARE(page.rowViews().size(), 2);
    const int lists = m_server.count(kList);
    page.rowViews().at(0)->findChild<QPushButton *>(QStringLiteral("pushButton_bind"))->click();
    QTRY_COMPARE(m_server.count(kBind), 3);
    QTest::qWait(300);
    // The alert count stays at two and no reload follows the failed bind.
    QCOMPARE(probe.alerts().size(), 2);
    QCOMPARE(m_server.count(kList), lists);
}

void TestComputers::remarkGoesOutEscaped()
{
    ComputerAuthManagerWidget page;
    QTRY_COMPARE(page.rowViews().size(), 3);
    // The third row holds record 3, whose remark the form must load.
    page.rowViews().at(2)->findChild<QPushButton *>(QStringLiteral("pushButton_remark"))->click();
    ComputerBindRemarkAddWidget *form = nullptr;
    CommonAddWidget *frame = nullptr;
    // The remark form opens inside a top-level CommonAddWidget, so the visible frame is found
    // among the top-level widgets and its content is cast to the form.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *f = qobject_cast<CommonAddWidget *>(w); f && f->isVisible()) {
            frame = f;
            form = qobject_cast<ComputerBindRemarkAddWidget *>(f->contentWidgetPtr());
        }
    }
    QVERIFY(form);
    QCOMPARE(form->recordId(), 3);
    auto *text = form->findChild<QPlainTextEdit *>(QStringLiteral("textEdit"));
    // The text edit starts with the record's current remark.
    QCOMPARE(text->toPlainText(), QStringLiteral("前台电脑"));
    QCOMPARE(text->placeholderText(), QStringLiteral("请输入备注信息"));
    // The remark holds an ampersand, an equals sign, a plus, a percent sign, a hash, a space and a
    // newline, each of which changes a form body unless escaped.
    const QString remark = QStringLiteral("财务&id=9+1 50%#\n第二行");
    text->setPlainText(remark);
    // The frame deletes itself on closing, so it is watched through a QPointer.
    QPointer<CommonAddWidget> guard(frame);
    form->findChild<QPushButton *>(QStringLiteral("pushButton_submit"))->click();
    QTRY_COMPARE(m_server.count(kRemark), 1);
    const FakeServer::Request r = m_server.requestsTo(kRemark).first();
    // One id and one remark, the remark arriving as typed.
    QCOMPARE(r.formFields().keys(), (QList<QString>{"id", "remark"}));
    QCOMPARE(bodyOf(r).value("id"), QStringLiteral("3"));
    QCOMPARE(bodyOf(r).value("remark"), remark);
    // After a successful submit the frame closes and the list is reloaded.
    QTRY_VERIFY(!guard || !guard->isVisible());
    QTRY_COMPARE(m_server.count(kList), 2);
}

void TestComputers::againstPlatformServer()
{
    PlatformServer platform;
    // On a failed start the server's output is printed in the failure message.
    QVERIFY2(platform.start(), qPrintable(platform.output()));
    QVERIFY(DemoSession::login(platform.baseUrl()));
    {
        ComputerAuthManagerWidget page;
        QTRY_COMPARE(page.rowViews().size(), 20);
        QTRY_VERIFY(page.authState());
        // Applying computers come first.
        QCOMPARE(page.records().first().value("statusname").toString(), QStringLiteral("申请中"));
        const int id = page.rowViews().first()->recordId();
        AlertProbe probe(AlertProbe::Know);
        // blindComputerAuthCode on the first row binds that computer, as the success alert below
        // shows.
        page.rowViews().first()->blindComputerAuthCode();
        QVERIFY(probe.waitForAlerts(1, 10000));
        QCOMPARE(probe.alertTexts().first(), QStringLiteral("绑定电脑成功！"));
        // After the reload the first record is a different one, since the bound computer is no
        // longer among those applying.
        QTRY_VERIFY(!page.records().isEmpty() && checked::intOr(page.records().first().value("id"), 0) != id);

        // A division's computers: its staff and the staff below it.
        auto *tree = page.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        // The demo data has at least three top-level departments.
        QTRY_VERIFY(tree->topLevelItem(0)->childCount() >= 3);
        page.selectDepartment(101);
        QTRY_COMPARE(page.currentDeptId(), 101);
        QTRY_VERIFY(!page.records().isEmpty());
        // Every computer in the division belongs to a user with at least one department.
        for (const QVariantMap &r : page.records())
            QVERIFY(r.value("userdeptids").toList().size() >= 1);

        // Searching by a staff name finds that person's computers only.
        const QString name = page.records().first().value("username").toString();
        auto *search = page.findChild<CustomLineEdit *>(QStringLiteral("lineEdit_staff_name"));
        search->setPauseMs(10);
        search->setText(name);
        // Fewer than 20 results shows the search narrowed the list.
        QTRY_VERIFY(!page.records().isEmpty() && page.records().size() < 20);
        for (const QVariantMap &r : page.records())
            QVERIFY(r.value("username").toString().contains(name) || r.value("lastname").toString().contains(name));
    }

    // A member without the computer right is refused by the server itself.
    QVERIFY(DemoSession::login(platform.baseUrl(), QStringLiteral("13900000002")));
    NetRequestObjecet request;
    // With alerts disabled the failure shows no modal alert and only emits loadFail.
    request.disableAlert();
    QSignalSpy fail(&request, &NetRequestObjecet::loadFail);
    request.requestBody(Base_URL::workcenter_authbind(), QByteArray("id=7001&status=0"), NetRequestObjecet::Post);
    QTRY_COMPARE(fail.count(), 1);
    // loadFail's first argument is the envelope code, 405 for a missing right.
    QCOMPARE(fail.first().first().toInt(), 405);
}

namespace {

// One call through the request object: the envelope's code (200 on
// success) and data.
struct Answer
{
    // code stays -1 when neither signal came before the wait ended.
    int code = -1;
    QJsonValue data;
};

// Sends one request and waits up to 10 seconds for loadFinish, so the call blocks in a local event
// loop; success sets code 200 and keeps the data, failure keeps only the code. The request object
// and the answer both live on this stack frame, and the result is copied out on return.
Answer call(const QString &url, const QVariantMap &params, int method = NetRequestObjecet::Post)
{
    NetRequestObjecet request;
    request.disableAlert();
    Answer a;
    QObject::connect(&request, &NetRequestObjecet::loadSuccess, [&a](QJsonValue v) {
        a.code = 200;
        a.data = v;
    });
    QObject::connect(&request, &NetRequestObjecet::loadFail, [&a](int code, QString) { a.code = code; });
    QSignalSpy finished(&request, &NetRequestObjecet::loadFinish);
    request.request(url, params, method);
    finished.wait(10000);
    return a;
}

// Ids on page 1 of a department's list; when the call fails, data is not an array and the list
// comes back empty.
QList<int> computerIds(const QString &deptId)
{
    QList<int> ids;
    const Answer a = call(Base_URL::omp_base_pcauthposts(), {{"deptid", deptId}, {"pageindex", QStringLiteral("1")}},
                          NetRequestObjecet::Get);
    for (const QJsonValue &v : a.data.toArray())
        ids << v.toObject().value("id").toInt();
    return ids;
}

} // namespace

// Signed in as the manager, this limits job 5's computer right to department 102 and those below
// it, then signs in as a holder of that job and checks that the server allows actions on a
// computer inside the range and refuses them outside it.
void TestComputers::serverChecksTheComputerRight()
{
    PlatformServer platform;
    QVERIFY2(platform.start(), qPrintable(platform.output()));
    QVERIFY(DemoSession::login(platform.baseUrl()));

    // The manager limits the 行政专员 job's computer right to 锦江大区 and
    // what lies below it.
    const QString bumens = QStringLiteral("[{\"dept_id\":102,\"dept_name\":\"锦江大区\",\"with_down\":true}]");
    const QJsonArray set{QJsonObject{
        {"id", 1},
        {"title", "管理中心"},
        {"content", QJsonArray{QJsonObject{{"id", 3}, {"selected", true}, {"range", 5}, {"bumens", bumens}}}}}};
    // Editing the job as the manager must succeed before anything else is checked.
    QCOMPARE(call(Base_URL::workcenter_jobedit(),
                  {{"id", QStringLiteral("5")},
                   {"content", QString::fromUtf8(QJsonDocument(set).toJson(QJsonDocument::Compact))}})
                 .code,
             200);
    const QList<int> inside = computerIds(QStringLiteral("102"));
    const Answer tops =
        call(Base_URL::omp_dept_get_sub_depts(), {{"deptId", QStringLiteral("-1")}}, NetRequestObjecet::Get);
    // The second top-level department stands for a division outside the granted range.
    const QString otherDivision = QString::number(tops.data.toArray().at(1).toObject().value("deptId").toInt());
    const QList<int> outside = computerIds(otherDivision);
    QVERIFY(!inside.isEmpty() && !outside.isEmpty());

    // Staff member 31 holds that job.
    QVERIFY(DemoSession::login(platform.baseUrl(), QStringLiteral("13910245489")));
    // Inside the range unbinding and a remark with an ampersand both succeed.
    QCOMPARE(call(Base_URL::workcenter_authbind(), {{"id", inside.first()}, {"status", 0}}).code, 200);
    QCOMPARE(
        call(Base_URL::workcenter_UpdateRemark(), {{"id", inside.first()}, {"remark", QStringLiteral("a&b")}}).code,
        200);
    // Outside the range bind, remark and delete are refused with 405, as is an id that does not
    // exist; a status of 7 gets 401 instead.
    QCOMPARE(call(Base_URL::workcenter_authbind(), {{"id", outside.first()}, {"status", 0}}).code, 405);
    QCOMPARE(call(Base_URL::workcenter_UpdateRemark(), {{"id", outside.first()}, {"remark", QStringLiteral("x")}}).code,
             405);
    QCOMPARE(call(Base_URL::workcenter_authdelete(), {{"id", outside.first()}}).code, 405);
    QCOMPARE(call(Base_URL::workcenter_authbind(), {{"id", 999999}, {"status", 1}}).code, 405);
    QCOMPARE(call(Base_URL::workcenter_authbind(), {{"id", inside.first()}, {"status", 7}}).code, 401);

    // What went through is what the manager reads back.
    QVERIFY(DemoSession::login(platform.baseUrl()));
    // The manager reads the same department back to see what the job holder changed.
    const Answer list = call(Base_URL::omp_base_pcauthposts(), {{"deptid", QStringLiteral("102")}, {"pageindex", "1"}},
                             NetRequestObjecet::Get);
    QJsonObject changed;
    for (const QJsonValue &v : list.data.toArray()) {
        if (v.toObject().value("id").toInt() == inside.first())
            changed = v.toObject();
    }
    QCOMPARE(changed.value("remark").toString(), QStringLiteral("a&b"));
    QCOMPARE(changed.value("status").toInt(), 0);
    // The outside list is unchanged, since the refused delete removed nothing.
    QCOMPARE(computerIds(otherDivision), outside);
}

QTEST_MAIN(TestComputers)
#include "tst_computers.moc"
