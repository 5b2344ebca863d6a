/*
 * Shows a list of maps as chips in a grid of m_column columns, keeping m_maps and m_chips as
 * parallel lists in which the same index holds a map and its chip. Setting a list replaces all
 * chips, inserting appends one, and a chip's close button removes its pair. Each change re-places
 * the chips, updates the minimum height and emits appChange(). relayout() reports heightChange()
 * only when the computed height differs from the last one reported.
 */
#include "ApplicationItemChooseView.h"

#include "ChoosePeople_Item.h"

#include <QGridLayout>
#include <QMouseEvent>

ApplicationItemChooseView::ApplicationItemChooseView(QWidget *parent) : QWidget(parent)
{
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(5);
    m_grid->setVerticalSpacing(10);
    m_grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QString ApplicationItemChooseView::colorFor(const QString &name)
{
    if (name == QLatin1String("red"))
        return QStringLiteral("#FFC8B7");
    if (name == QLatin1String("green"))
        return QStringLiteral("rgb(88, 243, 200)");
    if (name == QLatin1String("blue"))
        return QStringLiteral("rgb(215, 233, 255)");
    return QString();
}

ChoosePeople_Item *ApplicationItemChooseView::makeChip(const QVariantMap &map)
{
    auto *chip = new ChoosePeople_Item(this);
    // A missing "modify" counts as true and a missing "defalut" as false.
    chip->setItemData(map.value(QStringLiteral("title")).toString(), map.value(QStringLiteral("defalut")).toBool(),
                      map.value(QStringLiteral("modify"), true).toBool());
    const QString color = colorFor(map.value(QStringLiteral("color")).toString());
    if (!color.isEmpty())
        chip->setBackColor(color);
    connect(chip, &ChoosePeople_Item::deleteBtnClick, this, [this, chip] { removeChip(chip); });
    connect(chip, &ChoosePeople_Item::modifyItem, this, [this, chip] {
        // The index is looked up at click time because earlier removals shift the positions.
        const int i = m_chips.indexOf(chip);
        if (i >= 0)
            emit modifyItem(m_maps.at(i));
    });
    return chip;
}

void ApplicationItemChooseView::setHouseBookItem(QList<QVariantMap> list, int column)
{
    // Column counts below 1 are raised to 1, which keeps the divisions in relayout() valid.
    m_column = qMax(1, column);
    clearItems();
    for (const QVariantMap &map : list) {
        m_maps.append(map);
        m_chips.append(makeChip(map));
    }
    relayout();
    emit appChange();
}

void ApplicationItemChooseView::setHouseBookItem(QList<QVariantMap> list)
{
    setHouseBookItem(list, m_column);
}

void ApplicationItemChooseView::setAddHousePeiTao(QList<QVariantMap> list, int column)
{
    setHouseBookItem(list, column);
}

void ApplicationItemChooseView::setAddHousePeiTao(QList<QVariantMap> list)
{
    setHouseBookItem(list, m_column);
}

void ApplicationItemChooseView::insertHouseBookItemMap(QVariantMap map)
{
    m_maps.append(map);
    m_chips.append(makeChip(map));
    relayout();
    emit appChange();
}

void ApplicationItemChooseView::clearItems()
{
    for (ChoosePeople_Item *chip : qAsConst(m_chips)) {
        m_grid->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    m_maps.clear();
    relayout();
}

void ApplicationItemChooseView::removeChip(ChoosePeople_Item *chip)
{
    const int i = m_chips.indexOf(chip);
    if (i < 0)
        return;
    const QVariantMap map = m_maps.takeAt(i);
    m_chips.removeAt(i);
    m_grid->removeWidget(chip);
    chip->hide();
    // deleteLater rather than delete: the removal is triggered from inside the chip's own
    // close-button click.
    chip->deleteLater();
    relayout();
    emit deleteItemMap(map);
    // Without an "id" in the map, the removed chip's former index is sent instead.
    emit deleteItem(map.value(QStringLiteral("id"), i).toInt());
    emit appChange();
}

void ApplicationItemChooseView::relayout()
{
    for (ChoosePeople_Item *chip : qAsConst(m_chips))
        m_grid->removeWidget(chip);
    for (int i = 0; i < m_chips.size(); ++i) {
        // Row-major placement: with 4 columns the sixth chip (i = 5) lands in row 1, column 1.
        m_grid->addWidget(m_chips.at(i), i / m_column, i % m_column, Qt::AlignLeft);
        m_chips.at(i)->show();
    }
    // Rounded-up row count; 6 chips in 4 columns give 2 rows and a height of 2 * 26 + 1 * 10 = 62
    // with the spacing of 10 set in the constructor.
    const int rows = m_chips.isEmpty() ? 0 : (m_chips.size() + m_column - 1) / m_column;
    const int height = rows == 0 ? 0 : rows * 26 + (rows - 1) * m_grid->verticalSpacing();
    setMinimumHeight(height);
    // m_lastHeight starts at -1, so the first relayout always reports, even a height of 0.
    if (height != m_lastHeight) {
        m_lastHeight = height;
        emit heightChange(height);
    }
}

void ApplicationItemChooseView::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Emitted only for left-button releases that reach the view itself, after the base handling.
    if (event->button() == Qt::LeftButton)
        emit click();
}
