/*
 * Builds a white tag-entry panel: a line edit with an optional unit label to its right, above
 * right-aligned confirm and cancel buttons. Both confirm and Enter in the edit go to sureClick(),
 * and cancel goes to closeWidget(). text(), setText() and setUnit() read and fill the fields.
 */
#include "AddNewTagWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AddNewTagWidget::AddNewTagWidget(QWidget *parent) : QWidget(parent)
{
    // The "#AddNewTagWidget" selector in the style sheet matches this object name.
    // WA_StyledBackground lets this plain QWidget paint that white background.
    setObjectName(QStringLiteral("AddNewTagWidget"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#AddNewTagWidget{background:white;}"
                                 "QLineEdit{border:1px solid rgb(221,221,221);border-radius:3px;padding:0px 6px;"
                                 "font:13px \"微软雅黑\";color:rgb(60,60,60);}"
                                 "QLabel{font:13px \"微软雅黑\";color:rgb(80,80,80);}"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 12);
    outer->setSpacing(12);

    auto *row = new QHBoxLayout;
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("lineEdit_tag"));
    m_edit->setPlaceholderText(QStringLiteral("请输入要添加的标签名"));
    m_edit->setFixedHeight(30);
    m_unit = new QLabel(this);
    m_unit->setObjectName(QStringLiteral("label_unit"));
    // Hidden until setUnit() gives it non-empty text.
    m_unit->hide();
    row->addWidget(m_edit);
    row->addWidget(m_unit);
    outer->addLayout(row);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_sure = new QPushButton(QStringLiteral("确定"), this);
    m_sure->setObjectName(QStringLiteral("pushButton_sure"));
    m_sure->setStyleSheet(QStringLiteral("QPushButton{border:0px;border-radius:4px;background:rgb(12,147,237);"
                                         "color:white;font:13px \"微软雅黑\";}"
                                         "QPushButton:hover{background:rgb(10,130,215);}"));
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("pushButton_cancel"));
    m_cancel->setStyleSheet(QStringLiteral("QPushButton{border:1px solid rgb(221,221,221);border-radius:4px;"
                                           "background:white;color:rgb(80,80,80);font:13px \"微软雅黑\";}"));
    // Both buttons get the same 64×28 size and hand cursor and follow the stretch, so they sit at
    // the right edge.
    for (QPushButton *b : {m_sure, m_cancel}) {
        b->setFixedSize(64, 28);
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);

    connect(m_sure, &QPushButton::clicked, this, &AddNewTagWidget::sureClick);
    // Enter in the edit triggers the same handler as the confirm button.
    connect(m_edit, &QLineEdit::returnPressed, this, &AddNewTagWidget::sureClick);
    connect(m_cancel, &QPushButton::clicked, this, &AddNewTagWidget::closeWidget);
}

QString AddNewTagWidget::text() const
{
    return m_edit->text();
}

void AddNewTagWidget::setText(const QString &text)
{
    m_edit->setText(text);
}

void AddNewTagWidget::setUnit(const QString &unit)
{
    m_unit->setText(unit);
    // An empty unit hides the label again, so the edit takes the whole row.
    m_unit->setVisible(!unit.isEmpty());
}
