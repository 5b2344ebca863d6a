/*
 * Builds an editable basic-information form for one department, fills it from the server's detail
 * reply and posts the edited values back. The constructor builds the form, then downloadData asks
 * for the detail; its reply passes through dealDetailData to showContent, which copies fields into
 * the widgets and into the member state (parent id, head entry, coordinates, city list) that
 * saveBody later reads. Picking a parent first loads the department's subtree into m_excluded,
 * which the chooser callback and saveData both check. The map label and the add-city link are
 * plain labels whose clicks reach mapMark and chooseCity through eventFilter.
 */
#include "DeptDetailBaseMessageWidget.h"

#include "AlertFlashWidget.h"
#include "AlertWidget.h"
#include "Base_URL.h"
#include "Bridge.h"
#include "CheckedNumber.h"
#include "CityChooseWidget.h"
#include "CommonAddWidget.h"
#include "DataCenter.h"
#include "MyWeb.h"
#include "MyWebWidget.h"
#include "OmitLabel.h"
#include "PageRequest.h"
#include "PersonalFileMessage_Model.h"
#include "StaffDetailTools.h"
#include "StaffFormStyle.h"
#include "UserMessage_DataSqlTable.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Makes a form caption; a required field gets a red asterisk appended as HTML, which QLabel's
// automatic text format renders as rich text, so a caption must not carry literal markup
// characters.
QLabel *caption(const QString &text, QWidget *parent, bool required = false)
{
    auto *l =
        new QLabel(required ? text + QStringLiteral("<span style=\"color:rgb(240,80,70)\">*</span>") : text, parent);
    l->setStyleSheet(StaffFormStyle::caption());
    return l;
}

// Wraps two radio buttons in one borderless row with 30px between them. The QButtonGroup, owned by
// the row widget, makes the pair exclusive, so checking one unchecks the other and a single
// toggled connection can follow both.
QWidget *radioPair(QWidget *parent, QRadioButton *a, QRadioButton *b)
{
    auto *w = new QWidget(parent);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(30);
    auto *group = new QButtonGroup(w);
    group->addButton(a);
    group->addButton(b);
    // radioNamed creates the buttons without a parent; giving them the row widget ties their
    // lifetime to it.
    a->setParent(w);
    b->setParent(w);
    h->addWidget(a);
    h->addWidget(b);
    h->addStretch();
    return w;
}

// The object name is what radio(name) looks up later through findChild, so each name must stay
// unique within the widget.
QRadioButton *radioNamed(const QString &name, const QString &text)
{
    auto *r = new QRadioButton(text);
    r->setObjectName(name);
    return r;
}

// Formats a city entry as the city name followed by its district names in full-width brackets,
// joined with the Chinese enumeration comma. For example a city "A" whose "quyu" list holds names
// "B" and "C" gives "A（B、C）"; an empty or missing "quyu" list gives "A（）".
QString cityText(const QVariantMap &city)
{
    QStringList names;
    for (const QVariant &d : city.value(QStringLiteral("quyu")).toList())
        names << d.toMap().value(QStringLiteral("name")).toString();
    return QStringLiteral("%1（%2）")
        .arg(city.value(QStringLiteral("city")).toString(), names.join(QStringLiteral("、")));
}

} // namespace

// The department id is fixed for the widget's lifetime; replies are matched against it.
DeptDetailBaseMessageWidget::DeptDetailBaseMessageWidget(int deptid, QWidget *parent)
    : QWidget(parent), m_deptid(deptid)
{
    // The object name must be set before buildForm, because the page style sheet is built from
    // objectName().
    setObjectName(QStringLiteral("DeptDetailBaseMessageWidget"));
    // A plain QWidget subclass paints a style-sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    buildForm();
    downloadData();
}

