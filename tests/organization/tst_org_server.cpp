// The organization against the real platform server: state kept across
// calls, rights checked by the server, and the map page in QtWebKit.
#include "AlertProbe.h"
#include "Base_URL.h"
#include "Bridge.h"
#include "DataCenter.h"
#include "DemoSession.h"
#include "HostSettings.h"
#include "MyWeb.h"
#include "MyWebWidget.h"
#include "NetRequestObjecet.h"
#include "PlatformServer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

namespace {

// Spins the event loop in 10 ms slices until the flag is set or 20 seconds pass. The flag is taken
// by reference so that the lambda's write is seen. On timeout it returns quietly, and the caller's
// Answer keeps ok false.
void waitDone(const bool &done)
{
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// ok is set only by loadSuccess. code and message come from loadFail; after a success, message is
// read from the request instead.
struct Answer
{
    bool ok = false;
    int code = 0;
    QString message;
    QJsonValue data;
};

// Makes a request on the S base and waits for it to finish. Alerts are turned off so that refusals
// come back as data and no dialog appears. The lambdas capture locals by reference, which is why
// the function returns only after waitDone. The request is local, so its connections end with it.
Answer call(const QString &path, const QVariant &params, int method, int kind)
{
    Answer a;
    NetRequestObjecet request;
    request.disableAlert();
    bool done = false;
    QObject::connect(&request, &NetRequestObjecet::loadSuccess, [&](QJsonValue v) {
        a.ok = true;
        a.data = v;
    });
    QObject::connect(&request, &NetRequestObjecet::loadFail, [&](int code, QString msg) {
        a.code = code;
        a.message = msg;
    });
    QObject::connect(&request, &NetRequestObjecet::loadFinish, [&] { done = true; });
    request.request(Base_URL::build(Base_URL::S, path), params, method, kind, true);
    waitDone(done);
    if (a.ok)
        a.message = request.message();
    return a;
}

// Sends a raw form body to the A base with requestBody. Unlike call, it does not copy the
// request's message after a success.
Answer post(const QString &path, const QByteArray &body)
{
    Answer a;
    NetRequestObjecet request;
    request.disableAlert();
    bool done = false;
    QObject::connect(&request, &NetRequestObjecet::loadSuccess, [&](QJsonValue v) {
        a.ok = true;
        a.data = v;
    });
    QObject::connect(&request, &NetRequestObjecet::loadFail, [&](int code, QString msg) {
        a.code = code;
        a.message = msg;
    });
    QObject::connect(&request, &NetRequestObjecet::loadFinish, [&] { done = true; });
    request.requestBody(Base_URL::build(Base_URL::A, path), body);
    waitDone(done);
    return a;
}

// Searches one level's array for a matching deptId. It returns an empty object when the id is
// absent or the value is not an array, and the tests read that as "not on this level".
QJsonObject deptIn(const QJsonValue &level, int id)
{
    for (const QJsonValue &v : level.toArray()) {
        if (v.toObject().value("deptId").toInt() == id)
            return v.toObject();
    }
    return QJsonObject();
}

} // namespace

class TestOrgServer : public QObject
{
    Q_OBJECT
    PlatformServer m_server;

    // The id goes out as a string form parameter on a GET, so -1 asks for the top level.
    Answer subDepts(int id)
    {
        return call("omp/dept/get_sub_depts", QVariantMap{{"deptId", QString::number(id)}}, NetRequestObjecet::Get,
                    NetRequestObjecet::Form);
    }

private slots:
    // The test is skipped when the server binary is not under KV_BIN_DIR. If the start fails, the
    // server's output becomes the failure message.
    void initTestCase()
    {
        if (!QFileInfo::exists(qEnvironmentVariable("KV_BIN_DIR") + "/kv_server"))
            QSKIP("kv_server is not built");
        QVERIFY2(m_server.start(), qPrintable(m_server.output()));
    }
    void cleanupTestCase()
    {
        m_server.stop();
        DataCenter::resetSession();
        HostSettings::resetDefaults();
    }
    // Each test logs in again, because rightsCheckedOnServer switches to another account.
    void init() { QVERIFY(DemoSession::login(m_server.baseUrl())); }

