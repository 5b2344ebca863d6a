// List containers, chips, the waiting overlay and the one-line request
// helper, the picture label and the picture viewer.
#include "AddNewTagWidget.h"
#include "ApplicationItemChooseView.h"
#include "ChoosePeople_Item.h"
#include "CustomListWidget.h"
#include "DataCenter.h"
#include "FakeServer.h"
#include "HostSettings.h"
#include "ImageShowLabel.h"
#include "PageRequest.h"
#include "PhotoShowWidget.h"
#include "QProgressIndicator.h"
#include "ScrollListWidget.h"
#include "WaitingOverlay.h"
#include <QNetworkAccessManager>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Builds one list row as a parentless label with a fixed minimum height, so the list tests can add
// up row heights; the container it is inserted into becomes its parent.
QWidget *row(int height, const QString &text = QStringLiteral("行"))
{
    auto *w = new QLabel(text);
    w->setMinimumHeight(height);
    return w;
}

// Encodes a solid-colour image of the given size as PNG bytes in memory, used both as a body for
// the fake server and as file contents on disk.
QByteArray pngBytes(int w, int h, QColor color = Qt::darkCyan)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// Produces a JPEG of pseudo-random pixels. The fixed seed gives the same bytes on every run, and
// the noise keeps the encoded file large even at quality 95, which the shrinking test needs.
QByteArray noisyJpeg(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps modulo 2^32 by the language rules, so this step is well
            // defined however large the product gets.
            seed = seed * 1103515245u + 12345u;
            // Red and green take different bits of the state, and blue is a left-to-right ramp;
            // for w = 1200 and x = 600, blue is 600 * 255 / 1200 = 127.
            line[x] = qRgb((seed >> 8) & 0xFF, (seed >> 16) & 0xFF, (x * 255 / w));
        }
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return out;
}
} // namespace

// Each private slot runs as one test; a slot ending in _data supplies the rows for the slot of the
// same name without that suffix.
class TestContainers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scrollListShowsNoDataWhenEmptied();
    void customListFollowsRowsAndScroll();
    void chipsTakeColoursAndFlags_data();
    void chipsTakeColoursAndFlags();
    void chipListRemovesAndReports();
    void addTagForm();

    void overlayCoversAndCloses_data();
    void overlayCoversAndCloses();
    void pageRequestWiresOverlayAndSuccess();

    void cacheNamesStayInFolder_data();
    void cacheNamesStayInFolder();
    void pictureLabelDownloadsAndCaches();
    void pictureLabelRejectsNonImages();
    void pictureLabelShrinksLargePictures();
    void pictureLabelsShareTheirManagerAndSendTheSession();
    void lazyPictureLabelLoadsWhenShown();
    void pictureLabelNeverOpensAServerPath();
    void viewerSteppingAndRotation();
};

// Runs once before every test. Test mode points QStandardPaths at test-only locations, so wiping
// the cache and temporary folders clears earlier runs without touching a real user cache; later
// tests count server hits and rely on an empty cache.
void TestContainers::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QDir(ImageShowLabel::imageCacheFolder()).removeRecursively();
    QDir(ImageShowLabel::temporaryFolder()).removeRecursively();
}

