// Module start: from loading the module and `init` through "APP_ManagerCenter"
// to the home page painted with the server's data (company, cities and the
// banner list shown), against the real platform server on loopback. The
// baseline makes the same three requests ("workcenter/companyInfo",
// "tongyong/managerbanner", "Mcitys/getcityposts" as the page sends them)
// with a bare QNetworkAccessManager, in parallel, and parses the replies.
// Each measurement runs in a child process of its own, logged in before its
// timer starts; module and baseline alternate.
//
//   bench_start [runs]                   run the comparison (default 5)
//   bench_start --module <base url>      one module start, as the child
//   bench_start --bare <base url>        one baseline, as the child
#include "Base_URL.h"
#include "DataCenter.h"
#include "DemoSession.h"
#include "MainWindow.h"
#include "ManagerModule.h"
#include "PlatformServer.h"

#include "CommonSignalTool.h"
#include "CustomTabWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Finds the module's home page by class name among the widgets under DataCenter::KVTabBar, so no
// header of that class is needed. Gives nullptr until the tab bar exists and a page of that class
// has been added.
QWidget *homePage()
{
    if (!DataCenter::KVTabBar)
        return nullptr;
    for (QWidget *w : DataCenter::KVTabBar->findChildren<QWidget *>()) {
        if (w->inherits("ManagerMainPageWidget"))
            return w;
    }
    return nullptr;
}

bool painted(QWidget *page)
{
    // Counts the page as painted only when all three replies have left a mark: a non-empty
    // nameLabel, a label_citys text containing a fixed fragment, and at least one QLabel inside
    // adsWidget. A missing child means not yet painted.
    auto *name = page->findChild<QLabel *>(QStringLiteral("nameLabel"));
    auto *cities = page->findChild<QLabel *>(QStringLiteral("label_citys"));
    QWidget *ads = page->findChild<QWidget *>(QStringLiteral("adsWidget"));
    return name && !name->text().isEmpty() && cities && cities->text().contains(QStringLiteral("个（")) && ads &&
           !ads->findChildren<QLabel *>().isEmpty();
}

int runModule(const QString &base)
{
    // Login runs before the timer starts, so its round trip is in neither measure. A failure exits
    // with 1, which the parent reports as a failed run.
    if (!DemoSession::login(base))
        return 1;
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    // Gives the window's first show time to finish before timing starts.
    DemoSession::wait(50);
    QElapsedTimer t;
    t.start();
    ManagerModule module(QCoreApplication::applicationDirPath());
    QString error;
    if (!module.load(&error))
        return 1;
    // The phase stamps share the same timer; they go to stderr, because the parent reads the total
    // from stdout.
    const double loaded = t.nsecsElapsed() / 1e6;
    module.init(&window);
    window.setModule(&module);
    const double inited = t.nsecsElapsed() / 1e6;
    window.openManagerCenter();
    const double opened = t.nsecsElapsed() / 1e6;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    // Polls every millisecond for the painted state. The forced repaint puts the final paint
    // inside the measured time.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *page = homePage();
        if (page && page->isVisible() && painted(page)) {
            page->repaint();
            loop.quit();
        }
    });
    // After 30 s without a painted page the loop exits with 1 and the run fails, rather than
    // leaving it to the parent's 60 s limit.
    QTimer::singleShot(30000, &loop, [&] { loop.exit(1); });
    poll.start();
    if (loop.exec() != 0)
        return 1;
    std::fprintf(stderr, "phases: library loaded at %.1f ms, init done at %.1f ms, page built at %.1f ms\n", loaded,
                 inited, opened);
    std::printf("%.3f\n", t.nsecsElapsed() / 1e6);
    return 0;
}

