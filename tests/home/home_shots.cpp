// Not a test: screenshots of the home page's dialogs against a running
// platform server, as a user would see them.
// usage: home_shots <server base url> <output folder>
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
#include <QEventLoop>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

static void wait(int ms) { DemoSession::wait(ms); }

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
    QDir().mkpath(out);
    if (!DemoSession::login(base))
        return 1;

    // Company settings.
    CommonAddWidget *settings = frame(QStringLiteral("公司设置"), 712, 692, new AcountSet_CompanyView(nullptr));
    wait(2500);
    settings->grab().save(out + QStringLiteral("/company-settings.png"));
    settings->closeWidget();

    // The edit form with a chosen photo.
    auto *editor = new EditManagerMessageWidget(nullptr);
    CommonAddWidget *edit = frame(QStringLiteral("修改公司信息"), 600, 600, editor);
    wait(1500);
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
    for (PersonOrDepartmentItemView *v : chooser->itemViews()) {
        if (v->hasDownControl())
            v->findChild<QPushButton *>(QStringLiteral("pushButton_down"))->click();
    }
    wait(1000);
    int ticked = 0;
    for (PersonOrDepartmentItemView *v : chooser->itemViews()) {
        if (ticked < 2 && v->itemData().statisticsswitch == 0) {
            v->findChild<QCheckBox *>(QStringLiteral("checkBox"))->click();
            ++ticked;
        }
    }
    wait(300);
    choose->grab().save(out + QStringLiteral("/chooser.png"));
    choose->closeWidget();
    wait(100);
    return 0;
}
