#pragma once

#include <QString>
#include <QWidget>

class ImageShowLabel;
class QPushButton;

// One tile of a picture field: the add tile, or a picture with a delete
// button that shows while the pointer is over it.
class StaffFileComponent_PhotoItem : public QWidget
{
    Q_OBJECT
public:
    explicit StaffFileComponent_PhotoItem(QWidget *parent = nullptr);

    void setHasPhoto(bool has);
    bool hasPhoto() const { return m_hasPhoto; }
    void setPath(const QString &path);
    QString path() const { return m_path; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *addButton() const { return m_add; }

    static QSize tileSize() { return QSize(64, 64); }

signals:
    void addPhoto();
    void clickPhoto(StaffFileComponent_PhotoItem *item);
    void deletePhoto(StaffFileComponent_PhotoItem *item);

public slots:
    void initUI();
    void showDeleteBtn();
    void hideDeleteBtn();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_hasPhoto = false;
    QString m_path;
    ImageShowLabel *m_image = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_delete = nullptr;
};
