/*
 * Tests how SiblingLibrary finds and calls into sibling shared libraries that are named by
 * client-style ".dll" names. The cases cover mapping those names to platform files, a repair
 * window when a file is missing, warning alerts when an export is missing, suppressing all of that
 * in Quiet mode, and real calls into built siblings. init points the library at KV_BIN_DIR and
 * resets the callback globals; cleanup closes leftover windows and restores the default folder.
 * python3 independently reads the spreadsheet the sheet sibling writes and builds the archives the
 * unzip sibling extracts.
 */
#include "../net/AlertCatcher.h"
#include "DllFunctionObject.h"
#include "KvDllUpdateWidget.h"
#include "SiblingLibrary.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns an empty string when KV_BIN_DIR is unset; since an empty application dir falls back to
// the executable's folder (checked in mapsClientNames), siblings are then looked for next to the
// test binary.
QString binDir()
{
    return qEnvironmentVariable("KV_BIN_DIR");
}

// Only visible repair windows count, so a window that was closed but not yet deleted does not make
// a later size check fail.
QList<KvDllUpdateWidget *> repairWindows()
{
    QList<KvDllUpdateWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto r = qobject_cast<KvDllUpdateWidget *>(w); r && r->isVisible())
            out << r;
    }
    return out;
}

// Sibling windows are recognised only by object name. QApplication::topLevelWidgets also lists
// windows that have a parent, which is why callsIntoRealSiblings can find one and then check its
// parentWidget.
QList<QWidget *> siblingWindows()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("kv_sibling_window") && w->isVisible())
            out << w;
    }
    return out;
}

// Repair windows are closed through their own closeWidget, while sibling windows get a plain
// close.
void closeAll()
{
    for (KvDllUpdateWidget *w : repairWindows())
        w->closeWidget();
    for (QWidget *w : siblingWindows())
        w->close();
    // Flushes pending deleteLater requests now, so widgets destroyed on close do not linger as
    // top-level widgets into the next test function.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Shared state written by both callbacks; init resets it before each test, and tests that make
// several calls reset g_done in between.
int g_done = 0;
void *g_context = nullptr;
bool g_ok = false;
// Counts invocations rather than setting a flag, so tests can assert that a callback fired exactly
// once.
void onDone(void *ctx)
{
    ++g_done;
    g_context = ctx;
}
// Records the success flag that the unzip sibling reports along with the caller's context pointer.
void onUnpacked(bool ok, void *ctx)
{
    ++g_done;
    g_ok = ok;
    g_context = ctx;
}

// python3 reads and writes the zip files: an independent implementation.
QString python(const QString &script, const QStringList &args)
{
    // Runs the script with "-c", passing args as sys.argv[1..].
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    // A timeout (30 s) or a nonzero exit turns into "ERROR: " plus stderr, so a QCOMPARE against
    // an empty string prints Python's error instead of merely failing.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("ERROR: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Test cases run with the bin dir preset by init; each data-driven case runs once per row of its
// _data table.
class tst_Siblings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void mapsClientNames();
    void missingFileOpensRepair_data();
    void missingFileOpensRepair();
    void missingExport_data();
    void missingExport();
    void quietHandling();
    void callsIntoRealSiblings();
    void excelWriter();
    void unzip();
    void unzipRefusesEscapingEntries();
};

void tst_Siblings::init()
{
    SiblingLibrary::setApplicationDir(binDir());
    g_done = 0;
    g_context = nullptr;
    g_ok = false;
}

void tst_Siblings::cleanup()
{
    closeAll();
    // An empty dir makes SiblingLibrary fall back to QCoreApplication::applicationDirPath, so no
    // test leaks its temporary folder into the next one.
    SiblingLibrary::setApplicationDir(QString());
}

void tst_Siblings::mapsClientNames()
{
    // A fresh empty folder, so the first lookup finds neither spelling of the file.
    QTemporaryDir dir;
    SiblingLibrary::setApplicationDir(dir.path());
    // Nothing there: the preferred platform name in the application folder.
    QCOMPARE(SiblingLibrary::fileFor(QStringLiteral("kv_apps.dll")), dir.path() + QStringLiteral("/libkv_apps.so"));
    QVERIFY(!SiblingLibrary::exists(QStringLiteral("kv_apps.dll")));
    // The other spelling is found too; a path in the name is ignored.
    QFile::copy(binDir() + QStringLiteral("/libkv_apps.so"), dir.path() + QStringLiteral("/kv_apps.so"));
    // Once "kv_apps.so" exists and "libkv_apps.so" does not, the existing unprefixed file wins.
    QCOMPARE(SiblingLibrary::fileFor(QStringLiteral("kv_apps.dll")), dir.path() + QStringLiteral("/kv_apps.so"));
    // Only the file-name part of the client name is used, so "../../elsewhere/" does not move the
    // lookup out of the folder.
    QCOMPARE(SiblingLibrary::fileFor(QStringLiteral("../../elsewhere/kv_apps.dll")),
             dir.path() + QStringLiteral("/kv_apps.so"));
    SiblingLibrary::setApplicationDir(QString());
    QCOMPARE(SiblingLibrary::applicationDir(), QCoreApplication::applicationDirPath());
}

void tst_Siblings::missingFileOpensRepair_data()
{
    // Each row pairs a client library name with the component-specific message its repair window
    // must show.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::newRow("apps") << "kv_apps.dll"
                          << "缺少<应用中心>组件！";
    QTest::newRow("sheet") << "kv_sheet.dll"
                           << "缺少<Excel>组件！";
    QTest::newRow("clients") << "kv_clients.dll"
                             << "缺少<客户本>组件！";
    QTest::newRow("contracts") << "kv_contracts.dll"
                               << "缺少<合同管理>组件！";
    QTest::newRow("listings") << "kv_listings.dll"
                              << "缺少<房源本>组件！";
}

void tst_Siblings::missingFileOpensRepair()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QTemporaryDir empty;
    // An empty folder guarantees the library file is missing.
    SiblingLibrary::setApplicationDir(empty.path());
    AlertCatcher alerts;
    // In Report mode a missing file yields a failed call and exactly one repair window naming the
    // file as the caller spelled it, ".dll" included.
    QVERIFY(!SiblingLibrary::call<void (*)()>(file, "anything", SiblingLibrary::Report));
    const auto windows = repairWindows();
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.first()->fileName(), file);
    QCOMPARE(windows.first()->messageText(), text);
    // Waits briefly so that any alert posted later would have shown up before asserting that none
    // did.
    QTest::qWait(50);
    QVERIFY(alerts.alerts().isEmpty());
}

