/*
 * Wraps a content widget in a frameless, optionally shadowed frame that can lay translucent shade
 * buttons over the host window and an anchor, blocking clicks to them and, by mode, closing the
 * frame when they are clicked. setContentWidget() inserts the content, tracks its destruction and
 * registers the frame with DataCenter under the window name. closeBackShadow() undoes the
 * registration and removes the shades; it runs on closeWidget() and again in the destructor.
 * Resizing helpers add fixed margins for the frame and title bar, changeSize() centres over the
 * main window, and the top and bottom 40-pixel bands act as drag handles.
 */
#include "CommonAddWidget.h"
#include "ui_CommonAddWidget.h"

#include "DataCenter.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>

CommonAddWidget::CommonAddWidget(QWidget *parent, const QString &windowName, bool withShadow)
    : QWidget(parent), ui(new Ui::CommonAddWidget), m_windowName(windowName), m_withShadow(withShadow)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->comboBox_type->hide();
    ui->pushButton_max->hide();

    // With a shadow the window is translucent so the effect shows around the frame; without one
    // the outer margins that would hold it are removed.
    if (withShadow) {
        setAttribute(Qt::WA_TranslucentBackground);
        auto *shadow = new QGraphicsDropShadowEffect(ui->frameWidget);
        shadow->setColor(QColor(120, 120, 120));
        shadow->setBlurRadius(6);
        shadow->setOffset(0, 0);
        ui->frameWidget->setGraphicsEffect(shadow);
    } else {
        ui->outerLayout->setContentsMargins(0, 0, 0, 0);
    }

    connect(ui->closeBtn, &QPushButton::clicked, this, &CommonAddWidget::closeWidget);
    // activated rather than currentIndexChanged: choosing the same entry again still reports it.
    connect(ui->comboBox_type, QOverload<int>::of(&QComboBox::activated), this, &CommonAddWidget::dealComboboxClick);
}

CommonAddWidget::~CommonAddWidget()
{
    // The content is deleted with the frame's children, after this
    // destructor; its destroyed() must not reach the half-destroyed frame.
    disconnect(m_contentConnection);
    // A frame can also end with its Qt parent; its shades must not outlive
    // it, or they would keep covering the host window.
    closeBackShadow();
    delete ui;
}

void CommonAddWidget::setTitleAndShade(const QString &title, QWidget *anchor, const QColor &shade, int shadeMode,
                                       bool centre)
{
    // The literal title "null" makes the whole call do nothing: no title, no shade, no move.
    if (title == QLatin1String("null"))
        return;

    m_shadeColor = shade;
    m_shadeMode = shadeMode;
    if (!ui->label_title->isHidden())
        ui->label_title->setText(title);

    // Without an anchor both shades are laid over the same window.
    if (!anchor)
        anchor = shadedWindow();

    // Laying the shade again replaces the earlier one.
    if (m_shadeButton)
        m_shadeButton->deleteLater();
    if (m_anchorShadeButton)
        m_anchorShadeButton->deleteLater();
    // Built after m_shadeColor and m_shadeMode are stored, since makeShade() reads both.
    m_shadeButton = makeShade(shadedWindow());
    m_anchorShadeButton = makeShade(anchor);

    if (centre && anchor) {
        const QPoint topLeft = anchor->mapToGlobal(QPoint(0, 0));
        // Centres the frame on the anchor in global coordinates using the frame's current size, so
        // the size has to be set before this call.
        move(topLeft.x() + (anchor->width() - width()) / 2, topLeft.y() + (anchor->height() - height()) / 2);
    }
}

QWidget *CommonAddWidget::shadedWindow() const
{
    // With no active windows registered the main window is shaded; otherwise the first window
    // registered under m_windowName, or the main window when none matches.
    if (DataCenter::cp_active_windows.isEmpty())
        return DataCenter::MainWindowWidget;
    const QList<QWidget *> named = DataCenter::getWindowsFromName(m_windowName);
    return named.isEmpty() ? DataCenter::MainWindowWidget : named.first();
}

QPushButton *CommonAddWidget::makeShade(QWidget *over)
{
    if (!over)
        return nullptr;
    auto *button = new QPushButton(over);
    button->setObjectName(QStringLiteral("commonAddWidgetShade"));
    button->setFocusPolicy(Qt::NoFocus);
    // QColor gives each channel, alpha included, as 0-255, e.g. QColor(0, 0, 0, 100) becomes
    // rgba(0,0,0,100).
    button->setStyleSheet(QStringLiteral("background-color:rgba(%1,%2,%3,%4);border:0px;")
                              .arg(m_shadeColor.red())
                              .arg(m_shadeColor.green())
                              .arg(m_shadeColor.blue())
                              .arg(m_shadeColor.alpha()));
    // The shade covers the window's size at this moment, as a child raised above the window's
    // other children.
    button->setGeometry(0, 0, over->width(), over->height());
    // Mode 0 closes on click, mode 1 calls animate(), which does nothing; any other mode only
    // swallows the click.
    if (m_shadeMode == 0)
        connect(button, &QPushButton::clicked, this, &CommonAddWidget::closeWidget);
    else if (m_shadeMode == 1)
        connect(button, &QPushButton::clicked, this, &CommonAddWidget::animate);
    button->show();
    button->raise();
    return button;
}