void TestContainers::scrollListShowsNoDataWhenEmptied()
{
    ScrollListWidget list;
    list.resize(300, 400);
    QCOMPARE(list.currentPage(), 0); // waiting until the owner fills it
    QVERIFY(!list.isMoreButtonVisible());
    QCOMPARE(list.moreButton()->text(), QStringLiteral("加载更多"));

    QWidget *first = row(40, QStringLiteral("第一行"));
    QWidget *second = row(40, QStringLiteral("第二行"));
    list.insertItem(first, 0);
    list.insertItem(second, 0); // in front of the first
    // Two insertions give page 2. Removing one row keeps 2, emptying the list gives 1, and
    // clearing gives 1 again, so the page value does not simply follow count().
    QCOMPARE(list.currentPage(), 2);
    QCOMPARE(list.count(), 2);
    // The rows sit in a QVBoxLayout that is the first item of their parent widget's layout; the
    // index checks confirm that inserting at 0 put the second row ahead of the first.
    auto *box = qobject_cast<QVBoxLayout *>(first->parentWidget()->layout()->itemAt(0)->layout());
    QVERIFY(box);
    QCOMPARE(box->indexOf(second), 0);
    QCOMPARE(box->indexOf(first), 1);

    // QPointer nulls itself when the widget is destroyed, which lets QTRY_VERIFY wait out the
    // deferred deletion below.
    QPointer<QWidget> guard(first);
    list.removeItem(first);
    QCOMPARE(list.currentPage(), 2);
    list.removeItem(second);
    QCOMPARE(list.currentPage(), 1);
    QTRY_VERIFY(!guard); // deleted later
    // Once the list is empty, the placeholder label is found by its object name.
    auto *noData = list.findChild<QLabel *>(QStringLiteral("noDataLabel"));
    QCOMPARE(noData->text(), QStringLiteral("暂无数据"));

    // Without an index, the rows are added through insertItem's default position, and then both
    // are dropped by clearItems.
    list.insertItem(row(30));
    list.insertItem(row(30));
    list.clearItems();
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.currentPage(), 1);

    // Once the button is made visible, each click must emit moreClick exactly once.
    QSignalSpy more(&list, &ScrollListWidget::moreClick);
    list.setMoreButtonVisible(true);
    list.moreButton()->click();
    QCOMPARE(more.count(), 1);
}

void TestContainers::customListFollowsRowsAndScroll()
{
    CustomListWidget list;
    list.resize(300, 200);
    list.show();
    // Waiting for the window to be exposed gives the viewport and scroll bar real geometry; before
    // that, the scroll range could stay at zero.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy bar(&list, &CustomListWidget::haveScrollBarChange);
    QSignalSpy top(&list, &CustomListWidget::hasScrollToTop);

    QWidget *a = row(60);
    list.addItemWidget(a);
    // Unlike ScrollListWidget, this list reports page 2 after a single row, and clearItems at the
    // end resets it to 0.
    QCOMPARE(list.currentPage(), 2);
    // The row's size hint is taken from the widget's minimum height of 60.
    QCOMPARE(list.listWidget()->item(0)->sizeHint().height(), 60);
    QCOMPARE(bar.count(), 0);

    // A row follows its widget's height.
    a->resize(300, 90);
    // Resizing the widget alone must update the item's size hint, with no call to the list.
    QCOMPARE(list.listWidget()->item(0)->sizeHint().height(), 90);
    list.addItemWidget(row(60));
    QCOMPARE(bar.count(), 0); // 150 of 200
    // Inserting at index 0 pushes the first widget to index 1, and the total height of 60 + 90 +
    // 60 is what first exceeds the viewport.
    list.addItemWidget(row(60), 0);
    QCOMPARE(list.itemWidgets().at(1), a);
    QCOMPARE(bar.count(), 1); // 210 of 200
    QCOMPARE(bar.last().at(0).toBool(), true);
    list.addItemWidget(row(60));
    QCOMPARE(bar.count(), 1); // reported on change only

    QScrollBar *scroll = list.listWidget()->verticalScrollBar();
    // The scroll range is recomputed after layout, so the test waits for it before scrolling.
    QTRY_VERIFY(scroll->maximum() > 0);
    // Going to the bottom and back to the top while unarmed must not report reaching the top.
    scroll->setValue(scroll->maximum());
    scroll->setValue(0);
    QCOMPARE(top.count(), 0); // not armed
    // Arming allows one report of reaching the top; that report disarms it again.
    list.setScrollTopArmed(true);
    scroll->setValue(10);
    scroll->setValue(0);
    QCOMPARE(top.count(), 1);
    scroll->setValue(10);
    scroll->setValue(0);
    QCOMPARE(top.count(), 1); // disarmed until the owner arms it again

    list.clearItems();
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.currentPage(), 0);
    // With no rows, no scroll bar is needed, so the last change reported is false.
    QCOMPARE(bar.last().at(0).toBool(), false);
}

// Each row pairs a chip colour name with the expected background; a name outside red, green and
// blue keeps the blue default.
void TestContainers::chipsTakeColoursAndFlags_data()
{
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("background");
    QTest::newRow("red") << "red"
                         << "#FFC8B7";
    QTest::newRow("green") << "green"
                           << "rgb(88, 243, 200)";
    QTest::newRow("blue") << "blue"
                          << "rgb(215, 233, 255)";
    QTest::newRow("other keeps the default") << "purple"
                                             << "rgb(215, 233, 255)";
}

