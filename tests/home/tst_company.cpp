/*
 * Tests the company settings view, the company edit form and the password check against a scripted
 * fake server, one Qt Test slot per behaviour. Each test rescripts the server in init, builds a
 * widget, waits with QTRY_* for its asynchronous load, and then reads labels, child widgets and
 * the requests the server recorded. Form bodies are read back through formOf, and the photos the
 * tests pick are written into a temporary folder by writePicture. Alerts are caught with
 * AlertProbe and closed in cleanup so they do not leak into the next test.
 */
#include "AcountPasswordCheckWidget.h"
#include "AcountSet_CompanyView.h"
#include "AlertProbe.h"
#include "EditManagerMessageWidget.h"
#include "FakeServer.h"
#include "HomeTestUtil.h"
#include "ImageShowLabel.h"

#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrlQuery>
#include <QValidator>
#include <QtTest>

namespace {
// The company record that init serves for workcenter/companyInfo. Its empty zizhitu means the view
// and form start with no qualification photos, so tests that need photos insert their own list.
QJsonObject record()
{
    return QJsonObject{{"companyname", QStringLiteral("安居示范房产经纪有限公司")},
                       {"sname", QStringLiteral("安居示范")},
                       {"cods", "91510100MA6C8XK21Q"},
                       {"faren", QStringLiteral("陈建国")},
                       {"phone", "13800000000"},
                       {"zhucezijin", "500"},
                       {"address", QStringLiteral("成都市高新区")},
                       {"jingyingfanwei", QStringLiteral("房地产经纪")},
                       {"lianxiren", QStringLiteral("陈总")},
                       {"fuwudianhua", "028-86668888"},
                       {"gongsileixing", QStringLiteral("代理公司")},
                       {"jingyingmoshi", QStringLiteral("直营、加盟")},
                       {"yingyezhizhaotu", "http://img.example/licence.png"},
                       {"zizhitu", ""}};
}

// The form body as the server saw it, split on "&" without decoding.
QMap<QString, QString> formOf(const FakeServer::Request &r)
{
    // Keys are kept as sent, while each value is percent-decoded after the split, so
    // "zizhitu=a%2Cb" gives "a,b". A pair with no '=' gets -1 from indexOf, so left(-1) and mid(0)
    // make the whole pair both key and value. A repeated key keeps its last value.
    QMap<QString, QString> out;
    for (const QString &pair : QString::fromUtf8(r.body).split(QLatin1Char('&'))) {
        const int eq = pair.indexOf(QLatin1Char('='));
        out.insert(pair.left(eq), QUrl::fromPercentEncoding(pair.mid(eq + 1).toUtf8()));
    }
    return out;
}
} // namespace

// Runs as one QTEST_MAIN program, with the server and temporary folder shared by every slot and
// reset per test through init and cleanup.
class TestCompany : public QObject
{
    Q_OBJECT
private:
    // Started once in initTestCase, then given a fresh script and an empty request log by each
    // init.
    FakeServer m_server;
    HomeSession m_session;
    // Holds the picture and text files the tests create; it is valid for the whole run, as
    // initTestCase checks.
    QTemporaryDir m_tmp;

    // A plain picture file in the test folder; empty when it could not be written.
    QString writePicture(const QString &name, const QSize &size, Qt::GlobalColor colour) const
    {
        const QString path = m_tmp.filePath(name);
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        // Callers check the returned path is not empty before using it, because a failed save
        // would otherwise show up as an unrelated upload failure.
        return img.save(path) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_server.useForAllBases();
        QVERIFY(m_tmp.isValid());
    }

    void init()
    {
        // Clearing both the script and the request log makes every count() and requestsTo() in a
        // test start from zero.
        m_server.clearScript();
        m_server.clearRequests();
        // These defaults come before a test's own on() calls, and a later on() for the same path
        // replaces them, as verificationTag relies on.
        m_server.on(QStringLiteral("workcenter/companyInfo"), FakeServer::envelope(record()));
        m_server.on(QStringLiteral("House/getCompanyQualifications"),
                    FakeServer::envelope(QJsonObject{{"state", 0}, {"cause", ""}}));
        // The true argument is the same manager flag that tst_home's shortcutGrid passes to begin.
        m_session.begin(true);
    }

