/*
 * Shows a small round grey "?" label whose tooltip comes from a shared id-to-text table filled
 * through setHelpText.
 */
#include "HelpQuestionWidget.h"

#include <QHash>

namespace {
QHash<int, QString> &helpTexts()
{
    static QHash<int, QString> texts;
    return texts;
}
} // namespace

HelpQuestionWidget::HelpQuestionWidget(QWidget *parent)
    : QLabel(parent)
{
    setText(QStringLiteral("?"));
    setAlignment(Qt::AlignCenter);
    setFixedSize(14, 14);
    setCursor(Qt::WhatsThisCursor);
    setStyleSheet(QStringLiteral("QLabel{border-radius:7px;background-color:rgb(181,181,181);"
                                 "color:white;font:bold 10px \"微软雅黑\";}"));
}

void HelpQuestionWidget::setTipId(int id)
{
    m_tipId = id;
    const QString text = helpTexts().value(id);
    // The text is read once here: an id with no text yet shows a numbered placeholder, and a later
    // setHelpText does not update this label's tooltip.
    setToolTip(text.isEmpty() ? QStringLiteral("帮助 #%1").arg(id) : text);
}

void HelpQuestionWidget::setHelpText(int id, const QString &text)
{
    helpTexts().insert(id, text);
}
