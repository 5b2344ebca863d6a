/*
 * QtTest suite that drives NetRequestObjecet against a local FakeServer. Each case scripts a reply
 * per path, then issues a request, form post, JSON post, download or upload. It waits on the
 * object's loadSuccess, loadFail and loadFinish signals and then inspects what the server
 * recorded. Before each case, init resets HostSettings and the DataCenter session and points every
 * server base at the fake server, so headers, cookies, time-outs and bases set by one case do not
 * leak into the next. Outcome and ResettingServer are shared helpers that record signal order and
 * produce connection resets.
 */
#include "AlertCatcher.h"
#include "Base_URL.h"
#include "CommonSignalTool.h"
#include "DataCenter.h"
#include "FakeServer.h"
#include "HostSettings.h"
#include "NetRequestObjecet.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

using Req = FakeServer::Request;

class tst_NetRequest : public QObject
{
    Q_OBJECT

private:
    FakeServer m_server;
    // Joins the server base with a relative path; this relies on baseUrl() ending in a slash,
    // which getQuery also assumes when it chops that character before appending a target that
    // starts with one.
    QString url(const QString &path) const { return m_server.baseUrl() + path; }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void catalogue();
    void catalogueWithoutBases();

    void headersAndFormBody();
    void getQuery_data();
    void getQuery();
    void valuesCannotInjectParameters();
    void jsonBodies_data();
    void jsonBodies();
    void requestBodyMethods();
    void lanUrlWarnsButSends();

    void envelope_data();
    void envelope();
    void refusalsAndLostLogin_data();
    void refusalsAndLostLogin();
    void requestFailBroadcast();
    void redirectPage();
    void networkErrorAndTimeout();
    void everyFailureIsBroadcast_data();
    void everyFailureIsBroadcast();
    void headerLineBreaksAreRefused_data();
    void headerLineBreaksAreRefused();
    void redirectSurvivesDeleteOnFinish();
    void rawMode();
    void largeReplies_data();
    void largeReplies();
    void largeReplyDroppedWhenDeleted();

    void downloadDefaultName();
    void downloadRefusesUnsafeNames_data();
    void downloadRefusesUnsafeNames();
    void downloadUnwritableTarget();

    void uploadMultipart();
    void uploadFailures_data();
    void uploadFailures();
    void uploadMissingFile();

    void scrambleRoundTrip();
    void scrambleKnownValueAndLock();
    void scrambleOrderShortTexts();
    void utilities();
};

void tst_NetRequest::initTestCase()
{
    // The server is started once for the whole run; if it cannot listen, no case can run.
    QVERIFY(m_server.start());
}

void tst_NetRequest::init()
{
    // Order matters: the bases are first reset to their defaults and only then redirected to the
    // fake server. After that, the previous case's script and request log are dropped.
    HostSettings::resetDefaults();
    DataCenter::resetSession();
    m_server.useForAllBases();
    m_server.clearScript();
    m_server.clearRequests();
}

void tst_NetRequest::cleanup()
{
    // Several cases overwrite bases and time-outs; resetting here keeps those values out of later
    // cases even when a case stops at a failed check.
    HostSettings::resetDefaults();
}

void tst_NetRequest::catalogue()
{
    // Each base is distinct, so an entry bound to the wrong base fails the prefix check below.
    HostSettings::AppServerBase = QStringLiteral("http://app.example/");
    HostSettings::SoftServerBase = QStringLiteral("http://soft.example/");
    HostSettings::ApiServerBase = QStringLiteral("http://api.example/");
    HostSettings::HelpServerBase = QStringLiteral("http://help.example/");
    HostSettings::CommunityServerBase = QStringLiteral("https://data.example/");

    const auto entries = Base_URL::catalogue();
    QSet<QString> names;
    QSet<QString> paths;
    // For every entry, url() must be its base followed by its path, with a relative path and a
    // slash-terminated base, so joining them never doubles or drops a slash.
    for (const Base_URL::Entry &e : entries) {
        const QString base = Base_URL::baseOf(e.base);
        const QString full = e.url();
        const QString path = QString::fromLatin1(e.path);
        QVERIFY2(full.startsWith(base), e.name);
        QCOMPARE(full.mid(base.size()), path);
        QVERIFY2(!path.startsWith(QLatin1Char('/')), e.name);
        QVERIFY2(base.endsWith(QLatin1Char('/')), e.name);
        // Accessors are named after their path.
        QString expected = path;
        // For example, path "Mcitys/citys" must be exposed as accessor Mcitys_citys; dots are
        // mapped to underscores the same way.
        expected.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('.'), QLatin1Char('_'));
        QCOMPARE(QString::fromLatin1(e.name), expected);
        // Accessor names must be unique. Since every path is also collected, the size check after
        // the loop makes paths unique as well.
        QVERIFY2(!names.contains(expected), e.name);
        names.insert(expected);
        paths.insert(path);
    }
    // A duplicate path would collapse in the set and leave it smaller than the entry list.
    QCOMPARE(paths.size(), entries.size());

    // Case kept, bases as the table gives them.
    QCOMPARE(Base_URL::Mcitys_citys(), QStringLiteral("http://app.example/Mcitys/citys"));
    // Mcitys and mcitys differ only in case, and each must keep its own spelling.
    QCOMPARE(Base_URL::mcitys_getcityposts(), QStringLiteral("http://app.example/mcitys/getcityposts"));
    QCOMPARE(Base_URL::House_getCompanyQualifications(),
             QStringLiteral("http://api.example/House/getCompanyQualifications"));
    QCOMPARE(Base_URL::omp_lwpV2(), QStringLiteral("http://soft.example/omp/lwpV2"));
    QCOMPARE(Base_URL::apiv3_0_1_ArCheckApplyRecordCtr_isSetPrime(),
             QStringLiteral("http://help.example/apiv3_0_1/ArCheckApplyRecordCtr/isSetPrime"));
    QCOMPARE(Base_URL::black_cityList(), QStringLiteral("https://data.example/black/cityList"));
    QCOMPARE(Base_URL::gather_community(), QStringLiteral("https://data.example/gather/community"));
    QCOMPARE(Base_URL::app_upphoto(), QStringLiteral("http://app.example/app/upphoto"));

    // A base set later (the host configures after loading us) is picked up.
    HostSettings::AppServerBase = QStringLiteral("http://other.example:81");
    // This base has no trailing slash, yet the result still has exactly one slash between the host
    // and the path.
    QCOMPARE(Base_URL::upgrade_Corvan_UpdateInfot(),
             QStringLiteral("http://other.example:81/upgrade/Corvan_UpdateInfot"));
}

void tst_NetRequest::catalogueWithoutBases()
{
    // With default settings every catalogue url() must be empty rather than a bare relative path.
    HostSettings::resetDefaults();
    for (const Base_URL::Entry &e : Base_URL::catalogue())
        QVERIFY2(e.url().isEmpty(), e.name);
    // A call made before the host set the bases fails; it never reaches a
    // relative path.
    NetRequestObjecet req;
    QSignalSpy fail(&req, &NetRequestObjecet::loadFail);
    QSignalSpy finish(&req, &NetRequestObjecet::loadFinish);
    // Posting to that empty URL must still finish asynchronously with one loadFail carrying code
    // 0.
    req.postForm(Base_URL::omp_lwpV2(), {{QStringLiteral("a"), 1}});
    QTRY_COMPARE(finish.count(), 1);
    QCOMPARE(fail.count(), 1);
    QCOMPARE(fail.at(0).at(0).toInt(), 0);
}

void tst_NetRequest::headersAndFormBody()
{
    // Session state feeds the request: each HttpHeadMap entry becomes a header (the int 42 is sent
    // as text), and CookieVar, here a cookie list, becomes the Cookie header.
    DataCenter::HttpHeadMap.insert(QStringLiteral("token"), QStringLiteral("tok-1"));
    DataCenter::HttpHeadMap.insert(QStringLiteral("yonghuid"), 42);
    DataCenter::CookieVar = QVariant::fromValue(QList<QNetworkCookie>{QNetworkCookie("sid", "abc")});
    m_server.on(QStringLiteral("x/form"), FakeServer::envelope(QJsonObject{{"ok", true}}));

    NetRequestObjecet req;
    QSignalSpy ok(&req, &NetRequestObjecet::loadSuccess);
    QSignalSpy finish(&req, &NetRequestObjecet::loadFinish);
    // Form encoding as checked below: true is sent as 1, 1.5 stays 1.5, the space in "x y" goes
    // out unencoded, and the list-valued "d" is left out of the body entirely.
    QVariantMap params{{QStringLiteral("a"), true},
                       {QStringLiteral("b"), 1.5},
                       {QStringLiteral("c"), QStringLiteral("x y")},
                       {QStringLiteral("d"), QVariantList{1}}};
    req.request(url(QStringLiteral("x/form")), params, NetRequestObjecet::Post, NetRequestObjecet::Form);
    QTRY_COMPARE(finish.count(), 1);
    QCOMPARE(ok.count(), 1);

    const Req r = m_server.requestsTo(QStringLiteral("x/form")).value(0);
    QCOMPARE(r.method, QStringLiteral("POST"));
    QCOMPARE(r.body, QByteArray("a=1&b=1.5&c=x y"));
    // body() exposes the same bytes the server received.
    QCOMPARE(req.body(), QByteArray("a=1&b=1.5&c=x y"));
    QCOMPARE(r.header(QStringLiteral("content-type")), QStringLiteral("application/x-www-form-urlencoded"));
    // A dump header of 3 is expected alongside the session headers.
    QCOMPARE(r.header(QStringLiteral("dump")), QStringLiteral("3"));
    QCOMPARE(r.header(QStringLiteral("token")), QStringLiteral("tok-1"));
    QCOMPARE(r.header(QStringLiteral("yonghuid")), QStringLiteral("42"));
    QCOMPARE(r.header(QStringLiteral("cookie")), QStringLiteral("sid=abc"));
    // loadSuccess carries the envelope's data member as a QJsonValue, here the object {"ok":true}.
    QCOMPARE(ok.at(0).at(0).value<QJsonValue>().toObject().value("ok").toBool(), true);
}

