/*
 * show() puts two children on the parent: a flat push button (the shade) covering its whole rect
 * and a 300 x 130 spinner centred over it. The spinner's stop() and destroyed() both close the
 * shade, which has WA_DeleteOnClose, so the shade goes whenever the spinner stops or is deleted.
 * close() stops the spinner and deletes it later, guarding each step with a QPointer.
 */
#include "WaitingOverlay.h"

#include "QProgressIndicator.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace WaitingOverlay {

QProgressIndicator *show(QWidget *parent, bool dark, const QString &text)
{
    if (!parent)
        return nullptr;
    // A parent smaller than 101 px in both directions is first resized to 1000 x 650.
    if (parent->width() < 101 && parent->height() < 101)
        parent->resize(1000, 650);

    // A flat button swallows clicks meant for the page underneath.
    auto *shade = new QPushButton(parent);
    shade->setObjectName(QStringLiteral("waitingOverlayShade"));
    shade->setFlat(true);
    shade->setFocusPolicy(Qt::NoFocus);
    shade->setAttribute(Qt::WA_DeleteOnClose);
    shade->setStyleSheet(dark ? QStringLiteral("background-color:rgba(0,0,0,70);border:0px;")
                              : QStringLiteral("background-color:rgba(0,0,0,0);border:0px;"));
    // Covers the parent's rect as it is now.
    shade->setGeometry(parent->rect());

    auto *indicator = new QProgressIndicator(parent);
    indicator->setObjectName(QStringLiteral("waitingOverlay"));
    indicator->setFixedSize(300, 130);
    // Centred: in a 1000 x 650 parent the spinner sits at (350, 260).
    indicator->move((parent->width() - 300) / 2, (parent->height() - 130) / 2);
    indicator->setColor(dark ? QColor(Qt::white) : QColor(Qt::lightGray));
    indicator->setDisplayedWhenStopped(false);
    if (!text.isEmpty())
        indicator->setWaitWord(text, dark ? QColor(Qt::white) : QColor(Qt::gray));

    QObject::connect(indicator, &QProgressIndicator::stop, shade, &QWidget::close);
    // Deleting the spinner without close() must not leave the shade behind.
    QObject::connect(indicator, &QObject::destroyed, shade, &QWidget::close);

    // Shade raised first, spinner after, so the spinner lies on top of the shade.
    shade->show();
    shade->raise();
    indicator->show();
    indicator->raise();
    indicator->startAnimation();
    return indicator;
}

void close(QProgressIndicator *overlay)
{
    QPointer<QProgressIndicator> guard(overlay);
    if (!guard)
        return;
    guard->stopAnimation();
    // Checked again: stopAnimation emits stop(), and a slot connected to it may delete the
    // spinner.
    if (guard) {
        guard->hide();
        guard->deleteLater();
    }
}

} // namespace WaitingOverlay