void TestContainers::chipsTakeColoursAndFlags()
{
    QFETCH(QString, color);
    QFETCH(QString, background);
    ApplicationItemChooseView view;
    // One chip from one map, with up to three chips per row; the colour key selects the
    // background.
    view.setHouseBookItem({{{QStringLiteral("title"), QStringLiteral("选项")}, {QStringLiteral("color"), color}}}, 3);
    QCOMPARE(view.chips().size(), 1);
    ChoosePeople_Item *chip = view.chips().first();
    QCOMPARE(chip->backColor(), background);
    // The background must also reach the chip's style sheet, not only be stored in backColor().
    QVERIFY(chip->styleSheet().contains(QStringLiteral("background-color:%1").arg(background)));
    QCOMPARE(chip->title(), QStringLiteral("选项"));
}

void TestContainers::chipListRemovesAndReports()
{
    ApplicationItemChooseView view;
    QSignalSpy heights(&view, &ApplicationItemChooseView::heightChange);
    QList<QVariantMap> maps;
    // Five maps, all with the same keys; only the first is flagged as default.
    for (int i = 0; i < 5; ++i)
        maps.append({{QStringLiteral("title"), QStringLiteral("选项%1").arg(i)},
                     {QStringLiteral("label"), QStringLiteral("选项%1").arg(i)},
                     {QStringLiteral("value"), i},
                     {QStringLiteral("defalut"), i == 0}});
    // With two chips per row, five chips make three rows; heightChange reports 26 px per row plus
    // 10 px between rows.
    view.setHouseBookItem(maps, 2);
    QCOMPARE(heights.last().at(0).toInt(), 3 * 26 + 2 * 10); // three rows of two, 10 px apart
    auto *grid = qobject_cast<QGridLayout *>(view.layout());
    QCOMPARE(grid->horizontalSpacing(), 5);
    QCOMPARE(grid->verticalSpacing(), 10);

    // A default chip offers no removal.
    QVERIFY(view.chips().at(0)->closeButton()->isHidden());
    QVERIFY(!view.chips().at(1)->closeButton()->isHidden());

    QSignalSpy removed(&view, &ApplicationItemChooseView::deleteItemMap);
    QSignalSpy modified(&view, &ApplicationItemChooseView::modifyItem);
    // Closing the third chip emits its map and removes it. Later maps shift down, so index 2 now
    // holds the next option, and four chips in two rows give 2 * 26 + 10 = 62.
    view.chips().at(2)->closeButton()->click();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(0).toMap().value(QStringLiteral("title")).toString(), QStringLiteral("选项2"));
    QCOMPARE(view.items().size(), 4);
    QCOMPARE(view.items().at(2).value(QStringLiteral("title")).toString(), QStringLiteral("选项3"));
    QCOMPARE(heights.last().at(0).toInt(), 2 * 26 + 10);

    // The edit button emits modifyItem with that chip's map; index 1 still holds value 1 because
    // the removal was at a later index.
    view.chips().at(1)->editButton()->click();
    QCOMPARE(modified.first().at(0).toMap().value(QStringLiteral("value")).toInt(), 1);

    // A new map is appended at the end and gets a chip, bringing the count back to five.
    view.insertHouseBookItemMap({{QStringLiteral("title"), QStringLiteral("新选项")}});
    QCOMPARE(view.items().last().value(QStringLiteral("title")).toString(), QStringLiteral("新选项"));
    QCOMPARE(view.chips().size(), 5);
}

void TestContainers::addTagForm()
{
    AddNewTagWidget form;
    QCOMPARE(form.lineEdit()->placeholderText(), QStringLiteral("请输入要添加的标签名"));
    QSignalSpy sure(&form, &AddNewTagWidget::sureClick);
    QSignalSpy closed(&form, &AddNewTagWidget::closeWidget);
    form.setText(QStringLiteral("朝南"));
    // The buttons are found by object name; sure and cancel each emit once, and cancel leaves the
    // entered text unchanged.
    form.findChild<QPushButton *>(QStringLiteral("pushButton_sure"))->click();
    form.findChild<QPushButton *>(QStringLiteral("pushButton_cancel"))->click();
    QCOMPARE(sure.count(), 1);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(form.text(), QStringLiteral("朝南"));
    // The unit label stays hidden until setUnit gives it text.
    QVERIFY(form.findChild<QLabel *>(QStringLiteral("label_unit"))->isHidden());
    form.setUnit(QStringLiteral("平米"));
    QVERIFY(!form.findChild<QLabel *>(QStringLiteral("label_unit"))->isHidden());
}