void tst_NetRequest::getQuery_data()
{
    // method is passed as a plain int; the rows show that 1 sends GET, 2 sends DELETE and 3 sends
    // PUT.
    QTest::addColumn<int>("method");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("sentMethod");
    QTest::newRow("GET without params has no ?") << 1 << QVariantMap() << "/x/get"
                                                 << "GET";
    // Query pairs come out ordered by key (page before staffid), as QVariantMap iterates.
    QTest::newRow("GET with params") << 1 << QVariantMap{{"staffid", "12"}, {"page", 2}} << "/x/get?page=2&staffid=12"
                                     << "GET";
    QTest::newRow("DELETE with params") << 2 << QVariantMap{{"id", 7}} << "/x/get?id=7"
                                        << "DELETE";
    QTest::newRow("PUT sends a body") << 3 << QVariantMap{{"id", 7}} << "/x/get"
                                      << "PUT";
}

void tst_NetRequest::getQuery()
{
    QFETCH(int, method);
    QFETCH(QVariantMap, params);
    QFETCH(QString, target);
    QFETCH(QString, sentMethod);
    NetRequestObjecet req;
    QSignalSpy finish(&req, &NetRequestObjecet::loadFinish);
    // The trailing true is expected to make isNewApi() report true afterwards.
    req.request(url(QStringLiteral("x/get")), params, method, NetRequestObjecet::Form, true);
    QTRY_COMPARE(finish.count(), 1);
    const Req r = m_server.requestsTo(QStringLiteral("x/get")).value(0);
    QCOMPARE(r.method, sentMethod);
    QCOMPARE(r.target, target);
    // url() reports the final URL including the query; chopped(1) drops the base's trailing slash
    // because target begins with one.
    QCOMPARE(req.url(), m_server.baseUrl().chopped(1) + target);
    QVERIFY(req.isNewApi());
    // Only the PUT row sends its parameters as a form body; GET and DELETE carry them in the query
    // and must send no body.
    if (method == 3)
        QCOMPARE(r.body, QByteArray("id=7"));
    else
        QVERIFY(r.body.isEmpty());
}

void tst_NetRequest::valuesCannotInjectParameters()
{
    NetRequestObjecet post;
    QSignalSpy f1(&post, &NetRequestObjecet::loadFinish);
    // These values contain &, =, +, # and %. They must be encoded so the server still sees exactly
    // the two fields name and q, each with its original text.
    post.postForm(url(QStringLiteral("x/inj")), {{QStringLiteral("name"), QStringLiteral("a&id=9")},
                                                 {QStringLiteral("q"), QStringLiteral("1+1=2 #5 100%")}});
    QTRY_COMPARE(f1.count(), 1);
    NetRequestObjecet get;
    QSignalSpy f2(&get, &NetRequestObjecet::loadFinish);
    // In this GET the key itself holds & and =, and the value holds #. Both must stay inside one
    // query pair instead of adding a parameter or cutting the query at a fragment.
    get.request(url(QStringLiteral("x/inj")), QVariantMap{{QStringLiteral("k&x=1"), QStringLiteral("v#frag")}},
                NetRequestObjecet::Get);
    QTRY_COMPARE(f2.count(), 1);

    const auto reqs = m_server.requestsTo(QStringLiteral("x/inj"));
    QCOMPARE(reqs.size(), 2);
    // formFields() splits the recorded body or query into pairs whose text is still
    // percent-encoded, hence the decoding before each comparison.
    const auto form = reqs.at(0).formFields();
    QCOMPARE(form.keys(), (QStringList{"name", "q"}));
    QCOMPARE(QUrl::fromPercentEncoding(form.value("name").toUtf8()), QStringLiteral("a&id=9"));
    QCOMPARE(QUrl::fromPercentEncoding(form.value("q").toUtf8()), QStringLiteral("1+1=2 #5 100%"));
    const auto query = reqs.at(1).formFields();
    QCOMPARE(query.size(), 1);
    QCOMPARE(QUrl::fromPercentEncoding(query.firstKey().toUtf8()), QStringLiteral("k&x=1"));
    QCOMPARE(QUrl::fromPercentEncoding(query.first().toUtf8()), QStringLiteral("v#frag"));
}

void tst_NetRequest::jsonBodies_data()
{
    // Expected bodies: a map serialises with keys in order and raw UTF-8, a list as a JSON array,
    // a string verbatim with its spacing kept, a list of maps as an array of objects, and any
    // other QVariant type as an empty body.
    QTest::addColumn<QVariant>("params");
    QTest::addColumn<int>("method");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("map") << QVariant(QVariantMap{{"userid", 5}, {"name", "张三"}}) << 0
                         << QByteArray("{\"name\":\"张三\",\"userid\":5}");
    QTest::newRow("list") << QVariant(QVariantList{1, "a"}) << 0 << QByteArray("[1,\"a\"]");
    QTest::newRow("ready text") << QVariant(QStringLiteral("{\"k\": 1}")) << 3 << QByteArray("{\"k\": 1}");
    QTest::newRow("map list") << QVariant::fromValue(QList<QVariantMap>{{{"a", 1}}}) << 0 << QByteArray("[{\"a\":1}]");
    QTest::newRow("other type") << QVariant(12) << 0 << QByteArray();
}

void tst_NetRequest::jsonBodies()
{
    QFETCH(QVariant, params);
    QFETCH(int, method);
    QFETCH(QByteArray, body);
    NetRequestObjecet req;
    QSignalSpy finish(&req, &NetRequestObjecet::loadFinish);
    // The Json content type must label the request application/json whatever the shape of the
    // parameters.
    req.request(url(QStringLiteral("x/json")), params, method, NetRequestObjecet::Json);
    QTRY_COMPARE(finish.count(), 1);
    const Req r = m_server.requestsTo(QStringLiteral("x/json")).value(0);
    QCOMPARE(r.body, body);
    QCOMPARE(r.header(QStringLiteral("content-type")), QStringLiteral("application/json"));

    NetRequestObjecet none;
    QSignalSpy finish2(&none, &NetRequestObjecet::loadFinish);
    // With NoContentType the same parameters must not be labelled application/json.
    none.request(url(QStringLiteral("x/none")), params, method, NetRequestObjecet::NoContentType);
    QTRY_COMPARE(finish2.count(), 1);
    QVERIFY(m_server.requestsTo(QStringLiteral("x/none")).value(0).header(QStringLiteral("content-type")) !=
            "application/json");
}

void tst_NetRequest::requestBodyMethods()
{
    NetRequestObjecet post;
    QSignalSpy f1(&post, &NetRequestObjecet::loadFinish);
    // requestBody sends the given bytes verbatim; with no method argument it posts them with the
    // form content type.
    post.requestBody(url(QStringLiteral("workcenter/jobdelete")), "id=12");
    NetRequestObjecet get;
    QSignalSpy f2(&get, &NetRequestObjecet::loadFinish);
    // For GET the supplied body is not moved into the URL: the target stays /x/rb.
    get.requestBody(url(QStringLiteral("x/rb")), "ignored=1", NetRequestObjecet::Get);
    NetRequestObjecet put;
    QSignalSpy f3(&put, &NetRequestObjecet::loadFinish);
    put.requestBody(url(QStringLiteral("x/rb2")), "id=1", NetRequestObjecet::Put);
    // The three calls run at the same time; the sum reaches 3 only once each has finished.
    QTRY_COMPARE(f1.count() + f2.count() + f3.count(), 3);

    const Req p = m_server.requestsTo(QStringLiteral("workcenter/jobdelete")).value(0);
    QCOMPARE(p.method, QStringLiteral("POST"));
    QCOMPARE(p.body, QByteArray("id=12"));
    QCOMPARE(p.header(QStringLiteral("content-type")), QStringLiteral("application/x-www-form-urlencoded"));
    const Req g = m_server.requestsTo(QStringLiteral("x/rb")).value(0);
    QCOMPARE(g.method, QStringLiteral("GET"));
    QCOMPARE(g.target, QStringLiteral("/x/rb"));
    // The test expects a Put passed to requestBody to reach the server as POST.
    QCOMPARE(m_server.requestsTo(QStringLiteral("x/rb2")).value(0).method, QStringLiteral("POST"));
}

