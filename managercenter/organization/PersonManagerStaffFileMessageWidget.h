#pragma once

#include "OrgArchiveTabWidget.h"

// The staff archive tab ("p/archives/getRosterInfo" by user id).
class PersonManagerStaffFileMessageWidget : public OrgArchiveTabWidget
{
    Q_OBJECT
public:
    // userid 0: the archive loads once setOwnerId() gives the real id.
    explicit PersonManagerStaffFileMessageWidget(int userid, QWidget *parent = nullptr)
        : OrgArchiveTabWidget(PersonalFileMessage_Model::StaffArchive, userid, parent)
    {
        setObjectName(QStringLiteral("PersonManagerStaffFileMessageWidget"));
    }
};
