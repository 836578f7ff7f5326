#pragma once
// Answers the program's message boxes (CInformation) that come up while it lives, modal or not: it
// looks every 10 ms on the GUI thread's event loop (a box's exec() keeps that loop running), keeps
// each box's text (as set, CInformation::text), whether it offered Cancel and its icon, in order, and answers
// it with the next of the given answers (true OK, false Cancel; OK once they run out). onBox, when given,
// runs with the box before it is answered (to look at the state behind it). For tests that link the widget
// kit (app/widgets).
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "CInformation.h"

class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QList<bool> answers = {}, std::function<void(CInformation*)> onBox = {})
        : m_answers(std::move(answers)), m_onBox(std::move(onBox))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<CInformation*>(w);
                if (!box || !box->isVisible())
                    continue;
                texts << box->text();
                auto* cancel = box->findChild<QPushButton*>(QStringLiteral("btnCancel"));
                cancelShown << (cancel && cancel->isVisible());
                icons << box->icon();
                if (m_onBox)
                    m_onBox(box);
                const bool ok = m_answers.isEmpty() || m_answers.takeFirst();
                if (ok || !cancel)
                    box->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
                else
                    cancel->click();
            }
        });
        m_timer.start(10);
    }

    QStringList texts;               // each box's text, in the order they came
    QList<bool> cancelShown;         // for each box: whether it offered Cancel
    QList<CInformation::Icon> icons; // for each box: its icon (the warning or the information sign)

private:
    QTimer m_timer;
    QList<bool> m_answers;
    std::function<void(CInformation*)> m_onBox;
};
