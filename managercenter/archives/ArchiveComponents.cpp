/*
 * Turns an archive field's type code into the widget that edits it, and reads a record back out of
 * such a widget by trying each known component class in turn. create() and dataOf() must agree on
 * the same four component classes. A widget made any other way makes dataOf() return false and
 * leaves *out untouched. The caption, placeholder and style helpers give the module's forms one
 * look.
 */
#include "ArchiveComponents.h"

#include "StaffFileComponent_Combobox.h"
#include "StaffFileComponent_DateTimeChoose.h"
#include "StaffFileComponent_LineEdit.h"
#include "StaffFileComponent_Photos.h"

#include <QLabel>
#include <QPalette>

namespace ArchiveComponents {

// Type codes are compared exactly and case-sensitively. An empty or unknown code creates nothing
// and returns nullptr, so callers must check the result before inserting it.
QWidget *create(const PersonalFileMessage_Model::ItemData &item, QWidget *parent)
{
    const QString &t = item.fieldType;
    if (t == QLatin1String("TextField")) {
        auto *c = new StaffFileComponent_LineEdit(parent);
        c->setItemData(item);
        return c;
    }
    if (t == QLatin1String("DDSelectField")) {
        auto *c = new StaffFileComponent_Combobox(parent);
        c->setItemData(item);
        return c;
    }
    if (t == QLatin1String("DDDateField")) {
        auto *c = new StaffFileComponent_DateTimeChoose(parent);
        c->setItemData(item);
        return c;
    }
    // Both photo codes share one component, told apart by its first constructor argument: 1 for
    // "MDPhotoField", 0 for "DDPhotoField".
    if (t == QLatin1String("DDPhotoField") || t == QLatin1String("MDPhotoField")) {
        auto *c = new StaffFileComponent_Photos(t == QLatin1String("MDPhotoField") ? 1 : 0, parent);
        c->setItemData(item);
        return c;
    }
    return nullptr;
}

// The first qobject_cast that matches copies that component's current record into *out. out is
// written only on a match, so it may be left unset when the result is false.
bool dataOf(const QWidget *component, PersonalFileMessage_Model::ItemData *out)
{
    if (auto *c = qobject_cast<const StaffFileComponent_LineEdit *>(component)) {
        *out = c->itemData();
        return true;
    }
    if (auto *c = qobject_cast<const StaffFileComponent_Combobox *>(component)) {
        *out = c->itemData();
        return true;
    }
    if (auto *c = qobject_cast<const StaffFileComponent_DateTimeChoose *>(component)) {
        *out = c->itemData();
        return true;
    }
    if (auto *c = qobject_cast<const StaffFileComponent_Photos *>(component)) {
        *out = c->itemData();
        return true;
    }
    return false;
}

void applyCaption(QLabel *label, const QString &fieldName, int required, const QString &suffix)
{
    // Rich text is switched on only when required is exactly 1, so the marked caption from
    // caption() renders. Any other value, such as 0 or 2, keeps plain text.
    label->setTextFormat(required == 1 ? Qt::RichText : Qt::PlainText);
    label->setText(PersonalFileMessage_Model::caption(fieldName, required, suffix));
    // The tooltip shows the bare field name, without the asterisk or the suffix.
    label->setToolTip(fieldName);
}

void greyPlaceholder(QWidget *edit)
{
    // A style-sheet text colour would paint the placeholder in it too, so
    // line edits take their colours from the palette.
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Text, QColor(40, 40, 40));
    pal.setColor(QPalette::PlaceholderText, QColor(180, 180, 180));
    edit->setPalette(pal);
}

QString componentStyle()
{
    return QStringLiteral("background-color:white;font:13px \"微软雅黑\";color:rgb(40,40,40);");
}

QString inputStyle()
{
    return QStringLiteral("border:1px solid rgb(231,231,231);border-radius:4px;padding:0px 6px;"
                          "font:13px \"微软雅黑\";color:rgb(40,40,40);background:white;");
}

} // namespace ArchiveComponents
