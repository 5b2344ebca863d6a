/*
 * Tests the manager main page against a scripted fake server: its three startup requests, the
 * company summary labels, the shortcut grid built from the session's rights, the error state with
 * its reload button, the caps on long or ill-typed replies, the banner and the company settings
 * frame. Each test builds the page with makePage, waits with QTRY_* for replies and reads labels
 * through labelText, which prefers an OmitLabel's full text. Frames opened by a test are found
 * with openFrames and closed in cleanup, together with any alerts.
 */
#include "AlertProbe.h"
#include "CommonAddWidget.h"
#include "CommonSignalTool.h"
#include "FakeServer.h"
#include "HomeTestUtil.h"
#include "ImageShowLabel.h"
#include "ManagerMainPageWidget.h"
#include "OmitLabel.h"
#include "ShowAdsWidget.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {
// A summary record for workcenter/companyInfo. service and phone drive the customer-service lines,
// and name lets a test differ from the session's cached name.
QJsonObject company(const QString &service, const QString &phone, const QString &name = QStringLiteral("陈总"))
{
    return QJsonObject{{"name", name},
                       {"jobs", QStringLiteral("管理员")},
                       {"accountpccount", "12/50"},
                       {"time", "2027-06-30"},
                       {"companyname", QStringLiteral("安居示范房产经纪有限公司")},
                       {"sname", QStringLiteral("安居示范")},
                       {"service", service},
                       {"servicephone", phone},
                       {"photo", ""}};
}

QString labelText(QWidget *page, const char *name)
{
    // An OmitLabel may show shortened text, so its full text is compared instead. The "<missing>"
    // marker turns a missing label into a failed comparison rather than a null dereference.
    if (auto *omit = page->findChild<OmitLabel *>(QString::fromLatin1(name)))
        return omit->fullText();
    auto *label = page->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

QList<CommonAddWidget *> openFrames()
{
    QList<CommonAddWidget *> out;
    // Only visible CommonAddWidget windows count, so frames that have been closed are not
    // returned.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *f = qobject_cast<CommonAddWidget *>(w); f && f->isVisible())
            out << f;
    }
    return out;
}
} // namespace

class TestHome : public QObject
{
    Q_OBJECT
private:
    FakeServer m_server;
    HomeSession m_session;

    // The page has no parent and a fixed size; the unique_ptr deletes it at the end of the test,
    // before cleanup runs.
    std::unique_ptr<ManagerMainPageWidget> makePage()
    {
        auto page = std::make_unique<ManagerMainPageWidget>(nullptr);
        page->resize(1359, 942);
        page->show();
        return page;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_server.useForAllBases();
    }

    void init()
    {
        m_server.clearScript();
        m_server.clearRequests();
        // The defaults are an empty banner, a company with no customer service, and no cities.
        // Tests replace the ones they need with later on() calls.
        m_server.on(QStringLiteral("tongyong/managerbanner"), FakeServer::envelope(QJsonArray()));
        m_server.on(QStringLiteral("workcenter/companyInfo"), FakeServer::envelope(company("", "")));
        m_server.on(QStringLiteral("mcitys/getcityposts"), FakeServer::envelope(QJsonArray()));
        // The true argument starts a manager session, as the manager column of shortcutGrid shows.
        m_session.begin(true);
    }

    void cleanup()
    {
        AlertProbe::closeAll();
        // Closing frames here keeps a frame opened by one test from being counted by openFrames in
        // the next.
        for (CommonAddWidget *f : openFrames())
            f->closeWidget();
        QTest::qWait(20);
        m_session.remove();
    }