void tst_Siblings::missingExport_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("exportName");
    // An empty alert column marks exports whose absence must produce no alert at all, even in
    // Report mode.
    QTest::addColumn<QString>("alert");
    QTest::newRow("enterApp") << "kv_apps.dll"
                              << "enterApp"
                              << "enterApp 导出失败！";
    QTest::newRow("systemPageShow") << "kv_apps.dll"
                                    << "systemPageShow"
                                    << "systemPageShow 导出失败！";
    QTest::newRow("loadCustomerDetail") << "kv_clients.dll"
                                        << "loadCustomerDetail"
                                        << "loadCustomerDetail 导出失败！";
    QTest::newRow("addDiaoYuHouse") << "kv_listings.dll"
                                    << "addDiaoYuHouse"
                                    << "addDiaoYuHouse 导出失败！";
    QTest::newRow("houseEdit") << "kv_listings.dll"
                               << "houseEdit"
                               << "houseEdit 导出失败！";
    QTest::newRow("showContractDetail silent") << "kv_contracts.dll"
                                               << "showContractDetail" << QString();
    QTest::newRow("saveStandardDataToExcel silent") << "kv_sheet.dll"
                                                    << "saveStandardDataToExcel" << QString();
}

void tst_Siblings::missingExport()
{
    QFETCH(QString, file);
    QFETCH(QString, exportName);
    QFETCH(QString, alert);
    // A library that loads but lacks the export: the unpacker under the
    // sibling's name.
    QTemporaryDir dir;
    QString stem = file;
    // Drops ".dll": "kv_apps.dll" becomes "kv_apps", and the copy is named "libkv_apps.so", the
    // spelling fileFor prefers. The unpacker loads fine but does not carry the export named in the
    // row.
    stem.chop(4);
    QVERIFY(
        QFile::copy(binDir() + QStringLiteral("/libkv_unzip.so"), dir.path() + QStringLiteral("/lib%1.so").arg(stem)));
    SiblingLibrary::setApplicationDir(dir.path());
    AlertCatcher alerts;
    // The export name must be a C string, so the QString column is converted through Latin-1.
    QVERIFY(!SiblingLibrary::call<void (*)()>(file, exportName.toLatin1().constData(), SiblingLibrary::Report));
    if (alert.isEmpty()) {
        QTest::qWait(100);
        QVERIFY(alerts.alerts().isEmpty());
    } else {
        // QTRY_VERIFY polls because the warning may arrive through the event loop after the call
        // has returned; exactly one alert must then be present.
        QTRY_VERIFY(alerts.has(AlertWidget::Warning, alert));
        QCOMPARE(alerts.alerts().size(), 1);
    }
    // A missing export is reported by alert only; the repair window is reserved for missing files.
    QVERIFY(repairWindows().isEmpty());
}

