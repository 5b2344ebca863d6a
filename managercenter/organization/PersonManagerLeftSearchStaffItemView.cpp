#include "PersonManagerLeftSearchStaffItemView.h"
#include "ui_PersonManagerLeftSearchStaffItemView.h"

#include <QMouseEvent>

PersonManagerLeftSearchStaffItemView::PersonManagerLeftSearchStaffItemView(QWidget *parent)
    : QWidget(parent), ui(new Ui::PersonManagerLeftSearchStaffItemView)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    setHovered(false);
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
    setHovered(true);
    QWidget::enterEvent(event);
}

void PersonManagerLeftSearchStaffItemView::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void PersonManagerLeftSearchStaffItemView::setHovered(bool hovered)
{
    static const QString labels =
        QStringLiteral("QLabel{font-family:\"微软雅黑\";font-size:13px;color:rgb(60,60,60);background:transparent;}");
    setStyleSheet((hovered ? QStringLiteral("PersonManagerLeftSearchStaffItemView{background:rgb(245,245,245);}")
                           : QStringLiteral("PersonManagerLeftSearchStaffItemView{background:white;}")) +
                  labels);
}
