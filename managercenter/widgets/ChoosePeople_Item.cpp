/*
 * Builds one chip: a label, an edit button and a close button in a 26-pixel-high row, styled by an
 * object-name style sheet whose background colour is kept in m_color. setItemData() fills the
 * caption, shows only the buttons its flags allow and fixes the width to the measured text plus
 * the visible buttons. The buttons' clicks are forwarded as deleteBtnClick() and modifyItem().
 */
#include "ChoosePeople_Item.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ChoosePeople_Item::ChoosePeople_Item(QWidget *parent) : QWidget(parent), m_color(defaultColor())
{
    setObjectName(QStringLiteral("ChoosePeople_Item"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 0, 5, 0);
    layout->setSpacing(2);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label_title"));
    m_editButton = new QPushButton(QStringLiteral("✎"), this);
    m_editButton->setObjectName(QStringLiteral("pushButton_edit"));
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("pushButton_close"));
    m_closeButton->setIcon(QIcon(QStringLiteral(":/res/icon_close.png")));
    m_closeButton->setIconSize(QSize(10, 10));
    for (QPushButton *b : {m_editButton, m_closeButton}) {
        b->setFixedSize(14, 14);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(QStringLiteral("QPushButton{border:0px;background:transparent;color:rgb(80,80,80);"
                                        "font:11px \"微软雅黑\";}"
                                        "QPushButton:hover{color:rgb(12,147,237);}"));
    }
    // Without the picture the close button still needs a visible mark.
    if (m_closeButton->icon().isNull())
        m_closeButton->setText(QStringLiteral("×"));
    layout->addWidget(m_label);
    layout->addWidget(m_editButton);
    layout->addWidget(m_closeButton);
    // ApplicationItemChooseView uses the same 26 pixels as its row height when it computes its own
    // height.
    setFixedHeight(26);
    applyStyle();

    connect(m_closeButton, &QPushButton::clicked, this, &ChoosePeople_Item::deleteBtnClick);
    connect(m_editButton, &QPushButton::clicked, this, &ChoosePeople_Item::modifyItem);
}

void ChoosePeople_Item::setItemData(const QString &title, bool defalut, bool modify)
{
    m_title = title;
    m_default = defalut;
    m_modify = modify;
    m_label->setText(title);
    // A default entry belongs to the system: it can be neither removed nor renamed.
    m_closeButton->setVisible(!defalut);
    m_editButton->setVisible(modify && !defalut);
    int width = 10 + QFontMetrics(m_label->font()).horizontalAdvance(title);
    // isHidden() rather than isVisible(): the chip may not be shown yet, and isVisible() would
    // then be false for both buttons.
    if (!m_closeButton->isHidden())
        width += 16;
    if (!m_editButton->isHidden())
        width += 16;
    // Example: a 48-pixel caption with both buttons gives 10 + 48 + 16 + 16 + 4 = 94 pixels.
    setFixedWidth(width + 4);
}

void ChoosePeople_Item::setBackColor(const QString &color)
{
    // An empty colour falls back to defaultColor().
    m_color = color.isEmpty() ? defaultColor() : color;
    applyStyle();
}

void ChoosePeople_Item::applyStyle()
{
    // The object-name selectors limit the rules to this chip and its label, so the buttons keep
    // their own style sheet.
    setStyleSheet(QStringLiteral("#ChoosePeople_Item{background-color:%1;border-radius:3px;}"
                                 "#label_title{font:12px \"微软雅黑\";color:rgb(60,60,60);background:transparent;}")
                      .arg(m_color));
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(12);
    // The font is also set directly so that the width measured in setItemData(), which reads
    // m_label->font(), uses the same 12-pixel font the style sheet names.
    m_label->setFont(f);
}
