#pragma once

#include "HomePageDateChooseWidget.h"

#include <QJsonValue>
#include <QString>
#include <QVariantMap>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;

// What the operation log and the fishing log share: paging, the two filter
// dialogs, opening a house, and the look of their filter bars.
namespace LogPageTools {

constexpr int PageSize = 20;

// Pages of PageSize for total records (0 for none).
int pageCount(qint64 total);
// "第%1/%2页，共%3条"
QString pageLine(int page, int pages, qint64 total);

// Paging of a list: page from 1 and the page count of the last reply.
struct Paging
{
    int page = 1;
    int pages = 0;
    qint64 total = 0;
    // One page back or on; false (after the warning "已经是第一页了！" or
    // "已经是最后一页了！") when there is none.
    bool back();
    bool forward();
};

// One line of server text for a plain label, cut to a sane length.
QString shortText(const QString &text, int max = 120);
// The same, escaped for a rich-text label.
QString shortHtml(const QString &text, int max = 120);
// A text or number member of a reply as text.
QString textOf(const QJsonValue &value);

// The date-section dialog (412 x 312): chosen(section) when one is picked,
// cleared() when it closes without one.
void chooseDates(QWidget *page, const QString &title,
                 const std::function<void(const HomePageDateChooseWidget::DateSection &)> &chosen,
                 const std::function<void()> &cleared);
// "%1至%2（%3）"
QString dateButtonText(const HomePageDateChooseWidget::DateSection &section);

// The person chooser (700 x 550, people, single choice) with current
// pre-chosen; chosen(entry) with the picked person.
void choosePerson(QWidget *page, const QString &title, const QVariantMap &current,
                  const std::function<void(const QVariantMap &)> &chosen);

// Looks the house up in the local house book (the page covered meanwhile)
// and asks the host to open it with "HouseDetail"; an error alert when it is
// not there.
void openHouse(QWidget *page, qint64 houseId);
QString houseMissingText();

// Looks of the filter bars, header rows and paging buttons.
void styleFilterButton(QPushButton *button);
void styleBlueButton(QPushButton *button, bool round = false);
void stylePeopleLabel(QLabel *label);
void styleHeadLabel(QLabel *label);
void stylePageLine(QLabel *label);

} // namespace LogPageTools
