// Every page that exists, opened against every kind of hostile reply on
// each endpoint it calls (the other endpoints answer well). Per page and
// reply: no crash, no file read from disk, the waiting overlay closed, at
// most one alert, the GUI thread never frozen, and a clear message when the
// page's own data is unusable. The freeze bound is coarse by default so the
// suite holds on a loaded or sanitizer build; KV_GUI_BUSY_LIMIT_MS=100 checks
// the 100 ms responsiveness goal on a quiet machine.
//
// A page that joins the module adds a row to pages() and its endpoints to
// hostile::endpoints().
#include "../home/HomeTestUtil.h"
#include "AcountSet_CompanyView.h"
#include "AlertProbe.h"
#include "DataCenter.h"
#include "EditManagerMessageWidget.h"
#include "FakeServer.h"
#include "HostileReplies.h"
#include "JointSale_PersonOrDepartmentChooseWidget.h"
#include "ManagerMainPageWidget.h"
#include "PageProbes.h"
#include "PersonOrDepartmentChooseWidget.h"
#include "QProgressIndicator.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Replies above this size have their busiest moment logged.
constexpr int kBigReply = 4 * 1024 * 1024;

qint64 busyLimitMs()
{
    bool ok = false;
    const qint64 v = qEnvironmentVariable("KV_GUI_BUSY_LIMIT_MS").toLongLong(&ok);
    return ok && v > 0 ? v : 1500;
}

struct PageCase
{
    QString name;
    // Endpoints called on opening (all must have been asked before the page
    // counts as settled) and those that may follow from a good reply.
    QStringList opening;
    QStringList following;
    // The endpoint whose unusable data the page must report.
    QString primary;
    std::function<QWidget *()> open;
    std::function<QString(QWidget *)> message;
    // Hands data straight to the page's handler of an endpoint.
    std::function<void(QWidget *, const QString &endpoint, const QJsonValue &data)> feed;
};

template <typename Page> QString errorText(QWidget *w)
{
    return static_cast<Page *>(w)->loadErrorText();
}

QList<PageCase> pages()
{
    return {
        {QStringLiteral("home"),
         {"tongyong/managerbanner", "workcenter/companyInfo", "mcitys/getcityposts"},
         {"account/initialize"},
         QStringLiteral("workcenter/companyInfo"),
         [] { return new ManagerMainPageWidget(nullptr); },
         errorText<ManagerMainPageWidget>,
         [](QWidget *w, const QString &e, const QJsonValue &v) {
             auto *page = static_cast<ManagerMainPageWidget *>(w);
             if (e == QLatin1String("tongyong/managerbanner"))
                 page->deal_adsData(v);
             else if (e == QLatin1String("workcenter/companyInfo"))
                 page->deal_mainData(v);
             else if (e == QLatin1String("mcitys/getcityposts"))
                 page->dealCitysDataJson(v);
         }},
        {QStringLiteral("company settings"),
         {"workcenter/companyInfo", "House/getCompanyQualifications"},
         {},
         QStringLiteral("workcenter/companyInfo"),
         [] { return new AcountSet_CompanyView(nullptr); },
         errorText<AcountSet_CompanyView>,
         [](QWidget *w, const QString &e, const QJsonValue &v) {
             auto *page = static_cast<AcountSet_CompanyView *>(w);
             if (e == QLatin1String("workcenter/companyInfo"))
                 page->deal_companyData(v);
             else
                 page->dealCompanyHeyanData(v);
         }},
        {QStringLiteral("company edit"),
         {"workcenter/companyInfo"},
         {},
         QStringLiteral("workcenter/companyInfo"),
         [] { return new EditManagerMessageWidget(nullptr); },
         errorText<EditManagerMessageWidget>,
         [](QWidget *w, const QString &, const QJsonValue &v) {
             static_cast<EditManagerMessageWidget *>(w)->dealDataJson(v);
         }},
        {QStringLiteral("chooser"),
         {"omp/lwpV2"},
         {},
         QStringLiteral("omp/lwpV2"),
         [] {
             auto *w = new PersonOrDepartmentChooseWidget(nullptr, true);
             w->setChooseType(1, true, 0);
             return w;
         },
         errorText<PersonOrDepartmentChooseBase>,
         [](QWidget *w, const QString &, const QJsonValue &v) {
             auto *chooser = static_cast<PersonOrDepartmentChooseBase *>(w);
             chooser->dealData(chooser->currentTag(), v);
         }},
        {QStringLiteral("joint-sale chooser"),
         {"lmai/lwpV2"},
         {},
         QStringLiteral("lmai/lwpV2"),
         [] {
             auto *w = new JointSale_PersonOrDepartmentChooseWidget(nullptr, true);
             w->setChooseType(2, true, 0);
             return w;
         },
         errorText<PersonOrDepartmentChooseBase>,
         [](QWidget *w, const QString &, const QJsonValue &v) {
             auto *chooser = static_cast<PersonOrDepartmentChooseBase *>(w);
             chooser->dealData(chooser->currentTag(), v);
         }},
    };
}

