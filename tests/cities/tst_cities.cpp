/*
 * Drives the city management widgets against a scripted FakeServer and checks the requests they
 * send, the rows they build and the alerts they raise. Before each test, init resets the session
 * and scripts three read endpoints, so every widget built inside a test loads from those canned
 * replies. cleanup closes alerts and dialog frames so nothing carries into the next case.
 * AlertProbe answers each alert with a chosen button, which lets a test decide whether a gated
 * request goes out. The last test instead logs in to a PlatformServer and checks add, choose and
 * delete end to end.
 */
#include "AddCompanyCitysWidget.h"
#include "AlertProbe.h"
#include "BaseSqlObject.h"
#include "CityChooseWidget.h"
#include "CityNameItemView.h"
#include "CommonAddWidget.h"
#include "CustomLineEdit.h"
#include "DataCenter.h"
#include "DemoSession.h"
#include "FakeServer.h"
#include "ManagerMainPageWidget.h"
#include "MoreCityListItemView.h"
#include "MoreCityManagerListWidget.h"
#include "NetRequestObjecet.h"
#include "OmitLabel.h"
#include "PlatformServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QUrlQuery>
#include <QtTest>

namespace {

// Paths are used both to script replies and to count requests, so each must match what the widgets
// send, including the differing case of the first segment.
const QString kCompanyCities = QStringLiteral("mcitys/getcityposts");
const QString kAllCities = QStringLiteral("Mcitys/citys");
const QString kAdd = QStringLiteral("Mcitys/AddMoreCity");
const QString kDelete = QStringLiteral("Mcitys/MoreCityDel");
const QString kDistricts = QStringLiteral("app/getcitydistrict");

// Builds the {id, name} array that scripted replies wrap in an envelope; for example {{510100,
// "成都"}} gives [{"id":510100,"name":"成都"}].
QJsonArray cities(std::initializer_list<std::pair<int, const char *>> list)
{
    QJsonArray out;
    for (const auto &c : list)
        out.append(QJsonObject{{"id", c.first}, {"name", QString::fromUtf8(c.second)}});
    return out;
}

// Decoded parameters of a request: the query of a GET, the body otherwise.
QMap<QString, QString> paramsOf(const FakeServer::Request &r)
{
    QMap<QString, QString> out;
    // A GET carries its parameters in the query and anything else in a urlencoded body; both are
    // parsed the same way.
    const QString text = r.method == QLatin1String("GET") ? r.query : QString::fromUtf8(r.body);
    // FullyDecoded turns %26 and %2B back into & and +, so a value like 成都&a+b compares as typed;
    // for a repeated key, insert overwrites, so the last value wins.
    for (const auto &item : QUrlQuery(text).queryItems(QUrl::FullyDecoded))
        out.insert(item.first, item.second);
    return out;
}

// Lets a test reach dialogs that the widgets open themselves: returns the content of type W from
// the first visible frame, or nullptr. Hidden frames are skipped, so a closed dialog reads as
// nullptr.
template <class W> W *openFrameContent()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *frame = qobject_cast<CommonAddWidget *>(w); frame && frame->isVisible()) {
            if (auto *content = qobject_cast<W *>(frame->contentWidgetPtr()))
                return content;
        }
    }
    return nullptr;
}

// Closes every frame, visible or not, so a dialog left by one test cannot be found by
// openFrameContent in the next.
void closeFrames()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *frame = qobject_cast<CommonAddWidget *>(w))
            frame->closeWidget();
    }
}

} // namespace

class TestCities : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void searchBoxesSendKeysOnlyWithText_data();
    void searchBoxesSendKeysOnlyWithText();
    void confirmationsGateTheRequests_data();
    void confirmationsGateTheRequests();
    void cityListShowsNamesLiterally();
    void chooserReturnsCheckedDistricts_data();
    void chooserReturnsCheckedDistricts();
    void chooserAsksForACity();
    void lateDistrictReplyIsDropped();
    void lateCityListReplyIsDropped();
    void homeCityLineFollowsTheDialog();

    void againstPlatformServer();

