// Not a test: screenshots of the computer page, its remark dialog and the
// city dialogs against a running platform server, as a user sees them.
// usage: comp_shots <server base url> <output folder>
#include "AddCompanyCitysWidget.h"
#include "CityChooseWidget.h"
#include "CommonAddWidget.h"
#include "ComputerAuthManagerWidget.h"
#include "ComputerAuthorizeListView.h"
#include "DemoSession.h"
#include "MoreCityManagerListWidget.h"
#include "UserMessage_DataSqlTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QPushButton>
#include <QTreeWidget>
#include <cstdio>

// Every pause between steps goes through DemoSession::wait, which leaves time for replies and
// painting before a grab.
static void wait(int ms)
{
    DemoSession::wait(ms);
}

// Returns the first visible frame; it is used to capture the remark dialog that the page opens
// itself.
static CommonAddWidget *visibleFrame()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *frame = qobject_cast<CommonAddWidget *>(w); frame && frame->isVisible())
            return frame;
    }
    return nullptr;
}

// Closes every frame, then waits so they are gone before the next screenshot.
static void closeFrames()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *frame = qobject_cast<CommonAddWidget *>(w))
            frame->closeWidget();
    }
    wait(300);
}

// Wraps content in a new, shown top-level frame with a translucent shade and a w by h content
// area.
static CommonAddWidget *frameFor(QWidget *content, const QString &title, int w, int h)
{
    auto *frame = new CommonAddWidget(nullptr, QStringLiteral("main"), true);
    frame->resizeContent(w, h);
    frame->setTitleAndShade(title, nullptr, QColor(0, 0, 0, 30), 1, true);
    frame->setContentWidget(0, content);
    frame->show();
    return frame;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The exit code is 2 for bad usage, 1 for a failed login and 0 otherwise.
    if (argc < 3) {
        std::fprintf(stderr, "usage: comp_shots <server base url> <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    if (!DemoSession::login(QString::fromLocal8Bit(argv[1])))
        return 1;
    // The host fills the user's cache at start; the tree's root reads the
    // company name from it.
    {
        UserMessage_DataSqlTable user;
        bool done = false;
        QObject::connect(&user, &UserMessage_DataSqlTable::allLoadFinish, [&done] { done = true; });
        // Polls up to 100 times at 100 ms, about 10 s, and goes on either when allLoadFinish fires
        // or when time runs out.
        user.updataSqlData(5);
        for (int i = 0; i < 100 && !done; ++i)
            wait(100);
    }

    // The computer page: first the whole company, then one store opened in
    // the tree.
    auto *page = new ComputerAuthManagerWidget(nullptr);
    page->resize(1128, 758);
    page->show();
    wait(2500);
    page->grab().save(out + QStringLiteral("/comp-company.png"));
    auto *tree = page->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    // Opens the first child of the first top-level item, then that item's first child, then clicks
    // the next level's first child. Each level waits for its children to load, and a missing level
    // skips the rest.
    if (QTreeWidgetItem *division = tree->topLevelItem(0)->childCount() ? tree->topLevelItem(0)->child(0) : nullptr) {
        division->setExpanded(true);
        wait(1200);
        if (division->childCount() > 0) {
            QTreeWidgetItem *area = division->child(0);
            area->setExpanded(true);
            wait(1200);
            if (area->childCount() > 0) {
                tree->setCurrentItem(area->child(0));
                // itemClicked is emitted by hand because setCurrentItem alone does not emit it.
                emit tree->itemClicked(area->child(0), 0);
            }
        }
    }
    wait(2000);
    page->grab().save(out + QStringLiteral("/comp-department.png"));

    // The remark dialog of the first row.
    if (!page->rowViews().isEmpty()) {
        page->editRemark(page->rowViews().first()->data());
        wait(800);
        if (CommonAddWidget *frame = visibleFrame())
            frame->grab().save(out + QStringLiteral("/comp-remark.png"));
        closeFrames();
    }
    delete page;

    // The company's cities, the add form and the chooser with districts.
    auto *cities = new MoreCityManagerListWidget(nullptr);
    CommonAddWidget *frame = frameFor(cities, QStringLiteral("多城市管理"), 700, 550);
    wait(1500);
    frame->grab().save(out + QStringLiteral("/city-list.png"));
    cities->addNewCity();
    wait(1500);
    // The add form opens in its own frame, which is found by its content type.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *f = qobject_cast<CommonAddWidget *>(w);
        if (f && f->isVisible() && qobject_cast<AddCompanyCitysWidget *>(f->contentWidgetPtr()))
            f->grab().save(out + QStringLiteral("/city-add.png"));
    }
    closeFrames();

    auto *chooser = new CityChooseWidget(nullptr);
    frame = frameFor(chooser, QStringLiteral("选择城市"), 400, 450);
    wait(1500);
    if (!chooser->cities().isEmpty()) {
        chooser->chooseCity(chooser->cities().first());
        wait(1500);
        const QList<QCheckBox *> boxes = chooser->districtBoxes();
        // Checks every second district box (0, 2, 4, …), so the shot shows both checked and
        // unchecked boxes.
        for (int i = 0; i < boxes.size(); i += 2)
            boxes.at(i)->click();
    }
    wait(300);
    frame->grab().save(out + QStringLiteral("/city-choose.png"));
    closeFrames();
    wait(100);
    return 0;
}
