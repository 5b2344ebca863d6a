/*
 * Builds the staff deletion form and sends the removal request. The constructor lays out the
 * person's name, phone and store, pickers for who takes the listings and the collaboration
 * listings, radios for the clients with a third picker shown only for "to a specific person", and
 * a summary box, then asks the server for the person's counts. Picks reach m_chosen through
 * setChosen, radio clicks go through chooseZhiDingRen, and counts go through dealCounts. Each of
 * these ends in updateHandover, so the summary follows every change. deleteStaff checks the picks,
 * builds a form body and, on success, emits deleteStaffSuccess and refreshes a local cache.
 */
#include "PersonDeleteWidget.h"

#include "AlertWidget.h"
#include "BaseSqlObject.h"
#include "Base_URL.h"
#include "CheckedNumber.h"
#include "NetRequestObjecet.h"
#include "OmitLabel.h"
#include "PageRequest.h"
#include "StaffDetailTools.h"
#include "StaffFormStyle.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Left-column caption. Each grid row pairs one of these with a value or a picker in column 1.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(StaffFormStyle::caption());
    return l;
}

// A clickable picker that shows the "请选择" prompt until setChosen replaces it with the chosen name.
OmitLabel *pick(const QString &name, QWidget *parent)
{
    auto *l = new OmitLabel(QStringLiteral("请选择"), parent);
    l->setObjectName(name);
    l->setCursor(Qt::PointingHandCursor);
    l->setMinimumHeight(30);
    l->setStyleSheet(QStringLiteral("font: 14px \"微软雅黑\"; color: rgb(12, 147, 237); padding-left: 8px;"
                                    "border: 1px solid rgb(221, 221, 221); border-radius: 4px;"));
    return l;
}

} // namespace