private:
    // One server serves the whole run and is started once in initTestCase; init rescripts it and
    // clears its request log before every test.
    FakeServer m_server;
};

void TestCities::initTestCase()
{
    // Test mode moves QStandardPaths to test locations, so cached data from a real run is neither
    // read nor overwritten.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.start());
}

void TestCities::init()
{
    // The session is reset and refilled so every test starts as the same manager of the same
    // company.
    DataCenter::resetSession();
    DataCenter::YongHuID = QStringLiteral("500001");
    DataCenter::CompanyID = QStringLiteral("1001");
    DataCenter::UserPhoneNumber = QStringLiteral("17200000001");
    DataCenter::isManager = true;
    // The script and the request log start empty, then the three read endpoints get default
    // replies. Tests that need different replies call on() again, and they expect the later call
    // to win.
    m_server.useForAllBases();
    m_server.clearScript();
    m_server.clearRequests();
    // The company cities are 成都 then 重庆. The national list has three cities, with 上海 at index 1,
    // which is the row the add test clicks.
    m_server.on(kCompanyCities, FakeServer::envelope(cities({{510100, "成都"}, {500100, "重庆"}})));
    m_server.on(kAllCities, FakeServer::envelope(cities({{110100, "北京"}, {310100, "上海"}, {510100, "成都"}})));
    m_server.on(kDistricts, FakeServer::envelope(cities({{510104, "锦江区"}, {510105, "青羊区"}, {510106, "金牛区"}})));
}

void TestCities::cleanup()
{
    // Alerts are closed before frames, then a short wait lets queued events run before the next
    // init clears the log.
    AlertProbe::closeAll();
    closeFrames();
    QTest::qWait(50);
}

void TestCities::searchBoxesSendKeysOnlyWithText_data()
{
    QTest::addColumn<bool>("chooser");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("key");
    // The chooser searches company cities under "key"; the add form searches all cities under
    // "keys".
    QTest::newRow("chooser") << true << kCompanyCities << QStringLiteral("key");
    QTest::newRow("add form") << false << kAllCities << QStringLiteral("keys");
}

void TestCities::searchBoxesSendKeysOnlyWithText()
{
    QFETCH(bool, chooser);
    QFETCH(QString, path);
    QFETCH(QString, key);
    // Both widgets load on construction with an empty box, and that first request must carry no
    // search key.
    QScopedPointer<QWidget> form(chooser ? static_cast<QWidget *>(new CityChooseWidget)
                                         : static_cast<QWidget *>(new AddCompanyCitysWidget));
    QTRY_COMPARE(m_server.count(path), 1);
    QVERIFY2(!paramsOf(m_server.requestsTo(path).first()).contains(key), "an empty search box sends no key");

    auto *search = form->findChild<CustomLineEdit *>(QStringLiteral("lineEdit_search"));
    QCOMPARE(search->placeholderText(), QStringLiteral("请输入城市名称"));
    // A short typing pause makes each setText send one request quickly; the expected counts of 2
    // and 3 rely on one request per change.
    search->setPauseMs(50);
    // Blanks only: still no key.
    search->setText(QStringLiteral("   "));
    QTRY_COMPARE(m_server.count(path), 2);
    QVERIFY(!paramsOf(m_server.requestsTo(path).last()).contains(key));
    // Typed text goes without its blanks, "&" and "+" kept inside the value.
    search->setText(QStringLiteral(" 成 都&a+b "));
    QTRY_COMPARE(m_server.count(path), 3);
    // Blanks inside the text are stripped as well, so " 成 都&a+b " becomes 成都&a+b. A size of 1
    // shows that no other parameter is sent.
    QCOMPARE(paramsOf(m_server.requestsTo(path).last()).value(key), QStringLiteral("成都&a+b"));
    QCOMPARE(paramsOf(m_server.requestsTo(path).last()).size(), 1);
}