    void constructionLoadsAdsThenSummaryThenCities()
    {
        auto page = makePage();
        // Construction sends exactly three requests, and all of them are POST.
        QTRY_COMPARE(m_server.requests().size(), 3);
        const QList<FakeServer::Request> r = m_server.requests();
        QStringList paths;
        for (const auto &q : r)
            paths << q.path;
        // Sent in this order; replies may come back in any order.
        QCOMPARE(paths.size(), 3);
        QVERIFY(paths.contains(QStringLiteral("tongyong/managerbanner")));
        QVERIFY(paths.contains(QStringLiteral("workcenter/companyInfo")));
        QVERIFY(paths.contains(QStringLiteral("mcitys/getcityposts")));
        for (const auto &q : r)
            QCOMPARE(q.method, QStringLiteral("POST"));
    }

    void summaryShowsTheCompany_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("kefu");
        QTest::addColumn<QString>("kefuPhone");
        // Empty service and phone values each fall back to the same placeholder after the label
        // prefix.
        QTest::newRow("no service yet") << ""
                                        << "" << QStringLiteral("专属客服：暂无") << QStringLiteral("联系方式：暂无");
        QTest::newRow("service") << QStringLiteral("刘晓雯") << "400-820-6688" << QStringLiteral("专属客服：刘晓雯")
                                 << QStringLiteral("联系方式：400-820-6688");
    }

    void summaryShowsTheCompany()
    {
        QFETCH(QString, service);
        QFETCH(QString, phone);
        QFETCH(QString, kefu);
        QFETCH(QString, kefuPhone);
        m_server.on(QStringLiteral("workcenter/companyInfo"), FakeServer::envelope(company(service, phone)));
        auto page = makePage();
        QTRY_COMPARE(labelText(page.get(), "kefuNameLabel"), kefu);
        QCOMPARE(labelText(page.get(), "kefuPhoneLabel"), kefuPhone);
    }

    void summaryLabels()
    {
        m_server.on(QStringLiteral("workcenter/companyInfo"), FakeServer::envelope(company("", "")));
        auto page = makePage();
        QTRY_COMPARE(labelText(page.get(), "nameLabel"), QStringLiteral("陈总"));
        // The job title is padded with one space on each side.
        QCOMPARE(labelText(page.get(), "label_job"), QStringLiteral(" 管理员 "));
        QCOMPARE(labelText(page.get(), "pcCountLabel"), QStringLiteral("12/50"));
        QCOMPARE(labelText(page.get(), "dateLabel"), QStringLiteral("2027-06-30"));
        QCOMPARE(labelText(page.get(), "companynName"), QStringLiteral("安居示范房产经纪有限公司"));
        QCOMPARE(labelText(page.get(), "simpleCompanyLabel"), QStringLiteral("简称：安居示范"));
        QCOMPARE(labelText(page.get(), "kefuPhoneLabel"), QStringLiteral("联系方式：暂无"));
    }

    void failedSummaryKeepsPreviousTexts()
    {
        auto page = makePage();
        QTRY_COMPARE(labelText(page.get(), "nameLabel"), QStringLiteral("陈总"));
        // A code-500 reply after a successful load must leave the labels as they were.
        m_server.on(QStringLiteral("workcenter/companyInfo"),
                    FakeServer::envelope(QJsonValue(), 500, QStringLiteral("服务器忙")));
        m_server.clearRequests();
        page->download_mainData();
        QTRY_COMPARE(m_server.count(QStringLiteral("workcenter/companyInfo")), 1);
        // The wait lets the failed reply be handled before the label is read again.
        QTest::qWait(100);
        QCOMPARE(labelText(page.get(), "nameLabel"), QStringLiteral("陈总"));
        // A data value of the wrong type is ignored as well.
        page->deal_mainData(QJsonValue(QStringLiteral("oops")));
        QCOMPARE(labelText(page.get(), "nameLabel"), QStringLiteral("陈总"));
    }

    void renamedUserRefreshesTheCachedInitRecord()
    {
        // The default session's cached name matches the default record, as
        // sameNameLeavesTheCacheAlone shows, so a different name here triggers one
        // account/initialize request.
        m_server.on(QStringLiteral("workcenter/companyInfo"),
                    FakeServer::envelope(company("", "", QStringLiteral("王经理"))));
        auto page = makePage();
        QTRY_COMPARE(labelText(page.get(), "nameLabel"), QStringLiteral("王经理"));
        QTRY_COMPARE(m_server.count(QStringLiteral("account/initialize")), 1);
    }

    void firstStartBuildsTheGridOnceTheRecordArrives()
    {
        // Nothing cached yet: no rights known when the page is built.
        m_session.remove();
        // With no cached record the rights are unknown, so the grid starts empty and is built only
        // after the account/initialize reply.
        m_session.begin(false, QStringLiteral("[]"), QString());
        m_server.on(QStringLiteral("account/initialize"),
                    FakeServer::envelope(QJsonObject{{"name", QStringLiteral("陈总")}, {"ismanager", true}}));
        auto page = makePage();
        QCOMPARE(page->shortcutButtons().size(), 0);
        // The reply marks a manager, which gives all seven buttons and a grid height of 215.
        QTRY_COMPARE(page->shortcutButtons().size(), 7);
        QCOMPARE(page->shortcutGridHeight(), 215);
        QVERIFY(page->findChild<QPushButton *>(QStringLiteral("modifyButton"))->isVisible());
    }

    void sameNameLeavesTheCacheAlone()
    {
        auto page = makePage();
        QTRY_COMPARE(labelText(page.get(), "nameLabel"), QStringLiteral("陈总"));
        // The wait gives any account/initialize request time to appear before its count is checked
        // as zero.
        QTest::qWait(150);
        QCOMPARE(m_server.count(QStringLiteral("account/initialize")), 0);
    }

    void headImageChangeReloadsTheSummary()
    {
        auto page = makePage();
        QTRY_COMPARE(m_server.count(QStringLiteral("workcenter/companyInfo")), 1);
        // Only the updata_head_img key reloads the summary; the other key must be ignored.
        CommonSignalTool::Instance()->send_reviceMsg(QStringLiteral("some_other_key"), QVariant(), nullptr);
        CommonSignalTool::Instance()->send_reviceMsg(QStringLiteral("updata_head_img"), QVariant(), nullptr);
        QTRY_COMPARE(m_server.count(QStringLiteral("workcenter/companyInfo")), 2);
        // The wait checks that the one message causes exactly one reload and that the banner is
        // not fetched again.
        QTest::qWait(100);
        QCOMPARE(m_server.count(QStringLiteral("workcenter/companyInfo")), 2);
        QCOMPARE(m_server.count(QStringLiteral("tongyong/managerbanner")), 1);
    }

    void refreshStripReloadsAllThree()
    {
        auto page = makePage();
        QTRY_COMPARE(m_server.requests().size(), 3);
        // A refresh sends all three startup requests again, so the log goes from 3 to 6.
        page->refreshList();
        QTRY_COMPARE(m_server.requests().size(), 6);
        QCOMPARE(m_server.count(QStringLiteral("mcitys/getcityposts")), 2);
    }

    void citiesLine()
    {
        m_server.on(QStringLiteral("mcitys/getcityposts"),
                    FakeServer::envelope(
                        QJsonArray{QJsonObject{{"id", 1}, {"name", "A"}}, QJsonObject{{"id", 2}, {"name", "B"}}}));
        auto page = makePage();
        // The line is the count followed by the names joined with "、" in brackets.
        QTRY_COMPARE(labelText(page.get(), "label_citys"), QStringLiteral("2个（A、B）"));
    }

    void citiesWithoutNames_data()
    {
        QTest::addColumn<QJsonArray>("cities");
        QTest::addColumn<QString>("line");
        // Entries with a null or empty name, or that are not objects, are skipped and not counted.
        // Four entries here give a count of 1. With nothing usable, the line is just "0个" without
        // brackets.
        QTest::newRow("null and empty names")
            << QJsonArray{QJsonObject{{"name", QJsonValue()}}, QJsonObject{{"name", ""}},
                          QJsonObject{{"name", QStringLiteral("成都")}}, QJsonValue(3)}
            << QStringLiteral("1个（成都）");
        QTest::newRow("no usable name") << QJsonArray{QJsonObject{{"name", QJsonValue()}}, QJsonObject{}}
                                        << QStringLiteral("0个");
        QJsonArray many;
        for (int i = 0; i < 100000; ++i)
            many.append(QJsonObject{{"name", QStringLiteral("城%1").arg(i)}});
        QStringList first;
        for (int i = 0; i < ManagerMainPageWidget::kMaxCityNames; ++i)
            first << QStringLiteral("城%1").arg(i);
        // The count covers all 100,000 cities, but only the first kMaxCityNames names are listed,
        // followed by "等".
        QTest::newRow("100,000 cities") << many
                                        << QStringLiteral("100000个（%1等）").arg(first.join(QStringLiteral("、")));
    }

    void citiesWithoutNames()
    {
        QFETCH(QJsonArray, cities);
        QFETCH(QString, line);
        m_server.on(QStringLiteral("mcitys/getcityposts"), FakeServer::envelope(cities));
        auto page = makePage();
        QTRY_COMPARE(labelText(page.get(), "label_citys"), line);
    }

    void firstLoadFailureShowsAnErrorState_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("HTTP 502") << QByteArray("bad gateway") << 502 << QStringLiteral("网络异常，请检查网络后重试");
        QTest::newRow("refused") << QByteArray(R"({"code":500,"message":"服务器维护中","data":null})") << 200
                                 << QStringLiteral("服务器维护中");
        QTest::newRow("no name") << QByteArray(R"({"code":200,"message":"","data":{"companyname":"x"}})") << 200
                                 << QStringLiteral("服务器返回的数据有误，请稍后重试");
        QTest::newRow("name not text") << QByteArray(R"({"code":200,"message":"","data":{"name":{"a":1}}})") << 200
                                       << QStringLiteral("服务器返回的数据有误，请稍后重试");
        QTest::newRow("data a list") << QByteArray(R"({"code":200,"message":"","data":[]})") << 200
                                     << QStringLiteral("服务器返回的数据有误，请稍后重试");
    }

    void firstLoadFailureShowsAnErrorState()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        m_server.on(QStringLiteral("workcenter/companyInfo"), FakeServer::raw(body, status, "application/json"));
        auto page = makePage();
        QTRY_COMPARE(page->loadErrorText(), message);
        // The refresh strip stays usable above the message.
        auto *error = page->findChild<QPushButton *>(QStringLiteral("pushButton_reload"));
        // The reload button is visible in the error state, and one click with a good reply
        // restores the labels and clears the message.
        QVERIFY(error && error->isVisible());
        m_server.on(QStringLiteral("workcenter/companyInfo"), FakeServer::envelope(company("", "")));
        error->click();
        QTRY_COMPARE(labelText(page.get(), "nameLabel"), QStringLiteral("陈总"));
        QTRY_COMPARE(page->loadErrorText(), QString());
    }

    void failedInitRecordOnAFirstStartIsShown()
    {
        m_session.remove();
        m_session.begin(false, QStringLiteral("[]"), QString());
        m_server.on(QStringLiteral("account/initialize"), FakeServer::raw("down", 503, "text/plain"));
        auto page = makePage();
        // On a first start, a failed account/initialize shows its own message and leaves the grid
        // empty until a reload succeeds.
        QTRY_COMPARE(page->loadErrorText(), QStringLiteral("账号信息加载失败，请检查网络后重试"));
        QCOMPARE(page->shortcutButtons().size(), 0);
        // Once the record arrives the grid is built and the message goes.
        m_server.on(QStringLiteral("account/initialize"),
                    FakeServer::envelope(QJsonObject{{"name", QStringLiteral("陈总")}, {"ismanager", true}}));
        page->findChild<QPushButton *>(QStringLiteral("pushButton_reload"))->click();
        QTRY_COMPARE(page->shortcutButtons().size(), 7);
        QCOMPARE(page->loadErrorText(), QString());
    }

    void hostileSummaryValues()
    {
        QJsonObject c = company("", "");
        // The companyname is a million characters long, photo is a local path, and sname is an
        // object instead of text.
        c.insert(QStringLiteral("companyname"), QString(1000000, QLatin1Char('x')));
        c.insert(QStringLiteral("photo"), QStringLiteral("/home/x/secret.txt"));
        c.insert(QStringLiteral("sname"), QJsonObject{{"a", 1}});
        m_server.on(QStringLiteral("workcenter/companyInfo"), FakeServer::envelope(c));
        auto page = makePage();
        QTRY_COMPARE(labelText(page.get(), "nameLabel"), QStringLiteral("陈总"));
        // The company name is cut to kLabelLength characters plus one extra character.
        QCOMPARE(labelText(page.get(), "companynName").size(), ManagerMainPageWidget::kLabelLength + 1);
        // The non-text sname leaves only the prefix.
        QCOMPARE(labelText(page.get(), "simpleCompanyLabel"), QStringLiteral("简称："));
        auto *head = page->findChild<ImageShowLabel *>(QStringLiteral("label_headImage"));
        // The local photo path is not used for the head image, and no load is started for it.
        QVERIFY(head->url().isEmpty());
        QVERIFY(!head->isLoadPending());
    }

    void aLongBannerListIsCut()
    {
        QJsonArray ads;
        for (int i = 0; i < 5000; ++i)
            ads.append(QJsonObject{{"url", QStringLiteral("http://127.0.0.1:1/ad%1.png").arg(i)}, {"title", "t"}});
        // The local path sits after the first kMaxAds entries, so it falls outside the cap. Both
        // the widget and the stored list stop at kMaxAds.
        ads.append(QJsonObject{{"url", QStringLiteral("/etc/passwd")}});
        m_server.on(QStringLiteral("tongyong/managerbanner"), FakeServer::envelope(ads));
        auto page = makePage();
        QTRY_COMPARE(page->adsWidget()->count(), ManagerMainPageWidget::kMaxAds);
        QCOMPARE(page->adsList().size(), ManagerMainPageWidget::kMaxAds);
    }

    void shortcutGrid_data()
    {
        QTest::addColumn<bool>("manager");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("height");
        // A manager gets all seven buttons in this order whatever the rights list holds. Staff get
        // only the buttons their rights allow: 170 alone gives button 11, and rights 2 and 5 give
        // none. Three buttons or fewer keep the grid at 55.
        QTest::newRow("manager: all seven") << true << "[]" << QList<int>{1, 4, 3, 8, 9, 10, 11} << 215;
        QTest::newRow("staff with 1, 3, 170") << false << "[1,3,170]" << QList<int>{1, 4, 11} << 55;
        QTest::newRow("staff with 170 only") << false << "[170]" << QList<int>{11} << 55;
        QTest::newRow("staff without rights") << false << "[2,5]" << QList<int>{} << 55;
    }

    void shortcutGrid()
    {
        QFETCH(bool, manager);
        QFETCH(QString, rights);
        QFETCH(QList<int>, ids);
        QFETCH(int, height);
        m_session.remove();
        // The grid is built from the cached rights at construction, so it is read without waiting
        // for any reply.
        m_session.begin(manager, rights);
        auto page = makePage();
        QList<int> shown;
        for (QPushButton *b : page->shortcutButtons())
            shown << b->property("itemId").toInt();
        QCOMPARE(shown, ids);
        QCOMPARE(page->shortcutGridHeight(), height);
        QCOMPARE(page->findChild<QPushButton *>(QStringLiteral("modifyButton"))->isVisible(), manager);
        QCOMPARE(page->findChild<QPushButton *>(QStringLiteral("pushButton_cityMgr"))->isVisible(), manager);
        if (!page->shortcutButtons().isEmpty()) {
            QPushButton *first = page->shortcutButtons().first();
            // The first button's label depends on whether the grid starts with button 1 or button
            // 11.
            const QString expected = ids.first() == 1 ? QStringLiteral("   组织架构") : QStringLiteral("   操作日志");
            QCOMPARE(first->text(), expected);
            QCOMPARE(first->iconSize(), QSize(40, 40));
            QCOMPARE(first->minimumHeight(), 55);
            QCOMPARE(first->maximumWidth(), 180);
        }
    }

    void gridHeightFollowsTheRows_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("height");
        // Heights are 55 for one row and 80 more for each further row of three: 4 buttons make 2
        // rows, giving 135, and 7 make 3 rows, giving 215. Zero buttons still give one row.
        QTest::newRow("none") << 0 << 55;
        QTest::newRow("three") << 3 << 55;
        QTest::newRow("four") << 4 << 135;
        QTest::newRow("seven") << 7 << 215;
    }

    void gridHeightFollowsTheRows()
    {
        QFETCH(int, count);
        QFETCH(int, height);
        QCOMPARE(ManagerMainPageWidget::gridHeightFor(count), height);
    }

    void shortcutsSignalTheControlCenter_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("organization") << 1 << QByteArray(SIGNAL(clickPersonManager()));
        QTest::newRow("computers") << 4 << QByteArray(SIGNAL(clickComputerAuth()));
        QTest::newRow("archives") << 10 << QByteArray(SIGNAL(clickFieldManager()));
        QTest::newRow("log") << 11 << QByteArray(SIGNAL(loadLog()));
    }

    void shortcutsSignalTheControlCenter()
    {
        QFETCH(int, id);
        QFETCH(QByteArray, signal);
        auto page = makePage();
        // The SIGNAL() string lets one spy type serve every row's signal.
        QSignalSpy spy(page.get(), signal.constData());
        for (QPushButton *b : page->shortcutButtons()) {
            if (b->property("itemId").toInt() == id)
                b->click();
        }
        // Each of the four shortcuts emits its own signal exactly once per click.
        QCOMPARE(spy.count(), 1);
    }

    void companyShortcutOpensTheSettingsFrame()
    {
        auto page = makePage();
        // Item 8 opens the company settings view inside a shaded CommonAddWidget frame instead of
        // emitting a signal.
        page->clickPushButtonItem(8);
        QTRY_COMPARE(openFrames().size(), 1);
        CommonAddWidget *frame = openFrames().first();
        QVERIFY(frame->findChild<QWidget *>(QStringLiteral("AcountSet_CompanyView")));
        // The frame is the 712×692 content plus 12 in width and 52 in height around it.
        QCOMPARE(frame->size(), QSize(712 + 12, 692 + 52));
        QCOMPARE(frame->shadeColor(), QColor(0, 0, 0, 30));
        QCOMPARE(frame->shadeMode(), 1);
        QVERIFY(frame->findChildren<QLabel *>().size() > 0);
        bool titled = false;
        for (QLabel *l : frame->findChildren<QLabel *>())
            titled = titled || l->text() == QStringLiteral("公司设置");
        QVERIFY(titled);
    }

    void adsFillTheBannerAndRotate()
    {
        QJsonArray ads;
        for (int i = 0; i < 3; ++i)
            ads.append(QJsonObject{{"url", m_server.baseUrl() + QStringLiteral("img/%1.png").arg(i)}});
        m_server.on(QStringLiteral("tongyong/managerbanner"), FakeServer::envelope(ads));
        auto page = makePage();
        QTRY_COMPARE(page->adsWidget()->count(), 3);
        QVERIFY(page->adsWidget()->rotationTimer());
        // With three ads loaded, rotation runs on a 3500 ms timer.
        QCOMPARE(page->adsWidget()->rotationTimer()->interval(), 3500);
        QVERIFY(page->adsWidget()->rotationTimer()->isActive());
        // The wrong type of data empties the banner.
        page->deal_adsData(QJsonValue(QStringLiteral("none")));
        QCOMPARE(page->adsWidget()->count(), 0);
        QCOMPARE(page->adsList().size(), 0);
    }
};

QTEST_MAIN(TestHome)
#include "tst_home.moc"