PersonDeleteWidget::PersonDeleteWidget(const QVariantMap &person, QWidget *parent) : QWidget(parent), m_person(person)
{
    setObjectName(QStringLiteral("PersonDeleteWidget"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(StaffFormStyle::page().arg(objectName()) +
                  QStringLiteral("QRadioButton{font: 14px \"微软雅黑\"; color: rgb(60, 60, 60);}"));
    resize(500, 480);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(40, 24, 40, 24);
    outer->setSpacing(10);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);
    label_name = new QLabel(this);
    label_name->setObjectName(QStringLiteral("label_name"));
    label_phone = new QLabel(this);
    label_phone->setObjectName(QStringLiteral("label_phone"));
    label_store = new QLabel(this);
    label_store->setObjectName(QStringLiteral("label_store"));
    // PlainText keeps names and store names from the server from being read as rich text.
    for (QLabel *l : {label_name, label_phone, label_store}) {
        l->setStyleSheet(StaffFormStyle::value());
        l->setTextFormat(Qt::PlainText);
    }
    label_house_people = pick(QStringLiteral("label_house_people"), this);
    label_xiezuo_people = pick(QStringLiteral("label_xiezuo_people"), this);
    int row = 0;
    grid->addWidget(caption(QStringLiteral("员工姓名："), this), row, 0, Qt::AlignRight);
    grid->addWidget(label_name, row++, 1);
    grid->addWidget(caption(QStringLiteral("手机号码："), this), row, 0, Qt::AlignRight);
    grid->addWidget(label_phone, row++, 1);
    grid->addWidget(caption(QStringLiteral("所在门店："), this), row, 0, Qt::AlignRight);
    grid->addWidget(label_store, row++, 1);
    grid->addWidget(caption(QStringLiteral("房源处理："), this), row, 0, Qt::AlignRight);
    grid->addWidget(label_house_people, row++, 1);
    grid->addWidget(caption(QStringLiteral("团队协作处理："), this), row, 0, Qt::AlignRight);
    grid->addWidget(label_xiezuo_people, row++, 1);
    auto *note = new QLabel(
        QStringLiteral("提示：当团队协作分配时，被分配人维护人数量达上限时，剩余房源维护人会被清空！"), this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("font: 12px \"微软雅黑\"; color: rgb(240, 80, 70);"));
    // The red note spans both columns (row span 1, column span 2), directly under the
    // collaboration picker it concerns.
    grid->addWidget(note, row++, 0, 1, 2);
    grid->addWidget(caption(QStringLiteral("客源处理："), this), row, 0, Qt::AlignRight | Qt::AlignTop);
    auto *radios = new QVBoxLayout;
    radios->setSpacing(6);
    radioButton_1 = new QRadioButton(QStringLiteral("转为门店公客"), this);
    radioButton_1->setObjectName(QStringLiteral("radioButton_1"));
    radioButton_2 = new QRadioButton(QStringLiteral("转为公司公客"), this);
    radioButton_2->setObjectName(QStringLiteral("radioButton_2"));
    radioButton_3 = new QRadioButton(QStringLiteral("转给指定人"), this);
    radioButton_3->setObjectName(QStringLiteral("radioButton_3"));
    // The button group makes the three radios exclusive. Checking radio 1 makes clientKind start
    // at 0.
    auto *group = new QButtonGroup(this);
    for (QRadioButton *r : {radioButton_1, radioButton_2, radioButton_3}) {
        group->addButton(r);
        radios->addWidget(r);
    }
    radioButton_1->setChecked(true);
    grid->addLayout(radios, row++, 1);
    widget_chooseCustomer = new QWidget(this);
    widget_chooseCustomer->setObjectName(QStringLiteral("widget_chooseCustomer"));
    auto *customerRow = new QHBoxLayout(widget_chooseCustomer);
    customerRow->setContentsMargins(0, 0, 0, 0);
    label_customer_people = pick(QStringLiteral("label_customer_people"), widget_chooseCustomer);
    customerRow->addWidget(caption(QStringLiteral("选择指定人："), widget_chooseCustomer));
    customerRow->addWidget(label_customer_people, 1);
    grid->addWidget(widget_chooseCustomer, row++, 1);
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid);
    label_handover = new QLabel(this);
    label_handover->setObjectName(QStringLiteral("label_handover"));
    label_handover->setWordWrap(true);
    label_handover->setTextFormat(Qt::PlainText);
    label_handover->setStyleSheet(
        QStringLiteral("font: 13px \"微软雅黑\"; color: rgb(80, 80, 80);"
                       "background-color: rgb(245, 248, 252); border: 1px solid rgb(221, 221, 221);"
                       "border-radius: 4px; padding: 6px;"));
    outer->addWidget(label_handover);
    outer->addStretch();
    delete_Btn = new QPushButton(QStringLiteral("删除"), this);
    delete_Btn->setObjectName(QStringLiteral("delete_Btn"));
    delete_Btn->setFixedSize(200, 40);
    delete_Btn->setCursor(Qt::PointingHandCursor);
    delete_Btn->setStyleSheet(StaffFormStyle::blueButton());
    outer->addWidget(delete_Btn, 0, Qt::AlignHCenter);

    // The row is hidden because the default choice, store public clients, needs no person.
    widget_chooseCustomer->hide();
    // clicked fires on user clicks but not on setChecked from code, so a check made in code
    // neither toggles the customer row nor refreshes the summary.
    for (QRadioButton *r : {radioButton_1, radioButton_2, radioButton_3})
        connect(r, &QRadioButton::clicked, this, [this](bool) { chooseZhiDingRen(); });
    connect(label_house_people, &OmitLabel::click, this, [this] { choosePeople(HouseSlot); });
    connect(label_xiezuo_people, &OmitLabel::click, this, [this] { choosePeople(XieZuoSlot); });
    connect(label_customer_people, &OmitLabel::click, this, [this] { choosePeople(CustomerSlot); });
    connect(delete_Btn, &QPushButton::clicked, this, &PersonDeleteWidget::deleteStaff);
    label_name->setText(m_person.value(QStringLiteral("name")).toString());
    label_phone->setText(m_person.value(QStringLiteral("phone")).toString());
    label_store->setText(m_person.value(QStringLiteral("storename")).toString());
    // The counts have not arrived yet, so this call only shows the "counting" line.
    updateHandover();
    downloadCounts();
}

