#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantMap>

class QLineEdit;
class QPushButton;

// What the city list, the add form and the chooser share.
namespace CityPageTools {

// The object elements of a reply array (anything else is skipped).
QList<QVariantMap> objectsOf(const QJsonValue &value);
// A record's id (0 when it is not a whole number) and name.
int idOf(const QVariantMap &record);
QString nameOf(const QVariantMap &record);

// An alert text holding server text, shown literally even when the text
// reads like markup (alerts guess the format).
QString alertText(const QString &plain);

void styleSearchBox(QLineEdit *edit);
// Filled blue button; px is the font size.
void styleBlueButton(QPushButton *button, const QString &blue, int px, int radius);

} // namespace CityPageTools
