// Renders every shared widget with Chinese text into one picture:
//   FONTCONFIG_FILE=tests/support/fonts.conf QT_QPA_PLATFORM=offscreen widget_gallery out.png
#include "AddNewTagWidget.h"
#include "ApplicationItemChooseView.h"
#include "CustomComboBox.h"
#include "CustomComboBoxLineEdit.h"
#include "CustomDateChooseWidghet.h"
#include "CustomLineEdit.h"
#include "CustomListWidget.h"
#include "HomePageDateChooseWidget.h"
#include "ImageShowLabel.h"
#include "OmitLabel.h"
#include "PhotoShowWidget.h"
#include "QProgressIndicator.h"
#include "ScrollListWidget.h"
#include "WaitingOverlay.h"
#include "WhleeLineEdit.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Wraps one demo widget in a titled, bordered group box whose parent is `parent`. Adding `content`
// to the box's vertical layout moves it into the box, so callers may create `content` under any
// parent, as `main` does with `&window`.
QGroupBox *group(const QString &title, QWidget *content, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    // The 18px top margin leaves room above the border, and `subcontrol-origin:margin` puts the
    // title into that margin 8px from the left, so the title sits on the border line instead of
    // inside the content.
    box->setStyleSheet(QStringLiteral("QGroupBox{font:13px \"微软雅黑\";color:rgb(80,80,80);border:1px solid "
                                      "rgb(221,221,221);margin-top:18px;padding:6px;}"
                                      "QGroupBox::title{subcontrol-origin:margin;left:8px;}"));
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}

// Builds a parentless row label, at least 36px tall with a bottom divider line, that is used as
// item content in both list widgets.
QLabel *staffRow(const QString &text)
{
    auto *label = new QLabel(text);
    label->setMinimumHeight(36);
    label->setStyleSheet(QStringLiteral("font:13px \"微软雅黑\";color:rgb(60,60,60);padding-left:8px;"
                                        "border-bottom:1px solid rgb(221,221,221);background:white;"));
    return label;
}

