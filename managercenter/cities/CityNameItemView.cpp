/*
 * A fixed 36-pixel row that shows one city's name as plain text and emits clickItem on a left
 * press. Its look comes from a style sheet rebuilt by restyle whenever the chosen or hover flag
 * changes.
 */
#include "CityNameItemView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

CityNameItemView::CityNameItemView(const QVariantMap &city, QWidget *parent) : QWidget(parent), m_city(city)
{
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("CityNameItemView"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(36);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(15, 0, 15, 0);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label_name"));
    // City names come from the server: never read as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setText(name());
    layout->addWidget(m_label);
    restyle();
}

QString CityNameItemView::name() const
{
    // Names are capped at 60 characters for display; city() still returns the full map.
    return m_city.value(QStringLiteral("name")).toString().left(60);
}

void CityNameItemView::setChosen(bool chosen)
{
    m_chosen = chosen;
    restyle();
}

void CityNameItemView::restyle()
{
    // Chosen beats hover: a chosen row stays light blue while the pointer is over it.
    const QString background = m_chosen ? QStringLiteral("rgb(232,244,253)")
                                        : (m_hover ? QStringLiteral("rgb(245,245,245)") : QStringLiteral("white"));
    const QString color = m_chosen ? QStringLiteral("rgb(12,147,237)") : QStringLiteral("rgb(60,60,60)");
    // The object-name selector styles only this row, and the QLabel rule keeps the label
    // transparent so the row's background shows through.
    setStyleSheet(QStringLiteral("#CityNameItemView{background:%1;border-bottom:1px solid rgb(238,238,238);}"
                                 "QLabel{color:%2;font:13px \"微软雅黑\";background:transparent;}")
                      .arg(background, color));
}

void CityNameItemView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clickItem();
    // The base handler still runs after the signal, for any button.
    QWidget::mousePressEvent(event);
}

void CityNameItemView::enterEvent(QEvent *event)
{
    m_hover = true;
    restyle();
    QWidget::enterEvent(event);
}

void CityNameItemView::leaveEvent(QEvent *event)
{
    m_hover = false;
    restyle();
    QWidget::leaveEvent(event);
}
