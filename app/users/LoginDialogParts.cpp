/*
 * Builds the widgets that the first-run wizard and the password reset share: the page stack,
 * buttons, icons and boxes placed at fixed coordinates, hidden red message labels, and the
 * question and answer rows. Each function creates its widgets under the parent it is given and
 * returns the one the caller keeps. AddQuestionRows puts its widgets into the widget that owns the
 * given layout, so it expects the layout that PageBox returns, or any layout already installed on
 * a widget.
 */
#include "LoginDialogParts.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "TextKey.h"
#include "UserFieldLimits.h"

QStackedWidget* AddPageStack(QWidget* central, const char* holderName)
{
    // The holder is used without a null check, so central must already have a parent widget when
    // this is called.
    QWidget* holder = central->parentWidget();
    holder->setObjectName(QLatin1String(holderName));
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* stack = new QStackedWidget(central);
    stack->setObjectName(QStringLiteral("stackedWidget"));
    // The stack gets a fixed geometry rather than a layout, so it keeps 661 by 362 whatever size
    // central takes.
    stack->setGeometry(0, 0, 661, 362);
    // The font is copied, resized and set back, because font() returns a value and changing it
    // alone has no effect on the widget.
    QFont font = stack->font();
    font.setPointSize(12);
    stack->setFont(font);
    return stack;
}

QPushButton* PageButton(QWidget* page, const char* name, const QRect& geometry, const char* key)
{
    auto* button = new QPushButton(Translate(key), page);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

QLabel* InformationIcon(QWidget* page, const char* name, const QRect& geometry)
{
    auto* label = new QLabel(page);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    // The image is read from the skin folder of the application context; if no file is there, the
    // pixmap is null and the label shows nothing.
    label->setPixmap(
        QPixmap(CAppContext::GetInstance()->strSkinPath + QStringLiteral("/TabImages/Information.png")));
    return label;
}

QLabel* ErrorLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color:red;"));
    QFont font = label->font();
    font.setPointSize(12);
    label->setFont(font);
    // Its line is kept, shown or not: a message comes and goes without moving the fields around it.
    label->setMinimumHeight(QFontMetrics(font).height());
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    label->hide();
    return label;
}

QVBoxLayout* PageBox(QWidget* page, const char* name, const QRect& geometry)
{
    // The box's returned layout has the box as its parentWidget, which is where AddQuestionRows
    // puts each caption and answer line.
    auto* box = new QWidget(page);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QLineEdit* AddQuestionRows(QVBoxLayout* layout, int i, QWidget* question, int lineMinHeight)
{
    // i selects the caption key; i must stay within 0..2 or it reads past this array.
    static const char* const kQuestionLabels[3] = {TEXT_KEY("Login.Question 1"), TEXT_KEY("Login.Question 2"),
                                                   TEXT_KEY("Login.Question 3")};
    QWidget* box = layout->parentWidget();
    // The names are 1-based: i = 0 gives "labQuestion1", "labAnswer1" and "lineAnswer1".
    const QString n = QString::number(i + 1);
    auto* questionRow = new QHBoxLayout;
    auto* caption = new QLabel(Translate(kQuestionLabels[i]), box);
    caption->setObjectName(QStringLiteral("labQuestion") + n);
    caption->setFixedWidth(75);
    // The caller's question widget is moved into the box, so the box becomes its owner whatever
    // its parent was before.
    question->setParent(box);
    questionRow->addWidget(caption);
    // Stretch 1 gives the question all of the row's width beyond the 75-wide caption.
    questionRow->addWidget(question, 1);
    layout->addLayout(questionRow);

    auto* answerRow = new QHBoxLayout;
    auto* answerCaption = new QLabel(Translate("Login.Answer"), box);
    answerCaption->setObjectName(QStringLiteral("labAnswer") + n);
    // A minimum of 75 matches the fixed width of the question caption above, so the question and
    // the answer fields start at the same x.
    answerCaption->setMinimumWidth(75);
    auto* answer = new QLineEdit(box);
    answer->setObjectName(QStringLiteral("lineAnswer") + n);
    // A lineMinHeight of 0 leaves the line edit's own minimum height in place.
    answer->setMinimumHeight(lineMinHeight);
    // Longer answers could not be enciphered into Config.ini and compared.
    answer->setValidator(new CUtf8LengthValidator(kMaxAnswerBytes, answer));
    answerRow->addWidget(answerCaption);
    answerRow->addWidget(answer, 1);
    layout->addLayout(answerRow);
    return answer;
}
