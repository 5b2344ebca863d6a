/*
 * Shows one staff row as six labels filled by setData, reports any mouse press as clickItem, and
 * repaints on hover enter and leave so the page style sheet's hover shade follows the pointer.
 * Only the status label gets a style sheet of its own, because its colour depends on the row's
 * data. texts() and statusStyle() read the shown values back.
 */
#include "PersonManagerStaffListItemView.h"
#include "ui_PersonManagerStaffListItemView.h"

#include <QMouseEvent>

PersonManagerStaffListItemView::PersonManagerStaffListItemView(QWidget *parent)
    : QWidget(parent), ui(new Ui::PersonManagerStaffListItemView)
{
    ui->setupUi(this);
    // Eliding labels ignore their size hint; the columns keep their widths.
    for (QLabel *l :
         {ui->label_name, ui->label_phone, ui->label_city, ui->label_store, ui->label_job, ui->label_status})
        l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // WA_StyledBackground lets the page style sheet paint the background and border of this plain
    // QWidget subclass.
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    // Colours and the hover shade come from the page's style sheet, so a
    // long list does not parse one style sheet per row.
    setAttribute(Qt::WA_Hover);
}

PersonManagerStaffListItemView::~PersonManagerStaffListItemView()
{
    delete ui;
}

void PersonManagerStaffListItemView::setData(const QString &name, const QString &phone, const QString &city,
                                             const QString &storeName, bool isBoss, const QString &job, bool apply,
                                             const QString &statusName)
{
    ui->label_name->setText(name);
    ui->label_phone->setText(phone);
    ui->label_city->setText(city);
    ui->label_store->setText(storeName);
    // A boss always shows the fixed admin text, whatever job the server sent.
    ui->label_job->setText(isBoss ? QStringLiteral("管理员") : job);
    // A pending application is green, "已加入" stays dark grey, and any other status is red,
    // including an empty one.
    QString colour = QStringLiteral("rgb(60,60,60)");
    if (apply) {
        ui->label_status->setText(QStringLiteral("申请加入"));
        colour = QStringLiteral("rgb(68,136,0)");
    } else {
        ui->label_status->setText(statusName);
        if (statusName != QStringLiteral("已加入"))
            colour = QStringLiteral("rgb(255,0,0)");
    }
    ui->label_status->setStyleSheet(QStringLiteral("color:%1;").arg(colour));
}

QStringList PersonManagerStaffListItemView::texts() const
{
    // Each label's fullText is returned in column order, so callers get the whole value rather
    // than the part that eliding leaves on screen.
    return {ui->label_name->fullText(),  ui->label_phone->fullText(), ui->label_city->fullText(),
            ui->label_store->fullText(), ui->label_job->fullText(),   ui->label_status->fullText()};
}

QString PersonManagerStaffListItemView::statusStyle() const
{
    return ui->label_status->styleSheet();
}

void PersonManagerStaffListItemView::mousePressEvent(QMouseEvent *event)
{
    // The signal goes out for any mouse button, before the base handler runs.
    emit clickItem();
    QWidget::mousePressEvent(event);
}

void PersonManagerStaffListItemView::enterEvent(QEvent *event)
{
    // The repaint is forced so the style sheet's hover background appears as soon as the pointer
    // enters and leaves.
    update();
    QWidget::enterEvent(event);
}

void PersonManagerStaffListItemView::leaveEvent(QEvent *event)
{
    update();
    QWidget::leaveEvent(event);
}
