// Not a test: screenshots of the organization tab, the add-staff and
// add-department dialogs and the map page against a running platform
// server, as a user sees them.
// usage: org_shots <server base url> <output folder>
#include "CommonAddWidget.h"
#include "DemoSession.h"
#include "MyWeb.h"
#include "MyWebWidget.h"
#include "PersonManagerAddDepartmentWidget.h"
#include "PersonManagerWidget.h"
#include "PersonalMangerBuMenStaffWidget.h"
#include "UserMessage_DataSqlTable.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWebElement>
#include <QWebFrame>
#include <cstdio>

static void wait(int ms)
{
    DemoSession::wait(ms);
}

// Returns the first visible CommonAddWidget among the top-level windows, or nullptr; hidden frames
// left over from earlier dialogs are skipped.
static CommonAddWidget *openFrame()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *f = qobject_cast<CommonAddWidget *>(w); f && f->isVisible())
            return f;
    }
    return nullptr;
}

// Closes every CommonAddWidget, visible or not, then waits 300 ms so the next dialog does not find
// an old frame.
static void closeFrames()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *f = qobject_cast<CommonAddWidget *>(w))
            f->closeWidget();
    }
    wait(300);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Exits with 2 when arguments are missing and with 1 when login fails.
    if (argc < 3) {
        std::fprintf(stderr, "usage: org_shots <server base url> <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    if (!DemoSession::login(QString::fromLocal8Bit(argv[1])))
        return 1;
    // The cache the pages read: the user's init record, rights and departments.
    auto *user = new UserMessage_DataSqlTable(nullptr);
    // This polls up to 100 times at 100 ms, about 10 s, for allLoadFinish; on timeout it goes on
    // with whatever is cached.
    bool cached = false;
    QObject::connect(user, &UserMessage_DataSqlTable::allLoadFinish, [&cached] { cached = true; });
    user->updataSqlData(QList<int>{5, 11, 22});
    for (int i = 0; i < 100 && !cached; ++i)
        wait(100);

    auto *tab = new PersonManagerWidget(nullptr, false);
    // The fixed 1280x800 size keeps every tab screenshot the same size.
    tab->resize(1280, 800);
    tab->show();
    wait(2500);
    PersonalMangerBuMenStaffWidget *page = tab->bumenStaffPage();
    // Open the first division and its first area, then show a store.
    QTreeWidgetItem *division = page->rootItem() ? page->rootItem()->child(0) : nullptr;
    if (division) {
        division->setExpanded(true);
        wait(1200);
        if (QTreeWidgetItem *area = division->child(0)) {
            area->setExpanded(true);
            wait(1200);
            // When the area has no children, the area item itself is selected.
            QTreeWidgetItem *store = area->child(0) ? area->child(0) : area;
            page->tree()->clearSelection();
            store->setSelected(true);
            // The slot is called by name through the meta-object system, so a misspelled name does
            // nothing at runtime.
            QMetaObject::invokeMethod(page, "updateRightView");
            wait(1500);
        }
    }
    tab->grab().save(out + QStringLiteral("/org-tab.png"));

    page->addStaff();
    wait(1500);
    if (CommonAddWidget *f = openFrame())
        f->grab().save(out + QStringLiteral("/org-add-staff.png"));
    closeFrames();

    page->addDepartment();
    wait(800);
    CommonAddWidget *deptFrame = openFrame();
    if (deptFrame)
        deptFrame->grab().save(out + QStringLiteral("/org-add-department.png"));
    // findChild searches the frame's whole child tree for the department form.
    auto *form = deptFrame ? deptFrame->findChild<PersonManagerAddDepartmentWidget *>() : nullptr;
    if (form) {
        QMetaObject::invokeMethod(form, "mapMark");
        wait(2500);
        if (MyWebWidget *web = form->mapWidget()) {
            QWebFrame *frame = web->webView()->page()->mainFrame();
            const QRect svg = frame->findFirstElement("svg").geometry();
            // The click lands 60 px right of and 40 px above the map's svg centre to place a mark
            // before the map is captured.
            QTest::mouseClick(web->webView(), Qt::LeftButton, Qt::NoModifier, svg.center() + QPoint(60, -40));
            wait(500);
            if (form->mapFrame())
                form->mapFrame()->grab().save(out + QStringLiteral("/org-map.png"));
            // Pressing the page's #ok button through JavaScript returns to the department form,
            // which is then captured with the mark set.
            frame->findFirstElement("#ok").evaluateJavaScript("this.click()");
            wait(500);
        }
        if (CommonAddWidget *f = openFrame())
            f->grab().save(out + QStringLiteral("/org-add-department-marked.png"));
    }
    // All frames are closed before the search so the search shot shows only the tab.
    closeFrames();

    // Search: a department name.
    if (auto *box = page->findChild<QLineEdit *>(QStringLiteral("lineEdit_search"))) {
        box->setText(QStringLiteral("锦江"));
        // The search is started directly after the text is set, without waiting for any input
        // signal.
        QMetaObject::invokeMethod(page, "download_searchData");
        wait(1500);
        tab->grab().save(out + QStringLiteral("/org-search.png"));
    }
    delete tab;
    std::printf("org_shots: wrote the organization pictures to %s\n", qPrintable(out));
    return 0;
}
