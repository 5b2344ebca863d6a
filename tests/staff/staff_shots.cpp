// Not a test: screenshots of the staff detail, the transfer and removal
// forms and the department detail against a running platform server, as a
// user would see them.
// usage: staff_shots <server base url> <output folder>
#include "CityChooseWidget.h"
#include "CommonAddWidget.h"
#include "DataCenter.h"
#include "DemoSession.h"
#include "DeptDetailBaseMessageWidget.h"
#include "MoreCityManagerListWidget.h"
#include "MyWebWidget.h"
#include "OrgArchiveTabWidget.h"
#include "PersonDeleteWidget.h"
#include "PersonManagerDeptDetailMessageWidget.h"
#include "PersonManagerStaffBaseMessageWidget.h"
#include "PersonManagerStaffDetailMessageWidget.h"
#include "PersonalManagerChangeBumenWidget.h"
#include "StaffDetailTools.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QRadioButton>
#include <cstdio>

static void wait(int ms)
{
    DemoSession::wait(ms);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: staff_shots <server base url> <output folder>\n");
        return 2;
    }
    const QString base = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    if (!DemoSession::login(base))
        return 1;
    DataCenter::isManager = true;

    // The staff detail as it covers the tab container.
    QWidget host;
    host.resize(1128, 758);
    DataCenter::MainWindowWidget = &host;
    auto *staff = new PersonManagerStaffDetailMessageWidget(12, 0, &host);
    staff->resize(host.size());
    host.show();
    wait(2500);
    host.grab().save(out + QStringLiteral("/staff-detail.png"));
    staff->setCurrentIndex(2);
    wait(2000);
    host.grab().save(out + QStringLiteral("/staff-archive.png"));
    staff->setCurrentIndex(1);

    const auto d = staff->baseTab()->detail();
    // The transfer form in its framed dialog.
    auto *transfer = new PersonalManagerChangeBumenWidget(
        QVariantMap{{QStringLiteral("userid"), d.userid}, {QStringLiteral("storename"), d.storename}}, nullptr);
    CommonAddWidget *frame = StaffDetailTools::openFrame(&host, QStringLiteral("员工修改主部门"), 500, 450, transfer);
    transfer->setChosenDept(
        {{QStringLiteral("dept_id"), 103}, {QStringLiteral("dept_name"), QStringLiteral("锦江1号店")}});
    wait(1500);
    frame->grab().save(out + QStringLiteral("/staff-transfer.png"));
    frame->closeWidget();
    wait(300);

    // The removal form with the hand-over counts and one receiver chosen.
    auto *removal = new PersonDeleteWidget(QVariantMap{{QStringLiteral("id"), d.staffid},
                                                       {QStringLiteral("userid"), d.userid},
                                                       {QStringLiteral("name"), d.name},
                                                       {QStringLiteral("phone"), d.phone},
                                                       {QStringLiteral("storename"), d.storename}},
                                           nullptr);
    frame = StaffDetailTools::openFrame(&host, QStringLiteral("删除<%1>").arg(d.name), 500, 480, removal);
    removal->setChosen(PersonDeleteWidget::HouseSlot, {{QStringLiteral("yonghuid"), DataCenter::YongHuID.toLongLong()},
                                                       {QStringLiteral("name"), QStringLiteral("陈总")}});
    removal->radio(2)->click();
    wait(1500);
    frame->grab().save(out + QStringLiteral("/staff-removal.png"));
    frame->closeWidget();
    wait(300);

    // The company's cities from the staff form's "多城市管理".
    staff->baseTab()->moreCityMgr();
    wait(1500);
    if (auto *cities = staff->findChild<MoreCityManagerListWidget *>()) {
        if (auto *cityFrame = qobject_cast<CommonAddWidget *>(cities->window())) {
            cityFrame->grab().save(out + QStringLiteral("/staff-more-city.png"));
            cityFrame->closeWidget();
        }
    }
    wait(300);
    staff->deleteLater();

    // A department with its head, switches and cities.
    auto *dept = new PersonManagerDeptDetailMessageWidget(102, &host);
    dept->resize(host.size());
    dept->show();
    wait(2500);
    host.grab().save(out + QStringLiteral("/dept-detail.png"));

    // Adding a permitted city: the chooser with a city and two districts.
    DeptDetailBaseMessageWidget *deptBase = dept->baseTab();
    deptBase->chooseCity();
    wait(1500);
    CityChooseWidget *chooser = deptBase->findChild<CityChooseWidget *>();
    if (chooser && chooser->cities().size() > 1) {
        chooser->chooseCity(chooser->cities().at(1));
        wait(1500);
        for (int i = 0; i < chooser->districtBoxes().size() && i < 2; ++i)
            chooser->districtBoxes().at(i)->click();
        wait(300);
        chooser->window()->grab().save(out + QStringLiteral("/dept-city-choose.png"));
        chooser->submitData();
        wait(500);
        host.grab().save(out + QStringLiteral("/dept-detail-cities.png"));
    }

    // The map page for the department's position.
    deptBase->mapMark();
    wait(3000);
    if (deptBase->mapFrame())
        deptBase->mapFrame()->grab().save(out + QStringLiteral("/dept-map.png"));
    if (deptBase->mapFrame())
        deptBase->mapFrame()->closeWidget();
    wait(300);
    dept->setCurrentIndex(2);
    wait(2000);
    host.grab().save(out + QStringLiteral("/dept-archive.png"));
    return 0;
}
