// Not a test: screenshots of the job list and the permission editor against
// a running platform server, as a user would see them.
// usage: perm_shots <server base url> <output folder>
#include "AcountSet_JobView.h"
#include "CommonAddWidget.h"
#include "DemoSession.h"
#include "PermissionBaseWidget.h"
#include "PermissionManageWidget.h"
#include "PermissionRangeChooseWidget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <cstdio>

static void wait(int ms)
{
    DemoSession::wait(ms);
}

// Wraps content in a shown top-level CommonAddWidget with the given title and content size, and
// returns it; the caller closes it with closeWidget().
static CommonAddWidget *frame(const QString &title, int w, int h, QWidget *content)
{
    auto *f = new CommonAddWidget(nullptr, QStringLiteral("main"), true);
    f->resizeContent(w, h);
    f->setTitleAndShade(title, nullptr, QColor(0, 0, 0, 30), 1, true);
    f->setContentWidget(0, content);
    f->show();
    return f;
}

// The base window with a window opened over it: a dialog centred as the
// host's main window would place it, a drop-down where it stands.
static QImage compose(QWidget *base, QWidget *over, bool centred)
{
    QImage img = base->grab().toImage();
    QPainter p(&img);
    // A null or hidden overlay leaves the base image unchanged, so a dialog that did not open
    // gives a plain screenshot.
    if (over && over->isVisible()) {
        // Centred: a 400 by 300 dialog over a 900 by 700 base lands at (250, 200). Otherwise the
        // overlay keeps its on-screen offset from the base, as a combo popup needs.
        const QPoint at = centred ? QPoint((base->width() - over->width()) / 2, (base->height() - over->height()) / 2)
                                  : over->mapToGlobal(QPoint(0, 0)) - base->mapToGlobal(QPoint(0, 0));
        p.drawPixmap(at, over->grab());
    }
    return img;
}

static QPushButton *buttonNamed(PermissionManageWidget *editor, const QString &text)
{
    // App buttons are searched before job buttons, and the first exact text match wins; null lets
    // the caller skip the click.
    for (QPushButton *b : editor->appButtonList() + editor->jobButtons()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

static CommonAddWidget *newestFrame(const QList<CommonAddWidget *> &known)
{
    // Takes the first visible CommonAddWidget window not in known, so the dialog that addJob()
    // opened is found without a handle to it.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *f = qobject_cast<CommonAddWidget *>(w);
        if (f && f->isVisible() && !known.contains(f))
            return f;
    }
    return nullptr;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: perm_shots <server base url> <output folder>\n");
        return 2;
    }
    const QString base = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    // Without a login nothing is shown and the exit code is 1; missing arguments give 2.
    if (!DemoSession::login(base))
        return 1;

    // 职位管理, then its add dialog over it.
    auto *jobs = new AcountSet_JobView(nullptr);
    CommonAddWidget *jobFrame = frame(QStringLiteral("职位管理"), 912, 692, jobs);
    // The wait lets the server replies fill the view before it is grabbed.
    wait(2000);
    jobFrame->grab().save(out + QStringLiteral("/perm-jobs.png"));
    jobs->addJob();
    wait(500);
    CommonAddWidget *addFrame = newestFrame({jobFrame});
    compose(jobFrame, addFrame, true).save(out + QStringLiteral("/perm-jobs-add.png"));
    // addFrame is null when no new window appeared, and then only the base was saved.
    if (addFrame)
        addFrame->closeWidget();
    jobFrame->closeWidget();
    wait(200);

    // 权限设置 on the administrative job: the module's own page with chosen
    // departments, a sibling's page, and the range chooser opened.
    auto *editor = new PermissionManageWidget(nullptr, 4);
    CommonAddWidget *editFrame = frame(QStringLiteral("权限设置"), 912, 692, editor);
    wait(2000);
    editFrame->grab().save(out + QStringLiteral("/perm-permissions-own.png"));

    if (QPushButton *b = buttonNamed(editor, QStringLiteral("房源本")))
        b->click();
    wait(500);
    editFrame->grab().save(out + QStringLiteral("/perm-permissions-sibling.png"));

    if (QPushButton *b = buttonNamed(editor, QStringLiteral("学区找房")))
        b->click();
    wait(300);
    editFrame->grab().save(out + QStringLiteral("/perm-permissions-map.png"));

    if (QPushButton *b = buttonNamed(editor, QStringLiteral("管理中心")))
        b->click();
    wait(300);
    auto *page = qobject_cast<PermissionBaseWidget *>(editor->page(1));
    // If page 1 is not a PermissionBaseWidget, the range shots are left out and only the three
    // page shots are written.
    if (page) {
        auto *combo = page->rangeChooser(3)->findChild<QComboBox *>(QStringLiteral("comboBox_range"));
        combo->showPopup();
        wait(400);
        // The popup list lives in its own window, reached through the view and drawn at its
        // on-screen offset.
        QWidget *popup = combo->view() ? combo->view()->window() : nullptr;
        compose(editFrame, popup, false).save(out + QStringLiteral("/perm-permissions-range-list.png"));
        combo->hidePopup();
        // Choosing 指定部门 and then calling comboboxCilck() opens the department dialog that is
        // composed next.
        combo->setCurrentText(QStringLiteral("指定部门"));
        page->rangeChooser(3)->comboboxCilck();
        wait(2000);
        compose(editFrame, page->rangeChooser(3)->departmentDialog(), true)
            .save(out + QStringLiteral("/perm-permissions-range-departments.png"));
        if (CommonAddWidget *d = page->rangeChooser(3)->departmentDialog())
            d->closeWidget();
    }
    editFrame->closeWidget();
    wait(100);
    return 0;
}