QList<QPushButton *> CommonAddWidget::shadeButtons() const
{
    QList<QPushButton *> out;
    if (m_shadeButton)
        out.append(m_shadeButton.data());
    if (m_anchorShadeButton)
        out.append(m_anchorShadeButton.data());
    return out;
}

void CommonAddWidget::resizeContent(int w, int h)
{
    // 12 pixels on each axis for the frame margins, 40 more in height for the title bar: a 300 x
    // 200 content gives 312 x 252 with the title bar and 312 x 212 without.
    if (isTitleBarVisible())
        resize(w + 12, h + 52);
    else
        resize(w + 12, h + 12);
}

void CommonAddWidget::setContentWidget(int index, QWidget *content)
{
    if (!content)
        return;
    ui->contentVerticalLayout->insertWidget(index, content);
    // Only the latest content is tracked; the old connection is dropped so an earlier content's
    // destruction does not clear m_content.
    if (m_contentConnection)
        disconnect(m_contentConnection);
    m_content = content;
    m_contentConnection = connect(content, &QObject::destroyed, this, &CommonAddWidget::setContentNull);
    DataCenter::addThemeWidget(m_windowName, this);
}

void CommonAddWidget::setTypeList(const QList<QVariantMap> &list, const QString &textKey)
{
    m_typeList = list;
    ui->comboBox_type->clear();
    for (const QVariantMap &m : list)
        ui->comboBox_type->addItem(m.value(textKey).toString());
    // The combo box appears only when there is something to choose.
    ui->comboBox_type->setVisible(!list.isEmpty());
}

void CommonAddWidget::setTitleBarVisible(bool visible)
{
    ui->titleWidget->setVisible(visible);
}

bool CommonAddWidget::isTitleBarVisible() const
{
    // isHidden() reports the explicit state even while the frame itself is not shown yet.
    return !ui->titleWidget->isHidden();
}

void CommonAddWidget::closeWidget()
{
    // Shades go first, then listeners get hasClose(), then close() deletes the frame through
    // WA_DeleteOnClose.
    closeBackShadow();
    emit hasClose();
    close();
}

void CommonAddWidget::animate() {}

void CommonAddWidget::changeSize(QSize size)
{
    setMaximumSize(size);
    resize(size);
    QWidget *main = DataCenter::MainWindowWidget;
    if (!main)
        return;
    const QPoint topLeft = main->mapToGlobal(QPoint(0, 0));
    const int x = topLeft.x() + (main->width() - width()) / 2;
    const int y = topLeft.y() + (main->height() - height()) / 2;
    // Clamped to 0 when the frame is larger than the main window, so its top-left corner stays on
    // the positive side.
    move(qMax(0, x), qMax(0, y));
}

void CommonAddWidget::closeBackShadow()
{
    DataCenter::removeThemeWidget(m_windowName, this);
    // The click that closes the frame may come from a shade itself, so the
    // shades go at the next turn of the event loop.
    for (QPushButton *b : shadeButtons()) {
        b->hide();
        // Disconnected so a click on a shade before its deletion no longer reaches this frame.
        b->disconnect(this);
        b->deleteLater();
    }
    // Clearing the pointers makes the later call from the destructor find no shades to remove.
    m_shadeButton.clear();
    m_anchorShadeButton.clear();
}

void CommonAddWidget::dealComboboxClick(int i)
{
    // An index out of range, such as -1, emits nothing.
    if (i >= 0 && i < m_typeList.size())
        emit boxClick(m_typeList.at(i));
}

void CommonAddWidget::setContentNull()
{
    m_content.clear();
}

void CommonAddWidget::show()
{
    QWidget::show();
    raise();
}

void CommonAddWidget::mousePressEvent(QMouseEvent *event)
{
    const int y = event->pos().y();
    // The drag handles are the top and bottom 40 pixels: in a 300-pixel-high frame, presses at y
    // <= 40 or y >= 260.
    if (event->button() == Qt::LeftButton && (y <= 40 || y >= height() - 40)) {
        m_dragging = true;
        m_dragOffset = event->globalPos() - pos();
        setCursor(Qt::SizeAllCursor);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CommonAddWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPos() - m_dragOffset);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CommonAddWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging) {
        m_dragging = false;
        // Puts back the arrow cursor replaced by the move cursor at press.
        setCursor(Qt::ArrowCursor);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
