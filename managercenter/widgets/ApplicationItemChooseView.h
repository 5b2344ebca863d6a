#pragma once

#include <QList>
#include <QVariantMap>
#include <QWidget>

class QGridLayout;
class ChoosePeople_Item;

// A grid of chips, one per map ("title", "color", "defalut", "modify"); the
// owner reads the maps back with items().
class ApplicationItemChooseView : public QWidget
{
    Q_OBJECT
public:
    explicit ApplicationItemChooseView(QWidget *parent = nullptr);

    QList<QVariantMap> items() const { return m_maps; }
    int columnCount() const { return m_column; }
    QList<ChoosePeople_Item *> chips() const { return m_chips; }
    void clearItems();

    // Colour for a map's "color" value ("red", "green", "blue"); empty for others.
    static QString colorFor(const QString &name);

signals:
    void appChange();
    void heightChange(int widget_height);
    void click();
    void modifyItem(QVariantMap map);
    void deleteItem(int id);
    void deleteItemMap(QVariantMap map);

public slots:
    void setHouseBookItem(QList<QVariantMap> list, int column);
    void setHouseBookItem(QList<QVariantMap> list);
    void setAddHousePeiTao(QList<QVariantMap> list, int column);
    void setAddHousePeiTao(QList<QVariantMap> list);
    void insertHouseBookItemMap(QVariantMap map);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ChoosePeople_Item *makeChip(const QVariantMap &map);
    void relayout();
    void removeChip(ChoosePeople_Item *chip);

    QGridLayout *m_grid = nullptr;
    QList<QVariantMap> m_maps;
    QList<ChoosePeople_Item *> m_chips;
    int m_column = 4;
    int m_lastHeight = -1;
};