void TestContainers::overlayCoversAndCloses_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("parentSize");
    QTest::addColumn<QSize>("coveredSize");
    QTest::addColumn<QString>("shadeStyle");
    QTest::addColumn<QColor>("spinner");
    QTest::addColumn<QColor>("word");
    QTest::newRow("dark") << true << QSize(800, 500) << QSize(800, 500) << "background-color:rgba(0,0,0,70);border:0px;"
                          << QColor(Qt::white) << QColor(Qt::white);
    QTest::newRow("light") << false << QSize(800, 500) << QSize(800, 500)
                           << "background-color:rgba(0,0,0,0);border:0px;" << QColor(Qt::lightGray) << QColor(Qt::gray);
    // A parent not laid out yet is given a usable size first.
    QTest::newRow("tiny parent") << true << QSize(60, 80) << QSize(1000, 650)
                                 << "background-color:rgba(0,0,0,70);border:0px;" << QColor(Qt::white)
                                 << QColor(Qt::white);
    // A parent 60 px wide but 400 px tall keeps its size, so the tiny parent above is enlarged to
    // 1000 x 650 for more than its narrow width alone.
    QTest::newRow("narrow but tall") << true << QSize(60, 400) << QSize(60, 400)
                                     << "background-color:rgba(0,0,0,70);border:0px;" << QColor(Qt::white)
                                     << QColor(Qt::white);
}

void TestContainers::overlayCoversAndCloses()
{
    QFETCH(bool, dark);
    QFETCH(QSize, parentSize);
    QFETCH(QSize, coveredSize);
    QFETCH(QString, shadeStyle);
    QFETCH(QColor, spinner);
    QFETCH(QColor, word);
    QWidget page;
    page.resize(parentSize);
    page.show();
    // show() returns the spinner it created; a QPointer detects its later deletion.
    QPointer<QProgressIndicator> overlay = WaitingOverlay::show(&page, dark, QStringLiteral("添加中..."));
    QVERIFY(overlay);
    QCOMPARE(page.size(), coveredSize);
    // The shade is a QPushButton found by object name that covers the parent's whole rect, so
    // clicks on the page land on it while the overlay is up.
    QPointer<QPushButton> shade = page.findChild<QPushButton *>(QStringLiteral("waitingOverlayShade"));
    QVERIFY(shade);
    QCOMPARE(shade->geometry(), page.rect());
    QCOMPARE(shade->styleSheet(), shadeStyle);
    QCOMPARE(shade->focusPolicy(), Qt::NoFocus);
    QVERIFY(shade->isVisible());
    // The spinner is a fixed 300 x 130 and is centred on the covered area; both sides use
    // QRect::center, so the same integer rounding applies.
    QCOMPARE(overlay->size(), QSize(300, 130));
    QCOMPARE(overlay->geometry().center(), QRect(QPoint(0, 0), coveredSize).center());
    QVERIFY(overlay->isAnimated());
    QCOMPARE(overlay->color(), spinner);
    QCOMPARE(overlay->waitWord(), QStringLiteral("添加中..."));
    QCOMPARE(overlay->waitWordColor(), word);

    // close() must emit stop on the spinner once; the spinner and the shade are then deleted
    // later, hence QTRY.
    QSignalSpy stopped(overlay.data(), &QProgressIndicator::stop);
    WaitingOverlay::close(overlay);
    QCOMPARE(stopped.count(), 1);
    QTRY_VERIFY(!overlay);
    QTRY_VERIFY(!shade);
    // The QPointer is null by now, so this second call passes a null spinner.
    WaitingOverlay::close(overlay); // closing twice is harmless
}

