// The archive endpoints of the platform server, driven through the module's
// own editors: what is saved is what the next read returns, and the server
// keeps catalogues to managers and archives to the caller's company.
#include "AlertProbe.h"
#include "ArchiveEditWidget.h"
#include "CustomComboBox.h"
#include "DataCenter.h"
#include "DemoSession.h"
#include "FieldManagerEditMessageWidget.h"
#include "HostSettings.h"
#include "NetRequestObjecet.h"
#include "StaffFileComponentCombinationItemView.h"
#include "StaffFileComponent_LineEdit.h"
#include "StaffFileComponent_Photos.h"

#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Group = PersonalFileMessage_Model::GroupData;

// Runs the real kv_server binary as a child process on a temporary data directory. The fixture
// drives it through the module's own request object and editors, and each test logs in again in
// init.
class TestArchivesServer : public QObject
{
    Q_OBJECT

private:
    QProcess m_server;
    // The server's data directory. It is removed with the fixture, so every run starts from the
    // server's demo data.
    QTemporaryDir m_data;
    // Filled in initTestCase from the server's "listening on " line. Every path in these tests is
    // appended to it.
    QString m_base;
    AlertProbe *m_probe = nullptr;

    // One call through the module's request object; data or the failure code.
    struct Answer
    {
        bool ok = false;
        int code = 0;
        QJsonValue data;
    };
    // A fresh request object per call, with its alert box disabled. loadSuccess fills data and
    // loadFail fills the code, then the call waits up to 20 s for loadFinish. If nothing arrives
    // in time, the Answer stays ok false with code 0.
    Answer call(const QString &path, const QVariant &params, int method, int kind = NetRequestObjecet::Json)
    {
        NetRequestObjecet request;
        request.disableAlert();
        Answer a;
        connect(&request, &NetRequestObjecet::loadSuccess, this, [&a](const QJsonValue &v) {
            a.ok = true;
            a.data = v;
        });
        connect(&request, &NetRequestObjecet::loadFail, this, [&a](int code, const QString &) { a.code = code; });
        QSignalSpy done(&request, &NetRequestObjecet::loadFinish);
        request.request(m_base + path, params, method, kind);
        done.wait(20000);
        return a;
    }