// Indexes 0 and 1 map to the first two radios. Any other value, including a negative one, gives
// the third.
QRadioButton *PersonDeleteWidget::radio(int index) const
{
    switch (index) {
    case 0:
        return radioButton_1;
    case 1:
        return radioButton_2;
    default:
        return radioButton_3;
    }
}

// Returns 2 whenever neither of the first two radios is checked, so "to a person" is the fallback.
int PersonDeleteWidget::clientKind() const
{
    if (radioButton_1->isChecked())
        return 0;
    if (radioButton_2->isChecked())
        return 1;
    return 2;
}

// Any type other than HouseSlot or XieZuoSlot gives the customer picker, the same fallback as
// radio().
OmitLabel *PersonDeleteWidget::slotLabel(int type) const
{
    switch (type) {
    case HouseSlot:
        return label_house_people;
    case XieZuoSlot:
        return label_xiezuo_people;
    default:
        return label_customer_people;
    }
}

void PersonDeleteWidget::setChosen(int type, const QVariantMap &entry)
{
    // qBound keeps the index inside the three-entry array: type 5 writes slot 2 and type -1 writes
    // slot 0.
    const int t = qBound(0, type, 2);
    m_chosen[t] = entry;
    slotLabel(t)->setText(entry.value(QStringLiteral("name")).toString());
    updateHandover();
}

void PersonDeleteWidget::chooseZhiDingRen()
{
    // Unchecking radio 3 hides the row but keeps the customer pick in m_chosen. deleteStaff reads
    // that pick only when the kind is 2.
    widget_chooseCustomer->setVisible(radioButton_3->isChecked());
    updateHandover();
}

void PersonDeleteWidget::choosePeople(int type)
{
    // The deleted person's user id is passed to the chooser along with the slot's current pick.
    // deleteStaff refuses that same id again in any case.
    const qint64 self = checked::int64Or(m_person.value(QStringLiteral("userid")));
    StaffDetailTools::choosePerson(this, QStringLiteral("选择员工"), m_chosen[qBound(0, type, 2)], self,
                                   [this, type](const QVariantMap &entry) { setChosen(type, entry); });
}

void PersonDeleteWidget::downloadCounts()
{
    auto *request = PageRequest::create(this, [this](const QJsonValue &v) { dealCounts(v); });
    // The counts only inform; a failure leaves the summary without them.
    request->disableAlert();
    // Counts are looked up by the staff "id", not by the "userid" that picks are compared with.
    request->request(Base_URL::omp_emp_handover_count(),
                     QVariantMap{{QStringLiteral("id"), checked::int64Or(m_person.value(QStringLiteral("id")))}},
                     NetRequestObjecet::Get, NetRequestObjecet::Form, true);
}

void PersonDeleteWidget::dealCounts(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    m_houses = checked::count(o.value(QStringLiteral("houses")));
    m_xiezuo = checked::count(o.value(QStringLiteral("xiezuo")));
    m_clients = checked::count(o.value(QStringLiteral("clients")));
    m_xiezuoMax = checked::count(o.value(QStringLiteral("xiezuomax")));
    // m_haveCounts is set only here, so the summary shows figures only after a successful reply.
    m_haveCounts = true;
    updateHandover();
}