void tst_NetRequest::lanUrlWarnsButSends()
{
    AlertCatcher alerts;
    NetRequestObjecet req;
    QSignalSpy finish(&req, &NetRequestObjecet::loadFinish);
    // A URL ending in test01.x is expected to raise the fixed Error alert while still being sent
    // exactly once.
    req.postForm(url(QStringLiteral("test01.x")), {});
    QTRY_COMPARE(finish.count(), 1);
    // The alert may appear after loadFinish, hence the retrying check.
    QTRY_VERIFY(alerts.has(AlertWidget::Error, QStringLiteral("接口使用错误！")));
    QCOMPARE(m_server.count(QStringLiteral("test01.x")), 1);
}

void tst_NetRequest::envelope_data()
{
    // Each row is a raw reply body plus the expected outcome: either success with its data, or
    // failure with its code and message. A null or missing data member is delivered as an empty
    // string, not null. A code sent as the text "200" counts as 200. A body that is not JSON fails
    // with code 0.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QJsonValue>("data");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("null data gives empty text")
        << FakeServer::envelope(QJsonValue::Null).body << true << QJsonValue(QString()) << 200 << QString();
    QTest::newRow("code as text") << FakeServer::envelopeCodeText(QJsonArray{1, 2}, "200").body << true
                                  << QJsonValue(QJsonArray{1, 2}) << 200 << QString();
    QTest::newRow("missing data") << QByteArray("{\"code\":200}") << true << QJsonValue(QString()) << 200 << QString();
    // Any code other than 200 fails with the envelope's code and message, even though the HTTP
    // status is 200.
    QTest::newRow("other code") << FakeServer::envelope(QJsonValue::Null, 500, "服务器错误").body << false
                                << QJsonValue() << 500 << "服务器错误";
    QTest::newRow("code text other") << FakeServer::envelopeCodeText(1, "301", "x").body << false << QJsonValue() << 301
                                     << "x";
    QTest::newRow("not json") << QByteArray("<html>oops</html>") << false << QJsonValue() << 0 << QString();
    QTest::newRow("400 without message") << FakeServer::envelope(QJsonValue::Null, 400).body << false << QJsonValue()
                                         << 400 << QString();
}

void tst_NetRequest::envelope()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QJsonValue, data);
    QFETCH(int, code);
    QFETCH(QString, message);
    DataCenter::UserOnline = true;
    AlertCatcher alerts;
    // The HTTP status is 200 for every row, so only the JSON envelope decides the outcome.
    m_server.on(QStringLiteral("x/env"), FakeServer::raw(body, 200, "application/json"));
    QSignalSpy lost(CommonSignalTool::Instance(), &CommonSignalTool::lostLogin);
    NetRequestObjecet req;
    QSignalSpy ok(&req, &NetRequestObjecet::loadSuccess);
    QSignalSpy fail(&req, &NetRequestObjecet::loadFail);
    QSignalSpy finish(&req, &NetRequestObjecet::loadFinish);
    req.postForm(url(QStringLiteral("x/env")), {});
    QTRY_COMPARE(finish.count(), 1);
    QCOMPARE(ok.count(), success ? 1 : 0);
    QCOMPARE(fail.count(), success ? 0 : 1);
    if (success) {
        const QJsonValue got = ok.at(0).at(0).value<QJsonValue>();
        QCOMPARE(got, data);
        // Null data must already have been replaced by an empty string when loadSuccess fires.
        QVERIFY(!got.isNull());
    } else {
        QCOMPARE(fail.at(0).at(0).toInt(), code);
        QCOMPARE(fail.at(0).at(1).toString(), message);
    }
    // Alerts and lost-login broadcasts could arrive after loadFinish, so the test waits before
    // asserting that none came. Even the 400 row without a message must leave UserOnline set,
    // unlike the 400 in refusalsAndLostLogin.
    QTest::qWait(150);
    QVERIFY(alerts.alerts().isEmpty());
    QCOMPARE(lost.count(), 0);
    QVERIFY(DataCenter::UserOnline);
}

void tst_NetRequest::refusalsAndLostLogin_data()
{
    // Expected side effects: a 405 shows a Warning with the server message, and a 400 broadcasts
    // lostLogin and clears UserOnline. Each happens only while alerts are on. With disableAlert()
    // neither happens, but loadFail still fires with the code and text.
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("alertsOn");
    QTest::newRow("405 alert") << 405 << true;
    QTest::newRow("405 quiet") << 405 << false;
    QTest::newRow("400 lost login") << 400 << true;
    QTest::newRow("400 quiet") << 400 << false;
}

void tst_NetRequest::refusalsAndLostLogin()
{
    QFETCH(int, code);
    QFETCH(bool, alertsOn);
    DataCenter::UserOnline = true;
    AlertCatcher alerts;
    const QString text = code == 405 ? QStringLiteral("没有权限操作") : QStringLiteral("登录已失效");
    m_server.on(QStringLiteral("x/refuse"), FakeServer::envelope(QJsonValue::Null, code, text));
    QSignalSpy lost(CommonSignalTool::Instance(), &CommonSignalTool::lostLogin);
    NetRequestObjecet req;
    if (!alertsOn)
        req.disableAlert();
    QSignalSpy fail(&req, &NetRequestObjecet::loadFail);
    QSignalSpy finish(&req, &NetRequestObjecet::loadFinish);
    req.postForm(url(QStringLiteral("x/refuse")), {});
    QTRY_COMPARE(finish.count(), 1);
    QCOMPARE(fail.count(), 1);
    QCOMPARE(fail.at(0).at(0).toInt(), code);
    QCOMPARE(fail.at(0).at(1).toString(), text);
    // message() keeps the text of the last failure.
    QCOMPARE(req.message(), text);

    if (code == 405 && alertsOn)
        QTRY_VERIFY(alerts.has(AlertWidget::Warning, text));
    else {
        QTest::qWait(150);
        QVERIFY(alerts.alerts().isEmpty());
    }
    if (code == 400 && alertsOn) {
        QCOMPARE(lost.count(), 1);
        // The lostLogin payload is a map with use set to "again_login" plus the server message,
        // sent with a null object.
        const QVariantMap m = lost.at(0).at(0).toMap();
        QCOMPARE(m.value("use").toString(), QStringLiteral("again_login"));
        QCOMPARE(m.value("message").toString(), text);
        QCOMPARE(lost.at(0).at(1).value<QObject *>(), nullptr);
        QVERIFY(!DataCenter::UserOnline);
    } else {
        QCOMPARE(lost.count(), 0);
        QVERIFY(DataCenter::UserOnline);
    }
}

void tst_NetRequest::requestFailBroadcast()
{
    m_server.on(QStringLiteral("x/fail"), FakeServer::envelope(QJsonValue::Null, 405, QStringLiteral("拒绝")));
    m_server.on(QStringLiteral("x/fine"), FakeServer::envelope(1));
    QList<QVariantMap> fails;
    QObject ctx;
    // Collects request_fail broadcasts from the shared CommonSignalTool. ctx is the connection
    // context, so the lambda is disconnected when ctx goes out of scope, before fails does.
    connect(CommonSignalTool::Instance(), &CommonSignalTool::reviceMsg, &ctx,
            [&fails](const QString &key, const QVariant &v, QObject *obj) {
                if (key == QLatin1String("request_fail")) {
                    // request_fail broadcasts are expected to carry no object.
                    QVERIFY(!obj);
                    fails.append(v.toMap());
                }
            });
    NetRequestObjecet fine;
    QSignalSpy f0(&fine, &NetRequestObjecet::loadFinish);
    fine.postForm(url(QStringLiteral("x/fine")), {});
    NetRequestObjecet req;
    req.disableAlert();
    QSignalSpy f1(&req, &NetRequestObjecet::loadFinish);
    // The successful call to x/fine must add no broadcast; only this failed GET may add one.
    req.request(url(QStringLiteral("x/fail")), QVariantMap{{"id", 3}}, NetRequestObjecet::Get);
    QTRY_COMPARE(f0.count() + f1.count(), 2);
    QCOMPARE(fails.size(), 1);
    const QVariantMap m = fails.at(0);
    QCOMPARE(m.value("code").toInt(), 405);
    QCOMPARE(m.value("message").toString(), QStringLiteral("拒绝"));
    // isShowAlert reflects the disableAlert() call on the failing object.
    QCOMPARE(m.value("isShowAlert").toBool(), false);
    // The url member includes the query string built from the GET parameters.
    QCOMPARE(m.value("url").toString(), url(QStringLiteral("x/fail?id=3")));
    // The payload must have exactly these four keys, listed in QVariantMap order.
    QCOMPARE(m.keys(), (QStringList{"code", "isShowAlert", "message", "url"}));
}

