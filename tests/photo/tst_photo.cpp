// Photo compression (size fit, orientation, naming, quality steps, worker
// thread) and the parallel photo upload, against the scripted server and
// against the real platform server.
#include "CameraJpeg.h"

#include "AlertProbe.h"
#include "DataCenter.h"
#include "FakeServer.h"
#include "PhotoCompression.h"
#include "PhotosUploadObject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

using Photo = PhotosUploadObject::PhotosModel;

namespace {

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // A failure here marks the test failed but returns only from this helper, so the caller keeps
    // running.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), qint64(data.size()));
}

// Runs one job on the calling thread and returns its single result.
QString compress(PhotoCompression &job)
{
    // The spy is attached before starting, so an emit made inside startCompression on this thread
    // is still caught.
    QSignalSpy spy(&job, &PhotoCompression::compression_address);
    job.startCompression();
    // If the signal did not fire exactly once, a marker text is returned that matches no path, so
    // the caller's comparison fails and shows the count.
    if (spy.count() != 1)
        return QStringLiteral("<emitted %1 times>").arg(spy.count());
    return spy.first().at(0).toString();
}

bool isRed(QRgb px)
{
    // Loose thresholds accept the red square after JPEG loss, scaling and the scene's noise.
    return qRed(px) > 180 && qGreen(px) < 90 && qBlue(px) < 90;
}

Photo photo(const QString &path, int type = 0)
{
    Photo p;
    p.type = type;
    // Title is the last path component, e.g. "up_a.jpg" for a local file.
    p.title = QFileInfo(path).fileName();
    p.path = path;
    return p;
}

} // namespace

class TestPhoto : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void smallAndIconFilesPassThrough_data();
    void smallAndIconFilesPassThrough();
    void unreadablePictureFallsBackToSource();
    void cameraPictureIsFittedThenFitsTheLimit();
    void orientationIsApplied_data();
    void orientationIsApplied();
    void takenNamesGetCopySuffix();
    void givesUpAfterDivisorSeven();
    void runsOnWorkerThreadWithOwnerWiring();

    void webAddressesUploadNothing();
    void localPhotosUploadInParallel();
    void failedUploadsStillCount();

    void realServerStoresAndServesUpload();

private:
    // The directory is valid only if creation succeeded, which initTestCase checks.
    QTemporaryDir m_dir;
    QStringList m_outputs; // generated files to remove after each test
    // Records the path and returns it unchanged, so it can wrap a call. Files written outside
    // m_dir, under temporaryFolder, are removed in cleanup this way.
    QString tracked(const QString &path)
    {
        m_outputs << path;
        return path;
    }
};

void TestPhoto::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestPhoto::cleanup()
{
    // Removes every tracked output, then forgets them so the next test starts with an empty list.
    for (const QString &path : qAsConst(m_outputs))
        QFile::remove(path);
    m_outputs.clear();
    AlertProbe::closeAll();
}

void TestPhoto::smallAndIconFilesPassThrough_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bytes");
    // 150 KB is under the 200 KB limit: nothing to do.
    QTest::newRow("150 KB photo") << "small.jpg" << 150 * 1024;
    // Icons are never touched, whatever their size.
    QTest::newRow("large icon") << "logo.ico" << 400 * 1024;
}

void TestPhoto::smallAndIconFilesPassThrough()
{
    QFETCH(QString, name);
    QFETCH(int, bytes);
    QByteArray data = CameraJpeg::withOrientation(CameraJpeg::scene(200, 150), 1);
    // Pads the JPEG up to the row's size: 150 * 1024 = 153600 stays under the 204800 limit, while
    // the icon row's 409600 exceeds it and must still pass through.
    data.append(QByteArray(bytes - data.size(), '\0')); // readers ignore trailing bytes
    const QString path = m_dir.filePath(name);
    writeFile(path, data);

    PhotoCompression job;
    // Arguments are the source path, a value handed back with the result, the byte limit, an empty
    // output path and 1.0.
    job.setParameters(path, QStringLiteral("tag"), 204800, QString(), 1.0);
    QCOMPARE(compress(job), path);
    // An invalid size shows that no scaling step ran.
    QVERIFY(!job.firstScaledSize().isValid());
}

