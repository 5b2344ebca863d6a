/*
 * Helpers the city pages share for turning reply JSON into records and for styling alerts, search
 * boxes and blue buttons. The record helpers read plain QVariantMap entries keyed by "id" and
 * "name". Each styler sets the widget's whole style sheet, replacing any earlier one.
 */
#include "CityPageTools.h"

#include "CheckedNumber.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTextDocument>

namespace CityPageTools {

QList<QVariantMap> objectsOf(const QJsonValue &value)
{
    QList<QVariantMap> out;
    // toArray() on a value that is not an array yields an empty array, so such a reply gives an
    // empty list.
    for (const QJsonValue &v : value.toArray()) {
        if (v.isObject())
            out << v.toObject().toVariantMap();
    }
    return out;
}

int idOf(const QVariantMap &record)
{
    return checked::intOr(record.value(QStringLiteral("id")), 0);
}

QString nameOf(const QVariantMap &record)
{
    return record.value(QStringLiteral("name")).toString();
}

QString alertText(const QString &plain)
{
    // Text that does not look like markup goes out unchanged. Text that does is escaped and
    // wrapped so the alert renders it literally: "a<b>c" becomes "<html>a&lt;b&gt;c</html>".
    if (!Qt::mightBeRichText(plain))
        return plain;
    return QStringLiteral("<html>%1</html>").arg(plain.toHtmlEscaped());
}

void styleSearchBox(QLineEdit *edit)
{
    QPalette palette = edit->palette();
    // A style sheet colour would paint the placeholder as dark as the text.
    palette.setColor(QPalette::Text, QColor(60, 60, 60));
    palette.setColor(QPalette::PlaceholderText, QColor(170, 170, 170));
    edit->setPalette(palette);
    edit->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid rgb(221,221,221);border-radius:4px;padding-left:8px;"
                                       "font:13px \"微软雅黑\";background:white;}"
                                       "QLineEdit:focus{border:1px solid rgb(12,147,237);}"));
}

void styleBlueButton(QPushButton *button, const QString &blue, int px, int radius)
{
    // The arguments fill %1 with the colour, %2 with the font size and %3 with the radius. The
    // hover and pressed colours stay fixed whatever blue is given.
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;font:%2px \"微软雅黑\";border:none;"
                                         "border-radius:%3px;padding:0px 12px;}"
                                         "QPushButton:hover{background:rgb(40,160,245);}"
                                         "QPushButton:pressed{background:rgb(10,130,210);}")
                              .arg(blue)
                              .arg(px)
                              .arg(radius));
}

} // namespace CityPageTools