void TestContainers::pageRequestWiresOverlayAndSuccess()
{
    FakeServer fake;
    QVERIFY(fake.start());
    // The reply is held back 300 ms so the overlay can be seen before the answer arrives.
    fake.on(QStringLiteral("omp/demo"),
            FakeServer::delayed(FakeServer::envelope(QJsonObject{{QStringLiteral("n"), 7}}), 300));
    QWidget page;
    page.resize(600, 400);
    page.show();
    QJsonValue received;
    // The request is parented to the page and given a success callback plus a dark overlay cover
    // that carries the waiting text.
    NetRequestObjecet *request = PageRequest::create(
        &page, [&](const QJsonValue &v) { received = v; }, PageRequest::dark(&page, QStringLiteral("加载中...")));
    QCOMPARE(request->parent(), &page);
    QSignalSpy finished(request, &NetRequestObjecet::loadFinish);
    request->request(fake.baseUrl() + QStringLiteral("omp/demo"), QVariantMap(), 1, 0);
    // The overlay appears as soon as the request is sent, before any reply.
    QPointer<QProgressIndicator> overlay = page.findChild<QProgressIndicator *>(QStringLiteral("waitingOverlay"));
    QVERIFY(overlay);
    QCOMPARE(overlay->waitWord(), QStringLiteral("加载中..."));
    QVERIFY(finished.wait(5000));
    // The callback receives the envelope's data object, here holding n = 7.
    QCOMPARE(received.toObject().value(QStringLiteral("n")).toInt(), 7);
    QTRY_VERIFY(!overlay);
    QTRY_VERIFY(!page.findChild<QPushButton *>(QStringLiteral("waitingOverlayShade")));

    // A failed call closes the overlay as well; no cover means no overlay.
    fake.on(QStringLiteral("omp/broken"), FakeServer::envelope(QJsonValue::Null, 500, QStringLiteral("失败")));
    bool called = false;
    NetRequestObjecet *failing = PageRequest::create(
        &page, [&](const QJsonValue &) { called = true; }, PageRequest::light(&page));
    failing->disableAlert();
    QSignalSpy failed(failing, &NetRequestObjecet::loadFinish);
    failing->request(fake.baseUrl() + QStringLiteral("omp/broken"), QVariantMap(), 1, 0);
    QVERIFY(failed.wait(5000));
    // On failure, loadFinish still fires, but the success callback is never run.
    QVERIFY(!called);
    QTRY_VERIFY(!page.findChild<QProgressIndicator *>(QStringLiteral("waitingOverlay")));
    // Without a cover argument, create() shows no overlay at all.
    PageRequest::create(&page);
    QVERIFY(!page.findChild<QProgressIndicator *>(QStringLiteral("waitingOverlay")));
}

void TestContainers::cacheNamesStayInFolder_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("suffix");
    // Each row is an address plus the suffix the cache name must end with; the plain case shows an
    // upper-case extension coming out lower-case.
    QTest::newRow("plain") << "http://img.example.com/a/b/photo.JPG"
                           << ".jpg";
    QTest::newRow("climbing path") << "http://h/x/../../../../etc/passwd.png?x=1"
                                   << ".png";
    // Encoded, backslashed or malformed endings keep no suffix; an empty expected suffix makes
    // endsWith always pass.
    QTest::newRow("encoded separators") << "http://h/..%2F..%2Fboot.ini"
                                        << "";
    QTest::newRow("backslashes") << "http://h/a\\..\\..\\evil.bmp\\"
                                 << "";
    QTest::newRow("odd suffix") << "http://h/pic.j/p/g?"
                                << "";
}

void TestContainers::cacheNamesStayInFolder()
{
    QFETCH(QString, url);
    QFETCH(QString, suffix);
    // The name must be a single path component; joining it to the cache folder must leave the file
    // directly inside that folder.
    const QString name = ImageShowLabel::cacheFileName(url);
    QVERIFY(!name.contains(QLatin1Char('/')));
    QVERIFY(!name.contains(QLatin1Char('\\')));
    QVERIFY(!name.contains(QLatin1String("..")));
    QVERIFY(name.endsWith(suffix));
    const QString path = QDir(ImageShowLabel::imageCacheFolder()).filePath(name);
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(ImageShowLabel::imageCacheFolder()).absoluteFilePath());
    QCOMPARE(ImageShowLabel::cacheFileName(url), name); // stable, so the cache is found again
}