void TestPhoto::unreadablePictureFallsBackToSource()
{
    const QString path = m_dir.filePath(QStringLiteral("broken.jpg"));
    // 307200 bytes is over the limit but cannot be decoded, so the job falls back to returning the
    // source path.
    writeFile(path, QByteArray(300 * 1024, 'x'));
    PhotoCompression job;
    job.setParameters(path, 1, 204800, QString(), 1.0);
    QCOMPARE(compress(job), path);
}

void TestPhoto::cameraPictureIsFittedThenFitsTheLimit()
{
    const QString path = m_dir.filePath(QStringLiteral("camera6000.jpg"));
    writeFile(path, CameraJpeg::withOrientation(CameraJpeg::scene(6000, 4000, 4), 1));
    QVERIFY(QFileInfo(path).size() > 204800);

    PhotoCompression job;
    job.setParameters(path, 42, 204800, QString(), 1.0);
    const QString out = tracked(compress(job));
    // The fit follows the height: 4000 scaled to 1080 gives 6000 * 1080 / 4000 = 1620.
    QCOMPARE(job.firstScaledSize(), QSize(1620, 1080));
    // With no output path given, the result goes to temporaryFolder under the source's base name
    // plus "_com.jpg".
    QCOMPARE(out, PhotoCompression::temporaryFolder() + QStringLiteral("/camera6000_com.jpg"));
    QVERIFY2(QFileInfo(out).size() <= 204800, qPrintable(QString::number(QFileInfo(out).size())));
    QCOMPARE(QImageReader(out).format(), QByteArray("jpeg"));
    QCOMPARE(QImageReader(out).size(), QSize(1620, 1080));
}

void TestPhoto::orientationIsApplied_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("marker"); // where the stored top-left corner must end up (0/1 per axis)
    QTest::newRow("as stored") << 1 << QSize(1620, 1080) << QPoint(0, 0);
    QTest::newRow("rotate 180") << 3 << QSize(1620, 1080) << QPoint(1, 1);
    // After rotation, 3000 x 2000 becomes 2000 x 3000; fitted to 1080 high that is 2000 * 1080 /
    // 3000 = 720 wide. A 90° clockwise turn moves the stored top-left corner to the top right.
    QTest::newRow("rotate 90") << 6 << QSize(720, 1080) << QPoint(1, 0);
    QTest::newRow("rotate 270") << 8 << QSize(720, 1080) << QPoint(0, 1);
}

void TestPhoto::orientationIsApplied()
{
    QFETCH(int, orientation);
    QFETCH(QSize, size);
    QFETCH(QPoint, marker);
    QImage image = CameraJpeg::scene(3000, 2000, 8);
    // The 300 px square shrinks by 1080 / 2000 to about 162 px, so a point 8 px in from the corner
    // stays well inside it.
    QPainter(&image).fillRect(0, 0, 300, 300, Qt::red);
    const QString path = m_dir.filePath(QStringLiteral("oriented%1.jpg").arg(orientation));
    writeFile(path, CameraJpeg::withOrientation(image, orientation, 95));

    PhotoCompression job;
    job.setParameters(path, 0, 204800, QString(), 1.0);
    const QString out = tracked(compress(job));
    QCOMPARE(job.firstScaledSize(), size);
    const QImage result(out);
    QCOMPARE(result.size(), size);
    const int inset = 8;
    const QPoint corner(marker.x() ? result.width() - inset : inset, marker.y() ? result.height() - inset : inset);
    const QPoint opposite(marker.x() ? inset : result.width() - inset, marker.y() ? inset : result.height() - inset);
    QVERIFY2(isRed(result.pixel(corner)), "the stored top-left corner is not where the camera showed it");
    // The opposite corner must not be red, which shows the image was turned rather than filled.
    QVERIFY(!isRed(result.pixel(opposite)));
}

