// House book stand-in: the fishing-house forms. "完成" stands for saving and
// calls the page back once.
#include "SiblingLibraryExports.h"
#include "SiblingWindow.h"

extern "C" {

Q_DECL_EXPORT void addDiaoYuHouse(QWidget *page, int kind, SiblingExports::DoneCallback done, void *context)
{
    showSiblingWindow(page, QStringLiteral("房源本"),
                      QStringLiteral("addDiaoYuHouse: 添加%1钓鱼房源")
                          .arg(kind == 2 ? QStringLiteral("出租") : QStringLiteral("出售")),
                      [done, context] {
                          if (done)
                              done(context);
                      });
}

Q_DECL_EXPORT void houseEdit(QWidget *page, const QString &houseId, SiblingExports::DoneCallback done, void *context)
{
    showSiblingWindow(page, QStringLiteral("房源本"), QStringLiteral("houseEdit: 编辑房源 %1").arg(houseId),
                      [done, context] {
                          if (done)
                              done(context);
                      });
}
}

static_assert(std::is_same<decltype(&addDiaoYuHouse), SiblingExports::AddDiaoYuHouseFn>::value, "addDiaoYuHouse");
static_assert(std::is_same<decltype(&houseEdit), SiblingExports::HouseEditFn>::value, "houseEdit");