PageCase pageNamed(const QString &name)
{
    for (const PageCase &p : pages()) {
        if (p.name == name)
            return p;
    }
    return {};
}

hostile::Kind kindNamed(const QString &name)
{
    for (const hostile::Kind &k : hostile::kinds()) {
        if (k.name == name)
            return k;
    }
    return {};
}

int visibleSpinners(QWidget *page)
{
    int n = 0;
    for (QProgressIndicator *p : page->findChildren<QProgressIndicator *>())
        n += p->isVisible();
    return n;
}

} // namespace

class TestHostile : public QObject
{
    Q_OBJECT
private:
    FakeServer m_server;
    HomeSession m_session;
    QTemporaryDir m_tmp;
    QString m_picture;

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_server.useForAllBases();
        QVERIFY(m_tmp.isValid());
        // A real picture on this machine: a page that opens it would show it.
        m_picture = m_tmp.filePath(QStringLiteral("secret.png"));
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::magenta);
        QVERIFY(img.save(m_picture));
    }

    void cleanup()
    {
        AlertProbe::closeAll();
        QTest::qWait(20);
        m_session.remove();
    }

    void pageSurvives_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("kind");
        for (const PageCase &p : pages()) {
            for (const QString &e : p.opening + p.following) {
                for (const hostile::Kind &k : hostile::kinds())
                    QTest::addRow("%s | %s | %s", qPrintable(p.name), qPrintable(e), qPrintable(k.name))
                        << p.name << e << k.name;
            }
        }
    }

    void pageSurvives()
    {
        QFETCH(QString, page);
        QFETCH(QString, endpoint);
        QFETCH(QString, kind);
        const PageCase p = pageNamed(page);
        const hostile::Kind k = kindNamed(kind);

        m_server.clearScript();
        m_server.clearRequests();
        for (const QString &e : p.opening + p.following)
            m_server.on(e, hostile::good(hostile::endpoint(e)));
        m_server.on(endpoint, k.reply(hostile::endpoint(endpoint), m_picture));
        // A first start: nothing cached, so the init record is asked for.
        m_session.begin(true, QStringLiteral("[]"), QString());
        DataCenter::CompanyID = QStringLiteral("1001");

        const bool bigReply = k.reply(hostile::endpoint(endpoint), m_picture).body.size() > kBigReply;

        OpenWatch watch(m_picture);
        AlertProbe probe;
        Heartbeat heart;
        std::unique_ptr<QWidget> w(p.open());
        w->resize(1000, 700);
        w->show();

        for (const QString &e : p.opening)
            QTRY_VERIFY2_WITH_TIMEOUT(m_server.count(e) > 0, qPrintable(e), 15000);
        if (p.following.contains(endpoint) || endpoint == p.primary) {
            // Give follow-up requests their chance.
            QTest::qWait(200);
        }
        QTRY_COMPARE_WITH_TIMEOUT(visibleSpinners(w.get()), 0, 15000);
        QTest::qWait(300);
        // Whatever opens after the first check passed must close as well.
        if (visibleSpinners(w.get()) > 0)
            qInfo("a spinner opened again after the page settled");
        QTRY_COMPARE_WITH_TIMEOUT(visibleSpinners(w.get()), 0, 15000);

        QVERIFY2(!watch.touched(), "a file named by the server was opened");
        QCOMPARE(m_server.count(QStringLiteral("app/upphoto")), 0);
        QVERIFY2(probe.alerts().size() <= 1, qPrintable(probe.alertTexts().join(QStringLiteral(" | ")).left(300)));
        if (bigReply)
            qInfo("reply of more than %d bytes: GUI thread busy for %lld ms at most", kBigReply, heart.worstBusyMs());
        QVERIFY2(heart.worstBusyMs() <= busyLimitMs(),
                 qPrintable(QStringLiteral("GUI thread busy for %1 ms").arg(heart.worstBusyMs())));
        QVERIFY2(heart.worstGapMs() <= 2000 + busyLimitMs(),
                 qPrintable(QStringLiteral("GUI thread stalled for %1 ms").arg(heart.worstGapMs())));
        if (k.unusable && endpoint == p.primary)
            QTRY_VERIFY2(!p.message(w.get()).isEmpty(), "unusable data without a message");
        if (!p.message(w.get()).isEmpty())
            QVERIFY(p.message(w.get()).size() <= 301);
    }

    // The page's own handling of the largest data, fed to its handler
    // directly (no reply to read): never more than 100 ms at a stretch.
    void pageHandlerIsQuick_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("kind");
        for (const PageCase &p : pages()) {
            for (const QString &e : p.opening) {
                for (const QString &k : {QStringLiteral("strings 1 MB"), QStringLiteral("100,000 entries"),
                                         QStringLiteral("keys wrong type"), QStringLiteral("local path as picture")})
                    QTest::addRow("%s | %s | %s", qPrintable(p.name), qPrintable(e), qPrintable(k)) << p.name << e << k;
            }
        }
    }

    void pageHandlerIsQuick()
    {
        QFETCH(QString, page);
        QFETCH(QString, endpoint);
        QFETCH(QString, kind);
        const PageCase p = pageNamed(page);
        m_server.clearScript();
        m_server.clearRequests();
        for (const QString &e : p.opening + p.following)
            m_server.on(e, hostile::good(hostile::endpoint(e)));
        m_session.begin(true, QStringLiteral("[]"), QStringLiteral("陈总"));
        std::unique_ptr<QWidget> w(p.open());
        w->resize(1000, 700);
        w->show();
        for (const QString &e : p.opening)
            QTRY_VERIFY(m_server.count(e) > 0);
        QTRY_COMPARE(visibleSpinners(w.get()), 0);
        QTest::qWait(100);

        const QByteArray body = kindNamed(kind).reply(hostile::endpoint(endpoint), m_picture).body;
        const QJsonValue data = QJsonDocument::fromJson(body).object().value(QStringLiteral("data"));
        OpenWatch watch(m_picture);
        AlertProbe probe;
        Heartbeat heart;
        QTimer::singleShot(20, w.get(), [&] { p.feed(w.get(), endpoint, data); });
        QTest::qWait(600);
        qInfo("GUI thread busy for %lld ms at most", heart.worstBusyMs());
        QVERIFY2(heart.worstBusyMs() <= busyLimitMs(),
                 qPrintable(QStringLiteral("GUI thread busy for %1 ms").arg(heart.worstBusyMs())));
        QVERIFY2(!watch.touched(), "a file named by the server was opened");
        QVERIFY(probe.alerts().size() <= 1);
    }
};

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
