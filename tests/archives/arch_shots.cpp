// Not a test: screenshots of the archive settings and the archive editors
// against a running platform server, as a user would see them.
// usage: arch_shots <server base url> <output folder>
#include "ArchiveEditWidget.h"
#include "CommonAddWidget.h"
#include "CustomComboBox.h"
#include "DataCenter.h"
#include "DemoSession.h"
#include "FieldManagerEditMessageWidget.h"
#include "FieldManagerStackWidget.h"
#include "NetRequestObjecet.h"
#include "StaffFileFieldMangerWidget.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <cstdio>

static void wait(int ms)
{
    DemoSession::wait(ms);
}

// Blocks in a local event loop until loadFinish. If loadSuccess never fires, for example on a
// failed request, the returned value stays an undefined QJsonValue.
static QJsonValue get(const QString &url, const QVariantMap &params)
{
    NetRequestObjecet request;
    QJsonValue out;
    QEventLoop loop;
    // Both connections are made before the request starts, so no signal is missed.
    QObject::connect(&request, &NetRequestObjecet::loadSuccess, [&out](const QJsonValue &v) { out = v; });
    QObject::connect(&request, &NetRequestObjecet::loadFinish, &loop, &QEventLoop::quit);
    request.request(url, params, NetRequestObjecet::Get, NetRequestObjecet::Form);
    loop.exec();
    return out;
}

// Returns the first group with a matching id, or a default GroupData when none matches.
static PersonalFileMessage_Model::GroupData group(const QJsonValue &archive, const QString &id)
{
    for (const auto &g : PersonalFileMessage_Model::parseGroups(archive)) {
        if (g.groupId == id)
            return g;
    }
    return {};
}

// The 2.5 s wait gives the dialog time to load and draw before it is grabbed; the short wait after
// closing lets the close be processed.
static void shootEditor(PersonalFileMessage_Model::ArchiveKind kind, const PersonalFileMessage_Model::GroupData &g,
                        int owner, const QString &file)
{
    CommonAddWidget *frame = ArchiveEditWidget::openDialog(kind, g, owner);
    wait(2500);
    frame->grab().save(file);
    frame->closeWidget();
    wait(200);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Exit code 2 means wrong usage; 1 means the login failed.
    if (argc < 3) {
        std::fprintf(stderr, "usage: arch_shots <server base url> <output folder>\n");
        return 2;
    }
    const QString base = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    if (!DemoSession::login(base))
        return 1;

    // The archive settings page, as the tab container shows it.
    QWidget host;
    host.resize(1200, 760);
    auto *page = new FieldManagerStackWidget(&host);
    page->resize(host.size());
    host.show();
    wait(1500);
    host.grab().save(out + QStringLiteral("/field-manager-staff.png"));
    // Index 2 shows the department catalogue; index 1, used next, shows the staff catalogue.
    page->setCurrentIndex(2);
    wait(1500);
    host.grab().save(out + QStringLiteral("/field-manager-dept.png"));

    // The field editor on a system select field of the staff catalogue.
    page->setCurrentIndex(1);
    QVariantMap select;
    // Takes the first select field that is a system field with editable options. If none exists,
    // select stays empty and the editor gets an empty map and group id.
    for (const auto &g : page->staffContent()->groups()) {
        for (const auto &f : g.fieldList) {
            if (select.isEmpty() && f.fieldType == QLatin1String("DDSelectField") && f.systemFlag && f.modifyOptions)
                select = FieldManagerList_Model::toMap(f);
        }
    }
    auto *editor = new FieldManagerEditMessageWidget(0, &host);
    editor->resize(host.size());
    editor->setData(false, FieldGroupId(select.value("groupId").toString()), FieldGroupName(QStringLiteral("岗位信息")),
                    select);
    editor->show();
    wait(1500);
    host.grab().save(out + QStringLiteral("/field-editor-select.png"));
    editor->deleteLater();

    // A field of a type the editor does not know opens for reading only.
    QVariantMap unknown;
    for (const auto &g : page->staffContent()->groups()) {
        for (const auto &f : g.fieldList) {
            // indexOfType returns a negative value for a field type the editor has no entry for.
            if (unknown.isEmpty() && FieldManagerList_Model::indexOfType(f.fieldType) < 0)
                unknown = FieldManagerList_Model::toMap(f);
        }
    }
    auto *reader = new FieldManagerEditMessageWidget(0, &host);
    reader->resize(host.size());
    reader->setData(false, FieldGroupId(unknown.value("groupId").toString()),
                    FieldGroupName(QStringLiteral("个人信息")), unknown);
    reader->show();
    wait(1500);
    host.grab().save(out + QStringLiteral("/field-editor-unknown-type.png"));
    reader->deleteLater();

    auto *adder = new FieldManagerEditMessageWidget(0, &host);
    adder->resize(host.size());
    // true opens the editor for a new field in group sys02. The type is set by index and
    // comboboxChange is called by hand before two options are added.
    adder->setData(true, FieldGroupId(QStringLiteral("sys02")), FieldGroupName(QStringLiteral("个人信息")), {});
    adder->typeCombo()->setCurrentIndex(1);
    adder->comboboxChange();
    adder->addOptionText(QStringLiteral("党员"));
    adder->addOptionText(QStringLiteral("群众"));
    adder->show();
    wait(1500);
    host.grab().save(out + QStringLiteral("/field-editor-add.png"));
    adder->deleteLater();
    // The settings host is hidden before the archive dialogs open, so it does not appear in their
    // shots.
    host.hide();

    // The manager's own archive: a plain group with pictures, a combination
    // group with two records; the first store's archive.
    const QJsonValue staff = get(base + QStringLiteral("p/archives/getRosterInfo"), {{"userid", DataCenter::YongHuID}});
    const int me = DataCenter::YongHuID.toInt();
    shootEditor(PersonalFileMessage_Model::StaffArchive, group(staff, "sys02"), me,
                out + "/staff-archive-personal.png");
    shootEditor(PersonalFileMessage_Model::StaffArchive, group(staff, "sys05"), me,
                out + "/staff-archive-contracts.png");
    // Department 101 is hard-coded, both in the query and as the owner of the store archive.
    const QJsonValue dept = get(base + QStringLiteral("omp/archives/getRosterInfo"), {{"deptId", "101"}});
    shootEditor(PersonalFileMessage_Model::DeptArchive, group(dept, "sys01"), 101, out + "/dept-archive-store.png");
    return 0;
}
