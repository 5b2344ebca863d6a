/*
 * Shared helpers of the log pages: page counting and the paging state, text shortening and
 * JSON-to-text conversion, modal choosers for dates and persons, opening a house detail, and the
 * style sheets of the page's buttons and labels. The chooser helpers put their widget in a shaded
 * CommonAddWidget frame. They report the choice through callbacks connected with the page as
 * context, so the callbacks stop firing once the page is gone.
 */
#include "LogPageTools.h"

#include "AlertWidget.h"
#include "CommonAddWidget.h"
#include "CommonSignalTool.h"
#include "HouseBookDataObject.h"
#include "PersonOrDepartmentChooseWidget.h"
#include "QProgressIndicator.h"
#include "WaitingOverlay.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace LogPageTools {

int pageCount(qint64 total)
{
    // A zero or negative total gives 0 pages. Otherwise a total one above PageSize gives 2 pages,
    // and the result is capped at 100000000 so it fits an int.
    if (total <= 0)
        return 0;
    const qint64 pages = (total + PageSize - 1) / PageSize;
    return int(qMin<qint64>(pages, 100000000));
}

QString pageLine(int page, int pages, qint64 total)
{
    return QStringLiteral("第%1/%2页，共%3条").arg(page).arg(pages).arg(total);
}

bool Paging::back()
{
    // Page 1 is the lowest; asking to step back from it only warns.
    if (page <= 1) {
        AlertWidget::warn(QStringLiteral("已经是第一页了！"));
        return false;
    }
    --page;
    return true;
}

bool Paging::forward()
{
    // With pages at 0, as after an empty result, forward refuses from page 0 or above.
    if (page + 1 > pages) {
        AlertWidget::warn(QStringLiteral("已经是最后一页了！"));
        return false;
    }
    ++page;
    return true;
}

QString shortText(const QString &text, int max)
{
    // The text is cut to four times max before simplifying, so huge input costs little. With max
    // 10, a 25-character text becomes its first 10 characters plus "…", 11 in all.
    QString t = text.left(max * 4).simplified();
    if (t.size() > max)
        t = t.left(max) + QStringLiteral("…");
    return t;
}

QString shortHtml(const QString &text, int max)
{
    // Escaping happens after shortening, so an entity is never cut in half.
    return shortText(text, max).toHtmlEscaped();
}

QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Numbers become text with up to 15 significant digits, so 123456 gives "123456" with no
    // decimal part. Booleans, null, arrays and objects give an empty string.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return QString();
}

static CommonAddWidget *openFrame(QWidget *page, const QString &title, int w, int h, QWidget *content)
{
    auto *frame = new CommonAddWidget(page, QStringLiteral("main"), true);
    frame->resizeContent(w, h);
    frame->setTitleAndShade(title, nullptr, QColor(0, 0, 0, 30), 1, true);
    frame->setContentWidget(0, content);
    frame->show();
    return frame;
}

void chooseDates(QWidget *page, const QString &title,
                 const std::function<void(const HomePageDateChooseWidget::DateSection &)> &chosen,
                 const std::function<void()> &cleared)
{
    auto *chooser = new HomePageDateChooseWidget(nullptr);
    chooser->setDateFormat(QStringLiteral("yyyy-M-d"));
    QPointer<CommonAddWidget> frame = openFrame(page, title, 412, 312, chooser);
    // Shared by both handlers, so that closing the chooser after a pick does not clear the dates
    // just chosen.
    auto picked = std::make_shared<bool>(false);
    QObject::connect(chooser, &HomePageDateChooseWidget::chooseData, page,
                     [frame, picked, chosen](HomePageDateChooseWidget::DateSection section) {
                         *picked = true;
                         chosen(section);
                         // The frame may already be gone, hence the QPointer check.
                         if (frame)
                             frame->closeWidget();
                     });
    QObject::connect(chooser, &HomePageDateChooseWidget::closeWidget, page, [frame, picked, cleared] {
        if (!*picked)
            cleared();
        if (frame)
            frame->closeWidget();
    });
}

