// Contract management stand-in: shows which contract was asked for.
#include "SiblingLibraryExports.h"
#include "SiblingWindow.h"

extern "C" {

// Only the type and id are shown, in a window parented to page; no contract is loaded.
Q_DECL_EXPORT void showContractDetail(QWidget *page, int type, const QString &id)
{
    showSiblingWindow(page, QStringLiteral("合同管理"),
                      QStringLiteral("showContractDetail: 类型 %1, 合同 %2").arg(type).arg(id));
}
}

// The build fails if the export's signature no longer matches the host's type.
static_assert(std::is_same<decltype(&showContractDetail), SiblingExports::ShowContractDetailFn>::value,
              "showContractDetail");
