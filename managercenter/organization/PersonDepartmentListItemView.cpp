#include "PersonDepartmentListItemView.h"
#include "ui_PersonDepartmentListItemView.h"

#include <QMouseEvent>

PersonDepartmentListItemView::PersonDepartmentListItemView(QWidget *parent)
    : QWidget(parent), ui(new Ui::PersonDepartmentListItemView)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    setHovered(false);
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
    setHovered(true);
    QWidget::enterEvent(event);
}

void PersonDepartmentListItemView::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void PersonDepartmentListItemView::setHovered(bool hovered)
{
    static const QString labels =
        QStringLiteral("QLabel{font-family:\"微软雅黑\";font-size:13px;color:rgb(60,60,60);background:transparent;}");
    setStyleSheet((hovered ? QStringLiteral("PersonDepartmentListItemView{background:rgb(245,245,245);}")
                           : QStringLiteral("PersonDepartmentListItemView{background:white;}")) +
                  labels);
}