    // Reads the owner's archive with a GET in form encoding and parses it with the module's own
    // parser. A default Group comes back when no group has the id, so callers check items or
    // combination before use.
    Group groupOf(const QString &reader, const QVariantMap &owner, const QString &groupId)
    {
        const Answer a = call(reader, owner, NetRequestObjecet::Get, NetRequestObjecet::Form);
        for (const Group &g : PersonalFileMessage_Model::parseGroups(a.data)) {
            if (g.groupId == groupId)
                return g;
        }
        return Group();
    }

private slots:
    void initTestCase()
    {
        // The whole class is skipped when KV_BIN_DIR holds no kv_server, for example when the
        // server is not built.
        const QString bin = qEnvironmentVariable("KV_BIN_DIR") + QStringLiteral("/kv_server");
        if (!QFileInfo::exists(bin))
            QSKIP("kv_server is not built");
        m_server.setProgram(bin);
        // Port 0 leaves the port choice to the operating system, so the real address is only known
        // from the server's output.
        m_server.setArguments({"--port", "0", "--data-dir", m_data.path()});
        m_server.start();
        QVERIFY(m_server.waitForStarted());
        // Polls standard output for up to 120 s. "listening on " is 13 characters, so mid(at + 13)
        // starts at the address, and section keeps only the rest of that line.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QString out = QString::fromUtf8(m_server.readAllStandardOutput());
                const int at = out.indexOf(QLatin1String("listening on "));
                if (at >= 0)
                    m_base = out.mid(at + 13).section(QLatin1Char('\n'), 0, 0).trimmed();
                return !m_base.isEmpty();
            }(),
            120000);
    }
    void cleanupTestCase()
    {
        // Asks the server to stop and kills it after 3 s if it has not. The last wait reaps the
        // process before the shared session globals are reset.
        m_server.terminate();
        if (!m_server.waitForFinished(3000))
            m_server.kill();
        m_server.waitForFinished(3000);
        DataCenter::resetSession();
        HostSettings::resetDefaults();
    }
    void init()
    {
        // Logs in with the default account before each test. serverRefuses and readsWithinRights
        // log in again with another account.
        QVERIFY(DemoSession::login(m_base));
        m_probe = new AlertProbe(AlertProbe::Know, this);
    }
    void cleanup()
    {
        delete m_probe;
        AlertProbe::closeAll();
    }

    void demoCatalogues_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("staff") << "archives/customFieldSetting/getFieldListV2";
        QTest::newRow("department") << "omp/customFieldSetting/getFieldListV2";
    }
    void demoCatalogues()
    {
        QFETCH(QString, path);
        // The catalogue reader takes no parameters. Its groups must come back as sys01 to sys08 in
        // this order, and the five field types must all appear somewhere across them.
        const Answer a = call(path, QVariant(), NetRequestObjecet::Get, NetRequestObjecet::Form);
        QVERIFY(a.ok);
        QStringList ids;
        QSet<QString> types;
        for (const QJsonValue &g : a.data.toArray()) {
            ids << g.toObject().value("groupId").toString();
            for (const QJsonValue &f : g.toObject().value("fieldList").toArray())
                types << f.toObject().value("fieldType").toString();
        }
        QCOMPARE(ids, (QStringList{"sys01", "sys02", "sys03", "sys04", "sys05", "sys06", "sys07", "sys08"}));
        for (const char *t : {"TextField", "DDSelectField", "DDDateField", "DDPhotoField", "MDPhotoField"})
            QVERIFY2(types.contains(QLatin1String(t)), t);
    }

    // Saved through the editor, read back by the reader: text, select and
    // pictures (a new upload next to a stored one, answered joined by ",").
    void staffSaveThenRead()
    {
        const QVariantMap owner{{"userid", "500001"}};
        // The staff archive group sys02 of user 500001 is read first, so the editor starts from
        // what the server holds.
        Group g = groupOf("p/archives/getRosterInfo", owner, "sys02");
        QVERIFY(!g.items.isEmpty());
        for (auto &item : g.items) {
            if (item.fieldCode == "shenfenzheng")
                item.value = QStringLiteral("510104199001011234");
        }
        StaffFileMessageEditWidget editor;
        QSignalSpy saved(&editor, &ArchiveEditWidget::modifySuccess);
        // The group is handed to the editor with the owner's id, which the editor sends back on
        // save.
        editor.setData(g, 500001);
        QTemporaryDir dir;
        // A 200 by 120 picture written to a temporary folder, to be uploaded through the photo
        // component.
        QImage img(200, 120, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        img.save(dir.filePath("new.jpg"));
        // Only the component for the shenfenzhengzhao field gets the new file. The test waits
        // until no upload is pending, because the save must carry the uploaded address.
        for (QWidget *c : editor.components()) {
            if (auto *p = qobject_cast<StaffFileComponent_Photos *>(c)) {
                if (p->itemData().fieldCode == "shenfenzhengzhao") {
                    QCOMPARE(p->photos().size(), 2); // stored joined by "<qzt>", read as two
                    p->addPhotoFiles({dir.filePath("new.jpg")});
                    QTRY_COMPARE(p->pendingCount(), 0);
                }
            }
        }
        editor.saveData();
        // modifySuccess fires once the server has accepted the save. The timeout matches the 20 s
        // used in call.
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 20000);

        const Group after = groupOf("p/archives/getRosterInfo", owner, "sys02");
        QMap<QString, QString> values;
        for (const auto &item : after.items)
            values.insert(item.fieldCode, item.value);
        QCOMPARE(values.value("shenfenzheng"), QStringLiteral("510104199001011234"));
        // The two stored pictures plus the new upload make three. The new one is last and is an
        // http address, and the reader joins them with "," rather than the stored separator.
        const QStringList pics = values.value("shenfenzhengzhao").split(',');
        QCOMPARE(pics.size(), 3);
        QVERIFY(pics.last().startsWith("http://"));
        QVERIFY(!values.value("shenfenzhengzhao").contains("<qzt>"));
        // A stale select value is not replaced by an option nobody chose.
        QCOMPARE(values.value("custom_hunyin"), QString());
    }

    void combinationSaveThenRead()
    {
        const QVariantMap owner{{"userid", "500001"}};
        Group g = groupOf("p/archives/getRosterInfo", owner, "sys06");
        // sys06 is a combination group, read as a list of records rather than single items.
        QVERIFY(g.combination);
        QCOMPARE(g.records.size(), 1); // a blank record to start from
        StaffFileCombinationMessageEditWidget editor;
        QSignalSpy saved(&editor, &ArchiveEditWidget::modifySuccess);
        editor.setData(g, 500001);
        // The first row gets one text. addNewItem then adds a row built from the first record, and
        // the new last row gets a second text.
        editor.rows().first()->findChild<StaffFileComponent_LineEdit *>()->lineEdit()->setText("成都安家地产");
        editor.addNewItem(g.records.first());
        editor.rows().last()->findChild<StaffFileComponent_LineEdit *>()->lineEdit()->setText("重庆置业");
        editor.saveData();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 20000);
        const Group after = groupOf("p/archives/getRosterInfo", owner, "sys06");
        // Both records come back, and the second one's first item holds the text typed into the
        // added row.
        QCOMPARE(after.records.size(), 2);
        QCOMPARE(after.records.at(1).first().value, QStringLiteral("重庆置业"));
    }

    void serverRefuses_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("path");
        // Each row gives the account to log in with, the endpoint and the posted body. Every row
        // is a change the server must refuse.
        QTest::addColumn<QVariantMap>("body");
        QTest::newRow("catalogue change by a non-manager")
            << "13900000002"
            << "archives/customFieldSetting/addFieldWithContact"
            << QVariantMap{{"groupId", "sys01"}, {"fieldName", "爱好"}, {"fieldType", "TextField"}, {"required", 0}};
        QTest::newRow("type change") << "13800000000"
                                     << "archives/customFieldSetting/updateFieldWithContact"
                                     << QVariantMap{{"groupId", "sys02"},
                                                    {"key", "k0_sys02_custom_jiguan"},
                                                    {"fieldName", "籍贯"},
                                                    {"fieldType", "DDDateField"},
                                                    {"required", 0}};
        QTest::newRow("system field delete") << "13800000000"
                                             << "archives/customFieldSetting/deleteFieldWithContact"
                                             << QVariantMap{{"groupId", "sys02"}, {"key", "k0_sys02_shenfenzheng"}};
        QTest::newRow("archive of another company")
            << "13800000000"
            << "p/archives/updateJobInfoV2" << QVariantMap{{"userid", 999999}, {"gonghao", "X"}};
        QTest::newRow("archive change without the right")
            << "13900000002"
            << "p/archives/updateJobInfoV2" << QVariantMap{{"userid", 500003}, {"gonghao", "X"}};
        QTest::newRow("invented select value")
            << "13800000000"
            << "p/archives/updateJobInfoV2" << QVariantMap{{"userid", 500001}, {"gangwei", "99999"}};
        QTest::newRow("group of another endpoint")
            << "13800000000"
            << "p/archives/updateJobInfoV2"
            << QVariantMap{{"userid", 500001}, {"groupId", "sys05"}, {"sections", QVariantList{}}};
    }
    void serverRefuses()
    {
        QFETCH(QString, phone);
        QFETCH(QString, path);
        QFETCH(QVariantMap, body);
        QVERIFY(DemoSession::login(m_base, phone));
        // Posts as JSON through the same request object the module uses.
        const Answer a = call(path, body, NetRequestObjecet::Post);
        QVERIFY(!a.ok);
        // A non-zero code separates a refusal from a timeout, where call also returns ok false but
        // leaves the code at 0.
        QVERIFY(a.code != 0);
    }

    // Without the organization right a person reads his own archive only.
    void readsWithinRights_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("owner");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("own archive") << "p/archives/getRosterInfo" << QVariantMap{{"userid", "500002"}} << true;
        QTest::newRow("a colleague's archive") << "p/archives/getRosterInfo" << QVariantMap{{"userid", "500003"}} << false;
        QTest::newRow("a store's archive") << "omp/archives/getRosterInfo" << QVariantMap{{"deptId", "101"}} << false;
    }
    void readsWithinRights()
    {
        QFETCH(QString, path);
        QFETCH(QVariantMap, owner);
        QFETCH(bool, allowed);
        // Logs in with the same account as the non-manager rows of serverRefuses.
        QVERIFY(DemoSession::login(m_base, QStringLiteral("13900000002")));
        const Answer a = call(path, owner, NetRequestObjecet::Get, NetRequestObjecet::Form);
        QCOMPARE(a.ok, allowed);
        if (allowed)
            QCOMPARE(a.data.toArray().size(), 8);
    }

    // The field editor adds, edits and the catalogue shows it.
    void addFieldThroughTheEditor()
    {
        // The editor built with 1 saves into the catalogue that is read back from the omp path
        // below, the department catalogue in demoCatalogues.
        FieldManagerEditMessageWidget editor(1);
        QSignalSpy saved(&editor, &FieldManagerEditMessageWidget::modifySuccess);
        // true opens the editor for a new field in group sys02, with no field data to start from.
        editor.setData(true, FieldGroupId("sys02"), FieldGroupName("财务信息"), {});
        // Index 1 is the type whose typeName reads back as the option type checked below.
        // comboboxChange is called after the index change and before any option is added.
        editor.typeCombo()->setCurrentIndex(1);
        editor.comboboxChange();
        editor.nameEdit()->setText("结算周期");
        // addOptionText returns true when the option is accepted into the list.
        QVERIFY(editor.addOptionText("月结"));
        QVERIFY(editor.addOptionText("季结"));
        editor.saveData();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 20000);
        const Answer a =
            call("omp/customFieldSetting/getFieldListV2", QVariant(), NetRequestObjecet::Get, NetRequestObjecet::Form);
        bool found = false;
        // Every group is searched for the new name. found confirms it exists at all, because the
        // checks inside only run on a match.
        for (const QJsonValue &g : a.data.toArray()) {
            for (const QJsonValue &f : g.toObject().value("fieldList").toArray()) {
                const QJsonObject o = f.toObject();
                if (o.value("fieldName").toString() == "结算周期") {
                    found = true;
                    QCOMPARE(o.value("groupId").toString(), QStringLiteral("sys02"));
                    QCOMPARE(o.value("systemFlag").toBool(), false);
                    QCOMPARE(o.value("typeName").toString(), QStringLiteral("选项"));
                }
            }
        }
        QVERIFY(found);
    }
};

QTEST_MAIN(TestArchivesServer)
#include "tst_archives_server.moc"