void tst_Siblings::quietHandling()
{
    QTemporaryDir empty;
    SiblingLibrary::setApplicationDir(empty.path());
    AlertCatcher alerts;
    // Quiet mode returns a null pointer for a missing file.
    QVERIFY(!SiblingLibrary::resolve(QStringLiteral("kv_unzip.dll"), "jieYaFile", SiblingLibrary::Quiet));
    SiblingLibrary::setApplicationDir(binDir());
    // Quiet mode also returns null for an export the loaded library lacks.
    QVERIFY(!SiblingLibrary::resolve(QStringLiteral("kv_unzip.dll"), "initAutuView", SiblingLibrary::Quiet));
    // A non-null result shows that the same library resolves an export it does provide.
    QVERIFY(SiblingLibrary::resolve(QStringLiteral("kv_unzip.dll"), "jieYaFile", SiblingLibrary::Quiet));
    // Gives any deferred alert or repair window time to appear before checking that Quiet produced
    // none.
    QTest::qWait(100);
    QVERIFY(alerts.alerts().isEmpty());
    QVERIFY(repairWindows().isEmpty());
}

void tst_Siblings::callsIntoRealSiblings()
{
    QWidget page;
    // These wrappers load the real siblings from the bin dir set in init; each opens one window
    // whose label_request echoes the arguments.
    DllFunctionObject::systemPageShow(&page, 1);
    QCOMPARE(siblingWindows().size(), 1);
    QCOMPARE(siblingWindows().first()->findChild<QLabel *>("label_request")->text(),
             QStringLiteral("systemPageShow: 页面 1"));
    QCOMPARE(siblingWindows().first()->parentWidget(), &page);
    closeAll();

    DllFunctionObject::enterApp(QStringLiteral("kv_house"), 2, 3);
    QCOMPARE(siblingWindows().first()->findChild<QLabel *>("label_request")->text(),
             QStringLiteral("enterApp: 应用 kv_house (2, 3)"));
    closeAll();

    // The house book calls back once, when its form is done.
    int token = 7;
    // The call itself succeeds, but the callback is held back until the form's done button is
    // pressed, so g_done stays 0 until the click.
    QVERIFY(SiblingLibrary::call<SiblingExports::AddDiaoYuHouseFn>(QStringLiteral("kv_listings.dll"), "addDiaoYuHouse",
                                                                   SiblingLibrary::Report, &page, 2, &onDone,
                                                                   static_cast<void *>(&token)));
    QCOMPARE(g_done, 0);
    QWidget *w = siblingWindows().value(0);
    QVERIFY(w);
    QVERIFY(w->findChild<QLabel *>("label_request")->text().contains(QStringLiteral("出租")));
    w->findChild<QPushButton *>("pushButton_done")->click();
    QCOMPARE(g_done, 1);
    // The context pointer passed in comes back unchanged, which lets callers recover their own
    // state.
    QCOMPARE(g_context, static_cast<void *>(&token));

    // This window is left open; cleanup's closeAll takes care of it.
    QVERIFY(SiblingLibrary::call<SiblingExports::ShowContractDetailFn>(QStringLiteral("kv_contracts.dll"),
                                                                       "showContractDetail", SiblingLibrary::Report,
                                                                       &page, 1, QStringLiteral("HT-9")));
    QCOMPARE(siblingWindows().value(0)->findChild<QLabel *>("label_request")->text(),
             QStringLiteral("showContractDetail: 类型 1, 合同 HT-9"));
}