void TestContainers::pictureLabelDownloadsAndCaches()
{
    FakeServer fake;
    QVERIFY(fake.start());
    fake.on(QStringLiteral("pics/head.png"), FakeServer::raw(pngBytes(80, 60), 200, "image/png"));
    ImageShowLabel label;
    label.resize(160, 120);
    // A fresh label already counts as having a picture, yet has no image path.
    QVERIFY(label.hasPicture()); // the default picture (or nothing) until loaded
    QCOMPARE(label.imagePath(), QString());
    QSignalSpy started(&label, &ImageShowLabel::startLoad);
    QSignalSpy saved(&label, &ImageShowLabel::downloadPicSuccess);
    QSignalSpy shown(&label, &ImageShowLabel::backImgSize);

    // Without a scheme the address is taken as http.
    const QString address = fake.baseUrl().mid(7) + QStringLiteral("pics/head.png");
    label.loadUrl(address);
    QCOMPARE(started.count(), 1);
    QCOMPARE(label.url(), QStringLiteral("http://") + address);
    // backImgSize carries the decoded picture size, 80 x 60 as served.
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(shown.first().at(0).toSize(), QSize(80, 60));
    QCOMPARE(saved.count(), 1);
    // downloadPicSuccess carries the cached file's path, which must lie in the cache folder and
    // become the label's image path.
    const QString file = saved.first().at(0).toString();
    QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(ImageShowLabel::imageCacheFolder()).absoluteFilePath());
    QCOMPARE(label.imagePath(), file);

    // A second label finds the file in the cache and asks nobody.
    ImageShowLabel again;
    QSignalSpy againShown(&again, &ImageShowLabel::photoLoadFinish);
    again.loadUrl(QStringLiteral("http://") + address);
    QCOMPARE(againShown.count(), 1);
    // The server still counts a single hit, so the second label was served from the cache.
    QCOMPARE(fake.count(QStringLiteral("pics/head.png")), 1);

    QSignalSpy clicks(&again, &ImageShowLabel::leftClick);
    QSignalSpy doubles(&again, &ImageShowLabel::doubleClick);
    QTest::mouseClick(&again, Qt::LeftButton);
    QTest::mouseDClick(&again, Qt::LeftButton);
    // At least one click is required rather than exactly one, because the double click that
    // follows may add further clicks.
    QVERIFY(clicks.count() >= 1);
    QCOMPARE(doubles.count(), 1);
}

void TestContainers::pictureLabelRejectsNonImages()
{
    FakeServer fake;
    QVERIFY(fake.start());
    fake.on(QStringLiteral("pics/fake.jpg"), FakeServer::raw("<html>404 页面不存在</html>", 200));
    fake.on(QStringLiteral("pics/gone.jpg"), FakeServer::raw("", 404));
    // One address returns an HTML body with status 200, the other an empty 404; both must finish
    // without success and leave nothing in the cache.
    for (const QString &path : {QStringLiteral("pics/fake.jpg"), QStringLiteral("pics/gone.jpg")}) {
        ImageShowLabel label;
        QSignalSpy finished(&label, &ImageShowLabel::downloadPicFinish);
        QSignalSpy saved(&label, &ImageShowLabel::downloadPicSuccess);
        const QString url = fake.baseUrl() + path;
        label.loadUrl(url);
        QVERIFY(finished.wait(5000));
        QCOMPARE(saved.count(), 0);
        QCOMPARE(label.imagePath(), QString()); // still the default picture
        // The cache path is rebuilt from the same URL through cacheFileName to prove that no file
        // was written.
        QVERIFY(!QFileInfo::exists(ImageShowLabel::imageCacheFolder() + QLatin1Char('/') +
                                   ImageShowLabel::cacheFileName(url)));
    }
}

