/*
 * Watches the application's top-level widgets for AlertWidget alerts and AlertFlashWidget notices,
 * records what each one shows, and answers alerts by clicking the button of the chosen Answer. A
 * 10 ms timer drives sweep(), which keeps a list per kind of widgets already handled so that each
 * is recorded once. waitForAlerts and waitForNotices spin the event loop until sweep has recorded
 * enough. read() and press() are static, so a test can also inspect or answer an alert found
 * through openAlerts() itself. Widgets that only share the AlertWidget class name are read through
 * named children and closed by a queued slot call.
 */
#include "AlertProbe.h"

#include "AlertFlashWidget.h"
#include "AlertWidget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>

namespace {
// Maps an answer to the objectName of the button press() clicks. Leave has no button and yields
// nullptr, which makes press() return false.
const char *buttonName(AlertProbe::Answer answer)
{
    switch (answer) {
    case AlertProbe::Know:
        return "knowButton";
    case AlertProbe::Sure:
        return "sureBtn";
    case AlertProbe::Cancel:
        return "cancleBtn";
    case AlertProbe::Close:
        return "closeBtn";
    case AlertProbe::Leave:
        break;
    }
    return nullptr;
}
} // namespace

// The timer only fires while some event loop runs, so sweep() runs inside waitFor*, QTRY_* waits
// and an alert's own modal loop.
AlertProbe::AlertProbe(Answer answer, QObject *parent)
    : QObject(parent)
    , m_answer(answer)
{
    connect(&m_timer, &QTimer::timeout, this, &AlertProbe::sweep);
    m_timer.start(10);
}

AlertProbe::~AlertProbe()
{
    m_timer.stop();
}

QStringList AlertProbe::alertTexts() const
{
    QStringList out;
    for (const Alert &a : m_alerts)
        out.append(a.text);
    return out;
}

QStringList AlertProbe::noticeTexts() const
{
    QStringList out;
    for (const Notice &n : m_notices)
        out.append(n.text);
    return out;
}

void AlertProbe::clear()
{
    m_alerts.clear();
    m_notices.clear();
}

// Counts are cumulative since the last clear(): with one alert already recorded, waitForAlerts(2)
// needs just one more. Each pass processes events for up to 10 ms, which lets the timer call
// sweep(), then sleeps 2 ms. Returns false if the deadline passes first.
bool AlertProbe::waitForAlerts(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_alerts.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return m_alerts.size() >= count;
}

bool AlertProbe::waitForNotices(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_notices.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return m_notices.size() >= count;
}

void AlertProbe::sweep()
{
    // An alert that stays visible over many sweeps is recorded and answered only on the first one.
    for (AlertWidget *a : openAlerts()) {
        if (m_seenAlerts.contains(a))
            continue;
        m_seenAlerts.append(a);
        m_alerts.append(read(a));
        // An alert without the chosen button is closed, so no test hangs
        // in its modal loop.
        if (m_answer != Leave && !press(a, m_answer, m_input))
            a->closeWidget();
    }
    // Notices are only recorded, never closed, so they keep their own close timing.
    for (AlertFlashWidget *n : openNotices()) {
        if (m_seenNotices.contains(n))
            continue;
        m_seenNotices.append(n);
        m_notices.append({n->text(), n->label()->styleSheet(), n->closeAfterMs()});
    }
    // Alerts of a module loaded as a library are of that library's own copy
    // of the class: recognised by name and closed through their slot.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Widgets that cast to AlertWidget were handled above. This loop only catches widgets
        // whose meta-object class name is "AlertWidget" under a different type. No button is
        // pressed for them: any answer other than Leave closes them, and their recorded kind stays
        // -1.
        if (!w->isVisible() || qobject_cast<AlertWidget *>(w)
            || qstrcmp(w->metaObject()->className(), "AlertWidget") != 0 || m_seenForeign.contains(w))
            continue;
        m_seenForeign.append(w);
        Alert a;
        if (auto *label = w->findChild<QLabel *>(QStringLiteral("contentLabel")))
            a.text = label->text();
        if (auto *title = w->findChild<QLabel *>(QStringLiteral("label_title")))
            a.title = title->text();
        m_alerts.append(a);
        if (m_answer != Leave)
            QMetaObject::invokeMethod(w, "closeWidget", Qt::QueuedConnection);
    }
    // Destroyed widgets leave null QPointers behind; removing them keeps the seen lists to live
    // widgets.
    m_seenForeign.removeAll(QPointer<QWidget>());
    m_seenAlerts.removeAll(QPointer<AlertWidget>());
    m_seenNotices.removeAll(QPointer<AlertFlashWidget>());
}

// Returns only visible top-level widgets of type T; hidden widgets and child widgets are skipped.
template<typename T>
static QList<T *> visibleTopLevels()
{
    QList<T *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w)) {
            if (t->isVisible())
                out.append(t);
        }
    }
    return out;
}

QList<AlertWidget *> AlertProbe::openAlerts()
{
    return visibleTopLevels<AlertWidget>();
}

QList<AlertFlashWidget *> AlertProbe::openNotices()
{
    return visibleTopLevels<AlertFlashWidget>();
}

// A null alert yields a default Alert with kind -1. buttons lists whichever of knowButton, sureBtn
// and cancleBtn exist, in that order; the close button is never listed. inputMode is true when the
// stacked widget shows page 1.
AlertProbe::Alert AlertProbe::read(AlertWidget *alert)
{
    Alert out;
    if (!alert)
        return out;
    out.title = alert->titleText();
    out.text = alert->messageText();
    out.kind = alert->kind();
    if (auto *icon = alert->findChild<QLabel *>(QStringLiteral("imageLabel")))
        out.iconStyle = icon->styleSheet();
    for (const char *name : {"knowButton", "sureBtn", "cancleBtn"}) {
        if (alert->findChild<QPushButton *>(QLatin1String(name)))
            out.buttons.append(QLatin1String(name));
    }
    if (auto *stack = alert->findChild<QStackedWidget *>(QStringLiteral("stackedWidget")))
        out.inputMode = stack->currentIndex() == 1;
    return out;
}

// Input is typed only for a non-null string: QString() leaves the field as it is, while an empty
// non-null string clears it. The text is set before the click so the answer sees it. Returns false
// for Leave, a null alert or a missing button.
bool AlertProbe::press(AlertWidget *alert, Answer answer, const QString &input)
{
    const char *name = buttonName(answer);
    if (!alert || !name)
        return false;
    if (!input.isNull()) {
        if (auto *edit = alert->findChild<QLineEdit *>(QStringLiteral("lineEdit_content")))
            edit->setText(input);
    }
    auto *button = alert->findChild<QPushButton *>(QLatin1String(name));
    if (!button)
        return false;
    button->click();
    return true;
}

// Alerts go through closeWidget() and notices through plain close().
void AlertProbe::closeAll()
{
    for (AlertWidget *a : openAlerts())
        a->closeWidget();
    for (AlertFlashWidget *n : openNotices())
        n->close();
}