void tst_NetRequest::redirectPage()
{
    // A 200 HTML page titled Object moved, whose link names the new path. The object treats it as
    // a failure with code 0 and re-sends the call to /path/x.
    const QByteArray page = "<html><head><title>Object moved</title></head><body>"
                            "<h2>Object moved to <a href=\"/path/x\">here</a>.</h2></body></html>";
    m_server.on(QStringLiteral("x/old"), FakeServer::raw(page));
    // The target answers with another redirect page: followed only once.
    m_server.on(QStringLiteral("path/x"), FakeServer::raw(page));
    NetRequestObjecet req;
    QSignalSpy fail(&req, &NetRequestObjecet::loadFail);
    QSignalSpy finish(&req, &NetRequestObjecet::loadFinish);
    // The first call is a GET with a=1; the re-sent call is checked below to arrive as a POST with
    // an empty body.
    req.request(url(QStringLiteral("x/old")), QVariantMap{{"a", 1}}, NetRequestObjecet::Get);
    // Two fail and finish rounds: one for the page at x/old and one for the page at path/x, which
    // is not followed again.
    QTRY_COMPARE(finish.count(), 2);
    // The extra wait shows that no third request or signal arrives.
    QTest::qWait(200);
    QCOMPARE(finish.count(), 2);
    QCOMPARE(fail.count(), 2);
    QCOMPARE(fail.at(0).at(0).toInt(), 0);
    const auto resent = m_server.requestsTo(QStringLiteral("path/x"));
    QCOMPARE(resent.size(), 1);
    QCOMPARE(resent.at(0).method, QStringLiteral("POST"));
    QVERIFY(resent.at(0).body.isEmpty());
    // After the redirect, url() reports the target it went to.
    QCOMPARE(req.url(), url(QStringLiteral("path/x")));

    // A later call on the same object may follow a redirect again.
    m_server.on(QStringLiteral("path/x"), FakeServer::envelope(QStringLiteral("done")));
    QSignalSpy ok(&req, &NetRequestObjecet::loadSuccess);
    req.postForm(url(QStringLiteral("x/old")), {});
    // ok counts only this call's success, since the first rounds produced none.
    QTRY_COMPARE(ok.count(), 1);
    QCOMPARE(ok.at(0).at(0).value<QJsonValue>().toString(), QStringLiteral("done"));
}

void tst_NetRequest::networkErrorAndTimeout()
{
    AlertCatcher alerts;
    // Nothing listens on the port of a stopped server.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    // The port is read before close(), so it is still known once the listener has gone.
    const QString deadUrl = QStringLiteral("http://127.0.0.1:%1/x").arg(probe.serverPort());
    probe.close();
    NetRequestObjecet refused;
    QSignalSpy fail1(&refused, &NetRequestObjecet::loadFail);
    QSignalSpy fin1(&refused, &NetRequestObjecet::loadFinish);
    refused.postForm(deadUrl, {});
    QTRY_COMPARE(fin1.count(), 1);
    QCOMPARE(fail1.count(), 1);
    QCOMPARE(fail1.at(0).at(0).toInt(), 0);
    // The failure message starts with a fixed prefix that includes code 0, and it ends with the
    // URL that failed.
    QVERIFY(refused.message().startsWith(QStringLiteral("网络加载错误code: 0 \n错误信息：")));
    QVERIFY(refused.message().endsWith(deadUrl));

    // With a 400 ms time-out and a route that never answers, the failure must come from the timer;
    // 350 ms leaves some slack below 400.
    HostSettings::RequestTimeoutMs = 400;
    m_server.on(QStringLiteral("x/hang"), FakeServer::hanging());
    NetRequestObjecet stalled;
    QSignalSpy ok(&stalled, &NetRequestObjecet::loadSuccess);
    QSignalSpy fail(&stalled, &NetRequestObjecet::loadFail);
    QSignalSpy finish(&stalled, &NetRequestObjecet::loadFinish);
    QElapsedTimer t;
    t.start();
    stalled.postForm(url(QStringLiteral("x/hang")), {});
    QTRY_COMPARE_WITH_TIMEOUT(finish.count(), 1, 5000);
    QVERIFY(t.elapsed() >= 350);
    QCOMPARE(ok.count(), 0);
    QCOMPARE(fail.count(), 1);
    QCOMPARE(fail.at(0).at(0).toInt(), 0);
    // Neither failure raises an alert, although alerts were not disabled on these objects.
    QVERIFY(alerts.alerts().isEmpty());
}

namespace {

// Records the order of a request object's outcome signals and the
// "request_fail" broadcasts made meanwhile.
struct Outcome
{
    // Names of outcome signals in arrival order, so a case can check that fail comes before finish
    // and that nothing else fired.
    QStringList signalOrder;
    QList<QVariantMap> broadcasts;
    // Code and message of each loadFail, in order.
    QList<QPair<int, QString>> fails;
    // Every connection below uses ctx as its context. ctx is declared last, so it is destroyed
    // first and cuts the connections before the lists they append to are gone.
    QObject ctx;

    explicit Outcome(NetRequestObjecet *req)
    {
        QObject::connect(req, &NetRequestObjecet::loadFail, &ctx, [this](int code, const QString &msg) {
            signalOrder << QStringLiteral("fail");
            fails.append({code, msg});
        });
        QObject::connect(req, &NetRequestObjecet::loadFinish, &ctx,
                         [this] { signalOrder << QStringLiteral("finish"); });
        QObject::connect(req, &NetRequestObjecet::loadSuccess, &ctx,
                         [this] { signalOrder << QStringLiteral("success"); });
        QObject::connect(req, &NetRequestObjecet::downloadFileSuccess, &ctx,
                         [this] { signalOrder << QStringLiteral("downloaded"); });
        // request_fail broadcasts are recorded whichever object sent them, not only req.
        QObject::connect(CommonSignalTool::Instance(), &CommonSignalTool::reviceMsg, &ctx,
                         [this](const QString &key, const QVariant &v, QObject *) {
                             if (key == QLatin1String("request_fail"))
                                 broadcasts.append(v.toMap());
                         });
    }
};

// A loopback port that accepts and at once resets every connection.
class ResettingServer : public QTcpServer
{
protected:
    void incomingConnection(qintptr fd) override
    {
        QTcpSocket s;
        // The descriptor is wrapped in a local socket and aborted at once, so the connection
        // closes before any reply byte is written.
        s.setSocketDescriptor(fd);
        s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        s.abort();
    }
};

} // namespace

void tst_NetRequest::everyFailureIsBroadcast_data()
{
    QTest::addColumn<QString>("op"); // request, download, upload
    QTest::addColumn<QString>("shape");
    // messagePart is a substring the loadFail text must contain. Empty rows only need some
    // message; the others expect the time-out wording.
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("refused") << "request"
                             << "refused"
                             << "";
    QTest::newRow("reset") << "request"
                           << "reset"
                           << "";
    QTest::newRow("cut off mid-reply") << "request"
                                       << "cutoff"
                                       << "";
    QTest::newRow("HTTP 500") << "request"
                              << "http500"
                              << "";
    QTest::newRow("HTTP 503") << "request"
                              << "http503"
                              << "";
    QTest::newRow("stalled") << "request"
                             << "stall"
                             << "超时";
    QTest::newRow("trickling past the deadline") << "request"
                                                 << "trickle"
                                                 << "超时";
    QTest::newRow("download refused") << "download"
                                      << "refused"
                                      << "";
    QTest::newRow("download HTTP 500") << "download"
                                       << "http500"
                                       << "";
    QTest::newRow("download stalled") << "download"
                                      << "stall"
                                      << "超时";
    QTest::newRow("download trickling past the deadline") << "download"
                                                          << "trickle"
                                                          << "超时";
    QTest::newRow("upload reset") << "upload"
                                  << "reset"
                                  << "";
    QTest::newRow("upload trickling past the deadline") << "upload"
                                                        << "trickle"
                                                        << "超时";
}

