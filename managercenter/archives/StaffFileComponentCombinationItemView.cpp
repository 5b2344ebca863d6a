/*
 * Builds one record row of a combination group: a vertical list of field components made by
 * ArchiveComponents::create, followed by a button row whose clicks are re-emitted as addItem and
 * deleteItem. setItemData replaces the components and keeps the list it was given. showAddButton
 * turns the row into the first record's form.
 */
#include "StaffFileComponentCombinationItemView.h"

#include "ArchiveComponents.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

StaffFileComponentCombinationItemView::StaffFileComponentCombinationItemView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StaffFileComponentCombinationItemView"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#StaffFileComponentCombinationItemView{background:white;"
                                 "border-bottom:1px solid rgb(221,221,221);}"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 6, 0, 6);
    outer->setSpacing(0);
    m_list_layout = new QVBoxLayout;
    m_list_layout->setContentsMargins(0, 0, 0, 0);
    m_list_layout->setSpacing(0);
    // The stretch stays last; components are inserted before it so the fields sit at the top.
    m_list_layout->addStretch();
    outer->addLayout(m_list_layout);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 2, 20, 2);
    buttons->addStretch();
    m_add = new QPushButton(QStringLiteral("新增此项"), this);
    m_add->setObjectName(QStringLiteral("pushButton_add"));
    m_add->setStyleSheet(QStringLiteral("QPushButton{border:0px;background:transparent;color:rgb(12,147,235);"
                                        "font:13px \"微软雅黑\";}"));
    m_delete = new QPushButton(QStringLiteral("删除此项"), this);
    m_delete->setObjectName(QStringLiteral("pushButton_delete"));
    m_delete->setStyleSheet(QStringLiteral("QPushButton{border:0px;background:transparent;color:rgb(255,0,0);"
                                           "font:13px \"微软雅黑\";}"));
    for (QPushButton *b : {m_add, m_delete}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedHeight(26);
        buttons->addWidget(b);
    }
    // Rows start with only the delete button visible; showAddButton swaps the two.
    m_add->hide();
    outer->addLayout(buttons);
    connect(m_add, &QPushButton::clicked, this, &StaffFileComponentCombinationItemView::addItem);
    connect(m_delete, &QPushButton::clicked, this, &StaffFileComponentCombinationItemView::deleteItem);
}

void StaffFileComponentCombinationItemView::setItemData(const QList<PersonalFileMessage_Model::ItemData> &list)
{
    for (QWidget *w : qAsConst(m_components)) {
        // Old components leave the layout and are hidden at once, because deleteLater frees them
        // only when control returns to the event loop.
        m_list_layout->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
    m_components.clear();
    for (const PersonalFileMessage_Model::ItemData &item : list) {
        // Items for which create returns null get no component, so components() can be shorter
        // than the list.
        if (QWidget *c = ArchiveComponents::create(item, this)) {
            m_list_layout->insertWidget(m_list_layout->count() - 1, c);
            m_components.append(c);
        }
    }
    // The list is kept as passed; edits made in the components are not written back into it.
    m_list = list;
}

void StaffFileComponentCombinationItemView::showAddButton()
{
    m_add->show();
    m_delete->hide();
}
