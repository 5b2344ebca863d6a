#pragma once

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

// The small window a stand-in sibling opens to show what it was asked to do.
// "完成" ends the work: the completion (if any) runs once and the window goes.
inline QWidget *showSiblingWindow(QWidget *page, const QString &title, const QString &text,
                                  std::function<void()> done = {})
{
    auto *w = new QWidget(page, Qt::Window);
    w->setObjectName(QStringLiteral("kv_sibling_window"));
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(title);
    w->setStyleSheet(QStringLiteral("QWidget{font: 13px \"微软雅黑\";color:rgb(60,60,60);background:white;}"));
    auto *layout = new QVBoxLayout(w);
    auto *label = new QLabel(text, w);
    label->setObjectName(QStringLiteral("label_request"));
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *button = new QPushButton(QStringLiteral("完成"), w);
    button->setObjectName(QStringLiteral("pushButton_done"));
    layout->addWidget(button, 0, Qt::AlignRight);
    QObject::connect(button, &QPushButton::clicked, w, [w, done]() mutable {
        if (done) {
            auto once = std::move(done);
            done = nullptr;
            once();
        }
        w->close();
    });
    w->resize(360, 160);
    w->show();
    return w;
}