QString dateButtonText(const HomePageDateChooseWidget::DateSection &section)
{
    return QStringLiteral("%1至%2（%3）").arg(section.startDate, section.endDate, section.label);
}

void choosePerson(QWidget *page, const QString &title, const QVariantMap &current,
                  const std::function<void(const QVariantMap &)> &chosen)
{
    auto *chooser = new PersonOrDepartmentChooseWidget(nullptr, true);
    QPointer<CommonAddWidget> frame = openFrame(page, title, 700, 550, chooser);
    // Preselects the current entry, so reopening the chooser shows the last choice.
    if (!current.isEmpty())
        chooser->setHadChooseData({current});
    QObject::connect(chooser, &PersonOrDepartmentChooseWidget::backSingleChoose, page,
                     [frame, chosen](QVariantMap entry, QString) {
                         chosen(entry);
                         if (frame)
                             frame->closeWidget();
                     });
    QObject::connect(chooser, &PersonOrDepartmentChooseWidget::closeWidget, page, [frame] {
        if (frame)
            frame->closeWidget();
    });
    chooser->setChooseType(2, false, 0);
}

QString houseMissingText()
{
    return QStringLiteral("您没有查看该房源的权限或者该房源已不存在了！");
}

void openHouse(QWidget *page, qint64 houseId)
{
    // An id that is not positive is reported as missing without any request.
    if (houseId <= 0) {
        AlertWidget::error(houseMissingText());
        return;
    }
    // The lookup object belongs to the page: a page closed meanwhile drops
    // the answer with it.
    auto *lookup = new HouseBookDataObject(page);
    QPointer<QProgressIndicator> overlay = WaitingOverlay::show(page, true);
    QObject::connect(lookup, &HouseBookDataObject::backHouseData, page,
                     [lookup, overlay, page, houseId](HouseMessage_DataSqlTable::HouseMessageData house) {
                         // The overlay is closed and the lookup released before the id is checked,
                         // so both happen whatever the outcome.
                         WaitingOverlay::close(overlay.data());
                         lookup->deleteLater();
                         // A reply whose id differs from the one requested is reported with the
                         // missing-house text.
                         if (house.id != houseId) {
                             AlertWidget::error(houseMissingText());
                             return;
                         }
                         CommonSignalTool::Instance()->send_reviceMsg(QStringLiteral("HouseDetail"),
                                                                      HouseMessage_DataSqlTable::toMap(house), page);
                     });
    lookup->requestHouseData(houseId);
}

void styleFilterButton(QPushButton *button)
{
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton{border:1px solid rgb(221,221,221);border-radius:4px;background:white;color:rgb(80,80,80);"
        "font:13px \"微软雅黑\";padding:0 10px;text-align:left;}"
        "QPushButton:hover{border-color:rgb(12,147,237);}"));
}

void styleBlueButton(QPushButton *button, bool round)
{
    button->setCursor(Qt::PointingHandCursor);
    // round gives a 15px radius, otherwise 4px.
    button->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:%1px;background:rgb(12,147,237);"
                                         "color:white;font:13px \"微软雅黑\";}"
                                         "QPushButton:hover{background:rgb(32,160,245);}"
                                         "QPushButton:pressed{background:rgb(10,130,210);}")
                              .arg(round ? 15 : 4));
}

void stylePeopleLabel(QLabel *label)
{
    label->setCursor(Qt::PointingHandCursor);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("QLabel{border:1px solid rgb(221,221,221);border-radius:4px;background:white;"
                                        "color:rgb(80,80,80);font:13px \"微软雅黑\";padding:0 10px;}"
                                        "QLabel:hover{border-color:rgb(12,147,237);}"));
}

void styleHeadLabel(QLabel *label)
{
    label->setStyleSheet(QStringLiteral("QLabel{color:rgb(60,60,60);font:bold 14px \"微软雅黑\";background:transparent;}"));
}

void stylePageLine(QLabel *label)
{
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("QLabel{color:rgb(80,80,80);font:13px \"微软雅黑\";}"));
}

} // namespace LogPageTools
