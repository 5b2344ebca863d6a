// usage: bench_org [departments] [staff]   (defaults 2000 20000)
// Starts kv_server with --big-org on a free port, logs in as the demo
// manager and times the organization page: opening it, expanding a level of
// 200 departments, searching, exporting every staff row. A 2 ms timer
// measures the longest the GUI event loop was kept from running. The export
// is compared with writing the same rows with libxlsxwriter alone.
#include "AlertFlashWidget.h"
#include "Base_URL.h"
#include "DemoSession.h"
#include "NetRequestObjecet.h"
#include "PersonManagerLeftSearchStaffItemView.h"
#include "PersonalMangerBuMenStaffWidget.h"
#include "SiblingLibrary.h"
#include "UserMessage_DataSqlTable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <xlsxwriter.h>

#include <cstdio>
#include <functional>

namespace {

// Longest gap between two ticks of a 2 ms timer, i.e. how long the event
// loop was blocked, per phase.
class GapMeter : public QObject
{
public:
    // A precise timer, so 2 ms ticks are not coarsened and a gap reflects blocking, not timer
    // slack.
    GapMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            // Time since start(); the difference to the previous tick is the gap.
            const qint64 now = m_clock.nsecsElapsed();
            m_worst = qMax(m_worst, now - m_last);
            m_last = now;
        });
    }
    // Resets the worst value, so one meter serves several phases in turn; stopMs must follow each
    // start.
    void start()
    {
        m_worst = 0;
        m_clock.start();
        // Work done synchronously right after start() counts as a gap too.
        m_last = m_clock.nsecsElapsed();
        m_timer.start();
    }
    // Returns the worst gap in ms and leaves the meter stopped until the next start.
    double stopMs()
    {
        // The phase may end right after a long block, before a tick ran.
        m_worst = qMax(m_worst, m_clock.nsecsElapsed() - m_last);
        m_timer.stop();
        return m_worst / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    // Time of the previous tick, or of start() before the first tick.
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

// done is tested before any events are processed, so a condition that is already true returns at
// once; each round lets events run for up to 5 ms.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 120000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        // Events run only here, so every signal the page waits for is delivered inside these
        // calls.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The page with its file dialog replaced: the export writes to file, which must be set before each
// export.
class BenchPage : public PersonalMangerBuMenStaffWidget
{
public:
    QString file;

protected:
    QString chooseExportFile(const QString &) override { return file; }
};

struct Phase
{
    const char *name;
    double ms;
    double gapMs;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A non-numeric argument gives 0.
    const int depts = argc > 1 ? atoi(argv[1]) : 2000;
    const int staff = argc > 2 ? atoi(argv[2]) : 20000;
    const QString bin = QCoreApplication::applicationDirPath();
    QTemporaryDir data;
    QProcess server;
    server.setProgram(bin + QStringLiteral("/kv_server"));
    // Port 0 lets the server choose a free port, which it reports in its output after "listening
    // on ".
    server.setArguments(
        {"--port", "0", "--data-dir", data.path(), "--big-org", QStringLiteral("%1,%2").arg(depts).arg(staff)});
    QElapsedTimer seedClock;
    seedClock.start();
    server.start();
    QString base;
    QString out;
    if (!waitFor(
            [&] {
                // Output is accumulated, since the announcement may arrive split over several
                // reads.
                out += QString::fromUtf8(server.readAllStandardOutput());
                const int at = out.indexOf(QLatin1String("listening on "));
                if (at >= 0)
                    base = out.mid(at + 13).section(QLatin1Char('\n'), 0, 0).trimmed();
                // Stops on an address or on the server exiting; the later isEmpty test tells the
                // two apart, with 600 s allowed for seeding.
                return !base.isEmpty() || server.state() == QProcess::NotRunning;
            },
            600000) ||
        base.isEmpty()) {
        std::fprintf(stderr, "bench_org: server did not start: %s\n", qPrintable(out + server.readAllStandardError()));
        return 1;
    }
    // The seeding time runs up to the moment the address is read.
    std::printf("server seeded %d departments / %d staff in %.1f s\n", depts, staff, seedClock.elapsed() / 1000.0);
    if (!DemoSession::login(base))
        return 1;
    {
        auto *user = new UserMessage_DataSqlTable(nullptr);
        bool cached = false;
        QObject::connect(user, &UserMessage_DataSqlTable::allLoadFinish, [&cached] { cached = true; });
        // Loads the user cache before the page opens; the wait's result is not checked, so the
        // benchmark goes on after 60 s either way.
        user->updataSqlData(QList<int>{5, 11, 22});
        waitFor([&] { return cached; }, 60000);
    }
    SiblingLibrary::setApplicationDir(bin);

    GapMeter gap;
    QList<Phase> phases;
    QElapsedTimer t;

    // 1. Open the page: company root, top level, first page of staff.
    gap.start();
    t.start();
    auto *page = new BenchPage;
    page->resize(1400, 831);
    page->show();
    // Open ends when the root has children and the first staff page shows 10 rows.
    waitFor([&] { return page->rootItem() && page->rootItem()->childCount() > 0 && page->staffRows().size() == 10; });
    phases << Phase{"open page (top level + 10 staff)", double(t.elapsed()), gap.stopMs()};

    // 2. Expand a division of 200 departments.
    QTreeWidgetItem *big = nullptr;
    for (int i = 0; i < page->rootItem()->childCount(); ++i) {
        // The division is found by its text prefix; if several match, the last one wins.
        if (page->rootItem()->child(i)->text(0).startsWith(QStringLiteral("规模事业部1(")))
            big = page->rootItem()->child(i);
    }
    if (!big) {
        std::fprintf(stderr, "bench_org: no large division in the tree\n");
        return 1;
    }
    gap.start();
    t.start();
    big->setExpanded(true);
    // The expected count is depts / (depts / 200) - 1; with 2000 departments that is 2000 / 10 - 1
    // = 199.
    waitFor([&] { return big->childCount() >= depts / (depts / 200) - 1; });
    phases << Phase{"expand a level of 200 departments", double(t.elapsed()), gap.stopMs()};
    const int levelSize = big->childCount();

    // Select it: the right side lists its 199 sub-departments as rows.
    gap.start();
    t.start();
    page->tree()->clearSelection();
    big->setSelected(true);
    // Invoked by name, so the slot must stay invokable under that exact name.
    QMetaObject::invokeMethod(page, "updateRightView");
    // Done when every child shows as a row and a real department id is selected.
    waitFor([&] { return page->deptRows().size() == levelSize && page->staffDeptId() > 0; });
    phases << Phase{"select it (199 sub-department rows)", double(t.elapsed()), gap.stopMs()};

    // 3. Search.
    gap.start();
    t.start();
    // The text is set first because the search slot reads it from the line edit.
    page->findChild<QLineEdit *>(QStringLiteral("lineEdit_search"))->setText(QStringLiteral("规模1部1"));
    QMetaObject::invokeMethod(page, "download_searchData");
    waitFor([&] { return !page->searchRows().isEmpty(); });
    phases << Phase{"search (\"规模1部1\")", double(t.elapsed()), gap.stopMs()};
    const int hits = page->searchRows().size();

    // 4. Export every staff row of the company (root selected).
    QTemporaryDir outDir;
    page->file = outDir.filePath(QStringLiteral("all.xlsx"));
    page->tree()->clearSelection();
    page->rootItem()->setSelected(true);
    QMetaObject::invokeMethod(page, "updateRightView");
    // Root selection shows as department id -1 with the first staff page loaded; only then does
    // the export start.
    waitFor([&] { return page->staffDeptId() == -1 && page->staffRows().size() == 10; });
    gap.start();
    t.start();
    QMetaObject::invokeMethod(page, "downloadImportData");
    // Export ends when the file exists, with up to 300 s allowed.
    waitFor([&] { return QFileInfo::exists(page->file); }, 300000);
    phases << Phase{"export all staff (request + rows + writer)", double(t.elapsed()), gap.stopMs()};
    const double exportMs = phases.last().ms;

    // Baseline: the same rows written by libxlsxwriter alone.
    QJsonArray rows;
    QElapsedTimer fetchClock;
    fetchClock.start();
    {
        NetRequestObjecet request;
        bool done = false;
        // rows stays empty if loadSuccess never fires; loadFinish ends the wait in both cases.
        QObject::connect(&request, &NetRequestObjecet::loadSuccess, [&](QJsonValue v) { rows = v.toArray(); });
        QObject::connect(&request, &NetRequestObjecet::loadFinish, [&] { done = true; });
        request.request(Base_URL::omp_dept_DepartmentExport(), QVariant(), NetRequestObjecet::Get);
        waitFor([&] { return done; });
    }
    const double fetchMs = double(fetchClock.elapsed());

    // The export's own work on the same reply: rows, writer, file check.
    page->file = outDir.filePath(QStringLiteral("again.xlsx"));
    gap.start();
    t.start();
    // Feeds the same reply straight to the export's processing, so this time holds no request or
    // transfer.
    QMetaObject::invokeMethod(page, "dealImportData", Q_ARG(QJsonValue, QJsonValue(rows)));
    waitFor([&] { return QFileInfo::exists(page->file); }, 300000);
    const double clientMs = double(t.elapsed());
    const double clientGap = gap.stopMs();
    // The 17 columns of the baseline sheet, written as its first row.
    const QStringList keys{"userID",      "name",           "phone",           "certNo",    "sex",
                           "birthTime",   "mainDepartment", "otherDepartment", "position",  "level",
                           "jobNumber",   "city",           "email",           "entryDate", "siLing",
                           "recommender", "activeState"};
    t.start();
    const QString basePath = outDir.filePath(QStringLiteral("baseline.xlsx"));
    lxw_workbook *book = workbook_new(basePath.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    for (int c = 0; c < keys.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), keys.at(c).toUtf8().constData(), nullptr);
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonObject o = rows.at(r).toObject();
        for (int c = 0; c < keys.size(); ++c) {
            // Members that are missing or not strings give empty text, and empty cells are
            // skipped.
            const QString v = o.value(keys.at(c)).toString();
            if (!v.isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), v.toUtf8().constData(), nullptr);
        }
    }
    workbook_close(book);
    const double baseMs = double(t.elapsed());

    std::printf("\n%-46s %10s %14s\n", "phase", "time ms", "worst gap ms");
    for (const Phase &p : phases)
        std::printf("%-46s %10.0f %14.1f\n", p.name, p.ms, p.gapMs);
    std::printf("\nlevel expanded: %d departments; search hits: %d; export rows: %d (+ title row)\n", levelSize, hits,
                int(rows.size()));
    std::printf("export file %lld bytes; libxlsxwriter alone %.0f ms (%lld bytes)\n", QFileInfo(page->file).size(),
                baseMs, QFileInfo(basePath).size());
    std::printf("the export request alone (server + transfer + envelope) %.0f ms\n", fetchMs);
    // qMax(1.0, baseMs) keeps the ratio finite when the baseline takes under a millisecond.
    std::printf("ratio, whole export / libxlsxwriter alone: %.2f\n", exportMs / qMax(1.0, baseMs));
    std::printf("export after the reply (rows + writer + file check): %.0f ms, worst gap %.1f ms\n", clientMs,
                clientGap);
    std::printf("ratio, export after the reply / libxlsxwriter alone: %.2f (goal <= 1.5)\n",
                clientMs / qMax(1.0, baseMs));
    // The page is deleted and the server terminated, waiting up to 5 s for it to exit.
    delete page;
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