void TestContainers::pictureLabelShrinksLargePictures()
{
    FakeServer fake;
    QVERIFY(fake.start());
    const QByteArray big = noisyJpeg(1200, 900);
    // The noisy body must exceed the threshold, otherwise no compression would be triggered.
    QVERIFY(big.size() > 307200);
    fake.on(QStringLiteral("ads/banner.jpg"), FakeServer::raw(big, 200, "image/jpeg"));
    ImageShowLabel label;
    label.setCompressionThreshold(307200);
    label.setMode(0);
    label.resize(400, 200);
    QSignalSpy shown(&label, &ImageShowLabel::photoLoadFinish);
    label.loadUrl(fake.baseUrl() + QStringLiteral("ads/banner.jpg"));
    // The long timeout leaves room to recompress a 1200 x 900 picture.
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 15000);
    const QFileInfo copy(label.imagePath());
    // The recompressed copy goes to the temporary folder with an "again_" prefix and must fit
    // within the threshold.
    QCOMPARE(copy.absolutePath(), QFileInfo(ImageShowLabel::temporaryFolder()).absoluteFilePath());
    QVERIFY(copy.fileName().startsWith(QLatin1String("again_")));
    QVERIFY(copy.size() <= 307200);
    QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(400, 200)); // mode 0 fills the label
}

void TestContainers::pictureLabelsShareTheirManagerAndSendTheSession()
{
    FakeServer fake;
    QVERIFY(fake.start());
    fake.on(QStringLiteral("pics/a.png"), FakeServer::raw(pngBytes(10, 10), 200, "image/png"));
    fake.on(QStringLiteral("pics/b.png"), FakeServer::raw(pngBytes(10, 10), 200, "image/png"));
    FakeServer other;
    QVERIFY(other.start());
    other.on(QStringLiteral("ad.png"), FakeServer::raw(pngBytes(10, 10), 200, "image/png"));
    // These settings are globals that persist across tests, so the old base is saved here and
    // restored at the end.
    const QString appBase = HostSettings::AppServerBase;
    HostSettings::AppServerBase = fake.baseUrl();
    DataCenter::HttpHeadMap = QVariantMap{{QStringLiteral("token"), QStringLiteral("t-123")}};
    DataCenter::CookieVar = QStringLiteral("sid=abc");

    // A label per picture, one network manager for all (not one thread each).
    QList<ImageShowLabel *> labels;
    // Two hundred labels are created, and none gets its own QNetworkAccessManager child.
    for (int i = 0; i < 200; ++i)
        labels << new ImageShowLabel;
    QCOMPARE(ImageShowLabel::sharedManager(), ImageShowLabel::sharedManager());
    QCOMPARE(labels.first()->findChildren<QNetworkAccessManager *>().size(), 0);

    ImageShowLabel own, foreign;
    QSignalSpy ownDone(&own, &ImageShowLabel::downloadPicFinish);
    QSignalSpy foreignDone(&foreign, &ImageShowLabel::downloadPicFinish);
    own.loadUrl(fake.baseUrl() + QStringLiteral("pics/a.png"));
    foreign.loadUrl(other.baseUrl() + QStringLiteral("ad.png"));
    QTRY_COMPARE(ownDone.count(), 1);
    QTRY_COMPARE(foreignDone.count(), 1);
    qDeleteAll(labels);
    // The platform's own server gets the session; nobody else does.
    const FakeServer::Request mine = fake.requestsTo(QStringLiteral("pics/a.png")).value(0);
    // Only the server matching AppServerBase receives the token header and the cookie.
    QCOMPARE(mine.header(QStringLiteral("token")), QStringLiteral("t-123"));
    QCOMPARE(mine.header(QStringLiteral("cookie")), QStringLiteral("sid=abc"));
    const FakeServer::Request theirs = other.requestsTo(QStringLiteral("ad.png")).value(0);
    QCOMPARE(theirs.header(QStringLiteral("token")), QString());
    QCOMPARE(theirs.header(QStringLiteral("cookie")), QString());
    // Restoring the globals keeps later tests free of this session.
    HostSettings::AppServerBase = appBase;
    DataCenter::HttpHeadMap.clear();
    DataCenter::CookieVar = QVariant();
}

void TestContainers::lazyPictureLabelLoadsWhenShown()
{
    FakeServer fake;
    QVERIFY(fake.start());
    fake.on(QStringLiteral("pics/lazy.png"), FakeServer::raw(pngBytes(30, 20), 200, "image/png"));
    QWidget holder;
    auto *label = new ImageShowLabel(&holder);
    label->setLazy(true);
    QSignalSpy shown(label, &ImageShowLabel::backImgSize);
    label->loadUrl(fake.baseUrl() + QStringLiteral("pics/lazy.png"));
    // A lazy label only records the address: nothing is pending to the server while the parent is
    // hidden, as the zero count after 100 ms shows.
    QVERIFY(label->isLoadPending());
    QTest::qWait(100);
    QCOMPARE(fake.count(QStringLiteral("pics/lazy.png")), 0);
    // Showing the parent starts the pending load, which then hits the server once.
    holder.show();
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(shown.first().at(0).toSize(), QSize(30, 20));
    QCOMPARE(fake.count(QStringLiteral("pics/lazy.png")), 1);
}