void TestCities::confirmationsGateTheRequests_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<int>("answer");
    // Cancel and Close must both suppress the delete, and only Sure lets the request go; the add
    // case has no Close row.
    QTest::newRow("delete cancelled") << false << int(AlertProbe::Cancel);
    QTest::newRow("delete closed") << false << int(AlertProbe::Close);
    QTest::newRow("delete confirmed") << false << int(AlertProbe::Sure);
    QTest::newRow("add cancelled") << true << int(AlertProbe::Cancel);
    QTest::newRow("add confirmed") << true << int(AlertProbe::Sure);
}

void TestCities::confirmationsGateTheRequests()
{
    QFETCH(bool, adding);
    QFETCH(int, answer);
    const bool sure = answer == AlertProbe::Sure;
    MoreCityManagerListWidget list;
    QSignalSpy changed(&list, &MoreCityManagerListWidget::cityChange);
    // Waits for the initial load of the two scripted company cities. Row 1 is 重庆, the target of
    // the delete rows.
    QTRY_COMPARE(list.rowViews().size(), 2);
    QCOMPARE(list.rowViews().at(1)->nameText(), QStringLiteral("重庆"));

    // The probe lives for the whole test, so every alert, including the success notice, gets this
    // answer.
    AlertProbe probe{AlertProbe::Answer(answer)};
    QString path;
    if (adding) {
        path = kAdd;
        list.findChild<QPushButton *>(QStringLiteral("pushButton_add"))->click();
        AddCompanyCitysWidget *form = nullptr;
        QTRY_VERIFY((form = openFrameContent<AddCompanyCitysWidget>()) != nullptr);
        QTRY_COMPARE(form->cityRows().size(), 3);
        QSignalSpy added(form, &AddCompanyCitysWidget::addSuccess);
        // Row 1 of the add form is 上海 from the national script, hence the expected cityid 310100
        // below.
        QTest::mouseClick(form->cityRows().at(1), Qt::LeftButton);
        QVERIFY(probe.waitForAlerts(1));
        QCOMPARE(probe.alertTexts().first(), QStringLiteral("您确定要添加新城市【上海】吗？"));
        QVERIFY(probe.alerts().first().buttons.contains(QStringLiteral("sureBtn")));
        if (sure) {
            // On Sure, the form emits addSuccess, shows a notice and its frame closes.
            QTRY_COMPARE(added.count(), 1);
            QVERIFY(probe.waitForNotices(1));
            QCOMPARE(probe.noticeTexts().first(), QStringLiteral("添加新城市成功！"));
            // The dialog closed and the list reloaded.
            QTRY_VERIFY(openFrameContent<AddCompanyCitysWidget>() == nullptr);
        }
    } else {
        path = kDelete;
        list.rowViews().at(1)->findChild<QPushButton *>(QStringLiteral("pushButton_delete"))->click();
        QVERIFY(probe.waitForAlerts(1));
        QCOMPARE(probe.alertTexts().first(), QStringLiteral("您确定要删除城市【重庆】吗？"));
    }
    if (sure) {
        // On Sure, exactly one request carries the row's id, cityChange fires once, and the list
        // reloads, which makes a second company-cities request.
        QTRY_COMPARE(m_server.count(path), 1);
        QCOMPARE(paramsOf(m_server.requestsTo(path).first()).value(QStringLiteral("cityid")),
                 adding ? QStringLiteral("310100") : QStringLiteral("500100"));
        QTRY_COMPARE(changed.count(), 1);
        QTRY_COMPARE(m_server.count(kCompanyCities), 2);
    } else {
        // The wait leaves time for any stray request; none may go out, and the list must not
        // reload.
        QTest::qWait(300);
        QCOMPARE(m_server.count(path), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(m_server.count(kCompanyCities), 1);
    }
}

void TestCities::cityListShowsNamesLiterally()
{
    // The reply mixes one valid object with a string and a number, and only the object may become
    // a row.
    m_server.on(kCompanyCities,
                FakeServer::envelope(QJsonArray{QJsonObject{{"id", 1}, {"name", "<b>粗</b>"}}, QJsonValue("x"), 5}));
    MoreCityManagerListWidget list;
    QTRY_COMPARE(list.rowViews().size(), 1);
    auto *label = list.rowViews().first()->findChild<QLabel *>(QStringLiteral("label_name"));
    QCOMPARE(label->text(), QStringLiteral("<b>粗</b>"));
    // PlainText keeps the markup from rendering as bold.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    AlertProbe probe(AlertProbe::Cancel);
    // deleteCity is called directly with the row's data, and the Cancel answer keeps the request
    // from being sent.
    list.deleteCity(list.cities().first());
    QVERIFY(probe.waitForAlerts(1));
    // The alert shows the name as typed, not as markup.
    QVERIFY(probe.alertTexts().first().contains(QStringLiteral("&lt;b&gt;")));
}

void TestCities::chooserReturnsCheckedDistricts_data()
{
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QStringList>("expected");
    // Indexes refer to the three scripted districts. The "all" row clicks checkBox_all instead,
    // which must select every box.
    QTest::newRow("none checked") << QList<int>() << false << QStringList();
    QTest::newRow("two checked") << QList<int>{0, 2} << false << QStringList{"锦江区", "金牛区"};
    QTest::newRow("all") << QList<int>() << true << QStringList{"锦江区", "青羊区", "金牛区"};
}

void TestCities::chooserReturnsCheckedDistricts()
{
    QFETCH(QList<int>, checked);
    QFETCH(bool, all);
    QFETCH(QStringList, expected);
    CityChooseWidget chooser;
    chooser.show();
    QTRY_COMPARE(chooser.cityRows().size(), 2);
    // Clicking the first row, 成都, requests its districts with city=510100.
    QTest::mouseClick(chooser.cityRows().first(), Qt::LeftButton);
    QTRY_COMPARE(chooser.districtBoxes().size(), 3);
    QCOMPARE(paramsOf(m_server.requestsTo(kDistricts).first()).value(QStringLiteral("city")), QStringLiteral("510100"));
    if (all)
        chooser.findChild<QCheckBox *>(QStringLiteral("checkBox_all"))->click();
    for (int i : checked)
        chooser.districtBoxes().at(i)->click();

    QSignalSpy back(&chooser, &CityChooseWidget::backCity);
    chooser.findChild<QPushButton *>(QStringLiteral("pushButton_sure"))->click();
    // backCity fires synchronously on the click, so the count is checked without waiting.
    QCOMPARE(back.count(), 1);
    const QVariantMap result = back.first().first().toMap();
    QCOMPARE(result.value(QStringLiteral("cityid")).toInt(), 510100);
    QCOMPARE(result.value(QStringLiteral("city")).toString(), QStringLiteral("成都"));
    // quyu is present even when empty. Each entry has a positive id and a name, and entries come
    // in box order.
    QVERIFY(result.contains(QStringLiteral("quyu")));
    QStringList names;
    for (const QVariant &d : result.value(QStringLiteral("quyu")).toList()) {
        QVERIFY(d.toMap().value(QStringLiteral("id")).toInt() > 0);
        names << d.toMap().value(QStringLiteral("name")).toString();
    }
    QCOMPARE(names, expected);
}

void TestCities::chooserAsksForACity()
{
    CityChooseWidget chooser;
    QTRY_COMPARE(chooser.cityRows().size(), 2);
    QSignalSpy back(&chooser, &CityChooseWidget::backCity);
    // Know answers the warning that no city was picked, and backCity must not fire.
    AlertProbe probe(AlertProbe::Know);
    chooser.findChild<QPushButton *>(QStringLiteral("pushButton_sure"))->click();
    QVERIFY(probe.waitForAlerts(1));
    QCOMPARE(probe.alertTexts().first(), QStringLiteral("请选择城市！"));
    QCOMPARE(back.count(), 0);
}

void TestCities::lateDistrictReplyIsDropped()
{
    // City A's districts answer late; B is chosen meanwhile.
    m_server.on(kDistricts, [](const FakeServer::Request &r) {
        // The reply for 成都 is held for 600 ms, so the reply for 重庆 arrives first.
        if (r.body.contains("city=510100"))
            return FakeServer::delayed(FakeServer::envelope(cities({{510104, "锦江区"}, {510105, "青羊区"}})), 600);
        return FakeServer::envelope(cities({{500103, "渝中区"}}));
    });
    CityChooseWidget chooser;
    QTRY_COMPARE(chooser.cityRows().size(), 2);
    chooser.chooseCity(chooser.cities().at(0));
    QTRY_COMPARE(m_server.count(kDistricts), 1);
    // Switches to 重庆 after the 成都 request has gone out but before its reply arrives.
    chooser.chooseCity(chooser.cities().at(1));
    QTRY_COMPARE(chooser.districtBoxes().size(), 1);
    // 900 ms covers the 600 ms delay; the late 成都 reply must not replace the 重庆 box.
    QTest::qWait(900);
    QCOMPARE(chooser.districtBoxes().size(), 1);
    QCOMPARE(chooser.districtBoxes().first()->text(), QStringLiteral("渝中区"));
    chooser.districtBoxes().first()->click();

    QSignalSpy back(&chooser, &CityChooseWidget::backCity);
    chooser.submitData();
    QCOMPARE(back.count(), 1);
    const QVariantMap result = back.first().first().toMap();
    // 500100 shows that the result follows the last choice, not the late reply.
    QCOMPARE(result.value(QStringLiteral("cityid")).toInt(), 500100);
    QCOMPARE(result.value(QStringLiteral("quyu")).toList().size(), 1);
    QCOMPARE(result.value(QStringLiteral("quyu")).toList().first().toMap().value(QStringLiteral("name")).toString(),
             QStringLiteral("渝中区"));
}

void TestCities::lateCityListReplyIsDropped()
{
    // The reply for the empty box comes after the one for "重".
    m_server.on(kAllCities, [](const FakeServer::Request &r) {
        // The first load has an empty query and is delayed, while the search for 重 is answered at
        // once.
        if (r.query.isEmpty())
            return FakeServer::delayed(FakeServer::envelope(cities({{110100, "北京"}, {310100, "上海"}})), 600);
        return FakeServer::envelope(cities({{500100, "重庆"}}));
    });
    AddCompanyCitysWidget form;
    QTRY_COMPARE(m_server.count(kAllCities), 1);
    auto *search = form.findChild<CustomLineEdit *>(QStringLiteral("lineEdit_search"));
    search->setPauseMs(10);
    search->setText(QStringLiteral("重"));
    QTRY_COMPARE(form.cityRows().size(), 1);
    // 900 ms outlasts the 600 ms delay, and the late full list must not replace the single search
    // result.
    QTest::qWait(900);
    QCOMPARE(form.cityRows().size(), 1);
    QCOMPARE(form.cityRows().first()->name(), QStringLiteral("重庆"));
}

void TestCities::homeCityLineFollowsTheDialog()
{
    QStandardPaths::setTestModeEnabled(true);
    ManagerMainPageWidget home(nullptr);
    auto *line = home.findChild<OmitLabel *>(QStringLiteral("label_citys"));
    // The line gives a count and the names, so two cities read 2个（成都、重庆）.
    QTRY_COMPARE(line->fullText(), QStringLiteral("2个（成都、重庆）"));
    const int before = m_server.count(kCompanyCities);

    home.moreCityMgr();
    MoreCityManagerListWidget *list = nullptr;
    QTRY_VERIFY((list = openFrameContent<MoreCityManagerListWidget>()) != nullptr);
    QTRY_COMPARE(list->rowViews().size(), 2);

    // The server now lists one city: deleting 重庆 shows on the home page
    // while the dialog stays open.
    m_server.on(kCompanyCities, FakeServer::envelope(cities({{510100, "成都"}})));
    AlertProbe probe(AlertProbe::Sure);
    list->rowViews().at(1)->findChild<QPushButton *>(QStringLiteral("pushButton_delete"))->click();
    QTRY_COMPARE(m_server.count(kDelete), 1);
    QTRY_COMPARE(line->fullText(), QStringLiteral("1个（成都）"));
    // There must be at least two more company-city loads: the dialog's own load and a reload after
    // the delete.
    QVERIFY(m_server.count(kCompanyCities) >= before + 2);
    // The dialog must still be open after the delete.
    QVERIFY(openFrameContent<MoreCityManagerListWidget>() != nullptr);
}

void TestCities::againstPlatformServer()
{
    PlatformServer platform;
    // On failure, the server's output goes into the message.
    QVERIFY2(platform.start(), qPrintable(platform.output()));
    QVERIFY(DemoSession::login(platform.baseUrl()));

    MoreCityManagerListWidget list;
    // The demo company must hold three or more cities; opened records the count to return to.
    QTRY_VERIFY(list.rowViews().size() >= 3);
    const int opened = list.rowViews().size();

    // Add 上海 from the national list.
    list.addNewCity();
    AddCompanyCitysWidget *form = nullptr;
    QTRY_VERIFY((form = openFrameContent<AddCompanyCitysWidget>()) != nullptr);
    // Waits until the national list has loaded, which is judged by its row count.
    QTRY_VERIFY(form->cityRows().size() > 30);
    CityNameItemView *shanghai = nullptr;
    for (CityNameItemView *row : form->cityRows()) {
        if (row->name() == QStringLiteral("上海"))
            shanghai = row;
    }
    QVERIFY(shanghai);
    {
        AlertProbe probe(AlertProbe::Sure);
        QTest::mouseClick(shanghai, Qt::LeftButton);
        // The probe confirms the add, and the list grows by one once it reloads.
        QTRY_COMPARE(list.rowViews().size(), opened + 1);
    }

    // Its districts come from the server; none checked gives an empty quyu.
    CityChooseWidget chooser;
    QTRY_COMPARE(chooser.cityRows().size(), opened + 1);
    QVariantMap city;
    for (const QVariantMap &c : chooser.cities()) {
        if (c.value(QStringLiteral("name")).toString() == QStringLiteral("上海"))
            city = c;
    }
    chooser.chooseCity(city);
    QTRY_VERIFY(chooser.districtBoxes().size() > 5);
    QSignalSpy back(&chooser, &CityChooseWidget::backCity);
    chooser.submitData();
    // No box was checked, so quyu is an empty list.
    QCOMPARE(back.first().first().toMap().value(QStringLiteral("quyu")).toList().size(), 0);

    // Delete it again.
    {
        AlertProbe probe(AlertProbe::Sure);
        // Deletes each row named 上海, with every confirmation answered Sure.
        for (MoreCityListItemView *row : list.rowViews()) {
            if (row->nameText() == QStringLiteral("上海"))
                list.deleteCity(row->data());
        }
        QTRY_COMPARE(list.rowViews().size(), opened);
    }
    // The company's own city is refused with the server's word, and stays.
    {
        AlertProbe probe(AlertProbe::Sure);
        // The first city is the company's own. The first alert is the confirmation, answered Sure;
        // the answer then switches to Know for the server's refusal, and the row count must stay
        // the same.
        list.deleteCity(list.cities().first());
        QVERIFY(probe.waitForAlerts(1));
        probe.setAnswer(AlertProbe::Know);
        QVERIFY(probe.waitForAlerts(2));
        QCOMPARE(probe.alertTexts().last(), QStringLiteral("公司所在城市不能删除！"));
        QCOMPARE(list.rowViews().size(), opened);
    }
}

QTEST_MAIN(TestCities)
#include "tst_cities.moc"