void tst_NetRequest::everyFailureIsBroadcast()
{
    QFETCH(QString, op);
    QFETCH(QString, shape);
    QFETCH(QString, messagePart);
    AlertCatcher alerts;
    QTemporaryDir dir;
    // RequestTimeoutMs bounds a stall and RequestDeadlineMs bounds the whole transfer; cleanup
    // restores both.
    HostSettings::RequestTimeoutMs = 1000;
    HostSettings::RequestDeadlineMs = 2000;

    QString target = url(QStringLiteral("x/shape"));
    // Declared outside the branches so its listener stays open until the request has ended.
    ResettingServer resetter;
    if (shape == QLatin1String("refused")) {
        // probe lives only in this branch and closes when the branch ends, which leaves target
        // pointing at a port that refuses connections.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        target = QStringLiteral("http://127.0.0.1:%1/x/shape").arg(probe.serverPort());
    } else if (shape == QLatin1String("reset")) {
        QVERIFY(resetter.listen(QHostAddress::LocalHost));
        target = QStringLiteral("http://127.0.0.1:%1/x/shape").arg(resetter.serverPort());
    } else if (shape == QLatin1String("cutoff")) {
        // The reply is cut off before it is complete.
        m_server.on(QStringLiteral("x/shape"), FakeServer::cutOffReply());
    } else if (shape == QLatin1String("http500")) {
        m_server.on(QStringLiteral("x/shape"), FakeServer::raw("<h1>Internal error</h1>", 500));
    } else if (shape == QLatin1String("http503")) {
        // An HTTP error status with a plain body, not an envelope.
        m_server.on(QStringLiteral("x/shape"), FakeServer::raw("busy", 503, "text/plain"));
    } else if (shape == QLatin1String("stall")) {
        m_server.on(QStringLiteral("x/shape"), FakeServer::hanging());
    } else if (shape == QLatin1String("trickle")) {
        // One byte every 250 ms never trips the 1 s stall time-out; 40
        // bytes would take 10 s, the deadline ends it at 2 s.
        m_server.on(QStringLiteral("x/shape"),
                    FakeServer::trickle(FakeServer::raw(QByteArray(40, 'x'), 200, "text/plain"), 250));
    }

    // Heap object parented to the test, deleted explicitly at the end after the alert check.
    auto *req = new NetRequestObjecet(this);
    req->disableAlert();
    Outcome outcome(req);
    QElapsedTimer t;
    t.start();
    if (op == QLatin1String("request")) {
        req->postForm(target, {{QStringLiteral("a"), 1}});
    } else if (op == QLatin1String("download")) {
        req->downloadFile(dir.path(), target, QStringLiteral("f.bin"));
    } else {
        // Upload rows need a real file, or uploadFile would fail before any connection was made.
        const QString path = dir.filePath(QStringLiteral("up.jpg"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("JPEG");
        f.close();
        req->uploadFile(target, path, QStringLiteral("file"));
    }
    // 8 s leaves room above the 2 s deadline.
    QTRY_VERIFY_WITH_TIMEOUT(outcome.signalOrder.contains(QStringLiteral("finish")), 8000);
    const qint64 ms = t.elapsed();
    // Exactly one fail followed by one finish in every row; no success or downloaded signal.
    QCOMPARE(outcome.signalOrder, (QStringList{"fail", "finish"}));
    QCOMPARE(outcome.fails.value(0).first, 0);
    QVERIFY2(outcome.fails.value(0).second.contains(messagePart), qPrintable(outcome.fails.value(0).second));
    QCOMPARE(outcome.broadcasts.size(), 1);
    const QVariantMap m = outcome.broadcasts.first();
    QCOMPARE(m.value("code").toInt(), 0);
    QVERIFY(!m.value("message").toString().isEmpty());
    QCOMPARE(m.value("isShowAlert").toBool(), false);
    // The broadcast url must begin with the URL the call was given.
    QVERIFY2(m.value("url").toString().startsWith(target), qPrintable(m.value("url").toString()));
    if (shape == QLatin1String("trickle")) {
        // A trickle must end near the 2 s deadline (1900 allows timer slack) with a message naming
        // that limit.
        QVERIFY2(ms >= 1900 && ms < 8000, qPrintable(QString::number(ms)));
        QVERIFY2(outcome.fails.value(0).second.contains(QStringLiteral("超过2秒未完成")),
                 qPrintable(outcome.fails.value(0).second));
    }
    if (op == QLatin1String("download"))
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("f.bin"))));
    QTest::qWait(50);
    QVERIFY(alerts.alerts().isEmpty());
    delete req;
}

void tst_NetRequest::headerLineBreaksAreRefused_data()
{
    // Each row plants CR, LF or CR LF in a header value, a header name or the cookie (as text or
    // as a QNetworkCookie), and picks the entry point that sends it.
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("cookie");
    const QVariant noCookie;
    QTest::newRow("CR LF in a value") << "request"
                                      << "token" << QVariant("t1\r\nX-Evil: 1") << noCookie;
    QTest::newRow("LF in a value") << "request"
                                   << "token" << QVariant("t1\nX-Evil: 1") << noCookie;
    QTest::newRow("CR in a value") << "request"
                                   << "token" << QVariant("t1\rX-Evil: 1") << noCookie;
    QTest::newRow("LF in a name") << "request"
                                  << "X-Evil: 1\ntoken" << QVariant("t1") << noCookie;
    QTest::newRow("cookie text") << "request"
                                 << "token" << QVariant("t1") << QVariant("sid=1\r\nX-Evil: 1");
    QTest::newRow("cookie object") << "request"
                                   << "token" << QVariant("t1")
                                   << QVariant::fromValue(
                                          QList<QNetworkCookie>{QNetworkCookie("sid", "1\r\nX-Evil: 1")});
    QTest::newRow("download") << "download"
                              << "token" << QVariant("t1\r\nX-Evil: 1") << noCookie;
    QTest::newRow("upload") << "upload"
                            << "token" << QVariant("t1\r\nX-Evil: 1") << noCookie;
    QTest::newRow("ready body") << "body"
                                << "token" << QVariant("t1\r\nX-Evil: 1") << noCookie;
}

void tst_NetRequest::headerLineBreaksAreRefused()
{
    QFETCH(QString, op);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QVariant, cookie);
    QTemporaryDir dir;
    // The bad entry goes into the session map that requests copy into their headers.
    DataCenter::HttpHeadMap.insert(key, value);
    if (cookie.isValid())
        DataCenter::CookieVar = cookie;
    // The default reply answers any path, so a request that got through would be recorded and
    // caught below.
    m_server.setDefault(FakeServer::envelope(1));

    NetRequestObjecet req;
    Outcome outcome(&req);
    if (op == QLatin1String("request")) {
        // request(), requestBody() and uploadFile() return false on refusal, yet the failure
        // signals still come later.
        QVERIFY(!req.request(url(QStringLiteral("x/h")), QVariantMap{{"a", 1}}, NetRequestObjecet::Get));
    } else if (op == QLatin1String("body")) {
        QVERIFY(!req.requestBody(url(QStringLiteral("x/h")), "a=1"));
    } else if (op == QLatin1String("download")) {
        req.downloadFile(dir.path(), url(QStringLiteral("x/h")), QStringLiteral("f.bin"));
    } else {
        const QString path = dir.filePath(QStringLiteral("up.jpg"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("JPEG");
        f.close();
        QVERIFY(!req.uploadFile(url(QStringLiteral("x/h")), path, QStringLiteral("file")));
    }
    // Failed as a reply would: from the event loop, after the call.
    QVERIFY(outcome.signalOrder.isEmpty());
    // The signals are queued, so they arrive only once the retrying check spins the event loop.
    QTRY_COMPARE(outcome.signalOrder, (QStringList{"fail", "finish"}));
    QCOMPARE(outcome.fails.value(0).first, 0);
    const QString msg = outcome.fails.value(0).second;
    QVERIFY2(msg.contains(QStringLiteral("换行符")), qPrintable(msg));
    // The message must not echo the offending header text.
    QVERIFY2(!msg.contains(QStringLiteral("X-Evil: 1\n")) && !msg.contains(QStringLiteral("t1")), qPrintable(msg));
    QCOMPARE(outcome.broadcasts.size(), 1);
    QTest::qWait(100);
    // No entry point may have reached the server.
    QVERIFY(m_server.requests().isEmpty());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("f.bin"))));

    // Clean headers go out again.
    DataCenter::resetSession();
    DataCenter::HttpHeadMap.insert(QStringLiteral("token"), QStringLiteral("t2"));
    NetRequestObjecet fine;
    QSignalSpy ok(&fine, &NetRequestObjecet::loadSuccess);
    fine.postForm(url(QStringLiteral("x/h")), {});
    QTRY_COMPARE(ok.count(), 1);
    QCOMPARE(m_server.requestsTo(QStringLiteral("x/h")).value(0).header("token"), QStringLiteral("t2"));
}