    void cleanup()
    {
        // Any alert left open by a test is closed, and the short wait lets the resulting events
        // run before the session is removed.
        AlertProbe::closeAll();
        QTest::qWait(20);
        m_session.remove();
    }

    // ---- the view -----------------------------------------------------

    void viewShowsTheRecord()
    {
        AcountSet_CompanyView view;
        view.show();
        // QTRY is needed because the record arrives after the view is shown. Each caption is a
        // fixed label followed by the record value.
        QTRY_COMPARE(view.captionText(QStringLiteral("companyname")),
                     QStringLiteral("公司全称：安居示范房产经纪有限公司"));
        QCOMPARE(view.captionText(QStringLiteral("cods")), QStringLiteral("统一社会信用代码：91510100MA6C8XK21Q"));
        QCOMPARE(view.captionText(QStringLiteral("phone")), QStringLiteral("管理员帐号：13800000000"));
        QCOMPARE(view.captionText(QStringLiteral("gongsileixing")), QStringLiteral("公司类型：代理公司"));
        QCOMPARE(view.licencePhotos(), QStringList{QStringLiteral("http://img.example/licence.png")});
        // The record's zizhitu is an empty string, which must give an empty list rather than a
        // single empty entry.
        QVERIFY(view.qualificationPhotos().isEmpty());
        const FakeServer::Request q = m_server.requestsTo(QStringLiteral("House/getCompanyQualifications")).value(0);
        // The record has no companyid field, so this value does not come from the companyInfo
        // reply.
        QCOMPARE(formOf(q).value(QStringLiteral("companyid")), QStringLiteral("1001"));
    }

