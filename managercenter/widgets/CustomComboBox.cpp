#include "CustomComboBox.h"

#include <QAbstractItemView>
#include <QListView>

CustomComboBox::CustomComboBox(QWidget *parent) : QComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    applyRowHeight(this, 30);
    connect(this, QOverload<int>::of(&QComboBox::activated), this, &CustomComboBox::clickItem);
}

void CustomComboBox::applyRowHeight(QComboBox *box, int h)
{
    // A plain list view honours the item height from the style sheet; the
    // default delegate of some styles ignores it.
    auto *view = new QListView(box);
    view->setStyleSheet(QStringLiteral("QListView::item{height:%1px;}").arg(h));
    box->setView(view);
}

void CustomComboBox::clickItem()
{
    m_chosen = true;
    m_chosenIndex = currentIndex();
    m_chosenText = currentText();
}