void TestPhoto::takenNamesGetCopySuffix()
{
    // The process id keeps names apart between runs, since temporaryFolder is shared outside
    // m_dir.
    const QString base = QStringLiteral("tst_copy_%1").arg(QCoreApplication::applicationPid());
    const QString path = m_dir.filePath(base + QStringLiteral(".jpg"));
    writeFile(path, CameraJpeg::withOrientation(CameraJpeg::scene(1600, 1200, 10), 1, 97));
    QVERIFY(QFileInfo(path).size() > 204800);
    const QString folder = PhotoCompression::temporaryFolder();
    QDir().mkpath(folder);
    const QString first = tracked(folder + QLatin1Char('/') + base + QStringLiteral("_com.jpg"));
    // Any existing file at the "_com" name is enough to force a new name; its content need not be
    // a picture.
    writeFile(first, "earlier result");

    PhotoCompression job;
    job.setParameters(path, 0, 204800, QString(), 1.0);
    const QString second = tracked(compress(job));
    // "_copy" is inserted before the extension.
    QCOMPARE(second, folder + QLatin1Char('/') + base + QStringLiteral("_com_copy.jpg"));
    QVERIFY(!QImage(second).isNull());

    // A third run must not overwrite the second picture, which its owner
    // may not have uploaded yet.
    PhotoCompression again;
    again.setParameters(path, 0, 204800, QString(), 1.0);
    const QString third = tracked(compress(again));
    // Each further clash appends another "_copy", and the earlier file is left untouched.
    QCOMPARE(third, folder + QLatin1Char('/') + base + QStringLiteral("_com_copy_copy.jpg"));
    QFile earlier(first);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier result"));
}

void TestPhoto::givesUpAfterDivisorSeven()
{
    // An unreachable limit walks every step: divisors 1, 3, 5, 7, then stops
    // with the picture at a seventh of the box.
    const QString path = m_dir.filePath(QStringLiteral("noise.jpg"));
    writeFile(path, CameraJpeg::withOrientation(CameraJpeg::scene(1400, 1000, 40), 1, 95));
    const QString out = m_dir.filePath(QStringLiteral("given.jpg"));
    PhotoCompression job;
    // A 1000-byte limit cannot be met. The explicit output path puts the result in m_dir, and it
    // is returned even though the limit was missed.
    job.setParameters(path, 0, 1000, out, 1.0);
    QCOMPARE(compress(job), out);
    // 1400 x 1000 already fits the 1620 x 1080 box, so the first step keeps the full size.
    QCOMPARE(job.firstScaledSize(), QSize(1400, 1000));
    // box / 7 is 200 x 142; keeping the aspect ratio gives 198 x 142.
    QCOMPARE(QImage(out).size(), QSize(1400, 1000).scaled(QSize(1400 / 7, 1000 / 7), Qt::KeepAspectRatio));
    QCOMPARE(QImage(out).size(), QSize(198, 142));
}

void TestPhoto::runsOnWorkerThreadWithOwnerWiring()
{
    const QString path = m_dir.filePath(QStringLiteral("threaded.jpg"));
    writeFile(path, CameraJpeg::withOrientation(CameraJpeg::scene(2400, 1600, 6), 1, 95));

    QObject owner;
    QString result;
    QVariant value;
    Qt::HANDLE handlerThread = nullptr;
    auto *thread = new QThread;
    auto *job = new PhotoCompression;
    // The map passed here comes back as the signal's second argument.
    job->setParameters(path, QVariantMap{{QStringLiteral("tag"), 3}}, 204800, QString(), 1.0);
    job->moveToThread(thread);
    // The job starts only when the worker thread runs, so the work happens off the main thread.
    QObject::connect(thread, &QThread::started, job, &PhotoCompression::startCompression);
    QObject::connect(job, &PhotoCompression::compression_address, &owner, [&](const QString &a, const QVariant &v) {
        result = a;
        value = v;
        handlerThread = QThread::currentThreadId();
    });
    // The thread quits as soon as the result is out.
    QObject::connect(job, &PhotoCompression::compression_address, thread, &QThread::quit);
    // If the owner is destroyed first, the job is stopped and the thread quits; here the owner
    // outlives the job.
    QObject::connect(&owner, &QObject::destroyed, job, &PhotoCompression::stopCompresssion);
    QObject::connect(&owner, &QObject::destroyed, thread, &QThread::quit);
    // The job is deleted only once its thread has finished.
    QObject::connect(thread, &QThread::finished, job, &QObject::deleteLater);
    QSignalSpy finished(thread, &QThread::finished);
    thread->start();
    // QTRY spins the event loop so the queued handler can run.
    QTRY_VERIFY_WITH_TIMEOUT(!result.isEmpty(), 20000);
    // The thread may already have finished by the time the result is seen, so the wait is needed
    // only otherwise.
    QVERIFY(finished.count() == 1 || finished.wait(5000));
    tracked(result);
    QCOMPARE(handlerThread, QThread::currentThreadId());
    QCOMPARE(value.toMap().value(QStringLiteral("tag")).toInt(), 3);
    QVERIFY(result.endsWith(QLatin1String("/threaded_com.jpg")));
    QVERIFY(QFileInfo(result).size() <= 204800);
    delete thread;
}

