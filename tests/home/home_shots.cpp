// Not a test: screenshots of the home page's dialogs against a running
// platform server, as a user would see them.
// usage: home_shots <server base url> <output folder>
#include "AcountPasswordCheckWidget.h"
#include "AcountSet_CompanyView.h"
#include "CommonAddWidget.h"
#include "DataCenter.h"
#include "DemoSession.h"
#include "EditManagerMessageWidget.h"
#include "HostSettings.h"
#include "PersonOrDepartmentChooseWidget.h"
#include "PersonOrDepartmentItemView.h"
#include "UserMessage_DataSqlTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <cstdio>

// Every screenshot below follows a fixed wait, so a slow server can leave an image of a page that
// is still loading.
static void wait(int ms)
{
    DemoSession::wait(ms);
}

// The longest gap between two ticks of a 10 ms timer: how long the window
// would not have answered.
struct Pause
{
    // This timer ticks every 10 ms while the event loop is free; a busy loop delays the ticks.
    QTimer timer;
    QElapsedTimer clock;
    // last is the clock reading at the previous tick.
    qint64 last = 0;
    // worst is the largest gap between ticks seen so far.
    qint64 worst = 0;
    Pause()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // Ticks at 10 ms and then at 260 ms give a gap of 250, which becomes worst if it is
            // the largest.
            worst = qMax(worst, clock.elapsed() - last);
            last = clock.elapsed();
        });
        // The clock starts with last at 0, so the first gap is measured from construction.
        clock.start();
        timer.start();
    }
    void report(const char *what)
    {
        // The time since the last tick also counts, so a stall still going on at report time shows
        // up.
        std::printf("%s: longest pause of the event loop %lld ms\n", what, qMax(worst, clock.elapsed() - last));
        std::fflush(stdout);
    }
};

// One server base is used for all four roles, so each kind of request goes to the same server.
static void pointAt(const QString &base)
{
    HostSettings::AppServerBase = base;
    HostSettings::SoftServerBase = base;
    HostSettings::ApiServerBase = base;
    HostSettings::HelpServerBase = base;
}