void tst_NetRequest::redirectSurvivesDeleteOnFinish()
{
    const QByteArray page = "<html><head><title>Object moved</title></head><body>"
                            "<h2>Object moved to <a href=\"/path/list\">here</a>.</h2></body></html>";
    m_server.on(QStringLiteral("x/moved"), FakeServer::raw(page));
    // The target answers after 150 ms, so the object must stay alive between its first loadFinish
    // and the final reply.
    m_server.on(QStringLiteral("path/list"), FakeServer::delayed(FakeServer::envelope(QJsonArray{1, 2}), 150));
    // The usual caller: parentless, gone on its first loadFinish().
    QPointer<NetRequestObjecet> req = new NetRequestObjecet(nullptr);
    Outcome outcome(req);
    // deleteLater is queued on every loadFinish. The test expects the object still to exist after
    // the first finish, while isFollowingRedirect() is true.
    connect(req, &NetRequestObjecet::loadFinish, req, &QObject::deleteLater);
    QVERIFY(req->postForm(url(QStringLiteral("x/moved")), {}));
    QTRY_COMPARE(outcome.signalOrder.size(), 2);
    QCOMPARE(outcome.signalOrder, (QStringList{"fail", "finish"}));
    QVERIFY(req);
    QVERIFY(req->isFollowingRedirect());
    // The followed call adds success and a second finish, and only after that second finish does
    // the object go away.
    QTRY_COMPARE(outcome.signalOrder, (QStringList{"fail", "finish", "success", "finish"}));
    QTRY_VERIFY(!req);
    // The redirect target is fetched once.
    QCOMPARE(m_server.count(QStringLiteral("path/list")), 1);

    // Without a redirect the object goes on its first loadFinish().
    m_server.on(QStringLiteral("x/plain"), FakeServer::envelope(1));
    QPointer<NetRequestObjecet> plain = new NetRequestObjecet(nullptr);
    // Same pattern without a redirect, so the first loadFinish is the last.
    connect(plain, &NetRequestObjecet::loadFinish, plain, &QObject::deleteLater);
    plain->postForm(url(QStringLiteral("x/plain")), {});
    QTRY_VERIFY(!plain);
}

void tst_NetRequest::rawMode()
{
    m_server.on(QStringLiteral("x/raw"), FakeServer::raw("plain body", 200, "text/plain"));
    NetRequestObjecet req;
    // In raw mode the body is not read as an envelope: plain text arrives through
    // loadSuccessFromExternalAPI as bytes, with no loadFail.
    req.setRawMode(true);
    QSignalSpy raw(&req, &NetRequestObjecet::loadSuccessFromExternalAPI);
    QSignalSpy fail(&req, &NetRequestObjecet::loadFail);
    QSignalSpy finish(&req, &NetRequestObjecet::loadFinish);
    req.request(url(QStringLiteral("x/raw")), QVariant(), NetRequestObjecet::Get);
    QTRY_COMPARE(finish.count(), 1);
    QCOMPARE(raw.count(), 1);
    QCOMPARE(raw.at(0).at(0).toByteArray(), QByteArray("plain body"));
    QCOMPARE(fail.count(), 0);
    // rawReply() keeps the same body as text.
    QCOMPARE(req.rawReply(), QStringLiteral("plain body"));
}

// Replies of some size are parsed off the GUI thread; callers see the same
// signals in the same order as for a small one.
void tst_NetRequest::largeReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("alerts");
    QJsonArray rows;
    // 40000 rows make the envelope larger than 512 KiB, the size largeReplies requires of every
    // body.
    for (int i = 0; i < 40000; ++i)
        rows.append(QJsonObject{{"id", i}, {"name", QStringLiteral("员工%1").arg(i)}});
    // 600 KiB of text pads the two non-JSON rows past the same size.
    const QString longText(600 * 1024, QLatin1Char('x'));
    QTest::newRow("success") << FakeServer::envelope(rows).body << 200 << 0;
    // A refused 405 reply with alerts on is expected to raise exactly one alert.
    QTest::newRow("refused") << FakeServer::envelope(rows, 405, QStringLiteral("没有权限操作")).body << 405 << 1;
    QTest::newRow("not json") << (QByteArray("<html>") + longText.toUtf8() + "</html>") << 0 << 0;
    // A large page that mentions Object moved and links to /x/moved-big must be followed like the
    // small redirect page.
    QTest::newRow("object moved") << (QByteArray("<html>Object moved <a href=\"/x/moved-big\">here</a>") +
                                      longText.toUtf8())
                                  << 0 << 0;
}

void tst_NetRequest::largeReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(int, alerts);
    // Guards that each row really is large.
    QVERIFY(body.size() > 512 * 1024);
    AlertCatcher caught;
    m_server.on(QStringLiteral("x/big"), FakeServer::raw(body, 200, "application/json"));
    m_server.on(QStringLiteral("x/moved-big"), FakeServer::envelope(QStringLiteral("after move")));
    NetRequestObjecet req;
    bool sawDecoding = false;
    // Records whether isDecoding() was true at any finished signal of the object's network
    // manager, which shows that parsing had not finished when the raw reply arrived.
    connect(req.manager(), &QNetworkAccessManager::finished, this,
            [&](QNetworkReply *) { sawDecoding = sawDecoding || req.isDecoding(); });
    QStringList order;
    QJsonValue got;
    connect(&req, &NetRequestObjecet::loadSuccess, this, [&](const QJsonValue &v) {
        order << QStringLiteral("success");
        got = v;
    });
    connect(&req, &NetRequestObjecet::loadFail, this, [&](int c) { order << QStringLiteral("fail %1").arg(c); });
    connect(&req, &NetRequestObjecet::loadFinish, this, [&] { order << QStringLiteral("finish"); });
    req.postForm(url(QStringLiteral("x/big")), {});
    QTRY_VERIFY(order.contains(QStringLiteral("finish")));
    QVERIFY(sawDecoding);
    // Decoding must be over by the time loadFinish is seen.
    QVERIFY(!req.isDecoding());
    if (code == 200) {
        QCOMPARE(order, (QStringList{"success", "finish"}));
        QCOMPARE(got.toArray().size(), 40000);
        QCOMPARE(got.toArray().at(39999).toObject().value("name").toString(), QStringLiteral("员工39999"));
    } else {
        // Failed rows start with fail carrying the row's code, then finish; the non-JSON and moved
        // rows use code 0.
        QCOMPARE(order.mid(0, 2), (QStringList{QStringLiteral("fail %1").arg(code), "finish"}));
    }
    if (QTest::currentDataTag() == QByteArray("object moved")) {
        // The page names where the call went: it is sent there once.
        QTRY_COMPARE(order.size(), 4);
        QCOMPARE(order.mid(2), (QStringList{"success", "finish"}));
        QCOMPARE(got.toString(), QStringLiteral("after move"));
        QCOMPARE(m_server.count(QStringLiteral("x/moved-big")), 1);
    }
    QTest::qWait(100);
    QCOMPARE(caught.alerts().size(), alerts);
    // rawReply() holds the body for every row.
    QCOMPARE(req.rawReply().size() > 0, true);
}

void tst_NetRequest::largeReplyDroppedWhenDeleted()
{
    QJsonArray rows;
    for (int i = 0; i < 60000; ++i)
        rows.append(QStringLiteral("行%1").arg(i));
    m_server.on(QStringLiteral("x/big"), FakeServer::envelope(rows));
    // The pool is kept busy so that the object is surely gone before its
    // reply is parsed.
    QThreadPool *pool = QThreadPool::globalInstance();
    // Each pool task blocks on hold, so no parse job can run until the release below.
    QSemaphore hold;
    for (int i = 0; i < pool->maxThreadCount(); ++i)
        pool->start([&hold] { hold.acquire(); });
    auto *req = new NetRequestObjecet(nullptr);
    int signalsAfter = 0;
    bool decoding = false;
    connect(req, &NetRequestObjecet::loadSuccess, this, [&] { ++signalsAfter; });
    connect(req, &NetRequestObjecet::loadFinish, this, [&] { ++signalsAfter; });
    connect(req->manager(), &QNetworkAccessManager::finished, this,
            [&](QNetworkReply *) { decoding = req->isDecoding(); });
    req->postForm(url(QStringLiteral("x/big")), {});
    // Waits until the reply has arrived and parsing is pending.
    QTRY_VERIFY(decoding);
    delete req;
    // release wakes every blocked task, and waitForDone ensures any queued parse job has run
    // before signalsAfter is checked.
    hold.release(pool->maxThreadCount());
    QVERIFY(pool->waitForDone(10000));
    QTest::qWait(100);
    // Deleting the object while decoding must drop the result: neither loadSuccess nor loadFinish
    // may fire afterwards.
    QCOMPARE(signalsAfter, 0);
}

