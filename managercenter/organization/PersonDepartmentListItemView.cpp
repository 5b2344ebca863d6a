#include "PersonDepartmentListItemView.h"
#include "ui_PersonDepartmentListItemView.h"

#include <QMouseEvent>

PersonDepartmentListItemView::PersonDepartmentListItemView(QWidget *parent)
    : QWidget(parent), ui(new Ui::PersonDepartmentListItemView)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    // Colours and the hover shade come from the page's style sheet, so a
    // long list does not parse one style sheet per row.
    setAttribute(Qt::WA_Hover);
}

PersonDepartmentListItemView::~PersonDepartmentListItemView()
{
    delete ui;
}

void PersonDepartmentListItemView::setText(const QString &text)
{
    ui->label_name->setText(text);
}

QString PersonDepartmentListItemView::text() const
{
    return ui->label_name->fullText();
}

void PersonDepartmentListItemView::mousePressEvent(QMouseEvent *event)
{
    emit clickItem();
    QWidget::mousePressEvent(event);
}

void PersonDepartmentListItemView::enterEvent(QEvent *event)
{
    update();
    QWidget::enterEvent(event);
}

void PersonDepartmentListItemView::leaveEvent(QEvent *event)
{
    update();
    QWidget::leaveEvent(event);
}
