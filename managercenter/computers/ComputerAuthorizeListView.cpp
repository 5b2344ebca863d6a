/*
 * Shows one recorded computer as a row: its MAC, status, last login name and time, and remark,
 * with bind or unbind, remark and delete buttons. The buttons appear only when the given or cached
 * rights allow managing computers of the record's staff departments; otherwise a no-right label
 * takes their place. Bind and delete send their own requests and, on success, emit
 * resetComputerSuccess or deleteItemSuccess for the owning list. remarkEdit is left entirely to
 * the list.
 */
#include "ComputerAuthorizeListView.h"

#include "ui_ComputerAuthorizeListView.h"

#include "AlertWidget.h"
#include "Base_URL.h"
#include "CheckedNumber.h"
#include "NetRequestObjecet.h"
#include "PageRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace {

QString textOf(const QVariant &v, int max = 200)
{
    // Server text is cut to max characters, 200 unless a column asks for another length.
    return v.toString().left(max);
}

// "暂无" stands for a login that never happened.
QString orNone(const QString &text)
{
    // Text made only of white space also counts as empty; other text is kept untrimmed.
    return text.trimmed().isEmpty() ? QStringLiteral("暂无") : text;
}

} // namespace

ComputerAuthorizeListView::ComputerAuthorizeListView(QWidget *parent)
    : QWidget(parent), ui(new Ui::ComputerAuthorizeListView)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("ComputerAuthorizeListView"));
    setFixedHeight(48);
    setStyleSheet(
        QStringLiteral("#ComputerAuthorizeListView{background:white;border-bottom:1px solid rgb(221,221,221);}"
                       "QLabel{color:rgb(60,60,60);font:14px \"微软雅黑\";}"
                       "#label_noright{color:rgb(150,150,150);}"
                       "QPushButton{font:13px \"微软雅黑\";background:white;border-radius:3px;}"
                       "#pushButton_remark{color:rgb(12,145,235);border:1px solid rgb(12,145,235);}"
                       "#pushButton_delete{color:rgb(255,80,80);border:1px solid rgb(255,80,80);}"));
    // All six labels show server text literally, never as markup.
    for (QLabel *l : {static_cast<QLabel *>(ui->label_mac), ui->label_status, static_cast<QLabel *>(ui->label_lastname),
                      static_cast<QLabel *>(ui->label_remark), ui->label_lasttime, ui->label_noright})
        l->setTextFormat(Qt::PlainText);
    // The remark takes what the fixed columns leave, however long it is.
    ui->label_remark->setMinimumWidth(1);
    // Eliding labels grow by default; these columns keep the header's widths.
    for (QLabel *l : {static_cast<QLabel *>(ui->label_mac), static_cast<QLabel *>(ui->label_lastname)})
        l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    ui->label_noright->hide();
    connect(ui->pushButton_bind, &QPushButton::clicked, this, &ComputerAuthorizeListView::blindComputerAuthCode);
    connect(ui->pushButton_delete, &QPushButton::clicked, this, &ComputerAuthorizeListView::deleteComputerAuthCode);
    connect(ui->pushButton_remark, &QPushButton::clicked, this, &ComputerAuthorizeListView::remarkEdit);
}

ComputerAuthorizeListView::~ComputerAuthorizeListView()
{
    delete ui;
}

void ComputerAuthorizeListView::setRights(const ComputerRights &rights)
{
    m_rights = rights;
    m_rightsSet = true;
}

QList<int> ComputerAuthorizeListView::userDeptIds(const QVariantMap &record)
{
    // A list of ids, or text such as "101,102" or "[101,102]".
    QVariantList raw;
    // A list value is used as is. Text is tried as a JSON array first and otherwise split on
    // commas, so "[101,102]" and "101,102" both yield 101 and 102 when their parts convert. A lone
    // "101" is not a JSON array and takes the split path. Elements that do not convert are
    // skipped, and repeats keep only their first place, so "[101,101,7]" gives [101, 7].
    const QVariant v = record.value(QStringLiteral("userdeptids"));
    if (v.type() == QVariant::List) {
        raw = v.toList();
    } else {
        const QString text = v.toString().trimmed();
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (doc.isArray()) {
            raw = doc.array().toVariantList();
        } else {
            for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
                raw << part;
        }
    }
    QList<int> ids;
    for (const QVariant &e : raw) {
        int id = 0;
        if (checked::toInt(e, &id) && !ids.contains(id))
            ids << id;
    }
    return ids;
}

QString ComputerAuthorizeListView::statusColor(const QString &statusName)
{
    // Only the exact status name 申请中 is shown red; any other status is dark grey.
    return statusName == QStringLiteral("申请中") ? QStringLiteral("rgb(255,0,0)") : QStringLiteral("rgb(60,60,60)");
}

