/*
 * Builds the field settings page: a title row holding the shared top operate view, a grey divider,
 * a fixed-width left column with two clickable tab labels, and a stacked area for the tab
 * contents. Clicking a label calls setCurrentIndex, which highlights that label, creates the
 * matching StaffFileFieldMangerWidget on first use and then shows it. Each content widget's
 * addItem and editClick signals are re-emitted with the archive type prepended. The top view's
 * refreshData reloads only the tab in view.
 */
#include "FieldManagerStackWidget.h"

#include "ImageShowLabel.h"
#include "ManagerCenterTopOperateView.h"
#include "StaffFileFieldMangerWidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

FieldManagerStackWidget::FieldManagerStackWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FieldManagerStackWidget"));
    // WA_StyledBackground lets the object-name stylesheet paint the white background of this plain
    // QWidget; the left column below needs the same attribute for its grey.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#FieldManagerStackWidget{background:white;}"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *topRow = new QHBoxLayout;
    topRow->setContentsMargins(10, 0, 0, 0);
    auto *title = new QPushButton(QStringLiteral(" 字段管理  "), this);
    title->setObjectName(QStringLiteral("pushButton_title"));
    title->setIcon(QIcon(QStringLiteral(":/res/glzx.png")));
    title->setIconSize(QSize(20, 20));
    title->setStyleSheet(QStringLiteral("QPushButton{border:0px;background:transparent;color:rgb(40,40,40);"
                                        "font:15px \"微软雅黑\";}"));
    m_top = new ManagerCenterTopOperateView(this);
    topRow->addWidget(title);
    topRow->addWidget(m_top, 1);
    outer->addLayout(topRow);

    auto *line = new QWidget(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:rgb(221,221,221);"));
    outer->addWidget(line);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("widget_left"));
    left->setAttribute(Qt::WA_StyledBackground, true);
    left->setFixedWidth(180);
    left->setStyleSheet(QStringLiteral("#widget_left{background:rgb(245,245,245);}"
                                       "QLabel{font:14px \"微软雅黑\";color:rgb(40,40,40);padding-left:16px;}"));
    auto *tabs = new QVBoxLayout(left);
    tabs->setContentsMargins(0, 10, 0, 0);
    tabs->setSpacing(0);
    m_staffLabel = new ImageShowLabel(left);
    m_staffLabel->setObjectName(QStringLiteral("label_staff"));
    m_staffLabel->setText(QStringLiteral("· 员工档案字段"));
    m_deptLabel = new ImageShowLabel(left);
    m_deptLabel->setObjectName(QStringLiteral("label_dept"));
    m_deptLabel->setText(QStringLiteral("· 部门档案字段"));
    // Both labels get the same alignment, a 44 px row height and the hand cursor; the stretch
    // added after the loop keeps them at the top of the column.
    for (ImageShowLabel *l : {m_staffLabel, m_deptLabel}) {
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setFixedHeight(44);
        l->setCursor(Qt::PointingHandCursor);
        tabs->addWidget(l);
    }
    tabs->addStretch();
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    body->addWidget(left);
    body->addWidget(m_stack, 1);
    outer->addLayout(body, 1);

    // Tab indexes are 1 and 2, not 0 and 1; setCurrentIndex maps them to the archive types 0
    // (staff) and 1 (department).
    connect(m_staffLabel, &ImageShowLabel::clickLabel, this, [this] { setCurrentIndex(1); });
    connect(m_deptLabel, &ImageShowLabel::clickLabel, this, [this] { setCurrentIndex(2); });
    connect(m_top, &ManagerCenterTopOperateView::refreshData, this, &FieldManagerStackWidget::refresh);
    // Opens the staff tab at start, so the staff content exists from construction while the
    // department content waits for its first click.
    setCurrentIndex(1);
}

QString FieldManagerStackWidget::selectedStyle()
{
    return QStringLiteral(
        "border-left: 4px solid rgb(11, 143, 234);border-right: 4px solid white;background-color: rgb(255, 255, 255);");
}

void FieldManagerStackWidget::setCurrentIndex(int index)
{
    m_index = index;
    // Both highlights are cleared first, so an index other than 1 or 2 leaves no label selected
    // and the stack on whatever it showed; m_index still takes that value, and refresh then does
    // nothing.
    m_staffLabel->setStyleSheet(QString());
    m_deptLabel->setStyleSheet(QString());
    if (index != 1 && index != 2)
        return;
    const int type = index == 1 ? 0 : 1;
    ImageShowLabel *label = index == 1 ? m_staffLabel : m_deptLabel;
    // A reference to the member, so the widget created below is stored in m_staff or m_dept;
    // QPointer becomes null if that widget is deleted, and the next visit builds a new one.
    QPointer<StaffFileFieldMangerWidget> &content = index == 1 ? m_staff : m_dept;
    label->setStyleSheet(selectedStyle());
    if (!content) {
        content = new StaffFileFieldMangerWidget(type, this);
        // The type captured here is prepended to each forwarded signal, so listeners can tell
        // staff (0) requests from department (1) requests.
        connect(
            content, &StaffFileFieldMangerWidget::addItem, this,
            [this, type](const QString &groupName, const QString &groupId) { emit addItem(type, groupName, groupId); });
        connect(content, &StaffFileFieldMangerWidget::editClick, this,
                [this, type](const QString &groupName, const QString &groupId, const QVariantMap &map) {
                    emit editClick(type, groupName, groupId, map);
                });
    }
    // A content widget is added to the stack only once; revisiting a tab only switches to it.
    if (m_stack->indexOf(content) < 0)
        m_stack->addWidget(content);
    m_stack->setCurrentWidget(content);
}

void FieldManagerStackWidget::refresh()
{
    // Only the tab in view reloads; a tab that was never opened has no content and is skipped.
    if (m_index == 1 && m_staff)
        m_staff->downloadData();
    else if (m_index == 2 && m_dept)
        m_dept->downloadData();
}