    void verificationTag_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("colour");
        // The five rows cover states 0 to 3. State 3 shows a reason line even without a cause, and
        // then the line is only its prefix.
        QTest::addColumn<QString>("reason"); // empty: no rejection line
        QTest::newRow("0 not verified") << QJsonObject{{"state", 0}} << QStringLiteral("未认证") << "rgb(80,80,80)"
                                        << "";
        QTest::newRow("1 awaiting") << QJsonObject{{"state", 1}} << QStringLiteral("待审核") << "rgb(229,153,0)"
                                    << "";
        QTest::newRow("2 verified") << QJsonObject{{"state", 2}} << QStringLiteral("已认证") << "rgb(0,152,0)"
                                    << "";
        QTest::newRow("3 rejected") << QJsonObject{{"state", 3}, {"cause", QStringLiteral("照片不清晰")}}
                                    << QStringLiteral("被驳回") << "rgb(255,0,0)"
                                    << QStringLiteral("驳回原因：照片不清晰");
        QTest::newRow("3 without cause") << QJsonObject{{"state", 3}} << QStringLiteral("被驳回") << "rgb(255,0,0)"
                                         << QStringLiteral("驳回原因：");
    }

    void verificationTag()
    {
        QFETCH(QJsonObject, data);
        QFETCH(QString, tag);
        QFETCH(QString, colour);
        QFETCH(QString, reason);
        m_server.on(QStringLiteral("House/getCompanyQualifications"), FakeServer::envelope(data));
        AcountSet_CompanyView view;
        view.show();
        QTRY_COMPARE(view.stateTagText(), tag);
        // The style must hold "color:" directly followed by the rgb value, with no space, for the
        // substring check to pass.
        QVERIFY(view.stateTagStyle().contains(QStringLiteral("color:%1").arg(colour)));
        // Font size and corner radius are the same for every state, so only the colour varies
        // between rows.
        QVERIFY(view.stateTagStyle().contains(QStringLiteral("11px")));
        QVERIFY(view.stateTagStyle().contains(QStringLiteral("border-radius:3px")));
        // The reason line is shown exactly when the row expects one, so hiding it for states 0 to
        // 2 is checked as well.
        QCOMPARE(view.isReasonShown(), !reason.isEmpty());
        if (!reason.isEmpty())
            QCOMPARE(view.reasonText(), reason);
    }

    // ---- the edit form ------------------------------------------------

    void editFormIsFilledFromTheRecord()
    {
        // The form loads the record on construction, without being shown.
        EditManagerMessageWidget form;
        QTRY_COMPARE(form.findChild<QLineEdit *>(QStringLiteral("lineEdit_companyName"))->text(),
                     QStringLiteral("安居示范房产经纪有限公司"));
        QCOMPARE(form.findChild<QComboBox *>(QStringLiteral("comboBox_company_type"))->currentText(),
                 QStringLiteral("代理公司"));
        QCOMPARE(form.findChild<QTextEdit *>(QStringLiteral("textEdit_companyAddress"))->toPlainText(),
                 QStringLiteral("成都市高新区"));
        // One licence photo comes from the single address in yingyezhizhaotu, and none come from
        // the empty zizhitu.
        QCOMPARE(form.photos(EditManagerMessageWidget::LicencePhotos).size(), 1);
        QCOMPARE(form.photos(EditManagerMessageWidget::QualificationPhotos).size(), 0);
    }

    void validationOrder_data()
    {
        // Each test sets these four fields in this order, and the expected message names the first
        // field that is empty after trimming.
        QTest::addColumn<QStringList>("values"); // name, short name, legal representative, credit code
        QTest::addColumn<QString>("message");
        QTest::newRow("all empty") << QStringList{"", "", "", ""} << QStringLiteral("请填写公司的名称！");
        QTest::newRow("blank name") << QStringList{"  ", "b", "c", "d"} << QStringLiteral("请填写公司的名称！");
        // The representative and credit code are empty here too, yet only the short-name message
        // appears: the check stops at the first missing field.
        QTest::newRow("no short name") << QStringList{"a", "", "", ""} << QStringLiteral("请填写公司的简称！");
        QTest::newRow("no representative") << QStringList{"a", "b", "", "d"} << QStringLiteral("请填写公司法人姓名！");
        QTest::newRow("no credit code") << QStringList{"a", "b", "c", ""}
                                        << QStringLiteral("请填写公司统一社会信用代码！");
    }

    void validationOrder()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, message);
        // An empty record leaves all four fields blank. Waiting for the request plus 50 ms lets
        // its reply be applied before the fields are set, so a late reply cannot overwrite the
        // typed values.
        m_server.on(QStringLiteral("workcenter/companyInfo"), FakeServer::envelope(QJsonObject()));
        EditManagerMessageWidget form;
        QTRY_COMPARE(m_server.count(QStringLiteral("workcenter/companyInfo")), 1);
        QTest::qWait(50);
        const char *names[] = {"lineEdit_companyName", "lineEdit_simple_companyName", "lineEdit_fading_people",
                               "lineEdit_xinyong_code"};
        for (int i = 0; i < 4; ++i)
            form.findChild<QLineEdit *>(QString::fromLatin1(names[i]))->setText(values.at(i));
        AlertProbe probe;
        // The slot is called directly, so the check runs whether or not the sure button is enabled
        // after the empty record.
        form.deal_sureButtonClick();
        QVERIFY(probe.waitForAlerts(1));
        QCOMPARE(probe.alerts().first().text, message);
        QCOMPARE(probe.alerts().first().kind, 0);
        QTest::qWait(50);
        // The extra wait gives any request that slipped past validation time to arrive before both
        // counts are checked as zero.
        QCOMPARE(m_server.count(QStringLiteral("workcenter/companyedit")), 0);
        QCOMPARE(m_server.count(QStringLiteral("app/upphoto")), 0);
    }

    void capitalField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("three decimals refused") << "1.234"
                                                << "1.23";
        QTest::newRow("negative zero") << "-0"
                                       << "-0";
        QTest::newRow("two decimals") << "12.50"
                                      << "12.50";
        QTest::newRow("nine digits") << "1234567890"
                                     << "123456789";
        QTest::newRow("leading zero") << "01"
                                      << "0";
    }

    void capitalField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        EditManagerMessageWidget form;
        auto *edit = form.findChild<QLineEdit *>(QStringLiteral("lineEdit_company_money"));
        QTRY_COMPARE(m_server.count(QStringLiteral("workcenter/companyInfo")), 1);
        QTest::qWait(50);
        // The field may already hold a loaded value, so it is cleared after the load has settled;
        // otherwise the typed keys would be appended to it.
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
        // An empty field is accepted too.
        QString empty;
        int pos = 0;
        // Leaving the capital empty must be allowed, and typing cannot show this because clear()
        // bypasses the validator.
        QCOMPARE(edit->validator()->validate(empty, pos), QValidator::Acceptable);
    }

    void submitUploadsNewPhotosAndSendsTheRecord()
    {
        m_server.on(QStringLiteral("app/upphoto"),
                    FakeServer::envelope(QJsonValue(), 200, QStringLiteral("127.0.0.1/uploads/q1.jpg")));
        m_server.on(QStringLiteral("workcenter/companyedit"), FakeServer::envelope(QJsonValue()));
        EditManagerMessageWidget form;
        form.show();
        QTRY_COMPARE(form.photos(EditManagerMessageWidget::LicencePhotos).size(), 1);

        const QString picture = writePicture(QStringLiteral("qualification.png"), QSize(120, 80), Qt::darkCyan);
        QVERIFY(!picture.isEmpty());
        // Only this new local file is uploaded. The licence photo already has a remote address and
        // is sent back unchanged, which is why exactly one upload request is expected.
        form.addPhotoFile(picture, EditManagerMessageWidget::QualificationPhotos);
        QTRY_COMPARE(form.photos(EditManagerMessageWidget::QualificationPhotos).size(), 1);

        QSignalSpy success(&form, &EditManagerMessageWidget::editSuccess);
        form.deal_sureButtonClick();
        QTRY_COMPARE(success.count(), 1);
        QCOMPARE(m_server.count(QStringLiteral("app/upphoto")), 1);
        // The uploaded file part must be byte-for-byte the size of the picture on disk, so the
        // file is sent as it is and not re-encoded.
        QCOMPARE(m_server.requestsTo(QStringLiteral("app/upphoto"))
                     .first()
                     .parts.value(QStringLiteral("file"))
                     .content.size(),
                 QFileInfo(picture).size());
        const QMap<QString, QString> body =
            formOf(m_server.requestsTo(QStringLiteral("workcenter/companyedit")).first());
        QCOMPARE(body.value(QStringLiteral("name")), QStringLiteral("安居示范房产经纪有限公司"));
        QCOMPARE(body.value(QStringLiteral("gongsileixing")), QStringLiteral("代理公司"));
        QCOMPARE(body.value(QStringLiteral("yingyezhizhaotu")), QStringLiteral("http://img.example/licence.png"));
        QCOMPARE(body.value(QStringLiteral("zizhitu")), QStringLiteral("http://127.0.0.1/uploads/q1.jpg"));
        // zizhiheyan is not in the record, so the form adds it to every submission. With it, the
        // body has exactly 14 keys.
        QCOMPARE(body.value(QStringLiteral("zizhiheyan")), QStringLiteral("1"));
        QCOMPARE(QStringList(body.keys()).size(), 14);
    }

    void severalPhotosAreJoinedWithCommas()
    {
        m_server.on(QStringLiteral("workcenter/companyedit"), FakeServer::envelope(QJsonValue()));
        QJsonObject r = record();
        r.insert(QStringLiteral("yingyezhizhaotu"), QStringLiteral("http://a/1.png,http://a/2.png"));
        // Qualification photos are given as a JSON array and licence photos as a comma-joined
        // string. The form must accept both shapes and send both back comma-joined.
        r.insert(QStringLiteral("zizhitu"),
                 QJsonArray{QStringLiteral("http://a/3.png"), QStringLiteral("http://a/4.png")});
        m_server.on(QStringLiteral("workcenter/companyInfo"), FakeServer::envelope(r));
        EditManagerMessageWidget form;
        QTRY_COMPARE(form.photos(EditManagerMessageWidget::QualificationPhotos).size(), 2);
        QSignalSpy success(&form, &EditManagerMessageWidget::editSuccess);
        form.deal_sureButtonClick();
        QTRY_COMPARE(success.count(), 1);
        const QMap<QString, QString> body =
            formOf(m_server.requestsTo(QStringLiteral("workcenter/companyedit")).first());
        QCOMPARE(body.value(QStringLiteral("yingyezhizhaotu")), QStringLiteral("http://a/1.png,http://a/2.png"));
        QCOMPARE(body.value(QStringLiteral("zizhitu")), QStringLiteral("http://a/3.png,http://a/4.png"));
        // Every photo here already has a remote address, so nothing is uploaded.
        QCOMPARE(m_server.count(QStringLiteral("app/upphoto")), 0);
    }

    void failedUploadSubmitsNothing()
    {
        // Code 500 in the envelope marks the upload as failed.
        m_server.on(QStringLiteral("app/upphoto"), FakeServer::envelope(QJsonValue(), 500, QStringLiteral("存储失败")));
        EditManagerMessageWidget form;
        form.show();
        QTRY_COMPARE(form.photos(EditManagerMessageWidget::LicencePhotos).size(), 1);
        const QString picture = writePicture(QStringLiteral("licence2.png"), QSize(60, 40), Qt::red);
        QVERIFY(!picture.isEmpty());
        form.addPhotoFile(picture, EditManagerMessageWidget::LicencePhotos);
        QTRY_COMPARE(form.photos(EditManagerMessageWidget::LicencePhotos).size(), 2);
        AlertProbe probe;
        QSignalSpy success(&form, &EditManagerMessageWidget::editSuccess);
        form.deal_sureButtonClick();
        // Only the one new licence file is uploaded, and the failure must stop the submission
        // before workcenter/companyedit is called.
        QTRY_COMPARE(m_server.count(QStringLiteral("app/upphoto")), 1);
        QTRY_VERIFY(!form.isSubmitting());
        QCOMPARE(m_server.count(QStringLiteral("workcenter/companyedit")), 0);
        QCOMPARE(success.count(), 0);
        // After the failure the button is enabled again, so the user can retry.
        QVERIFY(form.findChild<QPushButton *>(QStringLiteral("pushButton_sure"))->isEnabled());
    }

    // ---- replies that cannot be trusted -----------------------------------

    void serverPathsAreNeitherReadNorUploaded()
    {
        // A picture that exists on this machine, named by the server.
        const QString secret = writePicture(QStringLiteral("secret.png"), QSize(40, 30), Qt::magenta);
        QVERIFY(!secret.isEmpty());
        QJsonObject r = record();
        r.insert(QStringLiteral("yingyezhizhaotu"), QStringLiteral("%1,http://img.example/l.png").arg(secret));
        r.insert(QStringLiteral("zizhitu"), QStringLiteral("file://%1,/home/x/secret.txt").arg(secret));
        m_server.on(QStringLiteral("workcenter/companyInfo"), FakeServer::envelope(r));
        m_server.on(QStringLiteral("workcenter/companyedit"), FakeServer::envelope(QJsonValue()));

        AcountSet_CompanyView view;
        view.show();
        QTRY_COMPARE(view.captionText(QStringLiteral("sname")), QStringLiteral("公司简称：安居示范"));
        for (ImageShowLabel *thumb : view.findChildren<ImageShowLabel *>())
            QVERIFY(thumb->imagePath() != secret && thumb->url() != secret);
        QCOMPARE(view.findChildren<ImageShowLabel *>().size(), 1);
        QStringList notes;
        for (QLabel *l : view.findChildren<QLabel *>()) {
            if (l->objectName() == QLatin1String("label_more_photos") ||
                l->objectName() == QLatin1String("label_nophoto"))
                notes << l->text();
        }
        // The licence list keeps one photo and notes one dropped address, while the qualification
        // list keeps none and gets its own note. Sorting makes the comparison independent of which
        // label holds which note.
        notes.sort();
        QCOMPARE(notes, QStringList({QStringLiteral("1张图片地址无效"), QStringLiteral("图片地址无效")}));

        AlertProbe probe;
        EditManagerMessageWidget form;
        form.show();
        // The note counts every dropped address: one licence entry plus two qualification entries
        // gives 3.
        QTRY_COMPARE(form.loadNote(), QStringLiteral("3张图片地址无效，已忽略"));
        QCOMPARE(form.photos(EditManagerMessageWidget::LicencePhotos).size(), 1);
        QCOMPARE(form.photos(EditManagerMessageWidget::QualificationPhotos).size(), 0);
        QSignalSpy success(&form, &EditManagerMessageWidget::editSuccess);
        form.deal_sureButtonClick();
        QTRY_COMPARE(success.count(), 1);
        QCOMPARE(m_server.count(QStringLiteral("app/upphoto")), 0);
        const QMap<QString, QString> body =
            formOf(m_server.requestsTo(QStringLiteral("workcenter/companyedit")).first());
        QCOMPARE(body.value(QStringLiteral("yingyezhizhaotu")), QStringLiteral("http://img.example/l.png"));
        // With every qualification address dropped, zizhitu is sent empty. No upload is tried for
        // the dropped paths, and no alert is raised.
        QCOMPARE(body.value(QStringLiteral("zizhitu")), QString());
        QCOMPARE(probe.alerts().size(), 0);
    }

    void aLongPhotoListShowsFiftyAndCountsTheRest()
    {
        QStringList many;
        for (int i = 0; i < 300; ++i)
            many << QStringLiteral("http://a/%1.png").arg(i); // the form body stays under 8 KB
        QJsonObject r = record();
        r.insert(QStringLiteral("zizhitu"), many.join(QLatin1Char(',')));
        m_server.on(QStringLiteral("workcenter/companyInfo"), FakeServer::envelope(r));
        m_server.on(QStringLiteral("workcenter/companyedit"), FakeServer::envelope(QJsonValue()));

        AcountSet_CompanyView view;
        view.show();
        // The view keeps all 300 addresses in its list even though it draws only some of them.
        QTRY_COMPARE(view.qualificationPhotos().size(), 300);
        // One licence photo plus the first fifty qualification photos.
        QCOMPARE(view.findChildren<ImageShowLabel *>().size(), 1 + AcountSet_CompanyView::kMaxShownPhotos);
        auto *more = view.findChild<QLabel *>(QStringLiteral("label_more_photos"));
        QVERIFY(more);
        QCOMPARE(more->text(), QStringLiteral("还有250张"));

        EditManagerMessageWidget form;
        form.show();
        QTRY_COMPARE(form.photos(EditManagerMessageWidget::QualificationPhotos).size(), 300);
        QCOMPARE(form.findChildren<ImageShowLabel *>().size(), 1 + AcountSet_CompanyView::kMaxShownPhotos);
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("label_more_photos"))->text(), QStringLiteral("还有250张"));
        // Photos not shown are still part of the record that goes back.
        QSignalSpy success(&form, &EditManagerMessageWidget::editSuccess);
        form.deal_sureButtonClick();
        QTRY_COMPARE(success.count(), 1);
        const QMap<QString, QString> body =
            formOf(m_server.requestsTo(QStringLiteral("workcenter/companyedit")).first());
        // The full 300-entry list is sent back in its original order.
        QCOMPARE(body.value(QStringLiteral("zizhitu")), many.join(QLatin1Char(',')));
    }

    void firstLoadFailureShowsAnErrorState_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("alerts");
        // A non-JSON 502 body gives the network message and no alert. A refusal (a code other than
        // 200) shows the server's own message and raises an alert. A data value that is a list or
        // an empty object counts as bad data.
        QTest::newRow("not JSON") << QByteArray("<html>502 Bad Gateway</html>") << 502
                                  << QStringLiteral("网络异常，请检查网络后重试") << 0;
        QTest::newRow("refused") << QByteArray(R"({"code":405,"message":"公司已停用","data":null})") << 200
                                 << QStringLiteral("公司已停用") << 1;
        QTest::newRow("data not an object") << QByteArray(R"({"code":200,"message":"","data":[1,2]})") << 200
                                            << QStringLiteral("服务器返回的数据有误，请稍后重试") << 0;
        QTest::newRow("empty object") << QByteArray(R"({"code":200,"message":"","data":{}})") << 200
                                      << QStringLiteral("服务器返回的数据有误，请稍后重试") << 0;
    }

    void firstLoadFailureShowsAnErrorState()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(int, alerts);
        m_server.on(QStringLiteral("workcenter/companyInfo"), FakeServer::raw(body, status, "application/json"));
        AlertProbe probe;
        AcountSet_CompanyView view;
        view.show();
        EditManagerMessageWidget form;
        form.show();
        QTRY_COMPARE(view.loadErrorText(), message);
        QTRY_COMPARE(form.loadErrorText(), message);
        // The empty form cannot be sent over the company's record.
        QVERIFY(!form.findChild<QPushButton *>(QStringLiteral("pushButton_sure"))->isEnabled());
        // The view and the form each raise their own alert for a refusal, hence twice the row's
        // count.
        QTRY_COMPARE(probe.alerts().size(), 2 * alerts);

        // The server is back: one click on "重新加载" shows the record.
        m_server.on(QStringLiteral("workcenter/companyInfo"), FakeServer::envelope(record()));
        view.findChild<QPushButton *>(QStringLiteral("pushButton_reload"))->click();
        form.findChild<QPushButton *>(QStringLiteral("pushButton_reload"))->click();
        QTRY_COMPARE(view.captionText(QStringLiteral("companyname")),
                     QStringLiteral("公司全称：安居示范房产经纪有限公司"));
        QTRY_COMPARE(form.findChild<QLineEdit *>(QStringLiteral("lineEdit_companyName"))->text(),
                     QStringLiteral("安居示范房产经纪有限公司"));
        QTRY_COMPARE(view.loadErrorText(), QString());
        QCOMPARE(form.loadErrorText(), QString());
        // A successful reload clears the error text and enables the sure button again.
        QVERIFY(form.findChild<QPushButton *>(QStringLiteral("pushButton_sure"))->isEnabled());
    }

    void longValuesAreCutForShowing()
    {
        const QString huge(1000000, QLatin1Char('x'));
        QJsonObject r = record();
        r.insert(QStringLiteral("address"), huge);
        r.insert(QStringLiteral("companyname"), huge);
        m_server.on(QStringLiteral("workcenter/companyInfo"), FakeServer::envelope(r));
        AcountSet_CompanyView view;
        view.show();
        QTRY_VERIFY(view.captionText(QStringLiteral("address")).startsWith(QStringLiteral("公司地址：xxx")));
        // The caption is cut to kCaptionLength characters of the value plus one extra character
        // after them, on top of the fixed prefix.
        QCOMPARE(view.captionText(QStringLiteral("address")).size(),
                 QStringLiteral("公司地址：").size() + AcountSet_CompanyView::kCaptionLength + 1);
        EditManagerMessageWidget form;
        form.show();
        // The form reports the cut in its load note. Its fields are cut to exactly kTextLength and
        // kLineLength, with no extra character.
        QTRY_COMPARE(form.loadNote(), QStringLiteral("部分内容过长，已截断"));
        QCOMPARE(form.findChild<QTextEdit *>(QStringLiteral("textEdit_companyAddress"))->toPlainText().size(),
                 EditManagerMessageWidget::kTextLength);
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("lineEdit_companyName"))->text().size(),
                 EditManagerMessageWidget::kLineLength);
    }

    void anUploadWithoutAnAddressStopsWithAMessage()
    {
        // Code 200 with an empty message is an upload that returned no address, which the form
        // must treat as a failure.
        m_server.on(QStringLiteral("app/upphoto"), FakeServer::envelope(QJsonValue(), 200, QString()));
        EditManagerMessageWidget form;
        form.show();
        QTRY_COMPARE(form.photos(EditManagerMessageWidget::LicencePhotos).size(), 1);
        const QString picture = writePicture(QStringLiteral("empty-answer.png"), QSize(50, 40), Qt::blue);
        form.addPhotoFile(picture, EditManagerMessageWidget::LicencePhotos);
        QTRY_COMPARE(form.photos(EditManagerMessageWidget::LicencePhotos).size(), 2);
        AlertProbe probe;
        form.deal_sureButtonClick();
        QVERIFY(probe.waitForAlerts(1));
        // This is the only alert, and the submission ends without sending the record.
        QCOMPARE(probe.alertTexts(), QStringList{QStringLiteral("图片上传失败，请重试！")});
        QTRY_VERIFY(!form.isSubmitting());
        QCOMPARE(m_server.count(QStringLiteral("workcenter/companyedit")), 0);
    }

    void aChosenFileThatIsNoPictureIsRefused()
    {
        EditManagerMessageWidget form;
        form.show();
        QTRY_COMPARE(form.photos(EditManagerMessageWidget::LicencePhotos).size(), 1);
        // The file has a .jpg name but text content, so it must be refused by its contents, not by
        // its extension.
        const QString text = m_tmp.filePath(QStringLiteral("notes.jpg"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        AlertProbe probe;
        form.addPhotoFile(text, EditManagerMessageWidget::LicencePhotos);
        QVERIFY(probe.waitForAlerts(1));
        QCOMPARE(probe.alertTexts(), QStringList{QStringLiteral("所选文件不是有效的图片！")});
        // The refused file is not added, so the list keeps only the loaded licence photo.
        QCOMPARE(form.photos(EditManagerMessageWidget::LicencePhotos).size(), 1);
    }

    void looks()
    {
        // The combo boxes show their drop-down arrow.
        EditManagerMessageWidget form;
        form.resize(600, 600);
        form.show();
        // The form is grabbed only after the record has been requested, so the combo box has its
        // loaded content.
        QTRY_COMPARE(m_server.count(QStringLiteral("workcenter/companyInfo")), 1);
        auto *combo = form.findChild<QComboBox *>(QStringLiteral("comboBox_company_type"));
        const QImage c = combo->grab().toImage();
        int dark = 0;
        // Only the rightmost 20-pixel strip of the combo box is scanned. More than five pixels
        // with a grey value below 200 there count as a drawn arrow.
        for (int x = c.width() - 20; x < c.width(); ++x) {
            for (int y = 0; y < c.height(); ++y)
                dark += qGray(c.pixel(x, y)) < 200;
        }
        QVERIFY2(dark > 5, "no arrow drawn in the drop-down part");

        // The password placeholder is lighter than the typed text.
        AcountPasswordCheckWidget check;
        check.show();
        auto *edit = check.findChild<QLineEdit *>(QStringLiteral("lineEdit_password"));
        // The palette is read only after the window is exposed, so it reflects the widget as
        // shown.
        QVERIFY(QTest::qWaitForWindowExposed(&check));
        QVERIFY(edit->palette().color(QPalette::PlaceholderText) != edit->palette().color(QPalette::Text));
        QCOMPARE(edit->palette().color(QPalette::Text), QColor(60, 60, 60));
    }

    // ---- the password check ---------------------------------------------

    void passwordCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("alert"); // empty: checkSuccess
        // An empty password is refused locally and no request is sent. "x1" is sent and the
        // server's false reply raises the wrong-password alert. "123456" is sent and the true
        // reply emits checkSuccess.
        QTest::newRow("empty") << "" << QJsonValue(true) << false << QStringLiteral("请输入登录密码完成验证！");
        QTest::newRow("wrong") << "x1" << QJsonValue(false) << true << QStringLiteral("密码错误！");
        QTest::newRow("right") << "123456" << QJsonValue(true) << true << QString();
    }

    void passwordCheck()
    {
        QFETCH(QString, typed);
        QFETCH(QJsonValue, reply);
        QFETCH(bool, sent);
        QFETCH(QString, alert);
        m_server.on(QStringLiteral("account/checkpassword"), FakeServer::envelope(reply));
        AcountPasswordCheckWidget w;
        w.show();
        w.findChild<QLineEdit *>(QStringLiteral("lineEdit_password"))->setText(typed);
        // The field must hide what is typed.
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("lineEdit_password"))->echoMode(), QLineEdit::Password);
        QSignalSpy ok(&w, &AcountPasswordCheckWidget::checkSuccess);
        AlertProbe probe;
        w.findChild<QPushButton *>(QStringLiteral("pushButton_sure"))->click();
        if (alert.isEmpty()) {
            QTRY_COMPARE(ok.count(), 1);
        } else {
            QVERIFY(probe.waitForAlerts(1));
            QCOMPARE(probe.alerts().first().text, alert);
            QCOMPARE(ok.count(), 0);
        }
        // The request count follows the row's sent column, which separates the local refusal from
        // the two server answers.
        QCOMPARE(m_server.count(QStringLiteral("account/checkpassword")), sent ? 1 : 0);
        if (sent) {
            const FakeServer::Request r = m_server.requestsTo(QStringLiteral("account/checkpassword")).first();
            QCOMPARE(r.method, QStringLiteral("POST"));
            // The password is sent by POST as a form field, unchanged from what was typed.
            QCOMPARE(formOf(r).value(QStringLiteral("password")), typed);
        }
    }
};

QTEST_MAIN(TestCompany)
#include "tst_company.moc"