void tst_NetRequest::downloadDefaultName()
{
    QTemporaryDir dir;
    DataCenter::HttpHeadMap.insert(QStringLiteral("token"), QStringLiteral("tok-d"));
    // A cookie given as a plain string is sent verbatim as the Cookie header.
    DataCenter::CookieVar = QStringLiteral("sid=dl");
    m_server.on(QStringLiteral("files/pic.png"), FakeServer::raw("PNGDATA", 200, "image/png"));
    // Blanks are dropped and the scheme added before the name is derived.
    const QString given = QStringLiteral(" ") + url(QStringLiteral("files/pic.png?v= 2")).mid(7);
    const QString normal = url(QStringLiteral("files/pic.png?v=2"));
    NetRequestObjecet req;
    QSignalSpy done(&req, &NetRequestObjecet::downloadFileSuccess);
    QSignalSpy finish(&req, &NetRequestObjecet::loadFinish);
    req.downloadFile(dir.path(), given, QString());
    QTRY_COMPARE(finish.count(), 1);
    // The default name is the MD5 hex of the normalised URL, a dash, and the last path segment
    // without its query. So pic.png?v=2 is saved as <md5>-pic.png inside the folder.
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash(normal.toLatin1(), QCryptographicHash::Md5).toHex());
    const QString expected = dir.path() + QStringLiteral("/%1-pic.png").arg(md5);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toString(), expected);
    QFile f(expected);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("PNGDATA"));
    // Files sit behind the session like every other call.
    const Req sent = m_server.requestsTo(QStringLiteral("files/pic.png")).value(0);
    QCOMPARE(sent.header("dump"), QStringLiteral("3"));
    QCOMPARE(sent.header("token"), QStringLiteral("tok-d"));
    QCOMPARE(sent.header("cookie"), QStringLiteral("sid=dl"));

    // A given name replaces existing content; a failed download reports nothing.
    NetRequestObjecet again;
    QSignalSpy done2(&again, &NetRequestObjecet::downloadFileSuccess);
    QSignalSpy fin2(&again, &NetRequestObjecet::loadFinish);
    again.downloadFile(dir.path(), normal, QStringLiteral("named.png"));
    QTRY_COMPARE(fin2.count(), 1);
    QCOMPARE(done2.at(0).at(0).toString(), dir.path() + QStringLiteral("/named.png"));

    // A failed download says so, and writes nothing.
    NetRequestObjecet missing;
    // An HTTP 404 is a failure with code 0, and no file is created.
    m_server.on(QStringLiteral("files/none"), FakeServer::raw("nope", 404, "text/plain"));
    QSignalSpy done3(&missing, &NetRequestObjecet::downloadFileSuccess);
    QSignalSpy fail3(&missing, &NetRequestObjecet::loadFail);
    QSignalSpy fin3(&missing, &NetRequestObjecet::loadFinish);
    missing.downloadFile(dir.path(), url(QStringLiteral("files/none")), QStringLiteral("none.bin"));
    QTRY_COMPARE(fin3.count(), 1);
    QCOMPARE(done3.count(), 0);
    QCOMPARE(fail3.count(), 1);
    QCOMPARE(fail3.at(0).at(0).toInt(), 0);
    QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/none.bin")));

    NetRequestObjecet empty;
    QSignalSpy fin4(&empty, &NetRequestObjecet::loadFinish);
    // An empty URL fails synchronously: loadFinish has already fired when downloadFile returns,
    // with no event-loop spin.
    empty.downloadFile(dir.path(), QString(), QString());
    QCOMPARE(fin4.count(), 1);
}

void tst_NetRequest::downloadRefusesUnsafeNames_data()
{
    // The rows are names that climb out of the folder with .. (using either slash), absolute
    // paths, and drive names, including the drive-relative c:.
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "../evil.dll";
    QTest::newRow("nested parent") << "sub/../../evil.dll";
    QTest::newRow("backslash parent") << "..\\evil.dll";
    QTest::newRow("absolute") << "/tmp/evil.dll";
    QTest::newRow("drive") << "C:\\Windows\\evil.dll";
    QTest::newRow("drive relative") << "c:evil.dll";
}

void tst_NetRequest::downloadRefusesUnsafeNames()
{
    QFETCH(QString, name);
    QTemporaryDir root;
    QDir(root.path()).mkdir(QStringLiteral("in"));
    const QString folder = root.path() + QStringLiteral("/in");
    NetRequestObjecet req;
    QSignalSpy done(&req, &NetRequestObjecet::downloadFileSuccess);
    QSignalSpy fail(&req, &NetRequestObjecet::loadFail);
    QSignalSpy finish(&req, &NetRequestObjecet::loadFinish);
    // Refused before any request: the server never sees files/evil, nothing is created inside or
    // beside the folder, and the fail message quotes the name.
    req.downloadFile(folder, url(QStringLiteral("files/evil")), name);
    QTRY_COMPARE(finish.count(), 1);
    QCOMPARE(done.count(), 0);
    QCOMPARE(fail.count(), 1);
    QVERIFY(fail.at(0).at(1).toString().contains(name));
    QCOMPARE(m_server.count(QStringLiteral("files/evil")), 0);
    QCOMPARE(QDir(root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"in"});
    QVERIFY(QDir(folder).isEmpty());
    // The static check agrees on every row.
    QVERIFY(!NetRequestObjecet::isSafeFileName(name));
}

void tst_NetRequest::downloadUnwritableTarget()
{
    m_server.on(QStringLiteral("files/a.txt"), FakeServer::raw("A", 200, "text/plain"));
    NetRequestObjecet req;
    QSignalSpy done(&req, &NetRequestObjecet::downloadFileSuccess);
    QSignalSpy fail(&req, &NetRequestObjecet::loadFail);
    QSignalSpy finish(&req, &NetRequestObjecet::loadFinish);
    // The target folder does not exist, so the download fails with code 0 instead of reporting
    // success.
    req.downloadFile(QStringLiteral("/nonexistent-folder-kv/sub"), url(QStringLiteral("files/a.txt")), QString());
    QTRY_COMPARE(finish.count(), 1);
    QCOMPARE(done.count(), 0);
    QCOMPARE(fail.count(), 1);
    QCOMPARE(fail.at(0).at(0).toInt(), 0);
}

void tst_NetRequest::uploadMultipart()
{
    QTemporaryDir dir;
    // The space in the name checks that the multipart filename is passed on unchanged.
    const QString path = dir.path() + QStringLiteral("/photo 1.jpg");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("JPEGBYTES");
    f.close();
    DataCenter::HttpHeadMap.insert(QStringLiteral("token"), QStringLiteral("t9"));
    // For uploads, the envelope's message rather than its data carries the stored file URL that
    // fileUploadSuccess reports.
    m_server.on(QStringLiteral("app/upphoto"),
                FakeServer::envelope(QJsonValue::Null, 200, QStringLiteral("http://files/stored.jpg")));
    NetRequestObjecet req;
    QSignalSpy ok(&req, &NetRequestObjecet::fileUploadSuccess);
    QSignalSpy progress(&req, &NetRequestObjecet::fileUploadProgress);
    QSignalSpy finish(&req, &NetRequestObjecet::loadFinish);
    // Extra fields become parts. The empty list "skip" is left out, which leaves the parts file,
    // name and type.
    QVERIFY(req.uploadFile(url(QStringLiteral("app/upphoto")), path, QStringLiteral("file"),
                           {{QStringLiteral("type"), 2},
                            {QStringLiteral("name"), QStringLiteral("门店")},
                            {QStringLiteral("skip"), QVariantList{}}}));
    QTRY_COMPARE(finish.count(), 1);
    QCOMPARE(ok.count(), 1);
    QCOMPARE(ok.at(0).at(0).toString(), QStringLiteral("http://files/stored.jpg"));
    // At least one progress signal is expected even for a tiny file.
    QVERIFY(progress.count() >= 1);
    const Req r = m_server.requestsTo(QStringLiteral("app/upphoto")).value(0);
    QVERIFY(r.header(QStringLiteral("content-type")).startsWith(QStringLiteral("multipart/form-data")));
    QCOMPARE(r.header(QStringLiteral("token")), QStringLiteral("t9"));
    QCOMPARE(r.parts.keys(), (QStringList{"file", "name", "type"}));
    QCOMPARE(r.parts.value("file").filename, QStringLiteral("photo 1.jpg"));
    QCOMPARE(r.parts.value("file").content, QByteArray("JPEGBYTES"));
    QCOMPARE(r.parts.value("type").content, QByteArray("2"));
    QCOMPARE(QString::fromUtf8(r.parts.value("name").content), QStringLiteral("门店"));
}

void tst_NetRequest::uploadFailures_data()
{
    // code -1 marks the network-error rows, which answer with a plain HTTP 500 instead of an
    // envelope. Expected alerts: an Error with a fixed text for an envelope 500 and for the HTTP
    // failure, and a Warning with the server message for 405. There is none when alerts are off
    // (alertKind -1).
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("alertsOn");
    QTest::addColumn<int>("alertKind");
    QTest::addColumn<QString>("alertText");
    QTest::newRow("server failure") << 500 << true << int(AlertWidget::Error) << "上传文件失败！";
    QTest::newRow("server failure quiet") << 500 << false << -1 << QString();
    QTest::newRow("refused") << 405 << true << int(AlertWidget::Warning) << "不允许";
    QTest::newRow("network error") << -1 << true << int(AlertWidget::Error) << "上传文件错误！";
    QTest::newRow("network error quiet") << -1 << false << -1 << QString();
}

