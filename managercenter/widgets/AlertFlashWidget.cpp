/*
 * Shows a short-lived, frameless, always-on-top notice from a designer form, sized to its text and
 * centred either on the top edge of an anchor widget or near the top of the primary screen. The
 * constructor fills the label, then either arms a single-shot close timer (ms > 0) or adds a close
 * button, and lays the notice out. success() and caution() add a preset style sheet and show the
 * notice at once. Each restyle goes through layoutNotice() again, because the style sheet's font
 * changes the measured width. The widget deletes itself when closed.
 */
#include "AlertFlashWidget.h"
#include "ui_AlertFlashWidget.h"

#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
// Width in pixels beyond which the label wraps and the notice grows in height instead of width.
const int kMaxWidth = 450;
}

AlertFlashWidget::AlertFlashWidget(const QString &text, int ms, QWidget *anchor, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::AlertFlashWidget)
    , m_text(text)
    , m_ms(ms)
    , m_anchor(anchor)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->label->setText(text);

    auto *shadow = new QGraphicsDropShadowEffect(ui->backWidget);
    shadow->setColor(QColor(100, 100, 100));
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 0);
    ui->label->setGraphicsEffect(shadow);

    // With ms <= 0 nothing closes the notice on its own, so the close button is the only way out.
    if (ms > 0) {
        // close() with WA_DeleteOnClose also deletes the notice; the timer is tied to this, so it
        // never fires on a notice already gone.
        QTimer::singleShot(ms, this, &QWidget::close);
    } else {
        m_closeButton = new QPushButton(this);
        m_closeButton->setObjectName(QStringLiteral("closeButton"));
        m_closeButton->setFixedSize(20, 20);
        m_closeButton->setCursor(Qt::PointingHandCursor);
        m_closeButton->setFocusPolicy(Qt::NoFocus);
        m_closeButton->setStyleSheet(
            QStringLiteral("QPushButton{border:0px;background:transparent;}"));
        m_closeButton->setIcon(QIcon(QStringLiteral("://res/icon_deleteTag.png")));
        m_closeButton->setIconSize(QSize(14, 14));
        connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    }
    layoutNotice();
}

AlertFlashWidget::~AlertFlashWidget()
{
    delete ui;
}

QString AlertFlashWidget::defaultStyle()
{
    return QStringLiteral("border-radius:5px;background-color:rgb(236, 205, 193);color:rgb(186, 122, 128);"
                          "font:bold 15px \"微软雅黑\";padding:0px 6px 0px 6px;");
}

QString AlertFlashWidget::successStyle()
{
    return QStringLiteral("border-radius:5px;border:1px solid rgb(124, 237, 154);background-color: rgb(166, 252, 189);"
                          "color: rgb(0, 112, 12);font: 200 15px \"微软雅黑\";padding: 0px 6px 0px 6px;");
}

QString AlertFlashWidget::cautionStyle()
{
    return QStringLiteral("border-radius:5px;border:1px solid rgb(185, 123, 0);background-color: rgb(234, 156, 0);"
                          "color: rgb(255, 255, 255);font: 200 15px \"微软雅黑\";padding: 0px 6px 0px 6px;");
}

AlertFlashWidget *AlertFlashWidget::success(const QString &text, int ms, QWidget *anchor)
{
    // Parentless and deleted on close, so a caller that keeps the returned pointer must not use it
    // after the notice closes.
    auto *notice = new AlertFlashWidget(text, ms, anchor);
    notice->setLabelStyle(successStyle());
    notice->show();
    return notice;
}

AlertFlashWidget *AlertFlashWidget::caution(const QString &text, int ms, QWidget *anchor)
{
    auto *notice = new AlertFlashWidget(text, ms, anchor);
    notice->setLabelStyle(cautionStyle());
    notice->show();
    return notice;
}

QLabel *AlertFlashWidget::label() const
{
    return ui->label;
}

void AlertFlashWidget::setLabelStyle(const QString &style)
{
    ui->label->setStyleSheet(style);
    layoutNotice();
}

void AlertFlashWidget::layoutNotice()
{
    // The style sheet carries the font, so measure with the polished label.
    ui->label->ensurePolished();
    // The text width plus a fixed 34-pixel margin decides both the width and the line count below.
    const int textWidth = ui->label->fontMetrics().horizontalAdvance(m_text) + 34;
    int w = textWidth;
    int h = 50;
    if (textWidth > kMaxWidth) {
        // Rounded-up count of 450-pixel lines: a 1000-pixel text gives (1000 + 449) / 450 = 3
        // lines, so the notice is 450 wide and 30 * 3 + 17 = 107 high.
        const int lines = (textWidth + kMaxWidth - 1) / kMaxWidth;
        w = kMaxWidth;
        h = 30 * lines + 17;
        ui->label->setWordWrap(true);
    } else {
        // Short texts stay on one line in a notice at least 200 pixels wide; a 120-pixel text
        // still gets 200 x 50.
        w = qMax(200, textWidth);
        ui->label->setWordWrap(false);
    }
    setFixedSize(w, h);

    if (m_closeButton) {
        // Pinned to the top-right corner and raised so the label drawn after it does not cover it.
        m_closeButton->move(w - m_closeButton->width(), 0);
        m_closeButton->raise();
    }

    if (m_anchor) {
        const QPoint topLeft = m_anchor->mapToGlobal(QPoint(0, 0));
        // Centred horizontally on the anchor and level with its top edge; the anchor is held by
        // QPointer, so a deleted anchor falls through to the screen case.
        move(topLeft.x() + (m_anchor->width() - w) / 2, topLeft.y());
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect geo = screen->geometry();
        move(geo.x() + (geo.width() - w) / 2, 30);
    }
}
