#pragma once

#include <QString>
#include <QTextDocument>

namespace PermissionText {

// A text holding a job name for a label that guesses its format (alerts,
// dialog titles): escaped when the label would read it as HTML, as is otherwise.
inline QString forAutoLabel(const QString &text)
{
    return Qt::mightBeRichText(text) ? QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped()) : text;
}

} // namespace PermissionText