void tst_NetRequest::uploadFailures()
{
    QFETCH(int, code);
    QFETCH(bool, alertsOn);
    QFETCH(int, alertKind);
    QFETCH(QString, alertText);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.jpg");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    AlertCatcher alerts;
    if (code > 0)
        m_server.on(QStringLiteral("up"),
                    FakeServer::envelope(QJsonValue::Null, code, code == 405 ? QStringLiteral("不允许") : QString()));
    else
        m_server.on(QStringLiteral("up"), FakeServer::raw("boom", 500, "text/plain"));
    NetRequestObjecet req;
    if (!alertsOn)
        req.disableAlert();
    QSignalSpy ok(&req, &NetRequestObjecet::fileUploadSuccess);
    QSignalSpy fail(&req, &NetRequestObjecet::loadFail);
    QSignalSpy finish(&req, &NetRequestObjecet::loadFinish);
    req.uploadFile(url(QStringLiteral("up")), path, QStringLiteral("file"));
    QTRY_COMPARE(finish.count(), 1);
    QCOMPARE(ok.count(), 0);
    QCOMPARE(fail.count(), 1);
    // HTTP-level failures report code 0; envelope failures report their own code.
    QCOMPARE(fail.at(0).at(0).toInt(), code > 0 ? code : 0);
    if (alertKind >= 0)
        QTRY_VERIFY(alerts.has(alertKind, alertText));
    QTest::qWait(150);
    // Exactly one alert when one is expected, none otherwise.
    QCOMPARE(alerts.alerts().size(), alertKind >= 0 ? 1 : 0);
}

void tst_NetRequest::uploadMissingFile()
{
    NetRequestObjecet req;
    QSignalSpy fail(&req, &NetRequestObjecet::loadFail);
    QSignalSpy finish(&req, &NetRequestObjecet::loadFinish);
    // A file that cannot be opened fails synchronously: uploadFile returns false with both signals
    // already fired, and no request goes out.
    QVERIFY(!req.uploadFile(url(QStringLiteral("up")), QStringLiteral("/no/such/file.jpg"), QStringLiteral("file")));
    QCOMPARE(fail.count(), 1);
    QCOMPARE(fail.at(0).at(0).toInt(), 0);
    QCOMPARE(fail.at(0).at(1).toString(), QStringLiteral("文件打开失败！"));
    QCOMPARE(finish.count(), 1);
    QTest::qWait(100);
    QCOMPARE(m_server.count(QStringLiteral("up")), 0);
}

void tst_NetRequest::scrambleRoundTrip()
{
    // Unlocks the scrambler for the session by setting the password to the host's default unlock
    // value.
    DataCenter::KVFUCNTIONPASSWORD = HostSettings::defaultScramblerUnlockValue();
    const QString source = QStringLiteral("张三13800000000李四abc, ;王五x");
    // Lengths 0 to 40 cover every Base64 padding remainder and the short texts the order shuffle
    // leaves alone; doubling the source makes 40 reachable.
    for (int len = 0; len <= 40; ++len) {
        const QString text = source.repeated(2).left(len);
        const QString s = NetRequestObjecet::scramble(text);
        if (len == 0) {
            QVERIFY(s.isEmpty());
            continue;
        }
        // Any non-empty input must come out changed and must round-trip.
        QVERIFY2(!s.isEmpty() && s != text, qPrintable(text));
        QCOMPARE(NetRequestObjecet::unscramble(s), text);
    }
}

void tst_NetRequest::scrambleKnownValueAndLock()
{
    // "a" -> Base64 "YQ==" -> XOR 8 "QY55" -> Base64 "UVk1NQ==" (8 chars)
    // -> first, last 3, rest: "U" "Q==" "Vk1N".
    QCOMPARE(NetRequestObjecet::scramble(QStringLiteral("a"), HostSettings::defaultScramblerUnlockValue()),
             QStringLiteral("UQ==Vk1N"));
    QCOMPARE(NetRequestObjecet::unscramble(QStringLiteral("UQ==Vk1N"), HostSettings::defaultScramblerUnlockValue()),
             QStringLiteral("a"));

    // Locked: neither the password nor the session value matches.
    DataCenter::KVFUCNTIONPASSWORD.clear();
    QCOMPARE(NetRequestObjecet::scramble(QStringLiteral("a")), QString());
    QCOMPARE(NetRequestObjecet::unscramble(QStringLiteral("UQ==Vk1N"), QStringLiteral("wrong")), QString());
    // The unlock value is a host setting.
    HostSettings::ScramblerUnlockValue = QStringLiteral("other-key");
    // Once the unlock value changes, the default no longer unlocks. Setting the session password
    // to the new value does unlock it, and the output is the same as before, so the key only gates
    // the result.
    QCOMPARE(NetRequestObjecet::scramble(QStringLiteral("a"), HostSettings::defaultScramblerUnlockValue()), QString());
    DataCenter::KVFUCNTIONPASSWORD = QStringLiteral("other-key");
    QCOMPARE(NetRequestObjecet::scramble(QStringLiteral("a")), QStringLiteral("UQ==Vk1N"));
}

void tst_NetRequest::scrambleOrderShortTexts()
{
    for (const QString &s :
         {QString(), QStringLiteral("A"), QStringLiteral("AB"), QStringLiteral("ABC"), QStringLiteral("ABCD")}) {
        // Texts of up to four characters are returned unchanged in both directions.
        QCOMPARE(NetRequestObjecet::scrambleOrder(s), s);
        QCOMPARE(NetRequestObjecet::unscrambleOrder(s), s);
    }
    // Worked examples: ABCDE becomes ACDEB, and 0123456789 becomes 0128934567.
    QCOMPARE(NetRequestObjecet::scrambleOrder(QStringLiteral("ABCDE")), QStringLiteral("ACDEB"));
    QCOMPARE(NetRequestObjecet::scrambleOrder(QStringLiteral("0123456789")), QStringLiteral("0128934567"));
    // Every length from 0 to 16 must round-trip.
    for (int n = 0; n <= 16; ++n) {
        const QString s = QStringLiteral("abcdefghijklmnop").left(n);
        QCOMPARE(NetRequestObjecet::unscrambleOrder(NetRequestObjecet::scrambleOrder(s)), s);
    }
}

void tst_NetRequest::utilities()
{
    QCOMPARE(NetRequestObjecet::jsonToMap(QStringLiteral("{\"a\":1,\"b\":\"x\"}")).value("b").toString(),
             QStringLiteral("x"));
    // jsonToMap returns an empty map for a top-level array or for invalid text.
    QVERIFY(NetRequestObjecet::jsonToMap(QStringLiteral("[1]")).isEmpty());
    QVERIFY(NetRequestObjecet::jsonToMap(QStringLiteral("oops")).isEmpty());
    // jsonToMapList keeps only the object elements: of four elements two survive, so index 1 is
    // the second object.
    const auto list = NetRequestObjecet::jsonToMapList(QStringLiteral("[{\"a\":1},2,\"s\",{\"a\":3}]"));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(1).value("a").toInt(), 3);
    QVERIFY(NetRequestObjecet::jsonToMapList(QStringLiteral("{\"a\":1}")).isEmpty());
    // mapToJson writes keys in order and leaves non-ASCII characters unescaped.
    QCOMPARE(NetRequestObjecet::mapToJson({{"b", 2}, {"a", "中"}}), QStringLiteral("{\"a\":\"中\",\"b\":2}"));
    QCOMPARE(NetRequestObjecet::listToJson({1, "x"}), QStringLiteral("[1,\"x\"]"));
    QCOMPARE(NetRequestObjecet::mapListToJson({{{"k", 1}}, {}}), QStringLiteral("[{\"k\":1},{}]"));
    QCOMPARE(NetRequestObjecet::md5Hex(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    // removeBlank drops spaces, tabs and newlines wherever they appear.
    QCOMPARE(NetRequestObjecet::removeBlank(QStringLiteral("  张 三\t\n李  四 ")), QStringLiteral("张三李四"));
    QCOMPARE(NetRequestObjecet::bytesToString(QByteArray("中文")), QStringLiteral("中文"));
    QVERIFY(NetRequestObjecet::bytesToString(QByteArray()).isEmpty());
    QCOMPARE(NetRequestObjecet::stringToBytes(QStringLiteral("中")), QByteArray("中"));
    QVERIFY(NetRequestObjecet::stringToBytes(QString()).isEmpty());
    QCOMPARE(NetRequestObjecet::formPairs({{"a", true}, {"b", 1.5}, {"c", QStringLiteral("x y")}}),
             QStringLiteral("a=1&b=1.5&c=x y"));
    // Doubles are written in short form with six significant digits (1/3 gives 0.333333), and
    // negative integers keep their sign.
    QCOMPARE(NetRequestObjecet::formPairs({{"d", 1.0 / 3}, {"n", -4}}), QStringLiteral("d=0.333333&n=-4"));
}

QTEST_MAIN(tst_NetRequest)
#include "tst_netrequest.moc"
