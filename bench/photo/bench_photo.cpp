// Compresses a generated 6000 x 4000 camera-like JPEG (EXIF orientation 6)
// to at most 204800 bytes, with our compressor and with ImageMagick doing
// the same job, each in a child process of its own so wall time and peak
// memory are measured alike. Prints medians, the time ratio ours/convert
// (goal <= 1.0), output sizes and dimensions.
//
//   bench_photo [runs]            run the comparison (default 3 runs)
//   bench_photo --ours <src> <out> one compression, used as the child
//   bench_photo --generate <path>  writes the source picture, as a child
//
// Everything heavy runs in children: a child started by posix_spawn
// inherits the parent's peak resident size in its own figure, so the
// parent stays small.
#include "CameraJpeg.h"
#include "PhotoCompression.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

struct RunResult
{
    bool ok = false;
    double ms = 0;
    long maxRssKb = 0;
};

RunResult runChild(const QStringList &argv)
{
    std::vector<QByteArray> storage;
    std::vector<char *> args;
    for (const QString &a : argv)
        storage.push_back(a.toLocal8Bit());
    for (QByteArray &s : storage)
        args.push_back(s.data());
    args.push_back(nullptr);

    RunResult r;
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return r;
    int status = 0;
    struct rusage usage = {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return r;
    r.ms = clock.nsecsElapsed() / 1e6;
    r.maxRssKb = usage.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int runOurs(const QString &source, const QString &out)
{
    PhotoCompression job;
    job.setParameters(source, QVariant(), 204800, out, 1.0);
    QString result;
    QObject::connect(&job, &PhotoCompression::compression_address, [&](const QString &a, const QVariant &) { result = a; });
    job.startCompression();
    return result == out ? 0 : 1;
}

QString describe(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.read().size();
    return QStringLiteral("%1 bytes, %2 x %3").arg(QFileInfo(path).size()).arg(size.width()).arg(size.height());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--ours"))
        return runOurs(args.at(2), args.at(3));
    if (args.size() == 3 && args.at(1) == QLatin1String("--generate")) {
        QFile f(args.at(2));
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        f.write(CameraJpeg::withOrientation(CameraJpeg::scene(6000, 4000, 5), 6, 92));
        return 0;
    }

    const int runs = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 3;
    const QString convert = QStringLiteral("/usr/bin/convert");
    if (!QFileInfo::exists(convert)) {
        std::fprintf(stderr, "bench_photo: %s is missing (apt-get install imagemagick)\n", qPrintable(convert));
        return 2;
    }

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("camera.jpg"));
    if (!runChild({app.applicationFilePath(), QStringLiteral("--generate"), source}).ok) {
        std::fprintf(stderr, "bench_photo: could not write the source picture\n");
        return 2;
    }
    std::printf("source: 6000 x 4000 stored, EXIF orientation 6, %lld bytes\n",
                static_cast<long long>(QFileInfo(source).size()));

    const QString ours = dir.filePath(QStringLiteral("ours.jpg"));
    const QString theirs = dir.filePath(QStringLiteral("convert.jpg"));
    std::vector<double> oursMs, theirsMs;
    long oursRss = 0, theirsRss = 0;
    for (int i = 0; i < runs; ++i) {
        QFile::remove(ours);
        QFile::remove(theirs);
        const RunResult a = runChild({app.applicationFilePath(), QStringLiteral("--ours"), source, ours});
        const RunResult b = runChild({convert, source, QStringLiteral("-auto-orient"), QStringLiteral("-resize"),
                                      QStringLiteral("1920x1080"), QStringLiteral("-define"),
                                      QStringLiteral("jpeg:extent=200kb"), theirs});
        if (!a.ok || !b.ok) {
            std::fprintf(stderr, "bench_photo: a run failed (ours %d, convert %d)\n", a.ok, b.ok);
            return 1;
        }
        oursMs.push_back(a.ms);
        theirsMs.push_back(b.ms);
        oursRss = std::max(oursRss, a.maxRssKb);
        theirsRss = std::max(theirsRss, b.maxRssKb);
        std::printf("run %d: ours %.0f ms, convert %.0f ms\n", i + 1, a.ms, b.ms);
    }
    const double o = median(oursMs);
    const double t = median(theirsMs);
    std::printf("ours:    median %.0f ms, peak memory %.1f MB, output %s\n", o, oursRss / 1024.0, qPrintable(describe(ours)));
    std::printf("convert: median %.0f ms, peak memory %.1f MB, output %s\n", t, theirsRss / 1024.0,
                qPrintable(describe(theirs)));
    std::printf("time ratio ours/convert: %.2f (goal <= 1.0)\n", t > 0 ? o / t : 0.0);
    std::printf("memory ratio ours/convert: %.2f\n", theirsRss > 0 ? double(oursRss) / theirsRss : 0.0);
    const bool fits = QFileInfo(ours).size() <= 204800;
    std::printf("ours within 204800 bytes: %s\n", fits ? "yes" : "no");
    return fits ? 0 : 1;
}