void TestPhoto::webAddressesUploadNothing()
{
    FakeServer fake;
    QVERIFY(fake.start());
    QList<Photo> list{photo(QStringLiteral("http://img.example.com/a.jpg"), 1),
                      photo(QStringLiteral("https://img.example.com/b.png"), 2), photo(QString(), 3)};
    list[0].url = QStringLiteral("kept");
    PhotosUploadObject uploader;
    QSignalSpy all(&uploader, &PhotosUploadObject::photosUpFinish);
    QSignalSpy single(&uploader, &PhotosUploadObject::singlePhotoUpFinish);
    uploader.upload(list, fake.baseUrl() + QStringLiteral("app/upphoto"));
    // The finish signal fires inside upload() itself, with every entry reported unchanged.
    QCOMPARE(all.count(), 1); // at once, without waiting for anything
    const auto reported = all.first().at(0).value<QList<Photo>>();
    QCOMPARE(reported.size(), 3);
    QCOMPARE(reported.at(0).url, QStringLiteral("kept"));
    QCOMPARE(reported.at(1).path, QStringLiteral("https://img.example.com/b.png"));
    QCOMPARE(reported.at(2).type, 3);
    // The single-photo signal stays silent for a list of three.
    QCOMPARE(single.count(), 0);
    QTest::qWait(50);
    // The wait gives any stray request time to reach the server before the count is checked.
    QCOMPARE(fake.count(QStringLiteral("app/upphoto")), 0);
}

