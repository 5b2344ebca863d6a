#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QPoint>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class QMouseEvent;

namespace Ui {
class CommonAddWidget;
}

// The framed, draggable dialog that hosts every add or edit form. While it
// is open it lays a translucent shade over the host window (and the anchor).
class CommonAddWidget : public QWidget
{
    Q_OBJECT
public:
    // windowName: the host window the frame belongs to (callers pass "main").
    CommonAddWidget(QWidget *parent, const QString &windowName, bool withShadow);
    ~CommonAddWidget() override;

    // title "null" leaves the frame untouched. shadeMode 0: a click on the
    // shade closes the frame; 1: the click is swallowed; other: nothing.
    void setTitleAndShade(const QString &title, QWidget *anchor, const QColor &shade, int shadeMode,
                          bool centre);
    // Frame size for a content of w x h (adds margins and the title bar).
    void resizeContent(int w, int h);
    void setContentWidget(int index, QWidget *content);

    QWidget *contentWidgetPtr() const { return m_content; }
    QString windowName() const { return m_windowName; }
    QColor shadeColor() const { return m_shadeColor; }
    int shadeMode() const { return m_shadeMode; }
    // Shade buttons currently laid (main-window shade and anchor shade).
    QList<QPushButton *> shadeButtons() const;

    // Fills the type selector (shown once it has entries); textKey names
    // the map key shown as the entry's text.
    void setTypeList(const QList<QVariantMap> &list, const QString &textKey);
    void setTitleBarVisible(bool visible);
    bool isTitleBarVisible() const;

    static QSize defaultSize() { return QSize(400, 300); }

signals:
    void closeExe();
    void hasClose();
    void boxClick(QVariantMap map);

public slots:
    void closeWidget();
    void animate();
    void changeSize(QSize size);
    void closeBackShadow();
    void dealComboboxClick(int i);
    void setContentNull();
    void show();
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPushButton *makeShade(QWidget *over);
    QWidget *shadedWindow() const;

    Ui::CommonAddWidget *ui;
    QString m_windowName;
    QPointer<QWidget> m_content;
    QMetaObject::Connection m_contentConnection;
    bool m_dragging = false;
    QPoint m_dragOffset;
    QColor m_shadeColor = QColor(0, 0, 0, 30);
    int m_shadeMode = 1;
    QPointer<QPushButton> m_shadeButton;
    QPointer<QPushButton> m_anchorShadeButton;
    QList<QVariantMap> m_typeList;
    QSize m_defaultSize = QSize(400, 300);
    bool m_withShadow = true;
};
