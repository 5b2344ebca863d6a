// The three entry points the host resolves by name.
#include "ManagerControlCenter.h"

#include <QWidget>

extern "C" {

Q_DECL_EXPORT void init(QWidget *parent)
{
    ManagerControlCenter::install(parent);
}

Q_DECL_EXPORT int getVersion()
{
    return 1;
}

Q_DECL_EXPORT void companyHeyan(QWidget *parent)
{
    ManagerControlCenter::companyHeyan(parent);
}
}