void TestPhoto::localPhotosUploadInParallel()
{
    FakeServer fake;
    QVERIFY(fake.start());
    fake.on(QStringLiteral("app/upphoto"), [](const FakeServer::Request &r) {
        const QString name = r.parts.value(QStringLiteral("file")).filename;
        // Each reply is held 300 ms, so both uploads must be counted before either answer arrives,
        // proving they run in parallel.
        return FakeServer::delayed(FakeServer::envelope(QJsonValue::Null, 200, QStringLiteral("127.0.0.1/up/") + name),
                                   300);
    });
    const QString a = m_dir.filePath(QStringLiteral("up_a.jpg"));
    const QString b = m_dir.filePath(QStringLiteral("up_b.jpg"));
    writeFile(a, CameraJpeg::withOrientation(CameraJpeg::scene(64, 48), 1));
    writeFile(b, CameraJpeg::withOrientation(CameraJpeg::scene(48, 64), 1));

    QList<Photo> list{photo(a, 1), photo(QStringLiteral("http://img.example.com/old.jpg"), 1), photo(b, 2)};
    list[2].isNew = true;
    PhotosUploadObject uploader;
    QSignalSpy all(&uploader, &PhotosUploadObject::photosUpFinish);
    // Extra fields are sent as separate multipart parts on every request.
    uploader.upload(list, fake.baseUrl() + QStringLiteral("app/upphoto"), {{QStringLiteral("type"), "11"}});
    // Both are on the wire before the first answer comes back.
    QTRY_COMPARE(fake.count(QStringLiteral("app/upphoto")), 2);
    QCOMPARE(all.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(all.count(), 1, 10000);

    const auto reported = all.first().at(0).value<QList<Photo>>();
    QCOMPARE(reported.at(0).url, QStringLiteral("http://127.0.0.1/up/up_a.jpg"));
    QCOMPARE(reported.at(1).url, QString());
    // The web entry keeps an empty url, and address() falls back to its path.
    QCOMPARE(reported.at(1).address(), QStringLiteral("http://img.example.com/old.jpg"));
    QCOMPARE(reported.at(2).url, QStringLiteral("http://127.0.0.1/up/up_b.jpg"));
    // isNew and type are carried through unchanged.
    QVERIFY(reported.at(2).isNew);
    QCOMPARE(reported.at(2).type, 2);
    for (const FakeServer::Request &r : fake.requestsTo(QStringLiteral("app/upphoto"))) {
        QCOMPARE(r.method, QStringLiteral("POST"));
        QCOMPARE(r.parts.value(QStringLiteral("type")).content, QByteArray("11"));
        QVERIFY(!r.parts.value(QStringLiteral("file")).content.isEmpty());
    }
}

void TestPhoto::failedUploadsStillCount()
{
    FakeServer fake;
    QVERIFY(fake.start());
    fake.on(QStringLiteral("app/upphoto"), [](const FakeServer::Request &r) {
        if (r.parts.value(QStringLiteral("file")).filename == QLatin1String("refused.jpg"))
            return FakeServer::delayed(FakeServer::envelope(QJsonValue::Null, 500, QStringLiteral("存储已满")), 200);
        return FakeServer::envelope(QJsonValue::Null, 200, QStringLiteral("http://127.0.0.1/up/ok.jpg"));
    });
    const QString ok = m_dir.filePath(QStringLiteral("ok.jpg"));
    const QString refused = m_dir.filePath(QStringLiteral("refused.jpg"));
    writeFile(ok, CameraJpeg::withOrientation(CameraJpeg::scene(64, 48), 1));
    writeFile(refused, CameraJpeg::withOrientation(CameraJpeg::scene(64, 48), 1));

    AlertProbe probe(AlertProbe::Know);
    {
        // A refused upload and a file that cannot be read both end their request.
        PhotosUploadObject uploader;
        QSignalSpy all(&uploader, &PhotosUploadObject::photosUpFinish);
        // The third file does not exist, so its upload fails before any answer.
        uploader.upload({photo(ok), photo(refused), photo(m_dir.filePath(QStringLiteral("missing.jpg")))},
                        fake.baseUrl() + QStringLiteral("app/upphoto"));
        QTRY_COMPARE_WITH_TIMEOUT(all.count(), 1, 10000);
        const auto reported = all.first().at(0).value<QList<Photo>>();
        QCOMPARE(reported.at(0).url, QStringLiteral("http://127.0.0.1/up/ok.jpg"));
        QCOMPARE(reported.at(1).url, QString());
        QCOMPARE(reported.at(2).url, QString());
        // All three count as finished, and the one finish signal fires only after the slowest of
        // them.
        QCOMPARE(uploader.finishedCount(), 3);
        // The wait checks that the finish signal is not emitted a second time.
        QTest::qWait(100);
        QCOMPARE(all.count(), 1);
    }
    // The failure alert is expected after the inner scope has destroyed the uploader.
    QVERIFY(probe.waitForAlerts(1));
    QVERIFY(probe.alertTexts().contains(QStringLiteral("上传文件失败！")));

    // With one photo the single signal carries it too.
    PhotosUploadObject one;
    QSignalSpy single(&one, &PhotosUploadObject::singlePhotoUpFinish);
    // With one photo, singlePhotoUpFinish delivers it with its type kept.
    one.upload({photo(ok, 7)}, fake.baseUrl() + QStringLiteral("app/upphoto"));
    QTRY_COMPARE_WITH_TIMEOUT(single.count(), 1, 10000);
    const Photo p = single.first().at(0).value<Photo>();
    QCOMPARE(p.type, 7);
    QCOMPARE(p.url, QStringLiteral("http://127.0.0.1/up/ok.jpg"));
}

void TestPhoto::realServerStoresAndServesUpload()
{
    const QString serverBin = qEnvironmentVariable("KV_BIN_DIR") + QStringLiteral("/kv_server");
    // The test is skipped unless the server binary exists under the directory named by KV_BIN_DIR.
    if (!QFileInfo::exists(serverBin))
        QSKIP("kv_server is not built");
    QTemporaryDir data;
    QProcess server;
    server.setProgram(serverBin);
    // Port 0 lets the server pick a free port, which it prints on standard output.
    server.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"), data.path()});
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start();
    QVERIFY(server.waitForStarted());
    QString base;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QString out = QString::fromUtf8(server.readAllStandardOutput());
            const int at = out.indexOf(QLatin1String("listening on "));
            if (at >= 0)
                base = out.mid(at + 13).section(QLatin1Char('\n'), 0, 0).trimmed();
            return !base.isEmpty();
        }(),
        120000);
    // The guard runs on every exit, including failed checks, so the process always stops and the
    // session is reset.
    auto stopServer = qScopeGuard([&] {
        server.terminate();
        if (!server.waitForFinished(3000))
            server.kill();
        // The process is terminated first and killed only if it does not exit within 3 s.
        server.waitForFinished(3000);
        DataCenter::resetSession();
    });

    QNetworkAccessManager nam;
    auto fetch = [&](QNetworkReply *reply) {
        // Blocks until the reply finishes or 20 s pass. deleteLater takes effect only later, so
        // readAll still works.
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(20000);
        reply->deleteLater();
        return reply->readAll();
    };
    QNetworkRequest login(QUrl(base + QStringLiteral("host/login")));
    login.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    const QJsonObject session = QJsonDocument::fromJson(fetch(nam.post(login, "phone=13800000000&password=123456")))
                                    .object()
                                    .value(QStringLiteral("data"))
                                    .toObject();
    QVERIFY(!session.isEmpty());
    // The session headers from the login answer go into DataCenter::HttpHeadMap, and later
    // requests copy them onto themselves.
    DataCenter::HttpHeadMap = session.value(QStringLiteral("headers")).toObject().toVariantMap();

    const QString picture = m_dir.filePath(QStringLiteral("to_server.jpg"));
    writeFile(picture, CameraJpeg::withOrientation(CameraJpeg::scene(320, 240), 6));
    PhotosUploadObject uploader;
    QSignalSpy single(&uploader, &PhotosUploadObject::singlePhotoUpFinish);
    uploader.upload({photo(picture)}, base + QStringLiteral("app/upphoto"), {{QStringLiteral("type"), "11"}});
    QTRY_COMPARE_WITH_TIMEOUT(single.count(), 1, 20000);
    const QString address = single.first().at(0).value<Photo>().url;
    // The stored address must lie under the server's uploads path.
    QVERIFY2(address.startsWith(base + QStringLiteral("uploads/")), qPrintable(address));

    // The stored address serves the same bytes back to the company's own
    // session (a reload shows it again), and nothing without one.
    QFile original(picture);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QNetworkRequest withSession{QUrl(address)};
    for (auto it = DataCenter::HttpHeadMap.cbegin(); it != DataCenter::HttpHeadMap.cend(); ++it)
        withSession.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
    const QByteArray stored = original.readAll();
    // With the session headers, the server returns the exact bytes that were uploaded.
    QCOMPARE(fetch(nam.get(withSession)), stored);
    // Without them, the answer differs from the picture.
    QVERIFY(fetch(nam.get(QNetworkRequest(QUrl(address)))) != stored);

    // A client's file name never decides where the file lands, and what is
    // not a picture is refused.
    auto rawUpload = [&](const QByteArray &filename, const QByteArray &content) {
        // The body is built by hand so the file name is sent exactly as given, path parts
        // included.
        QByteArray body = "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + filename +
                          "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n--XyZ--\r\n";
        QNetworkRequest req(QUrl(base + QStringLiteral("app/upphoto")));
        req.setHeader(QNetworkRequest::ContentTypeHeader, "multipart/form-data; boundary=XyZ");
        for (auto it = DataCenter::HttpHeadMap.cbegin(); it != DataCenter::HttpHeadMap.cend(); ++it)
            req.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
        return QJsonDocument::fromJson(fetch(nam.post(req, body))).object();
    };
    QFile again(picture);
    QVERIFY(again.open(QIODevice::ReadOnly));
    const QJsonObject climbed = rawUpload("../../escaped.jpg", again.readAll());
    QCOMPARE(climbed.value(QStringLiteral("code")).toInt(), 200);
    QVERIFY(climbed.value(QStringLiteral("message")).toString().contains(QLatin1String("/uploads/")));
    // The upload is accepted, but no file appears under the name the client sent, neither above
    // the data directory nor in it.
    QVERIFY(!QFileInfo::exists(QDir(data.path()).filePath(QStringLiteral("../escaped.jpg"))));
    QVERIFY(!QFileInfo::exists(QDir(data.path()).filePath(QStringLiteral("escaped.jpg"))));
    const QJsonObject script = rawUpload("note.jpg", "<script>alert(1)</script>");
    // Content that is not a picture must not get code 200.
    QVERIFY(script.value(QStringLiteral("code")).toInt() != 200);
}

// QTEST_MAIN provides main and the application object for the event loop and networking used
// above.
QTEST_MAIN(TestPhoto)
#include "tst_photo.moc"
