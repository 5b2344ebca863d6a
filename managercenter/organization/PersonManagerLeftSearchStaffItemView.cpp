#include "PersonManagerLeftSearchStaffItemView.h"
#include "ui_PersonManagerLeftSearchStaffItemView.h"

#include <QMouseEvent>

PersonManagerLeftSearchStaffItemView::PersonManagerLeftSearchStaffItemView(QWidget *parent)
    : QWidget(parent), ui(new Ui::PersonManagerLeftSearchStaffItemView)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    // Colours and the hover shade come from the page's style sheet, so a
    // long list does not parse one style sheet per row.
    setAttribute(Qt::WA_Hover);
}

PersonManagerLeftSearchStaffItemView::~PersonManagerLeftSearchStaffItemView()
{
    delete ui;
}

void PersonManagerLeftSearchStaffItemView::setText(const QString &text)
{
    ui->label_name->setText(text);
}

QString PersonManagerLeftSearchStaffItemView::text() const
{
    return ui->label_name->fullText();
}

void PersonManagerLeftSearchStaffItemView::mousePressEvent(QMouseEvent *event)
{
    emit clickItem();
    QWidget::mousePressEvent(event);
}

void PersonManagerLeftSearchStaffItemView::enterEvent(QEvent *event)
{
    update();
    QWidget::enterEvent(event);
}

void PersonManagerLeftSearchStaffItemView::leaveEvent(QEvent *event)
{
    update();
    QWidget::leaveEvent(event);
}