// The content sits in a shaded, titled CommonAddWidget shown at w×h, and the caller closes it with
// closeWidget().
static CommonAddWidget *frame(const QString &title, int w, int h, QWidget *content)
{
    auto *f = new CommonAddWidget(nullptr, QStringLiteral("main"), true);
    f->resizeContent(w, h);
    f->setTitleAndShade(title, nullptr, QColor(0, 0, 0, 30), 1, true);
    f->setContentWidget(0, content);
    f->show();
    return f;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: home_shots <server base url> <output folder>\n");
        return 2;
    }
    const QString base = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    // mkpath creates any missing parent folders and succeeds if the folder already exists.
    QDir().mkpath(out);
    // A failed login exits with 1, while a usage error exits with 2.
    if (!DemoSession::login(base))
        return 1;

    // Company settings (300 photos with the large seed).
    Pause settingsPause;
    CommonAddWidget *settings = frame(QStringLiteral("公司设置"), 712, 692, new AcountSet_CompanyView(nullptr));
    // settingsPause was created before the view, so its report covers construction plus this wait.
    wait(2500);
    settingsPause.report("company settings");
    settings->grab().save(out + QStringLiteral("/company-settings.png"));
    // The photo screenshot is taken only when a scroll area named "scrollArea" exists.
    if (auto *area = settings->findChild<QScrollArea *>(QStringLiteral("scrollArea"))) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        wait(1500);
        settings->grab().save(out + QStringLiteral("/company-settings-photos.png"));
    }
    settings->closeWidget();

    // The same with the server gone (a port nobody listens on), then back.
    const QString liveBase = HostSettings::AppServerBase;
    // Nothing listens on this local port, so the view's requests fail.
    pointAt(QStringLiteral("http://127.0.0.1:18129/"));
    auto *offline = new AcountSet_CompanyView(nullptr);
    CommonAddWidget *offlineFrame = frame(QStringLiteral("公司设置"), 712, 692, offline);
    wait(1500);
    offlineFrame->grab().save(out + QStringLiteral("/company-settings-offline.png"));
    // The live server is restored before the reload click, so the reload reaches it.
    pointAt(liveBase);
    if (auto *reload = offline->findChild<QPushButton *>(QStringLiteral("pushButton_reload")))
        reload->click();
    wait(2000);
    offlineFrame->grab().save(out + QStringLiteral("/company-settings-reloaded.png"));
    offlineFrame->closeWidget();

    // The password re-check with its placeholder.
    CommonAddWidget *password = frame(QStringLiteral("验证密码"), 400, 200, new AcountPasswordCheckWidget(nullptr));
    wait(300);
    password->grab().save(out + QStringLiteral("/password-check.png"));
    password->closeWidget();

    // The edit form with a chosen photo.
    auto *editor = new EditManagerMessageWidget(nullptr);
    CommonAddWidget *edit = frame(QStringLiteral("修改公司信息"), 600, 600, editor);
    wait(1500);
    // A plain 800×560 image is saved as a JPEG in the output folder and then handed to the editor
    // as a licence photo.
    QImage photo(800, 560, QImage::Format_RGB32);
    photo.fill(QColor(60, 140, 200));
    const QString photoPath = out + QStringLiteral("/chosen-qualification.jpg");
    photo.save(photoPath);
    editor->addPhotoFile(photoPath, EditManagerMessageWidget::LicencePhotos);
    wait(1500);
    edit->grab().save(out + QStringLiteral("/company-edit-with-photo.png"));
    edit->closeWidget();

    // The chooser, one level down with two departments ticked.
    auto *chooser = new PersonOrDepartmentChooseWidget(nullptr, true);
    CommonAddWidget *choose = frame(QStringLiteral("选择指定部门"), 700, 550, chooser);
    chooser->setChooseType(0, true, 0);
    wait(1000);
    // Every item that can open further is opened, one level down.
    for (PersonOrDepartmentItemView *v : chooser->itemViews()) {
        if (v->hasDownControl())
            v->findChild<QPushButton *>(QStringLiteral("pushButton_down"))->click();
    }
    wait(1000);
    int ticked = 0;
    for (PersonOrDepartmentItemView *v : chooser->itemViews()) {
        // Only the first two items with statisticsswitch equal to 0 are ticked; fewer get ticked
        // if fewer qualify.
        if (ticked < 2 && v->itemData().statisticsswitch == 0) {
            v->findChild<QCheckBox *>(QStringLiteral("checkBox"))->click();
            ++ticked;
        }
    }
    wait(300);
    choose->grab().save(out + QStringLiteral("/chooser.png"));
    choose->closeWidget();
    wait(100);

    // People of the largest department (2,000 with the large seed).
    auto *people = new PersonOrDepartmentChooseWidget(nullptr, true);
    CommonAddWidget *choosePeople = frame(QStringLiteral("选择人员"), 700, 550, people);
    people->setChooseType(1, true, 0);
    wait(1000);
    for (PersonOrDepartmentItemView *v : people->itemViews()) {
        if (v->hasDownControl())
            v->findChild<QPushButton *>(QStringLiteral("pushButton_down"))->click();
    }
    wait(1000);
    PersonOrDepartmentItemView *largest = nullptr;
    for (PersonOrDepartmentItemView *v : people->itemViews()) {
        // The expandable item with the most members wins; on a tie the earlier item is kept.
        if (v->hasDownControl() && (!largest || v->itemData().memberCount > largest->itemData().memberCount))
            largest = v;
    }
    // Starting the measurement here leaves out the waits above.
    Pause choosePause; // from the click into the department on
    if (largest) {
        QElapsedTimer opened;
        opened.start();
        largest->findChild<QPushButton *>(QStringLiteral("pushButton_down"))->click();
        // With 2,000 members, expected is kRowBatch unless the batch is larger; a department
        // smaller than one batch expects memberCount rows.
        const int expected = qMin(PersonOrDepartmentChooseBase::kRowBatch, largest->itemData().memberCount);
        // The loop polls every 20 ms and gives up after 10 s; the timing line prints either way.
        while (people->itemViews().size() < expected && opened.elapsed() < 10000)
            wait(20);
        std::printf("chooser: %d members listed %d rows after %lld ms\n", int(people->items().size()),
                    int(people->itemViews().size()), opened.elapsed());
    }
    wait(500);
    choosePause.report("chooser");
    // The screenshot is saved even when no expandable department was found.
    choosePeople->grab().save(out + QStringLiteral("/chooser-largest-department.png"));
    choosePeople->closeWidget();
    wait(100);
    return 0;
}
