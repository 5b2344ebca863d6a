/*
 * Shows a department's archive by reusing the shared archive tab in its department mode, keyed by
 * the department id.
 */
#pragma once

#include "OrgArchiveTabWidget.h"

// The department archive tab ("omp/archives/getRosterInfo" by department id).
class DeptDetailFileMessageWidget : public OrgArchiveTabWidget
{
    Q_OBJECT
public:
    explicit DeptDetailFileMessageWidget(int deptid, QWidget *parent = nullptr)
        : OrgArchiveTabWidget(PersonalFileMessage_Model::DeptArchive, deptid, parent)
    {
        setObjectName(QStringLiteral("DeptDetailFileMessageWidget"));
    }
};