void DeptDetailBaseMessageWidget::buildForm()
{
    setStyleSheet(StaffFormStyle::page().arg(objectName()) +
                  QStringLiteral("QLineEdit{font: 14px \"微软雅黑\"; color: rgb(60, 60, 60); min-height: 30px;"
                                 "border: 1px solid rgb(221, 221, 221); border-radius: 4px; padding-left: 6px;}"
                                 "QLineEdit:focus{border-color: rgb(12, 147, 237);}"
                                 "QRadioButton{font: 14px \"微软雅黑\"; color: rgb(60, 60, 60);}"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The resizable scroll area lets the form widget follow the viewport width and scroll
    // vertically when the window is shorter than the form.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(
        QStringLiteral("QScrollBar:vertical{width: 4px; background: white;}"
                       "QScrollBar::handle:vertical{background: rgb(181, 181, 181); border-radius: 2px;}"));
    auto *form = new QWidget(scroll);
    form->setObjectName(QStringLiteral("widget_form"));
    form->setStyleSheet(QStringLiteral("QWidget#widget_form{background-color: white;}"));
    scroll->setWidget(form);
    outer->addWidget(scroll);
    auto *v = new QVBoxLayout(form);
    v->setContentsMargins(60, 24, 60, 24);
    // Column 0 holds right-aligned captions and column 1 the value widgets; column 2 only takes up
    // spare width.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(16);
    v->addLayout(grid);

    lineEdit_name = new QLineEdit(form);
    lineEdit_name->setObjectName(QStringLiteral("lineEdit_name"));
    lineEdit_name->setPlaceholderText(QStringLiteral("请输入部门名称"));
    // The server-side name is limited here to 30 characters of input.
    lineEdit_name->setMaxLength(30);
    label_dept_super = new OmitLabel(form);
    label_dept_super->setObjectName(QStringLiteral("label_dept_super"));
    label_map = new QLabel(form);
    label_map->setObjectName(QStringLiteral("label_map"));
    label_lader = new OmitLabel(form);
    label_lader->setObjectName(QStringLiteral("label_lader"));
    // The static_casts give the initializer list one element type so the loop can treat the two
    // OmitLabels and the plain map label alike as clickable labels.
    for (QLabel *l : {static_cast<QLabel *>(label_dept_super), label_map, static_cast<QLabel *>(label_lader)}) {
        l->setCursor(Qt::PointingHandCursor);
        l->setMinimumHeight(32);
    }
    label_dept_super->setStyleSheet(QStringLiteral("font: 14px \"微软雅黑\"; color: rgb(60, 60, 60); padding-left: 8px;"
                                                   "border: 1px solid rgb(221, 221, 221); border-radius: 4px;"));
    // The head label copies the parent label's style so both look like input boxes.
    label_lader->setStyleSheet(label_dept_super->styleSheet());
    radioButton_join = radioNamed(QStringLiteral("radioButton_join"), QStringLiteral("参与"));
    radioButton_notjoin = radioNamed(QStringLiteral("radioButton_notjoin"), QStringLiteral("不参与"));
    radioButton_range_self = radioNamed(QStringLiteral("radioButton_range_self"), QStringLiteral("当前部门"));
    radioButton_range_down = radioNamed(QStringLiteral("radioButton_range_down"), QStringLiteral("当前部门及下级部门"));
    radioButton_show = radioNamed(QStringLiteral("radioButton_show"), QStringLiteral("不隐藏"));
    radioButton_hide = radioNamed(QStringLiteral("radioButton_hide"), QStringLiteral("隐藏"));
    radioButton_limit_off = radioNamed(QStringLiteral("radioButton_limit_off"), QStringLiteral("关"));
    radioButton_limit_on =
        radioNamed(QStringLiteral("radioButton_limit_on"), QStringLiteral("开（可查看所在部门以及下级部门）"));

    // Each caption/value pair uses the current row and the value's addWidget advances it, so
    // inserting a field only needs another pair in the same spot.
    int row = 0;
    grid->addWidget(caption(QStringLiteral("部门名称"), form, true), row, 0, Qt::AlignRight);
    grid->addWidget(lineEdit_name, row++, 1);
    grid->addWidget(caption(QStringLiteral("上级部门"), form, true), row, 0, Qt::AlignRight);
    grid->addWidget(label_dept_super, row++, 1);
    grid->addWidget(caption(QStringLiteral("地图位置"), form), row, 0, Qt::AlignRight);
    grid->addWidget(label_map, row++, 1);
    grid->addWidget(caption(QStringLiteral("负责人"), form), row, 0, Qt::AlignRight);
    grid->addWidget(label_lader, row++, 1);
    auto *section = new QLabel(QStringLiteral("部门信息"), form);
    section->setStyleSheet(
        QStringLiteral("font: bold 15px \"微软雅黑\"; color: rgb(60, 60, 60);"
                       "border-left: 3px solid rgb(12, 147, 237); padding-left: 8px; margin-top: 10px;"));
    grid->addWidget(section, row++, 0, 1, 2);
    grid->addWidget(caption(QStringLiteral("业务数据统计"), form), row, 0, Qt::AlignRight);
    grid->addWidget(radioPair(form, radioButton_join, radioButton_notjoin), row++, 1);
    // The "not joined" range row spans both grid columns with its own caption, fixed at 200px to
    // match the minimum width of column 0, so it lines up with the other captions; updateRangeShow
    // shows it only while "not joined" is checked.
    widget_range = new QWidget(form);
    widget_range->setObjectName(QStringLiteral("widget_range"));
    auto *rangeRow = new QHBoxLayout(widget_range);
    rangeRow->setContentsMargins(0, 0, 0, 0);
    auto *rangeCaption = caption(QStringLiteral("不参与范围"), widget_range);
    rangeCaption->setFixedWidth(200);
    rangeCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rangeRow->addWidget(rangeCaption);
    rangeRow->addSpacing(12);
    rangeRow->addWidget(radioPair(widget_range, radioButton_range_self, radioButton_range_down), 1);
    grid->addWidget(widget_range, row++, 0, 1, 2);
    grid->addWidget(caption(QStringLiteral("隐藏本部门"), form), row, 0, Qt::AlignRight);
    grid->addWidget(radioPair(form, radioButton_show, radioButton_hide), row++, 1);
    grid->addWidget(caption(QStringLiteral("限制本部门成员查看通讯录"), form), row, 0, Qt::AlignRight);
    grid->addWidget(radioPair(form, radioButton_limit_off, radioButton_limit_on), row++, 1);
    grid->addWidget(caption(QStringLiteral("权限允许城市"), form), row, 0, Qt::AlignRight | Qt::AlignTop);
    auto *cities = new QWidget(form);
    // The city layout holds one row widget per city followed by the add link as its last item;
    // showCities relies on that order.
    m_cityLayout = new QVBoxLayout(cities);
    m_cityLayout->setContentsMargins(0, 4, 0, 0);
    m_cityLayout->setSpacing(6);
    label_addCity = new QLabel(QStringLiteral("添加>    "), cities);
    label_addCity->setObjectName(QStringLiteral("label_addCity"));
    label_addCity->setCursor(Qt::PointingHandCursor);
    label_addCity->setStyleSheet(StaffFormStyle::link());
    m_cityLayout->addWidget(label_addCity);
    grid->addWidget(cities, row++, 1);
    // Column 0 needs at least 200px for the longest captions and column 1 420px, which is also the
    // cap put on the name, parent and head widgets.
    grid->setColumnMinimumWidth(0, 200);
    for (QWidget *w : {static_cast<QWidget *>(lineEdit_name), static_cast<QWidget *>(label_dept_super),
                       static_cast<QWidget *>(label_lader)})
        w->setMaximumWidth(420);
    grid->setColumnMinimumWidth(1, 420);
    grid->setColumnStretch(2, 1);

    // Hidden until dealDetailData decides whether the user may edit this department; it swaps
    // places with the button row.
    label_noright = new QLabel(QStringLiteral("您没有权限修改该部门信息的权限！"), form);
    label_noright->setObjectName(QStringLiteral("label_noright"));
    label_noright->setStyleSheet(QStringLiteral("font: 14px \"微软雅黑\"; color: rgb(240, 80, 70);"));
    label_noright->hide();
    v->addSpacing(16);
    v->addWidget(label_noright, 0, Qt::AlignHCenter);
    widget_buttons = new QWidget(form);
    auto *buttons = new QHBoxLayout(widget_buttons);
    pushButton_save = new QPushButton(QStringLiteral("保存"), widget_buttons);
    pushButton_save->setObjectName(QStringLiteral("pushButton_save"));
    pushButton_delete = new QPushButton(QStringLiteral("删除"), widget_buttons);
    pushButton_delete->setObjectName(QStringLiteral("pushButton_delete"));
    pushButton_cancel = new QPushButton(QStringLiteral("取消"), widget_buttons);
    pushButton_cancel->setObjectName(QStringLiteral("pushButton_cancel"));
    for (QPushButton *b : {pushButton_save, pushButton_delete, pushButton_cancel}) {
        b->setFixedSize(130, 40);
        b->setCursor(Qt::PointingHandCursor);
    }
    pushButton_save->setStyleSheet(StaffFormStyle::blueButton());
    pushButton_delete->setStyleSheet(StaffFormStyle::redButton());
    pushButton_cancel->setStyleSheet(StaffFormStyle::whiteButton());
    buttons->addStretch();
    buttons->addWidget(pushButton_save);
    buttons->addSpacing(20);
    buttons->addWidget(pushButton_delete);
    buttons->addSpacing(20);
    buttons->addWidget(pushButton_cancel);
    buttons->addStretch();
    v->addWidget(widget_buttons);
    v->addStretch();

    // Defaults shown before the reply arrives; they are set before the toggled connection exists,
    // so the explicit updateRangeShow at the end brings the range row in line with them.
    radioButton_join->setChecked(true);
    radioButton_range_self->setChecked(true);
    radioButton_show->setChecked(true);
    radioButton_limit_off->setChecked(true);
    // Only the "join" button is connected: because the pair is exclusive, checking "not join" also
    // toggles "join" off, so this one signal covers both.
    connect(radioButton_join, &QRadioButton::toggled, this, &DeptDetailBaseMessageWidget::updateRangeShow);
    connect(label_dept_super, &OmitLabel::click, this, &DeptDetailBaseMessageWidget::chooseSuperBuMen);
    connect(label_lader, &OmitLabel::click, this, &DeptDetailBaseMessageWidget::chooseDeptLader);
    // QLabel has no click signal, so mouse releases on these two labels are caught in eventFilter
    // instead.
    label_map->installEventFilter(this);
    label_addCity->installEventFilter(this);
    connect(pushButton_save, &QPushButton::clicked, this, &DeptDetailBaseMessageWidget::saveData);
    connect(pushButton_delete, &QPushButton::clicked, this, &DeptDetailBaseMessageWidget::deleteDept);
    connect(pushButton_cancel, &QPushButton::clicked, this, &DeptDetailBaseMessageWidget::closeWidget);
    updateRangeShow();
    // With no coordinates yet this shows the red "mark it" prompt.
    showMap();
}

// A mouse release on the map label opens the map and one on the add-city link opens the city
// chooser; both return true so the label never sees the event. Every other event goes to the base
// class.
bool DeptDetailBaseMessageWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == label_map) {
            mapMark();
            return true;
        }
        if (watched == label_addCity) {
            chooseCity();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Looks a radio button up by object name among all descendants; an unknown name gives a null
// pointer.
QRadioButton *DeptDetailBaseMessageWidget::radio(const QString &name) const
{
    return findChild<QRadioButton *>(name);
}

// City rows are found by their shared object name, so rows handed to deleteLater stay in this list
// until their deletion actually runs.
QList<QLabel *> DeptDetailBaseMessageWidget::cityLabels() const
{
    return findChildren<QLabel *>(QStringLiteral("label_city_row"));
}

// The department id is copied into the callback so a reply is applied only while the widget still
// refers to that department. The detail is fetched with GET and the id sent as a decimal string.
void DeptDetailBaseMessageWidget::downloadData()
{
    const int deptid = m_deptid;
    PageRequest::create(
        this,
        [this, deptid](const QJsonValue &v) {
            if (deptid == m_deptid)
                dealDetailData(v);
        },
        PageRequest::dark(this))
        ->request(Base_URL::omp_dept_dept_detail(), QVariantMap{{QStringLiteral("deptId"), QString::number(deptid)}},
                  NetRequestObjecet::Get, NetRequestObjecet::Form, true);
}

// The raw object is kept as a variant map because showContent, deleteDept and detail() all read it
// by key.
void DeptDetailBaseMessageWidget::dealDetailData(QJsonValue value)
{
    m_detail = value.toObject().toVariantMap();
    showContent();
    UserMessage_DataSqlTable cache;
    // Managers manage every department.
    const bool may = DataCenter::isManager || cache.mayManageDepartment(m_deptid);
    widget_buttons->setVisible(may);
    label_noright->setVisible(!may);
}

// Copies every field of the stored detail into the form and the member state; anything missing
// from the reply comes out as empty text, zero or the unchecked choice.
void DeptDetailBaseMessageWidget::showContent()
{
    const QVariantMap &d = m_detail;
    lineEdit_name->setText(d.value(QStringLiteral("name")).toString());
    const QVariantMap parent = d.value(QStringLiteral("superDept")).toMap();
    // A detail without "superDept" sets parent id 0, which saveData treats as no parent chosen.
    setSuper(checked::intOr(parent.value(QStringLiteral("id"))), parent.value(QStringLiteral("name")).toString());
    m_longitude = d.value(QStringLiteral("longitude")).toString();
    m_latitude = d.value(QStringLiteral("latitude")).toString();
    showMap();
    const QVariantMap head = d.value(QStringLiteral("manager")).toMap();
    // The head entry is built in the same shape the person chooser hands back (user id under
    // "yonghuid", name, node type 1), so setManager and saveBody can treat both sources alike. An
    // id of 0 or below gives an empty entry, which shows the "click to add" prompt.
    setManager(checked::int64Or(head.value(QStringLiteral("id"))) > 0
                   ? QVariantMap{{QStringLiteral("yonghuid"), checked::int64Or(head.value(QStringLiteral("id")))},
                                 {QStringLiteral("name"), head.value(QStringLiteral("name")).toString()},
                                 {QStringLiteral("nodeType"), 1}}
                   : QVariantMap());
    // One number drives two radio pairs: 0 means joined, any other value means not joined, and 2
    // picks "this department and below" while anything else picks "this department only". So 1
    // loads as not joined/self, 2 as not joined/below, and 0 as joined with the range defaulting
    // to self; saveBody maps the buttons back to 0, 1 or 2.
    const int stat = checked::intOr(d.value(QStringLiteral("statisticsswitch")));
    (stat == 0 ? radioButton_join : radioButton_notjoin)->setChecked(true);
    (stat == 2 ? radioButton_range_down : radioButton_range_self)->setChecked(true);
    (d.value(QStringLiteral("hidedept")).toBool() ? radioButton_hide : radioButton_show)->setChecked(true);
    (d.value(QStringLiteral("limitswitch")).toBool() ? radioButton_limit_on : radioButton_limit_off)->setChecked(true);
    // Cities with an id of 0 or below are dropped, and a repeated id keeps only its first entry,
    // so m_cities stays unique by "cityid".
    m_cities.clear();
    for (const QVariant &c : d.value(QStringLiteral("cityinfo")).toList()) {
        const QVariantMap city = c.toMap();
        if (checked::intOr(city.value(QStringLiteral("cityid"))) > 0 && indexOfCityMap(city) < 0)
            m_cities << city;
    }
    showCities();
    // Called explicitly because toggled does not fire when the loaded choice equals the current
    // one.
    updateRangeShow();
}

void DeptDetailBaseMessageWidget::updateRangeShow()
{
    widget_range->setVisible(radioButton_notjoin->isChecked());
}

// A position counts as marked only when both coordinates are non-empty; a marked label turns blue,
// an unmarked one red with a prompt to mark.
void DeptDetailBaseMessageWidget::showMap()
{
    const bool marked = !m_longitude.isEmpty() && !m_latitude.isEmpty();
    label_map->setText(marked ? QStringLiteral("已标注位置") : QStringLiteral("去标注>"));
    label_map->setStyleSheet(
        QStringLiteral("font: 14px \"微软雅黑\"; color: %1;")
            .arg(marked ? QStringLiteral("rgb(12, 147, 237)") : QStringLiteral("rgb(240, 80, 70)")));
}

// Rebuilds every city row from m_cities: old rows are taken out of the layout first, then a row
// with the formatted text and a remove button is created per city, in list order.
void DeptDetailBaseMessageWidget::showCities()
{
    for (QLabel *l : cityLabels()) {
        m_cityLayout->removeWidget(l->parentWidget());
        // Deletion is deferred because this often runs from a remove button's clicked handler
        // inside the very row being deleted; destroying it immediately would delete the sender
        // while its signal is still being delivered.
        l->parentWidget()->deleteLater();
    }
    for (int i = 0; i < m_cities.size(); ++i) {
        auto *rowWidget = new QWidget(label_addCity->parentWidget());
        auto *h = new QHBoxLayout(rowWidget);
        h->setContentsMargins(0, 0, 0, 0);
        auto *l = new QLabel(cityText(m_cities.at(i)), rowWidget);
        l->setObjectName(QStringLiteral("label_city_row"));
        // Plain text keeps server-supplied city names from being read as markup.
        l->setTextFormat(Qt::PlainText);
        l->setStyleSheet(StaffFormStyle::value());
        auto *remove = new QPushButton(rowWidget);
        remove->setObjectName(QStringLiteral("pushButton_city_remove"));
        remove->setFixedSize(16, 16);
        remove->setToolTip(QStringLiteral("移除"));
        remove->setCursor(Qt::PointingHandCursor);
        remove->setStyleSheet(QStringLiteral("QPushButton{border: 0px; image: url(:/res/icon_close.png);}"));
        // The remove handler captures the city id rather than the index, because the index of a
        // city changes as others are removed; it looks up the current position at click time and
        // does nothing if the city is already gone.
        const int cityid = checked::intOr(m_cities.at(i).value(QStringLiteral("cityid")));
        connect(remove, &QPushButton::clicked, this, [this, cityid] {
            const int at = indexOfCityMap({{QStringLiteral("cityid"), cityid}});
            if (at >= 0) {
                m_cities.removeAt(at);
                showCities();
            }
        });
        h->addWidget(l);
        h->addWidget(remove);
        h->addStretch();
        // Inserting at count() - 1 keeps the add link last: a layout holding [row A, add link] has
        // count 2, so the new row goes to index 1, giving [row A, row B, add link].
        m_cityLayout->insertWidget(m_cityLayout->count() - 1, rowWidget);
    }
}

// Cities are compared by "cityid" alone; the first match's index is returned, or -1 if none
// matches.
int DeptDetailBaseMessageWidget::indexOfCityMap(QVariantMap map)
{
    const int id = checked::intOr(map.value(QStringLiteral("cityid")));
    for (int i = 0; i < m_cities.size(); ++i) {
        if (checked::intOr(m_cities.at(i).value(QStringLiteral("cityid"))) == id)
            return i;
    }
    return -1;
}

// A city whose id is already listed replaces that entry in place; otherwise it is appended. With
// ids [5, 9], adding 9 again replaces index 1, and adding 7 gives [5, 9, 7].
void DeptDetailBaseMessageWidget::addCity(const QVariantMap &city)
{
    const int at = indexOfCityMap(city);
    if (at >= 0)
        m_cities[at] = city;
    else
        m_cities << city;
    showCities();
}

// The chooser is created without a parent and handed to the frame. The frame is held in a QPointer
// so the callback can tell whether it has already been closed before closing it after a city is
// chosen.
void DeptDetailBaseMessageWidget::chooseCity()
{
    auto *chooser = new CityChooseWidget(nullptr);
    QPointer<CommonAddWidget> frame = StaffDetailTools::openFrame(this, QStringLiteral("选择城市"), 400, 450, chooser);
    connect(chooser, &CityChooseWidget::backCity, this, [this, frame](QVariantMap city) {
        addCity(city);
        if (frame)
            frame->closeWidget();
    });
}

CommonAddWidget *DeptDetailBaseMessageWidget::mapFrame() const
{
    return m_mapFrame;
}

MyWebWidget *DeptDetailBaseMessageWidget::mapWidget() const
{
    return m_mapWidget;
}

QString DeptDetailBaseMessageWidget::mapUrl() const
{
    return StaffDetailTools::mapMarkUrl(m_longitude, m_latitude);
}

// Closing an earlier map frame first keeps only one map open. openMapFrame returns the page widget
// through the out-parameter, and its bridge's annotateData signal delivers the chosen position.
void DeptDetailBaseMessageWidget::mapMark()
{
    if (m_mapFrame)
        m_mapFrame->closeWidget();
    MyWebWidget *web = nullptr;
    m_mapFrame = StaffDetailTools::openMapFrame(this, m_longitude, m_latitude, &web);
    m_mapWidget = web;
    connect(web->webView()->bridge(), &Bridge::annotateData, this, &DeptDetailBaseMessageWidget::annotateDataDeal);
}

// The page sends the mark as "longitude,latitude"; anything that does not split into exactly two
// parts is ignored. For example "116.40, 39.90" stores "116.40" and "39.90" after trimming.
void DeptDetailBaseMessageWidget::annotateDataDeal(QString location)
{
    const QStringList parts = location.split(QLatin1Char(','));
    if (parts.size() != 2)
        return;
    m_longitude = parts.at(0).trimmed();
    m_latitude = parts.at(1).trimmed();
    showMap();
    // The mark is taken; the map has done its job.
    if (m_mapFrame)
        m_mapFrame->closeWidget();
}

// No check happens here; whether the id is acceptable as a parent is decided in saveData.
void DeptDetailBaseMessageWidget::setSuper(int id, const QString &name)
{
    m_superId = id;
    label_dept_super->setText(name);
}

// The entry is stored as given; saveBody reads the user id from it through yonghuidOf and the name
// by key, and an empty name shows the "click to add" prompt.
void DeptDetailBaseMessageWidget::setManager(const QVariantMap &entry)
{
    m_manager = entry;
    const QString name = entry.value(QStringLiteral("name")).toString();
    label_lader->setText(name.isEmpty() ? QStringLiteral("点击添加>") : name);
}

// departmentRange fills the ids the user may pick from; when it returns false the chooser is not
// opened.
void DeptDetailBaseMessageWidget::chooseSuperBuMen()
{
    QStringList ids;
    if (StaffDetailTools::departmentRange(&ids))
        openChooseBumen(ids);
}

void DeptDetailBaseMessageWidget::openChooseBumen(QStringList ids)
{
    // A department cannot move under itself or anything below it: ask for
    // the departments below it first and keep them all out of the choice.
    const int deptid = m_deptid;
    auto *request = PageRequest::create(
        this,
        [this, deptid, ids](const QJsonValue &v) {
            // A reply for another department is dropped.
            if (deptid != m_deptid)
                return;
            // The exclusion set is rebuilt on every open, starting from the department itself,
            // then adding each "deptId" in the reply's "dept" array.
            m_excluded = {deptid};
            for (const QJsonValue &d : v.toObject().value(QStringLiteral("dept")).toArray())
                m_excluded.insert(checked::intOr(d.toObject().value(QStringLiteral("deptId"))));
            StaffDetailTools::DeptChoice choice;
            choice.title = QStringLiteral("选择上级部门");
            choice.limitIds = ids;
            // The current parent is preselected only when it is a real department id (above 0) or
            // -1, the company root's id.
            if (m_superId > 0 || m_superId == -1)
                choice.current = {QVariantMap{{QStringLiteral("dept_id"), m_superId},
                                              {QStringLiteral("dept_name"), label_dept_super->fullText()}}};
            for (int id : qAsConst(m_excluded))
                choice.disabled << QVariantMap{{QStringLiteral("dept_id"), id}};
            // Only the first chosen entry is used; an empty result keeps the old parent, and an
            // excluded id is refused with a warning rather than applied.
            StaffDetailTools::chooseDepartments(this, choice, [this](const QList<QVariantMap> &entries) {
                if (entries.isEmpty())
                    return;
                const int id = checked::intOr(entries.first().value(QStringLiteral("dept_id")));
                if (m_excluded.contains(id)) {
                    AlertWidget::warn(QStringLiteral("不能选择本部门或其下级部门作为上级部门！"));
                    return;
                }
                setSuper(id, entries.first().value(QStringLiteral("dept_name")).toString());
            });
        },
        PageRequest::dark(this));
    // The subtree is requested for this department's id only, as a decimal string.
    request->request(Base_URL::omp_dept_lwpSub(),
                     QVariantMap{{QStringLiteral("deptids"), QString::number(deptid)},
                                 {QStringLiteral("appid"), 0},
                                 {QStringLiteral("mdept"), 0}},
                     NetRequestObjecet::Get, NetRequestObjecet::Form, true);
}

void DeptDetailBaseMessageWidget::chooseDeptLader()
{
    // The current head is passed in as the preselected entry, and the chosen person replaces it
    // through setManager.
    StaffDetailTools::choosePerson(this, QStringLiteral("选择部门负责人"), m_manager, 0,
                                   [this](const QVariantMap &entry) { setManager(entry); });
}

// Assembles the edit request from member state and the form; the buttons map back to numbers, so
// "join" gives statisticsswitch 0, "not join" with "below" gives 2, and "not join" with "self"
// gives 1, while hidedept and limitswitch become 1 or 0.
QVariantMap DeptDetailBaseMessageWidget::saveBody() const
{
    QVariantList cities;
    for (const QVariantMap &c : m_cities) {
        // Each row keeps its city as JSON text, read back into a map.
        const QString text = NetRequestObjecet::mapToJson(c);
        cities << NetRequestObjecet::jsonToMap(text);
    }
    // The statistics switch is derived exactly as showContent decodes it, so loading and saving
    // without changes sends back 0, 1 or 2.
    const int stat = radioButton_join->isChecked() ? 0 : (radioButton_range_down->isChecked() ? 2 : 1);
    return QVariantMap{{QStringLiteral("id"), m_deptid},
                       {QStringLiteral("superId"), m_superId},
                       {QStringLiteral("name"), NetRequestObjecet::removeBlank(lineEdit_name->text())},
                       {QStringLiteral("longitude"), m_longitude},
                       {QStringLiteral("latitude"), m_latitude},
                       {QStringLiteral("manager"),
                        QVariantMap{{QStringLiteral("id"), StaffDetailTools::yonghuidOf(m_manager)},
                                    {QStringLiteral("name"), m_manager.value(QStringLiteral("name")).toString()}}},
                       {QStringLiteral("cityinfo"), cities},
                       {QStringLiteral("hidedept"), radioButton_hide->isChecked() ? 1 : 0},
                       {QStringLiteral("limitswitch"), radioButton_limit_on->isChecked() ? 1 : 0},
                       {QStringLiteral("statisticsswitch"), stat}};
}

// Validates in order: a non-blank name, a parent id above 0 or equal to -1, and a parent outside
// the last loaded subtree of this department; each failure warns and sends nothing. On success the
// detail is reloaded and refreshList lets the list update.
void DeptDetailBaseMessageWidget::saveData()
{
    if (NetRequestObjecet::removeBlank(lineEdit_name->text()).isEmpty()) {
        AlertWidget::warn(QStringLiteral("请输入部门名称"));
        return;
    }
    // Parent id 0 is what showContent leaves when the reply had no parent, so this blocks saving
    // until one is chosen.
    if (!(m_superId > 0 || m_superId == -1)) {
        AlertWidget::warn(QStringLiteral("请选择上级部门"));
        return;
    }
    if (m_excluded.contains(m_superId)) {
        AlertWidget::warn(QStringLiteral("不能选择本部门或其下级部门作为上级部门！"));
        return;
    }
    auto *request = PageRequest::create(
        this,
        [this](const QJsonValue &) {
            downloadData();
            AlertWidget::tip(QStringLiteral("保存成功！"));
            emit refreshList();
        },
        PageRequest::dark(this));
    request->request(Base_URL::omp_dept_edit(), saveBody(), NetRequestObjecet::Post, NetRequestObjecet::Json, true);
}

void DeptDetailBaseMessageWidget::deleteDept()
{
    // The confirmation box has no parent and deletes itself when closed; the department name in
    // the question comes from the last loaded detail, not from the edited name field.
    auto *alert = new AlertWidget(nullptr);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->showMessage(
        PersonalFileMessage_Model::alertText(
            QStringLiteral("您确定要删除<%1>吗？").arg(m_detail.value(QStringLiteral("name")).toString())),
        AlertWidget::Warning, AlertWidget::SureCancel);
    // The id is copied so the delete request uses the id this widget was built for.
    const int deptid = m_deptid;
    connect(alert, &AlertWidget::sureClick, this, [this, deptid](bool) {
        auto *request = PageRequest::create(
            this,
            [this](const QJsonValue &) {
                AlertFlashWidget::success(QStringLiteral("删除部门成功！"), 1700);
                // This widget does not close itself after deleting; the receiver of
                // deleteItemSuccess decides what happens next.
                emit deleteItemSuccess();
            },
            PageRequest::dark(this));
        request->request(Base_URL::omp_dept_delete(), QVariantMap{{QStringLiteral("deptId"), QString::number(deptid)}},
                         NetRequestObjecet::Post, NetRequestObjecet::Form, true);
    });
}