void tst_Siblings::excelWriter()
{
    QTemporaryDir dir;
    // A non-ASCII file name checks that the path survives the call into the sibling.
    const QString file = dir.path() + QStringLiteral("/员工.xlsx");
    QList<QVariantMap> rows;
    QVariantMap titles;
    // The first row is the title row; its keys "colunm_0".."colunm_11" map to spreadsheet columns
    // A..L.
    const QStringList names{"员工UserID", "姓名",     "手机号", "证件号码", "性别", "出生日期",
                            "主部门",     "其他部门", "职位",   "级别",     "工号", "城市"};
    for (int i = 0; i < names.size(); ++i)
        titles.insert(QStringLiteral("colunm_%1").arg(i), names.at(i));
    rows << titles;
    // Example: keys colunm_0, 1, 2, 10 and 11 land in A2, B2, C2, K2 and L2; "unrelated" matches
    // no title key and writes no cell.
    rows << QVariantMap{{"colunm_0", "1001"}, {"colunm_1", "张三"},  {"colunm_2", "13800000000"},
                        {"colunm_10", "A-7"}, {"colunm_11", "成都"}, {"unrelated", "x"}};
    // Commas and quotes must be stored verbatim, and the integer 1 must read back as the text "1"
    // in E3.
    rows << QVariantMap{{"colunm_1", "李四, \"引号\""}, {"colunm_4", 1}};
    QVERIFY(SiblingLibrary::call<SiblingExports::SaveStandardDataToExcelFn>(
        QStringLiteral("kv_sheet.dll"), "saveStandardDataToExcel", SiblingLibrary::Report, file, rows, QVariantMap()));
    QVERIFY(QFile::exists(file));

    // Cells read back as "<ref>=<text>" per row, resolving shared strings.
    const QString script = QStringLiteral(R"PY(
import sys, zipfile, xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
names = z.namelist()
sheets = [n for n in names if n.startswith('xl/worksheets/sheet')]
print('sheets', len(sheets))
shared = []
if 'xl/sharedStrings.xml' in names:
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns):
        shared.append(''.join(t.text or '' for t in si.iter('{%s}t' % ns['m'])))
for row in ET.fromstring(z.read(sheets[0])).find('m:sheetData', ns).findall('m:row', ns):
    cells = []
    for c in row.findall('m:c', ns):
        v = c.find('m:v', ns)
        if c.get('t') == 's':
            text = shared[int(v.text)]
        elif c.get('t') == 'inlineStr':
            text = ''.join(t.text or '' for t in c.iter('{%s}t' % ns['m']))
        else:
            text = v.text if v is not None else ''
        cells.append(c.get('r') + '=' + text)
    print('|'.join(cells))
)PY");
    // Empty lines are skipped, so the count check below sees only the sheet-count line and one
    // line per row.
    const QStringList lines = python(script, {file}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QStringLiteral("sheets 1"));
    QCOMPARE(lines.value(1), QStringLiteral("A1=员工UserID|B1=姓名|C1=手机号|D1=证件号码|E1=性别|F1=出生日期|G1=主部门|"
                                            "H1=其他部门|I1=职位|J1=级别|K1=工号|L1=城市"));
    QCOMPARE(lines.value(2), QStringLiteral("A2=1001|B2=张三|C2=13800000000|K2=A-7|L2=成都"));
    QCOMPARE(lines.value(3), QStringLiteral("B3=李四, \"引号\"|E3=1"));
    // Exactly one sheet count plus three rows: no extra rows are written and columns left unset
    // produce no cells.
    QCOMPARE(lines.size(), 4);
}

