#pragma once
// A new widget of type T under parent, with the object name by which its page's code and style sheet
// address it (the forms build their widgets with it). GUI thread.
#include <QString>
#include <QWidget>

template <class T> T* Named(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
