/*
 * Declares Page, a QObject whose constructor connects the given window's sig_updateView to
 * slot_updatetree.
 */
#pragma once
#include <QObject>

class Page : public QObject {
public:
    explicit Page(QObject* window);
};
