#pragma once

#include <QLibrary>
#include <QString>

class QWidget;

// The administration module, loaded from the application folder by file
// name and driven through its three exports.
class ManagerModule
{
public:
    explicit ManagerModule(const QString &dir);

    static QString fileName();
    QString path() const { return m_lib.fileName(); }

    // Loads the file and resolves init, getVersion and companyHeyan. On
    // failure says which part is missing; nothing is called then.
    bool load(QString *error);
    bool isLoaded() const { return m_init != nullptr; }

    int version() const;
    void init(QWidget *parent);
    void companyHeyan(QWidget *parent);

private:
    using WidgetFn = void (*)(QWidget *);
    using VersionFn = int (*)();

    QLibrary m_lib;
    WidgetFn m_init = nullptr;
    VersionFn m_version = nullptr;
    WidgetFn m_heyan = nullptr;
};