void PersonDeleteWidget::updateHandover()
{
    // Until dealCounts has run, picks and radio changes leave the waiting line in place. Because
    // the request's alert is disabled, a failed count request leaves this line showing.
    if (!m_haveCounts) {
        label_handover->setText(QStringLiteral("正在统计该员工的房源和客源..."));
        return;
    }
    // A slot with no pick reads "（未选择）" instead of an empty name.
    auto who = [this](int type) {
        const QString name = m_chosen[type].value(QStringLiteral("name")).toString();
        return name.isEmpty() ? QStringLiteral("（未选择）") : name;
    };
    QString clients;
    switch (clientKind()) {
    case 0:
        clients = QStringLiteral("转为门店公客");
        break;
    case 1:
        clients = QStringLiteral("转为公司公客");
        break;
    default:
        clients = QStringLiteral("转给%1").arg(who(CustomerSlot));
        break;
    }
    // Example: 12 houses to A, 3 collaboration listings to B, 5 clients with radio 2 checked gives
    // the lines "房源 12 套 → A", "团队协作房源 3 套 → B" and "客源 5 位 转为公司公客".
    QString text = QStringLiteral("删除后将转交：\n房源 %1 套 → %2\n团队协作房源 %3 套 → %4\n客源 %5 位 %6")
                       .arg(m_houses)
                       .arg(who(HouseSlot))
                       .arg(m_xiezuo)
                       .arg(who(XieZuoSlot))
                       .arg(m_clients)
                       .arg(clients);
    // A maximum of zero adds no limit line.
    if (m_xiezuoMax > 0)
        text += QStringLiteral("\n（每人最多维护 %1 套协作房源）").arg(m_xiezuoMax);
    label_handover->setText(text);
}

void PersonDeleteWidget::deleteStaff()
{
    const int kind = clientKind();
    const qint64 self = checked::int64Or(m_person.value(QStringLiteral("userid")));
    const qint64 house = StaffDetailTools::yonghuidOf(m_chosen[HouseSlot]);
    const qint64 xiezuo = StaffDetailTools::yonghuidOf(m_chosen[XieZuoSlot]);
    const qint64 customer = StaffDetailTools::yonghuidOf(m_chosen[CustomerSlot]);
    // A pick with no positive user id, or the deleted person themself, blocks the deletion. The
    // checks run houses, then collaboration, then clients, so only the first problem is reported.
    if (house <= 0 || house == self) {
        AlertWidget::warn(QStringLiteral("请选择删除该员工的房源处理给谁"));
        return;
    }
    if (xiezuo <= 0 || xiezuo == self) {
        AlertWidget::warn(QStringLiteral("请选择删除该员工的房源团队协作处理给谁"));
        return;
    }
    if (kind == 2 && (customer <= 0 || customer == self)) {
        AlertWidget::warn(QStringLiteral("请选择删除该员工的客源处理给谁"));
        return;
    }
    // The pairs in the order the platform documents them.
    QString body = QStringLiteral("id=%1&housetoUserid=%2&xiezuoUserid=%3")
                       .arg(checked::int64Or(m_person.value(QStringLiteral("id"))))
                       .arg(house)
                       .arg(xiezuo);
    // Exactly one client field is sent: clienttoUserid for kind 2, otherwise clientfenpeitype with
    // 0 or 1. For example, id 88, house 5, xiezuo 6 and kind 1 give
    // "id=88&housetoUserid=5&xiezuoUserid=6&clientfenpeitype=1".
    body += kind == 2 ? QStringLiteral("&clienttoUserid=%1").arg(customer)
                      : QStringLiteral("&clientfenpeitype=%1").arg(kind);
    auto *request = PageRequest::create(
        this,
        [this](const QJsonValue &) {
            // The signal goes out first, before the cache refresh and the tip.
            emit deleteStaffSuccess();
            // The cache object has no parent and deletes itself on allLoadFinish, so it outlives
            // this widget if a listener closes the widget on deleteStaffSuccess.
            auto *cache = new BaseSqlObject(nullptr);
            connect(cache, &BaseSqlObject::allLoadFinish, cache, &QObject::deleteLater);
            cache->updataSqlData(9);
            AlertWidget::tip(QStringLiteral("删除该员工成功!"));
        },
        PageRequest::dark(this));
    // Every value in the body is an integer, so the pairs need no percent-encoding.
    request->requestBody(Base_URL::workcenter_newDelStaff(), body.toUtf8(), NetRequestObjecet::Post);
}
