/*
 * A label that shows its text elided on the right to fit its width, keeps the full text for a
 * hover tool tip, and emits click() on any press. The full text lives in m_fullText. Every change
 * of text, reserved width, omit flag, size, font or style recomputes the shown text through
 * updateShownText.
 */
#include "OmitLabel.h"

#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QToolTip>

namespace {
// No label is wider than this many characters; eliding (and laying out) a
// megabyte of text would stall the GUI thread for nothing.
constexpr int kElideInput = 1000;
// The tool tip is read by a person.
constexpr int kTipLength = 4000;
} // namespace

OmitLabel::OmitLabel(QWidget *parent) : QLabel(parent)
{
    // The Ignored horizontal policy lets layouts shrink the label below its text's width, which is
    // what makes eliding happen.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

OmitLabel::OmitLabel(const QString &text, QWidget *parent) : OmitLabel(parent)
{
    setText(text);
}

void OmitLabel::setText(const QString &text)
{
    m_fullText = text;
    updateShownText();
}

void OmitLabel::setReservedWidth(int width)
{
    m_reservedWidth = width;
    updateShownText();
}

void OmitLabel::setOmitEnabled(bool enabled)
{
    m_omitEnabled = enabled;
    updateShownText();
}

void OmitLabel::updateShownText()
{
    if (m_omitEnabled) {
        // With width 120 and reserved width 30 the text is elided to 90 pixels; a reserved width
        // larger than the width leaves 0 pixels. Text beyond 1000 characters is first cut there
        // and given an ellipsis.
        const int available = qMax(0, width() - m_reservedWidth);
        const QString head =
            m_fullText.size() > kElideInput ? m_fullText.left(kElideInput) + QStringLiteral("…") : m_fullText;
        m_shownText = QFontMetrics(font()).elidedText(head, Qt::ElideRight, available);
    } else {
        m_shownText = m_fullText.size() > kElideInput ? m_fullText.left(kElideInput) + QStringLiteral("…") : m_fullText;
    }
    QLabel::setText(m_shownText);
}

void OmitLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateShownText();
}

void OmitLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateShownText();
}

void OmitLabel::enterEvent(QEvent *event)
{
    QLabel::enterEvent(event);
    if (!m_fullText.isEmpty())
        QToolTip::showText(QCursor::pos(), QStringLiteral("<p>%1</p>").arg(m_fullText.left(kTipLength).toHtmlEscaped()),
                           this);
}

void OmitLabel::mousePressEvent(QMouseEvent *event)
{
    // click() is emitted before the base handler runs, for any mouse button.
    emit click();
    QLabel::mousePressEvent(event);
}
