// Not a test: screenshots of the joint-sale organization against a running
// platform server, logged in as the joint-sale manager: the tree with two
// companies open, a partner's staff card, the job change and the invite.
// usage: joint_shots <server base url> <output folder>
#include "AlertWidget.h"
#include "CommonAddWidget.h"
#include "DemoSession.h"
#include "JointSale_PersonManagerStaffDetailMessageWidget.h"
#include "JointSale_PersonalMangerBuMenStaffWidget.h"
#include "PersonManagerStaffListItemView.h"
#include "PersonManagerWidget.h"
#include "PersonalMangerBuMenStaffWidget.h"
#include "UserMessage_DataSqlTable.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

static void wait(int ms)
{
    DemoSession::wait(ms);
}

template <typename T> static T *shown()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *f = qobject_cast<T *>(w); f && f->isVisible())
            return f;
    }
    return nullptr;
}

static void select(PersonalMangerBuMenStaffWidget *page, QTreeWidgetItem *item)
{
    page->tree()->clearSelection();
    item->setSelected(true);
    QMetaObject::invokeMethod(page, "updateRightView");
    wait(1500);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: joint_shots <server base url> <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    if (!DemoSession::login(QString::fromLocal8Bit(argv[1]), QStringLiteral("13600000000")))
        return 1;
    auto *user = new UserMessage_DataSqlTable(nullptr);
    bool cached = false;
    QObject::connect(user, &UserMessage_DataSqlTable::allLoadFinish, [&cached] { cached = true; });
    user->updataSqlData(QList<int>{5, 11, 22});
    for (int i = 0; i < 100 && !cached; ++i)
        wait(100);

    auto *tab = new PersonManagerWidget(nullptr, true);
    tab->resize(1280, 800);
    tab->show();
    wait(2500);
    JointSale_PersonalMangerBuMenStaffWidget *joint = tab->jointStaffPage();
    PersonalMangerBuMenStaffWidget *page = joint->page();
    // Two partner companies open, a department of the first selected.
    QTreeWidgetItem *demo = page->itemOf(-1001);
    QTreeWidgetItem *partner = page->itemOf(-1003);
    for (QTreeWidgetItem *company : {demo, partner}) {
        if (company) {
            company->setExpanded(true);
            wait(1200);
        }
    }
    if (partner && partner->childCount() > 0)
        select(page, partner->child(0));
    tab->grab().save(out + QStringLiteral("/joint-org.png"));

    // An own department: edit and delete offered.
    if (page->rootItem() && page->rootItem()->childCount() > 0)
        select(page, page->rootItem()->child(0));
    tab->grab().save(out + QStringLiteral("/joint-own-dept.png"));

    // A partner's staff card, opened the way the control center does.
    int comid = 0, staffid = 0;
    QObject::connect(tab, &PersonManagerWidget::otherStaffDetail, [&](int c, int id) {
        comid = c;
        staffid = id;
    });
    // A store of the partner (where its people are), its first member
    // who is not the administrator.
    if (partner && partner->childCount() > 0) {
        QTreeWidgetItem *area = partner->child(0);
        area->setExpanded(true);
        wait(1200);
        select(page, area->childCount() > 0 ? area->child(0) : area);
        tab->grab().save(out + QStringLiteral("/joint-partner-store.png"));
        const QList<StaffDataList_Model::ItemData> rows = page->staffData();
        for (int i = 0; i < rows.size() && comid == 0; ++i) {
            if (!rows.at(i).isboss && !rows.at(i).apply)
                emit page->staffRows().at(i)->clickItem();
        }
    }
    if (comid > 0) {
        auto *card = new JointSale_PersonManagerStaffDetailMessageWidget(comid, staffid);
        card->resize(1280, 800);
        card->show();
        wait(1500);
        card->grab().save(out + QStringLiteral("/joint-staff-card.png"));
        QMetaObject::invokeMethod(card, "modifyJob");
        wait(1500);
        if (CommonAddWidget *f = card->openDialog())
            f->grab().save(out + QStringLiteral("/joint-change-job.png"));
        if (card->openDialog())
            card->openDialog()->closeWidget();
        delete card;
        wait(300);
    }

    // The alert runs its own modal loop: shoot and close it from a timer.
    QTimer::singleShot(800, [out] {
        if (auto *alert = shown<AlertWidget>()) {
            alert->grab().save(out + QStringLiteral("/joint-invite.png"));
            alert->close();
        }
    });
    QMetaObject::invokeMethod(joint, "inviteCompanyJoin");
    wait(1500);
    delete tab;
    std::printf("joint_shots: wrote the joint-sale organization pictures to %s\n", qPrintable(out));
    return 0;
}