int runBare(const QString &base)
{
    if (!DemoSession::login(base))
        return 1;
    QElapsedTimer t;
    t.start();
    QNetworkAccessManager manager;
    // Counts the outstanding replies; the loop quits when the third finishes, in whatever order
    // they arrive.
    int left = 3;
    bool ok = true;
    QEventLoop loop;
    for (const QString &url :
         {Base_URL::workcenter_companyInfo(), Base_URL::tongyong_managerbanner(), Base_URL::mcitys_getcityposts()}) {
        QNetworkRequest req{QUrl(url)};
        // Session headers and the cookie are copied so the baseline requests carry the same
        // session as the module's. The cookie may be stored either as a cookie list or as a raw
        // string.
        for (auto it = DataCenter::HttpHeadMap.cbegin(); it != DataCenter::HttpHeadMap.cend(); ++it)
            req.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
        req.setRawHeader("dump", "3");
        if (DataCenter::CookieVar.userType() == qMetaTypeId<QList<QNetworkCookie>>())
            req.setHeader(QNetworkRequest::CookieHeader, DataCenter::CookieVar);
        else if (!DataCenter::CookieVar.toString().isEmpty())
            req.setRawHeader("Cookie", DataCenter::CookieVar.toString().toUtf8());
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        QNetworkReply *reply = manager.post(req, QByteArray());
        QObject::connect(reply, &QNetworkReply::finished, [&, reply] {
            const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
            // A single reply whose code is not 200, or whose body is not JSON (which gives 0),
            // fails the whole baseline.
            ok = ok && doc.object().value(QStringLiteral("code")).toInt() == 200;
            reply->deleteLater();
            if (--left == 0)
                loop.quit();
        });
    }
    // There is no time-out here: a reply that never finishes leaves this child to the parent's 60
    // s limit.
    loop.exec();
    if (!ok)
        return 1;
    std::printf("%.3f\n", t.nsecsElapsed() / 1e6);
    return 0;
}

double child(const QString &mode, const QString &base)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // Runs this same program with exactly two arguments, so main() sends it to runModule() or
    // runBare(). The result is -1 on a time-out or a non-zero exit, otherwise the last stdout line
    // as a number.
    p.start(QCoreApplication::applicationFilePath(), {mode, base});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        std::fprintf(stderr, "bench_start: %s run failed: %s\n", qPrintable(mode),
                     p.readAllStandardError().constData());
        return -1;
    }
    const QByteArray err = p.readAllStandardError();
    const int at = err.indexOf("phases:");
    if (at >= 0)
        std::printf("  %s\n", err.mid(at, err.indexOf('\n', at) - at).constData());
    // trimmed() drops the final newline, so last() is the printed total even if other lines came
    // before it.
    return p.readAllStandardOutput().trimmed().split('\n').last().toDouble();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // Takes the upper middle for an even count: {4, 1, 3, 2} sorts to {1, 2, 3, 4}, and index 4/2
    // = 2 gives 3. An empty list gives 0.
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child modes are checked first, so a child never starts a server of its own.
    if (args.size() == 3 && args.at(1) == QLatin1String("--module"))
        return runModule(args.at(2));
    if (args.size() == 3 && args.at(1) == QLatin1String("--bare"))
        return runBare(args.at(2));

    // A count below 1 or a non-number becomes 1 ("abc" gives 0, and qMax(1, 0) = 1); with no
    // argument the count is 5.
    const int runs = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 5;
    // Set in this process's environment, which each child started through QProcess inherits.
    qputenv("KV_BIN_DIR", QCoreApplication::applicationDirPath().toLocal8Bit());
    PlatformServer server;
    if (!server.start()) {
        std::fprintf(stderr, "bench_start: the platform server did not start\n%s\n", qPrintable(server.output()));
        return 2;
    }
    std::vector<double> module, bare;
    // One of each first, not counted: the server's and the disk's caches warm.
    child(QStringLiteral("--bare"), server.baseUrl());
    child(QStringLiteral("--module"), server.baseUrl());
    // Each run takes one module and one baseline in turn. Any single failure ends the comparison
    // with exit 1.
    for (int i = 0; i < runs; ++i) {
        const double m = child(QStringLiteral("--module"), server.baseUrl());
        const double b = child(QStringLiteral("--bare"), server.baseUrl());
        if (m < 0 || b < 0)
            return 1;
        module.push_back(m);
        bare.push_back(b);
        std::printf("run %d: module %.1f ms, baseline %.1f ms\n", i + 1, m, b);
    }
    const double mm = median(module), bm = median(bare);
    const auto ms = std::minmax_element(module.begin(), module.end());
    const auto bs = std::minmax_element(bare.begin(), bare.end());
    std::printf("\n%-44s %12s %12s %7s  %s\n", "measure", "module", "baseline", "ratio", "target");
    std::printf("%-44s %9.1f ms %9.1f ms %7.2f  %s\n", "start to home page painted (median)", mm, bm, mm / bm,
                "<= 1.50");
    std::printf("%-44s %5.0f-%.0f ms %5.0f-%.0f ms\n",
                QStringLiteral("  spread over %1 runs").arg(runs).toUtf8().constData(), *ms.first, *ms.second,
                *bs.first, *bs.second);
    // Exits 0 only when the module median is at most 1.5 times the baseline median: 30 ms against
    // 24 ms gives 1.25 and passes.
    return mm / bm <= 1.5 ? 0 : 1;
}
