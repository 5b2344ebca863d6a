#pragma once

#include "PersonalFileMessage_Model.h"

#include <QList>
#include <QString>

class QLabel;
class QWidget;

// What the archive forms share: the component for a field type, reading a
// component's record back, the caption and the look.
namespace ArchiveComponents {

// The component for the field's type code, filled with the field; nullptr
// for a type no component knows (the field is left out of the form).
QWidget *create(const PersonalFileMessage_Model::ItemData &item, QWidget *parent);
// The record of a component made by create(), with its current value.
bool dataOf(const QWidget *component, PersonalFileMessage_Model::ItemData *out);
// Caption of a field: a required field ends in a red asterisk. The name is
// shown as typed, never as markup.
void applyCaption(QLabel *label, const QString &fieldName, int required, const QString &suffix = QString());

// Placeholder text in the light grey of the module's hints.
void greyPlaceholder(QWidget *edit);

QString componentStyle();
QString inputStyle();
constexpr int kCaptionWidth = 110;

} // namespace ArchiveComponents