// Paints a 640x400 diagonal gradient with a centred white 48px caption, saves it as JPEG at
// quality 90 under `folder` and returns that path; the result of `save` is not checked, so the
// path comes back even if no file was written.
QString samplePicture(const QString &folder)
{
    QImage image(640, 400, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 640, 400);
    g.setColorAt(0, QColor(12, 147, 237));
    g.setColorAt(1, QColor(166, 252, 189));
    p.fillRect(image.rect(), g);
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(48);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("样板间实景"));
    // Painting is ended before the save so that the file holds the finished drawing.
    p.end();
    const QString path = folder + QStringLiteral("/sample.jpg");
    image.save(path, "JPEG", 90);
    return path;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The first command-line argument, decoded with the local 8-bit encoding, names the output
    // picture; with no argument, widget_gallery.png goes to the current directory.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("widget_gallery.png");
    // `tmp` lives until `main` returns, so the sample JPEG inside it stays on disk for as long as
    // the image label and the viewer may read it.
    QTemporaryDir tmp;

    QWidget window;
    // The object name lets the `#gallery` selector whiten only the window itself instead of
    // setting a background on every child widget.
    window.setObjectName(QStringLiteral("gallery"));
    window.setStyleSheet(QStringLiteral("#gallery{background:white;}"));
    window.resize(1280, 1000);
    // Row 0 and row 1 each hold three groups, and row 2 holds the photo viewer spanning all three
    // columns.
    auto *grid = new QGridLayout(&window);
    grid->setSpacing(12);

    // Column 1: text inputs.
    auto *inputs = new QWidget(&window);
    auto *inputsLayout = new QVBoxLayout(inputs);
    auto *omit = new OmitLabel(inputs);
    omit->setText(QStringLiteral("上海市浦东新区世纪大道一百号环球金融中心七十层销售一部"));
    omit->setStyleSheet(QStringLiteral("font:13px \"微软雅黑\";color:rgb(60,60,60);"));
    omit->setFixedWidth(220); // narrower than its text: shows the elision
    auto *search = new CustomLineEdit(inputs);
    search->setPlaceholderText(QStringLiteral("请输入员工姓名或电话"));
    search->setText(QStringLiteral("张三"));
    search->setFixedHeight(30);
    search->setStyleSheet(QStringLiteral("border:1px solid rgb(221,221,221);border-radius:3px;padding:0 6px;"
                                         "font:13px \"微软雅黑\";color:rgb(60,60,60);"));
    auto *combo = new CustomComboBox(inputs);
    combo->addItems({QStringLiteral("全公司"), QStringLiteral("所在部门及下级部门"), QStringLiteral("仅所在部门"),
                     QStringLiteral("指定部门"), QStringLiteral("仅自己")});
    combo->setFixedHeight(30);
    combo->setStyleSheet(QStringLiteral("QComboBox{border:1px solid rgb(221,221,221);border-radius:3px;"
                                        "padding-left:6px;font:13px \"微软雅黑\";color:rgb(60,60,60);}"));
    auto *comboEdit = new CustomComboBoxLineEdit(inputs, 13);
    comboEdit->setText(QStringLiteral("直营"));
    auto *wheel = new WhleeLineEdit(inputs);
    wheel->setText(QStringLiteral("2024"));
    wheel->setStyleSheet(QStringLiteral("border:1px solid rgb(221,221,221);font:13px \"微软雅黑\";"));
    inputsLayout->addWidget(new QLabel(QStringLiteral("OmitLabel：")));
    inputsLayout->addWidget(omit);
    inputsLayout->addWidget(new QLabel(QStringLiteral("CustomLineEdit：")));
    inputsLayout->addWidget(search);
    inputsLayout->addWidget(new QLabel(QStringLiteral("CustomComboBox：")));
    inputsLayout->addWidget(combo);
    inputsLayout->addWidget(new QLabel(QStringLiteral("CustomComboBoxLineEdit / WhleeLineEdit：")));
    inputsLayout->addWidget(comboEdit);
    inputsLayout->addWidget(wheel);
    inputsLayout->addStretch();
    grid->addWidget(group(QStringLiteral("输入控件"), inputs, &window), 0, 0);

    // Column 2: lists.
    auto *lists = new QWidget(&window);
    auto *listsLayout = new QVBoxLayout(lists);
    auto *scrollList = new ScrollListWidget(lists);
    scrollList->setFixedHeight(170);
    // The three sample rows are inserted in this order, and only after them is the more button
    // switched on.
    for (const QString &name : {QStringLiteral("张伟  13800000001  销售一部"),
                                QStringLiteral("王芳  13800000002  销售二部"),
                                QStringLiteral("李娜  13800000003  行政部")})
        scrollList->insertItem(staffRow(name));
    scrollList->setMoreButtonVisible(true);
    // A second, empty instance calls `showNoDataPage` without any items, so the empty state is
    // pictured beside the filled list.
    auto *emptyList = new ScrollListWidget(lists);
    emptyList->setFixedHeight(150);
    emptyList->showNoDataPage();
    auto *customList = new CustomListWidget(lists);
    customList->setFixedHeight(120);
    customList->addItemWidget(staffRow(QStringLiteral("2024-3-13 张伟 修改了房源状态")));
    customList->addItemWidget(staffRow(QStringLiteral("2024-3-12 王芳 新增了客户")));
    listsLayout->addWidget(new QLabel(QStringLiteral("ScrollListWidget（列表 / 暂无数据）：")));
    listsLayout->addWidget(scrollList);
    listsLayout->addWidget(emptyList);
    listsLayout->addWidget(new QLabel(QStringLiteral("CustomListWidget：")));
    listsLayout->addWidget(customList);
    grid->addWidget(group(QStringLiteral("列表容器"), lists, &window), 0, 1);

    // Column 3: chips, tag form, spinner.
    auto *misc = new QWidget(&window);
    auto *miscLayout = new QVBoxLayout(misc);
    auto *chips = new ApplicationItemChooseView(misc);
    // Each map becomes one entry: three carry a title and a colour, one carries the "defalut"
    // flag, and the last has only a title, so both entries with extras and a bare one are shown; 3
    // is the second argument.
    chips->setHouseBookItem({{{QStringLiteral("title"), QStringLiteral("南北通透")}, {QStringLiteral("color"), QStringLiteral("red")}},
                             {{QStringLiteral("title"), QStringLiteral("满五唯一")}, {QStringLiteral("color"), QStringLiteral("green")}},
                             {{QStringLiteral("title"), QStringLiteral("近地铁")}, {QStringLiteral("color"), QStringLiteral("blue")}},
                             {{QStringLiteral("title"), QStringLiteral("系统选项")}, {QStringLiteral("defalut"), true}},
                             {{QStringLiteral("title"), QStringLiteral("精装修")}}},
                            3);
    auto *tag = new AddNewTagWidget(misc);
    tag->setUnit(QStringLiteral("平米"));
    auto *spinner = new QProgressIndicator(misc);
    spinner->setFixedSize(300, 100);
    spinner->setColor(QColor(120, 120, 120));
    // The animation is started before the window is shown, so the grab catches the spinner
    // mid-turn together with its grey wait text.
    spinner->setWaitWord(QStringLiteral("图片压缩处理中..."), Qt::gray);
    spinner->startAnimation();
    miscLayout->addWidget(new QLabel(QStringLiteral("ApplicationItemChooseView：")));
    miscLayout->addWidget(chips);
    miscLayout->addWidget(new QLabel(QStringLiteral("AddNewTagWidget：")));
    miscLayout->addWidget(tag);
    miscLayout->addWidget(new QLabel(QStringLiteral("QProgressIndicator：")));
    miscLayout->addWidget(spinner);
    miscLayout->addStretch();
    grid->addWidget(group(QStringLiteral("选项与等待"), misc, &window), 0, 2);

    // Row 2: date choosers, picture label and viewer, overlay.
    auto *dates = new CustomDateChooseWidghet(&window);
    dates->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    // A fixed date and time keep this part of the picture the same on every run, whatever the
    // current day.
    dates->setDateTime(QDateTime(QDate(2024, 3, 13), QTime(9, 30)));
    dates->setFixedSize(450, 210);
    grid->addWidget(group(QStringLiteral("CustomDateChooseWidghet"), dates, &window), 1, 0);

    auto *sections = new HomePageDateChooseWidget(&window);
    // `today` is pinned to the same fixed day as the custom range ending on it, so the rendering
    // does not follow the clock.
    sections->setToday(QDate(2024, 3, 13));
    sections->setCustomDates(QStringLiteral("2024-3-1"), QStringLiteral("2024-3-13"));
    sections->setFixedSize(400, 250);
    grid->addWidget(group(QStringLiteral("HomePageDateChooseWidget"), sections, &window), 1, 1);

    // One generated file feeds both the image label and the viewer.
    const QString picture = samplePicture(tmp.path());
    auto *pictures = new QWidget(&window);
    auto *picturesLayout = new QVBoxLayout(pictures);
    auto *image = new ImageShowLabel(pictures);
    image->setFixedSize(200, 120);
    image->setMode(1);
    image->loadLocal(picture);
    // No picture is ever loaded into this label, so it is shown in its unloaded state next to the
    // loaded one.
    auto *placeholder = new ImageShowLabel(pictures);
    placeholder->setFixedSize(60, 60);
    // The row layout has no parent until `addLayout` below adopts it into `picturesLayout`.
    auto *row = new QHBoxLayout;
    row->addWidget(image);
    row->addWidget(placeholder);
    picturesLayout->addWidget(new QLabel(QStringLiteral("ImageShowLabel（图片 / 默认图）：")));
    picturesLayout->addLayout(row);
    // A plain page area of fixed size with one label at (10,10); the dark waiting overlay is laid
    // over it later from the timer.
    auto *covered = new QWidget(pictures);
    covered->setFixedSize(360, 150);
    covered->setStyleSheet(QStringLiteral("background:rgb(245,245,245);"));
    auto *coveredText = new QLabel(QStringLiteral("页面内容：员工列表"), covered);
    coveredText->move(10, 10);
    picturesLayout->addWidget(new QLabel(QStringLiteral("等待遮罩（深色）：")));
    picturesLayout->addWidget(covered);
    grid->addWidget(group(QStringLiteral("图片与遮罩"), pictures, &window), 1, 2);

    auto *viewer = new PhotoShowWidget(&window);
    viewer->setFixedHeight(300);
    // The same path is passed twice so the viewer has two photos, with index 0 as the starting
    // one.
    viewer->setPhotos({picture, picture}, 0);
    grid->addWidget(group(QStringLiteral("PhotoShowWidget"), viewer, &window), 2, 0, 1, 3);

    // The window must be shown before the timers fire, so that layout and painting have happened
    // by grab time.
    window.show();
    // Both timers use `window` as context and capture locals by reference, which is sound because
    // everything lives until `app.exec` returns. The first 200ms wait lets the window settle
    // before the overlay is added, and the nested 200ms wait lets the overlay paint before the
    // grab.
    QTimer::singleShot(200, &window, [&] {
        WaitingOverlay::show(covered, true, QStringLiteral("添加中..."));
        QTimer::singleShot(200, &window, [&] {
            // `grab` renders the whole window into a pixmap, saved to `out` in the format its
            // extension implies; `quit` then makes `exec` return, which ends `main`.
            window.grab().save(out);
            app.quit();
        });
    });
    return app.exec();
}
