#pragma once

#include "PersonalFileMessage_Model.h"

#include <QJsonValue>
#include <QList>
#include <QWidget>

class PersonManagerStaffFileItemView;
class QVBoxLayout;

// The archive tab of a staff or department detail: one group view per
// archive group, each opening its editor.
class OrgArchiveTabWidget : public QWidget
{
    Q_OBJECT
public:
    PersonalFileMessage_Model::ArchiveKind kind() const { return m_kind; }
    int ownerId() const { return m_ownerId; }
    // Sets the owner (user id or department id) and loads when it changed.
    void setOwnerId(int ownerId);
    QList<PersonalFileMessage_Model::GroupData> groups() const { return m_groups; }
    QList<PersonManagerStaffFileItemView *> groupViews() const { return m_views; }

signals:
    void closeWidget();
    void refreshStaffList();

public slots:
    void downloadDetailData();
    void dealStaffData(QJsonValue value);
    void showContent();
    void editContent(PersonalFileMessage_Model::GroupData model);

protected:
    OrgArchiveTabWidget(PersonalFileMessage_Model::ArchiveKind kind, int ownerId, QWidget *parent);

private:
    PersonalFileMessage_Model::ArchiveKind m_kind;
    int m_ownerId = 0;
    int m_loadedFor = 0;
    QList<PersonalFileMessage_Model::GroupData> m_groups;
    QList<PersonManagerStaffFileItemView *> m_views;
    QVBoxLayout *m_list = nullptr;
};
