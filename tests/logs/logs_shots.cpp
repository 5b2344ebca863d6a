// Not a test: screenshots of the operation log and the fishing log against a
// running platform server, as a user sees them.
// usage: logs_shots <server base url> <output folder>
#include "AddDiaoYuHouseTypeChooseWidget.h"
#include "CommonAddWidget.h"
#include "DemoSession.h"
#include "DiaoYuLogListWidget.h"
#include "DiaoYuLogsListItemView.h"
#include "LogListWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <cstdio>

// Delegates to DemoSession::wait and is used between steps so that replies and repaints land
// before each grab.
static void wait(int ms) { DemoSession::wait(ms); }

// Returns the first visible top-level widget of type W, or nullptr when none is shown; it finds
// the pop-up frame that showMoreHistory opens.
template <class W>
static W *topLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<W *>(w); found && found->isVisible())
            return found;
    }
    return nullptr;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The arguments are checked after QApplication is built; the program exits with 2 when they
    // are missing and with 1 when login fails.
    if (argc < 3) {
        std::fprintf(stderr, "usage: logs_shots <server base url> <output folder>\n");
        return 2;
    }
    const QString base = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    // mkpath also creates any missing parent folders, so a fresh output path works.
    QDir().mkpath(out);
    if (!DemoSession::login(base))
        return 1;

    // The operation log, then filtered to house views.
    auto *log = new LogListWidget(nullptr);
    log->resize(1180, 720);
    log->show();
    wait(2500);
    log->grab().save(out + QStringLiteral("/log-list.png"));
    // The search click is what sends the changed type filter; the tests treat index 2 as the
    // house-view type.
    log->findChild<QComboBox *>(QStringLiteral("comboBox_type"))->setCurrentIndex(2);
    log->findChild<QPushButton *>(QStringLiteral("pushButton_search"))->click();
    wait(1500);
    log->grab().save(out + QStringLiteral("/log-filtered.png"));
    delete log;

    // The fishing log with one house's viewing records open.
    auto *fishing = new DiaoYuLogListWidget(nullptr);
    fishing->resize(1180, 720);
    fishing->show();
    wait(2500);
    fishing->grab().save(out + QStringLiteral("/fishing-log.png"));
    // Picks the row with the largest fished list so the more-records pop-up has the most to show;
    // on a tie the earlier row is kept.
    DiaoYuLogsListItemView *most = nullptr;
    for (DiaoYuLogsListItemView *row : fishing->rowViews()) {
        if (!most || row->itemData().fished.size() > most->itemData().fished.size())
            most = row;
    }
    if (most) {
        fishing->showMoreHistory(most->itemData());
        wait(800);
        // Falls back to grabbing the whole window when no CommonAddWidget is visible, so the file
        // is written either way.
        if (auto *frame = topLevel<CommonAddWidget>())
            frame->grab().save(out + QStringLiteral("/fishing-more-records.png"));
        else
            fishing->window()->grab().save(out + QStringLiteral("/fishing-more-records.png"));
        // Closes every CommonAddWidget frame, visible or not, before the chooser shot.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *frame = qobject_cast<CommonAddWidget *>(w))
                frame->closeWidget();
        }
        wait(300);
    }

    // The decoy type chooser under its button.
    fishing->findChild<QPushButton *>(QStringLiteral("pushButton_diaoYu_add"))->click();
    wait(500);
    if (AddDiaoYuHouseTypeChooseWidget *chooser = fishing->typeChooser())
        chooser->grab().save(out + QStringLiteral("/fishing-type-chooser.png"));
    delete fishing;
    // A short wait lets pending events run before exit.
    wait(100);
    return 0;
}
