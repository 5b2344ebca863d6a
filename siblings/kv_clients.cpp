// Customer book stand-in: shows which customer record was asked for.
#include "SiblingLibraryExports.h"
#include "SiblingWindow.h"

extern "C" {

Q_DECL_EXPORT void loadCustomerDetail(int kind, QWidget *page, const QString &id, int flag)
{
    showSiblingWindow(page, QStringLiteral("客户本"),
                      QStringLiteral("loadCustomerDetail: 类型 %1, 客户 %2 (%3)").arg(kind).arg(id).arg(flag));
}
}

static_assert(std::is_same<decltype(&loadCustomerDetail), SiblingExports::LoadCustomerDetailFn>::value,
              "loadCustomerDetail");