void TestContainers::pictureLabelNeverOpensAServerPath()
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.png"));
    // A real image file is written, so a label that wrongly opened it would succeed visibly.
    QVERIFY(QImage(pngBytes(12, 12).isEmpty() ? QSize(1, 1) : QSize(12, 12), QImage::Format_RGB32).save(secret));
    // The list covers a bare local path, a file URL, a relative path, a drive-letter path and a
    // UNC share; each must be refused outright, with no path, no url and nothing pending.
    for (const QString &address : {secret, QStringLiteral("file://") + secret, QStringLiteral("./secret.png"),
                                   QStringLiteral("C:/Windows/secret.png"), QStringLiteral("\\\\host\\share\\x.png")}) {
        ImageShowLabel label;
        label.loadUrl(address);
        QTest::qWait(20);
        QVERIFY2(label.imagePath().isEmpty(), qPrintable(address));
        QCOMPARE(label.url(), QString());
        QVERIFY(!label.isLoadPending());
    }
    // A local path is not a web location, while an https URL is. A scheme-less address passes only
    // for a known host name, and the same name followed by further labels is refused, so the check
    // is not a prefix match.
    QVERIFY(!ImageShowLabel::isWebLocation(secret));
    QVERIFY(ImageShowLabel::isWebLocation(QStringLiteral("https://x/y.png")));
    QVERIFY(ImageShowLabel::isWebLocation(QStringLiteral("img.kvhome.cn/a.png")));
    QVERIFY(!ImageShowLabel::isWebLocation(QStringLiteral("img.kvhome.cn.evil/a.png")));
}

void TestContainers::viewerSteppingAndRotation()
{
    QTemporaryDir dir;
    QStringList photos;
    for (int i = 0; i < 3; ++i) {
        const QString path = dir.filePath(QStringLiteral("p%1.png").arg(i));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(pngBytes(200 + i * 10, 100));
        photos << path;
    }
    PhotoShowWidget viewer;
    QCOMPARE(viewer.windowTitle(), QStringLiteral("图片浏览"));
    // Three photos, starting at index 1.
    viewer.setPhotos(photos, 1);
    auto *last = viewer.findChild<QPushButton *>(QStringLiteral("pushButton_last"));
    auto *next = viewer.findChild<QPushButton *>(QStringLiteral("pushButton_next"));
    QCOMPARE(viewer.currentIndex(), 1);
    next->click();
    QCOMPARE(viewer.currentIndex(), 2);
    // At the last photo the next button is disabled; at the first, the previous button is.
    QVERIFY(!next->isEnabled());
    last->click();
    last->click();
    QCOMPARE(viewer.currentIndex(), 0);
    QVERIFY(!last->isEnabled());

    QSignalSpy rotated(&viewer, &PhotoShowWidget::clickRotatePhoto);
    // Rotate emits the current index and path, and the viewer's rotation becomes 90.
    viewer.findChild<QPushButton *>(QStringLiteral("pushButton_rotate"))->click();
    QCOMPARE(rotated.count(), 1);
    QCOMPARE(rotated.first().at(0).toInt(), 0);
    QCOMPARE(rotated.first().at(1).toString(), photos.at(0));
    QCOMPARE(viewer.rotation(), 90);

    viewer.setDownloadFolder(dir.filePath(QStringLiteral("saved")));
    // Downloading twice into the same folder keeps the first file and names the second copy with a
    // (1) suffix.
    viewer.findChild<QPushButton *>(QStringLiteral("pushButton_download"))->click();
    viewer.findChild<QPushButton *>(QStringLiteral("pushButton_download"))->click();
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("saved/p0.png"))));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("saved/p0(1).png")))); // never overwritten
}

// QTEST_MAIN creates the application object and runs every slot; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestContainers)
#include "tst_containers.moc"