    // The new member is placed in 104 and 105. Only the memberCount of 104, as seen under parent
    // 103, is checked, and it must rise by exactly one. The same phone number sent again must then
    // be refused.
    void addedStaffShowsEverywhere()
    {
        const int before = deptIn(subDepts(103).data, 104).value("memberCount").toInt();
        QVERIFY(!deptIn(subDepts(103).data, 104).isEmpty());
        const Answer added = post("workcenter/addstaff",
                                  "name=测试员工&phone=13712340001&storeid=104&jobs=4&cityid=510100&deptIds=104,105");
        QVERIFY2(added.ok, qPrintable(added.message));
        QCOMPARE(deptIn(subDepts(103).data, 104).value("memberCount").toInt(), before + 1);
        // The list holds the new member (not joined yet), the chooser finds it.
        const Answer list =
            call("omp/emp/dept_staff", QVariantMap{{"deptId", "104"}, {"pageindex", 1}, {"pagesize", 100}},
                 NetRequestObjecet::Get, NetRequestObjecet::Form);
        bool found = false;
        for (const QJsonValue &v : list.data.toObject().value("data").toArray()) {
            if (v.toObject().value("name").toString() == QStringLiteral("测试员工")) {
                found = true;
                QCOMPARE(v.toObject().value("statusname").toString(), QStringLiteral("未加入"));
            }
        }
        QVERIFY(found);
        // The query is built into the path by hand, so the key is percent-encoded here.
        const Answer hits =
            call("omp/emp/dept_staff_search?appid=1&key=" + QString::fromLatin1(QUrl::toPercentEncoding("测试员工")),
                 QVariant(), NetRequestObjecet::Get, NetRequestObjecet::Form);
        QCOMPARE(hits.data.toArray().size(), 1);
        QCOMPARE(hits.data.toArray().first().toObject().value("suozai_bumens").toArray(), (QJsonArray{104, 105}));
        // The same phone twice is refused.
        const Answer again =
            post("workcenter/addstaff", "name=别人&phone=13712340001&storeid=104&jobs=4&cityid=510100&deptIds=104");
        QVERIFY(!again.ok);
    }

    // "%" and "_" must be matched literally rather than as wildcards, so each returns no entries
    // at all. The department name must give at least one entry of type 1.
    void searchKeepsSpecialCharacters_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("hits");
        QTest::newRow("percent matches nothing") << "%" << 0;
        QTest::newRow("underscore matches nothing") << "_" << 0;
        QTest::newRow("department") << "锦江" << 1;
    }
    void searchKeepsSpecialCharacters()
    {
        QFETCH(QString, key);
        QFETCH(int, hits);
        const Answer a =
            call("omp/emp/dept_staff_search?appid=1&key=" + QString::fromLatin1(QUrl::toPercentEncoding(key)),
                 QVariant(), NetRequestObjecet::Get, NetRequestObjecet::Form);
        QVERIFY(a.ok);
        int depts = 0;
        for (const QJsonValue &v : a.data.toArray())
            depts += v.toObject().value("type").toInt() == 1 ? 1 : 0;
        if (hits == 0)
            QCOMPARE(a.data.toArray().size(), 0);
        else
            QVERIFY(depts >= hits);
    }

    // Creates a department under 103 with a position, then a child under it. Moving it under
    // itself or under its child must be refused.
    void editMovesAndKeepsUnsentKeys()
    {
        const Answer made =
            call("omp/dept/Add",
                 QVariantMap{{"superId", 103}, {"name", "移动部门"}, {"longitude", "104.1"}, {"latitude", "30.6"}},
                 NetRequestObjecet::Post, NetRequestObjecet::Json);
        QVERIFY2(made.ok, qPrintable(made.message));
        const int id = made.data.toObject().value("deptId").toInt();
        const Answer child = call("omp/dept/Add", QVariantMap{{"superId", id}, {"name", "下级"}},
                                  NetRequestObjecet::Post, NetRequestObjecet::Json);
        const int childId = child.data.toObject().value("deptId").toInt();
        // Under itself or under its own child: refused.
        for (int parent : {id, childId}) {
            const Answer bad = call("omp/dept/edit", QVariantMap{{"id", id}, {"superId", parent}},
                                    NetRequestObjecet::Post, NetRequestObjecet::Json);
            QVERIFY(!bad.ok);
        }
        // Only the name is sent: the position stays, the parent stays.
        QVERIFY(call("omp/dept/edit", QVariantMap{{"id", id}, {"name", "改名部门"}}, NetRequestObjecet::Post,
                     NetRequestObjecet::Json)
                    .ok);
        // After the name-only edit, the longitude is still there (sent as "104.1", returned as
        // "104.100000"). hasSubDept is still true because of the child, and the department is
        // still listed under 103.
        QJsonObject d = deptIn(subDepts(103).data, id);
        QCOMPARE(d.value("name").toString(), QStringLiteral("改名部门"));
        QCOMPARE(d.value("longitude").toString(), QStringLiteral("104.100000"));
        QVERIFY(d.value("hasSubDept").toBool());
        // A move moves it.
        QVERIFY(call("omp/dept/edit", QVariantMap{{"id", id}, {"superId", -1}}, NetRequestObjecet::Post,
                     NetRequestObjecet::Json)
                    .ok);
        QVERIFY(deptIn(subDepts(103).data, id).isEmpty());
        QCOMPARE(deptIn(subDepts(-1).data, id).value("name").toString(), QStringLiteral("改名部门"));
    }