int ComputerAuthorizeListView::recordId() const
{
    return checked::intOr(m_record.value(QStringLiteral("id")), 0);
}

bool ComputerAuthorizeListView::isBound() const
{
    // Any nonzero status counts as bound; a missing or non-whole one falls back to 0 and reads as
    // unbound.
    return checked::intOr(m_record.value(QStringLiteral("status")), 0) != 0;
}

void ComputerAuthorizeListView::setData(const QVariantMap &record)
{
    m_record = record;
    const QString mac = textOf(record.value(QStringLiteral("mac")));
    ui->label_mac->setText(mac);
    const QString status = textOf(record.value(QStringLiteral("statusname")), 40);
    ui->label_status->setText(status);
    ui->label_status->setStyleSheet(QStringLiteral("color:%1;").arg(statusColor(status)));
    ui->label_lastname->setText(orNone(textOf(record.value(QStringLiteral("lastname")), 60)));
    ui->label_lasttime->setText(orNone(textOf(record.value(QStringLiteral("lasttime")), 40)));
    ui->label_remark->setText(textOf(record.value(QStringLiteral("remark")), 1000));

    // The button's text records the action it offers, and blindComputerAuthCode reads it back to
    // choose bind or unbind.
    if (isBound()) {
        ui->pushButton_bind->setText(QStringLiteral("解绑"));
        ui->pushButton_bind->setStyleSheet(QStringLiteral("color:rgb(120,120,120);border:1px solid rgb(120,120,120);"));
    } else {
        ui->pushButton_bind->setText(QStringLiteral("绑定"));
        ui->pushButton_bind->setStyleSheet(QStringLiteral("color:rgb(12,145,235);border:1px solid rgb(12,145,235);"));
    }

    // A row given no rights before its data reads the cached rights once here.
    if (!m_rightsSet)
        setRights(ComputerRights::fromCache());
    // The user's rights are checked against the staff's departments. Without them, all three
    // buttons hide and the no-right label shows.
    m_mayManage = m_rights.mayManageComputersOf(userDeptIds(record));
    for (QPushButton *b : {ui->pushButton_bind, ui->pushButton_remark, ui->pushButton_delete})
        b->setVisible(m_mayManage);
    ui->label_noright->setVisible(!m_mayManage);
}

void ComputerAuthorizeListView::blindComputerAuthCode()
{
    const int id = recordId();
    // The handlers check the id and the rights again, so a call made while the buttons are hidden
    // sends nothing.
    if (id <= 0 || !m_mayManage)
        return;
    const bool bind = ui->pushButton_bind->text() == QStringLiteral("绑定");
    NetRequestObjecet *request = PageRequest::create(static_cast<QObject *>(this), PageRequest::dark(this));
    connect(request, &NetRequestObjecet::loadSuccess, this, [this, bind] {
        // The list reloads on this signal through a queued connection, so the tip is shown while
        // this row still exists.
        emit resetComputerSuccess();
        AlertWidget::tip(bind ? QStringLiteral("绑定电脑成功！") : QStringLiteral("解绑电脑成功！"));
    });
    // The body is form text carrying the record id and status 1 to bind or 0 to unbind.
    request->requestBody(Base_URL::workcenter_authbind(),
                         QStringLiteral("id=%1&status=%2").arg(id).arg(bind ? 1 : 0).toUtf8(), NetRequestObjecet::Post);
}

void ComputerAuthorizeListView::deleteComputerAuthCode()
{
    if (recordId() <= 0 || !m_mayManage)
        return;
    auto *alert = new AlertWidget(nullptr);
    alert->showMessage(QStringLiteral("您是否确定要删除该绑定电脑？"), AlertWidget::Tip, AlertWidget::SureCancel);
    // The alert has no parent and may be answered after the row is gone, so the delete runs only
    // through this guard.
    QPointer<ComputerAuthorizeListView> row(this);
    connect(alert, &AlertWidget::sureClick, this, [row] {
        if (row)
            row->sendDelete();
    });
}

void ComputerAuthorizeListView::sendDelete()
{
    NetRequestObjecet *request = PageRequest::create(static_cast<QObject *>(this), PageRequest::dark(this));
    connect(request, &NetRequestObjecet::loadSuccess, this, [this] {
        emit deleteItemSuccess();
        AlertWidget::tip(QStringLiteral("删除绑定电脑成功！"));
    });
    // The record's id is read at send time, and deleteItemSuccess then lets the list drop this
    // row.
    request->requestBody(Base_URL::workcenter_authdelete(), QStringLiteral("id=%1").arg(recordId()).toUtf8(),
                         NetRequestObjecet::Post);
}
