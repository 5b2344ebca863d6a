#pragma once

#include "PersonalFileMessage_Model.h"
#include "PhotosUploadObject.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class CommonAddWidget;
class QProgressIndicator;
class QPushButton;
class QVBoxLayout;
class StaffFileComponentCombinationItemView;

// The form behind the four archive editors: one group of a staff or
// department archive, plain (one value per field) or combination
// (repeatable records). It checks required fields, uploads new pictures and
// posts the group to the endpoint its group id selects.
//
// Embedding: build the editor, call setData(group, ownerId), put it into a
// framed dialog (or call ArchiveEditWidget::openDialog) and close the dialog
// on modifySuccess().
class ArchiveEditWidget : public QWidget
{
    Q_OBJECT
public:
    using ArchiveKind = PersonalFileMessage_Model::ArchiveKind;

    void setData(const PersonalFileMessage_Model::GroupData &group, int ownerId);

    ArchiveKind kind() const { return m_kind; }
    bool isCombination() const { return m_combination; }
    QString groupId() const { return m_groupId; }
    QString groupName() const { return m_groupName; }
    int ownerId() const { return m_ownerId; }
    QList<QWidget *> components() const { return m_components; }
    QList<StaffFileComponentCombinationItemView *> rows() const { return m_rows; }
    QPushButton *saveButton() const { return m_save; }

    // The editor a group needs, filled and put into the framed dialog
    // "%1编辑" the detail pages use (500 x 600 for combination groups,
    // 500 x 500 otherwise); the dialog closes on modifySuccess(), which is
    // then the caller's cue to reload the archive.
    static ArchiveEditWidget *create(ArchiveKind kind, const PersonalFileMessage_Model::GroupData &group, int ownerId,
                                     QWidget *parent = nullptr);
    static CommonAddWidget *openDialog(ArchiveKind kind, const PersonalFileMessage_Model::GroupData &group, int ownerId,
                                       ArchiveEditWidget **editor = nullptr);

signals:
    void modifySuccess();

public slots:
    void saveData();
    void dealUploadPhotos(QVariantMap map, QList<PhotosUploadObject::PhotosModel> photos);
    void realSubmitData(QVariantMap map);
    void addNewItem(QList<PersonalFileMessage_Model::ItemData> list);

protected:
    ArchiveEditWidget(ArchiveKind kind, bool combination, QWidget *parent);

private:
    // Where an uploaded picture's address goes back into the body.
    struct PictureTarget
    {
        int row = -1;         // record row, -1 in a plain group
        QString fieldCode;    // system member or record member
        int customIndex = -1; // entry of "customFields"
    };

    void buildPlain(const QList<PersonalFileMessage_Model::ItemData> &items);
    void buildRows(const QList<QList<PersonalFileMessage_Model::ItemData>> &records);
    StaffFileComponentCombinationItemView *appendRow(const QList<PersonalFileMessage_Model::ItemData> &record,
                                                     bool first);
    void removeRow(StaffFileComponentCombinationItemView *row);
    bool collectPlain(QVariantMap *body, QList<PhotosUploadObject::PhotosModel> *photos);
    bool collectRows(QVariantMap *body, QList<PhotosUploadObject::PhotosModel> *photos);
    // Adds the field's pictures to the upload list; returns the value as sent.
    QString notePictures(const PersonalFileMessage_Model::ItemData &item, const PictureTarget &target,
                         QList<PhotosUploadObject::PhotosModel> *photos);
    void endBusy();

    ArchiveKind m_kind;
    bool m_combination;
    QString m_groupId;
    QString m_groupName;
    int m_ownerId = 0;
    QList<QWidget *> m_components;
    QList<StaffFileComponentCombinationItemView *> m_rows;
    QList<PictureTarget> m_targets;
    QPointer<QProgressIndicator> m_cover;
    bool m_busy = false;
    QVBoxLayout *m_list = nullptr;
    QPushButton *m_save = nullptr;
};

class StaffFileMessageEditWidget : public ArchiveEditWidget
{
    Q_OBJECT
public:
    explicit StaffFileMessageEditWidget(QWidget *parent = nullptr)
        : ArchiveEditWidget(PersonalFileMessage_Model::StaffArchive, false, parent)
    {
    }
};

class StaffFileCombinationMessageEditWidget : public ArchiveEditWidget
{
    Q_OBJECT
public:
    explicit StaffFileCombinationMessageEditWidget(QWidget *parent = nullptr)
        : ArchiveEditWidget(PersonalFileMessage_Model::StaffArchive, true, parent)
    {
    }
};

class DeptFileMessageEditWidget : public ArchiveEditWidget
{
    Q_OBJECT
public:
    explicit DeptFileMessageEditWidget(QWidget *parent = nullptr)
        : ArchiveEditWidget(PersonalFileMessage_Model::DeptArchive, false, parent)
    {
    }
};

class DeptFileCombinationMessageEditWidget : public ArchiveEditWidget
{
    Q_OBJECT
public:
    explicit DeptFileCombinationMessageEditWidget(QWidget *parent = nullptr)
        : ArchiveEditWidget(PersonalFileMessage_Model::DeptArchive, true, parent)
    {
    }
};