    // Each of the four organization actions must fail for this account. The add and the export
    // must also fail with code 405.
    void rightsCheckedOnServer()
    {
        // Staff member 2 is a sales agent: no right to manage the organization.
        QVERIFY(DemoSession::login(m_server.baseUrl(), "13900000002"));
        const Answer add = call("omp/dept/Add", QVariantMap{{"superId", -1}, {"name", "越权部门"}},
                                NetRequestObjecet::Post, NetRequestObjecet::Json);
        QVERIFY(!add.ok);
        QCOMPARE(add.code, 405);
        const Answer staff =
            post("workcenter/addstaff", "name=越权&phone=13712340009&storeid=104&jobs=4&cityid=510100&deptIds=104");
        QVERIFY(!staff.ok);
        const Answer edit = call("omp/dept/edit", QVariantMap{{"id", 104}, {"name", "x"}}, NetRequestObjecet::Post,
                                 NetRequestObjecet::Json);
        QVERIFY(!edit.ok);
        const Answer exp = call("omp/dept/DepartmentExport", QVariantMap{{"deptid", "104"}}, NetRequestObjecet::Get,
                                NetRequestObjecet::Form);
        QVERIFY(!exp.ok);
        QCOMPARE(exp.code, 405);
    }

    // The page opens at 104.1,30.6. Clicking #ok without moving reports "lng,lat" with six
    // decimals. The spy counts each report, so the second click must give a second one.
    void mapPageReportsMarkThroughBridge()
    {
        MyWebWidget widget(nullptr, false);
        widget.resize(900, 675);
        widget.show();
        MyWeb *web = widget.webView();
        QSignalSpy marked(web->bridge(), &Bridge::annotateData);
        QSignalSpy finished(web, &QWebView::loadFinished);
        widget.loadUrl(Base_URL::map_addmark_html() + "?lng=104.1&lat=30.6");
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QVERIFY(widget.isShowingPage());
        QWebFrame *frame = web->page()->mainFrame();
        QCOMPARE(frame->evaluateJavaScript("typeof window.bridge").toString(), QStringLiteral("object"));
        // The city and its districts are drawn without anything from outside.
        QVERIFY(frame->findAllElements("polygon").count() >= 5);
        QVERIFY(frame->toPlainText().contains(QStringLiteral("成都")));
        frame->findFirstElement("#ok").evaluateJavaScript("this.click()");
        QTRY_COMPARE(marked.count(), 1);
        QCOMPARE(marked.first().first().toString(), QStringLiteral("104.100000,30.600000"));
        // A click on the map moves the mark; "确定" reports the new place.
        const QRect svg = frame->findFirstElement("svg").geometry();
        // The click lands 40 px right of and 30 px below the map's centre. It must report a
        // longitude above 104.1 and a latitude below 30.6.
        QTest::mouseClick(web, Qt::LeftButton, Qt::NoModifier, svg.center() + QPoint(40, 30));
        frame->findFirstElement("#ok").evaluateJavaScript("this.click()");
        QTRY_COMPARE(marked.count(), 2);
        const QStringList parts = marked.last().first().toString().split(',');
        QCOMPARE(parts.size(), 2);
        QVERIFY(parts.at(0).toDouble() > 104.1);
        QVERIFY(parts.at(1).toDouble() < 30.6);
        // The bridge is there again after a reload.
        web->reload();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
        QCOMPARE(frame->evaluateJavaScript("typeof window.bridge").toString(), QStringLiteral("object"));
    }

    void bridgeOnlyForOwnOrigin()
    {
        MyWeb web;
        QSignalSpy finished(&web, &QWebView::loadFinished);
        web.setHtml("<html><body>x</body></html>", QUrl("http://elsewhere.example/"));
        QTRY_VERIFY(finished.count() >= 1);
        QCOMPARE(web.page()->mainFrame()->evaluateJavaScript("typeof window.bridge").toString(),
                 QStringLiteral("undefined"));
        QVERIFY(MyWeb::isAppServerOrigin(QUrl(Base_URL::map_addmark_html())));
        QVERIFY(!MyWeb::isAppServerOrigin(QUrl("https://127.0.0.1:1/map/addmark.html")));
    }
};

QTEST_MAIN(TestOrgServer)
#include "tst_org_server.moc"