void tst_Siblings::unzip()
{
    QTemporaryDir dir;
    const QString archive = dir.path() + QStringLiteral("/house.zip");
    // The archive holds a deflated 6000-byte file, a file in a subfolder and an explicit empty
    // directory entry; success means Python printed nothing.
    QCOMPARE(python(QStringLiteral("import sys, zipfile\n"
                                   "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                                   "z.writestr('company_1001.db', b'SQLITE' * 1000)\n"
                                   "z.writestr('sub/readme.txt', '说明'.encode())\n"
                                   "z.writestr('empty/', b'')\n"
                                   "z.close()\n"),
                    {archive}),
             QString());
    int ctx = 0;
    // Empty target: next to the archive.
    QVERIFY(SiblingLibrary::call<SiblingExports::JieYaFileFn>(QStringLiteral("kv_unzip.dll"), "jieYaFile",
                                                              SiblingLibrary::Quiet, archive, QString(), &onUnpacked,
                                                              static_cast<void *>(&ctx)));
    // The callback has already run by the time call returns, and it ran exactly once.
    QCOMPARE(g_done, 1);
    QVERIFY(g_ok);
    QCOMPARE(g_context, static_cast<void *>(&ctx));
    QFile db(dir.path() + QStringLiteral("/company_1001.db"));
    QVERIFY(db.open(QIODevice::ReadOnly));
    QCOMPARE(db.readAll(), QByteArray("SQLITE").repeated(1000));
    QFile txt(dir.path() + QStringLiteral("/sub/readme.txt"));
    QVERIFY(txt.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(txt.readAll()), QStringLiteral("说明"));
    // The empty directory entry must become a real folder even though it holds no data.
    QVERIFY(QDir(dir.path() + QStringLiteral("/empty")).exists());

    // Into a named folder; a broken archive reports failure once.
    g_done = 0;
    const QString out = dir.path() + QStringLiteral("/out");
    // The call's return value is ignored here; the outcome is judged only through the callback.
    SiblingLibrary::call<SiblingExports::JieYaFileFn>(QStringLiteral("kv_unzip.dll"), "jieYaFile",
                                                      SiblingLibrary::Quiet, archive, out, &onUnpacked, nullptr);
    QCOMPARE(g_done, 1);
    QVERIFY(QFile::exists(out + QStringLiteral("/company_1001.db")));
    QFile broken(dir.path() + QStringLiteral("/broken.zip"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a zip");
    broken.close();
    g_done = 0;
    // A file that is not a zip still calls back exactly once, with ok set to false.
    SiblingLibrary::call<SiblingExports::JieYaFileFn>(QStringLiteral("kv_unzip.dll"), "jieYaFile",
                                                      SiblingLibrary::Quiet, broken.fileName(), out, &onUnpacked,
                                                      nullptr);
    QCOMPARE(g_done, 1);
    QVERIFY(!g_ok);
}

void tst_Siblings::unzipRefusesEscapingEntries()
{
    QTemporaryDir dir;
    const QString archive = dir.path() + QStringLiteral("/evil.zip");
    // Builds one harmless entry plus two that would land outside the target: a parent-relative
    // path and an absolute path.
    QCOMPARE(python(QStringLiteral("import sys, zipfile\n"
                                   "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                   "z.writestr('good.txt', b'ok')\n"
                                   "zi = zipfile.ZipInfo('../escaped.txt')\n"
                                   "z.writestr(zi, b'bad')\n"
                                   "zi = zipfile.ZipInfo('/abs.txt')\n"
                                   "z.writestr(zi, b'bad')\n"
                                   "z.close()\n"),
                    {archive}),
             QString());
    const QString target = dir.path() + QStringLiteral("/in");
    SiblingLibrary::call<SiblingExports::JieYaFileFn>(QStringLiteral("kv_unzip.dll"), "jieYaFile",
                                                      SiblingLibrary::Quiet, archive, target, &onUnpacked, nullptr);
    QCOMPARE(g_done, 1);
    QVERIFY(!g_ok);
    QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/escaped.txt")));
    // Even the harmless entry must be absent, so a rejected archive leaves no partial output in
    // the target.
    QVERIFY(!QFile::exists(target + QStringLiteral("/good.txt")));
}

// QTEST_MAIN with QtWidgets in use creates a QApplication, which the windows opened in these tests
// need.
QTEST_MAIN(tst_Siblings)
#include "tst_siblings.moc"
