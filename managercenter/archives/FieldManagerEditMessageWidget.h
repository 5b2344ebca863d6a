#pragma once

#include "FieldManagerList_Model.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class ApplicationItemChooseView;
#include "CommonAddWidget.h"
class CustomComboBox;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QRadioButton;

// Group id and group name are both texts; distinct types keep a caller
// from handing them over in the wrong order.
struct FieldGroupId
{
    explicit FieldGroupId(const QString &v) : value(v) {}
    QString value;
};

struct FieldGroupName
{
    explicit FieldGroupName(const QString &v) : value(v) {}
    QString value;
};

// The slide-in editor that adds a field to a group or edits one.
class FieldManagerEditMessageWidget : public QWidget
{
    Q_OBJECT
public:
    FieldManagerEditMessageWidget(int type, QWidget *parent = nullptr);

    // isNew: add a field to the group; otherwise edit the field of map.
    void setData(bool isNew, const FieldGroupId &groupId, const FieldGroupName &groupName, const QVariantMap &map);

    int type() const { return m_type; }
    bool isNew() const { return m_isNew; }
    // False for a field whose type this editor does not know: it is shown
    // for reading only.
    bool isEditable() const { return m_editable; }
    QList<QVariantMap> options() const;

    QWidget *panel() const { return m_panel; }
    QLabel *titleLabel() const { return m_title; }
    QLineEdit *nameEdit() const { return m_name; }
    QLabel *nameNote() const { return m_nameNote; }
    CustomComboBox *typeCombo() const { return m_combo; }
    QWidget *tipRow() const { return m_tipRow; }
    QLineEdit *tipEdit() const { return m_tip; }
    QWidget *optionsRow() const { return m_optionsRow; }
    ApplicationItemChooseView *optionView() const { return m_options; }
    QLabel *addOptionLabel() const { return m_addOption; }
    QLabel *optionsNote() const { return m_optionsNote; }
    QLabel *typeNote() const { return m_typeNote; }
    QRadioButton *optionalButton() const { return m_optional; }
    QRadioButton *requiredButton() const { return m_required; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    CommonAddWidget *optionDialog() const { return m_optionDialog; }

    static constexpr int kMaxOptionLength = 10;

    // The option value after the largest one in the list, at least "10001".
    static QString nextValue(const QList<QVariantMap> &options);

signals:
    void closeWidget();
    void modifySuccess();

public slots:
    void showMsg();
    void add_options();
    QString getValue();
    void comboboxChange();
    void saveData();
    // The add-option dialog's confirm: true when the option was taken.
    bool addOptionText(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *makeRow(const QString &caption, bool star, QWidget *field);
    void setReadOnly(const QString &fieldType);

    int m_type = 0;
    bool m_isNew = true;
    bool m_editable = true;
    bool m_shown = false;
    QString m_groupId;
    FieldManagerList_Model::ItemData m_item;

    QWidget *m_background = nullptr;
    QWidget *m_panel = nullptr;
    QLabel *m_title = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_nameNote = nullptr;
    CustomComboBox *m_combo = nullptr;
    QWidget *m_tipRow = nullptr;
    QLineEdit *m_tip = nullptr;
    QWidget *m_optionsRow = nullptr;
    ApplicationItemChooseView *m_options = nullptr;
    QLabel *m_addOption = nullptr;
    QLabel *m_optionsNote = nullptr;
    QLabel *m_typeNote = nullptr;
    QRadioButton *m_optional = nullptr;
    QRadioButton *m_required = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QPointer<CommonAddWidget> m_optionDialog;
    QPointer<QPropertyAnimation> m_animation;
};
