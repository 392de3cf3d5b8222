/*
 * Routes each message and question one of three ways: to the installed sink, else to the log when
 * no QApplication exists, else to a modal QMessageBox. The sink, the yes/no answer and the choice
 * index are process-wide state in function-local statics, and while a sink is installed questions
 * are answered from the last two without waiting. Recorder swaps all three for its lifetime, so
 * nested recorders must end in the reverse order of their creation.
 */
#include "messages.h"

#include "librarylogging.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace library {

namespace {

Messages::Sink &currentSink()
{
    static Messages::Sink sink;
    return sink;
}

bool &currentAnswer()
{
    static bool yes = false;
    return yes;
}

// -1 means no index was set, and choose() then falls back on the yes/no answer.
int &currentChoice()
{
    static int choice = -1;
    return choice;
}

} // namespace

void Messages::information(const QString &text, QWidget *parent)
{
    show(Kind::Information, text, parent);
}

void Messages::warning(const QString &text, QWidget *parent)
{
    show(Kind::Warning, text, parent);
}

void Messages::error(const QString &text, QWidget *parent)
{
    show(Kind::Error, text, parent);
}

void Messages::show(Kind kind, const QString &text, QWidget *parent)
{
    if (const Sink &sink = currentSink()) {
        sink(Message{kind, text, caption(parent)});
        return;
    }
    // A host may run with only a QCoreApplication or with none at all, and the cast gives null for
    // both.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // No widgets can exist here; the text must not be lost.
        qCWarning(lcLibrary).noquote() << text;
        return;
    }
    const QString title = caption(parent);
    switch (kind) {
    case Kind::Information:
        QMessageBox::information(parent, title, text);
        break;
    case Kind::Warning:
        QMessageBox::warning(parent, title, text);
        break;
    case Kind::Error:
        QMessageBox::critical(parent, title, text);
        break;
    case Kind::Question:
        question(text, parent);
        break;
    }
}

bool Messages::question(const QString &text, QWidget *parent)
{
    if (const Sink &sink = currentSink()) {
        sink(Message{Kind::Question, text, caption(parent)});
        return currentAnswer();
    }
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qCWarning(lcLibrary).noquote() << text;
        return false;
    }
    return QMessageBox::question(parent, caption(parent), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

int Messages::choose(const QString &text, const QStringList &choices, QWidget *parent)
{
    // Stands for refusal wherever no button gives an answer; with an empty list it is -1.
    const int last = int(choices.size()) - 1;
    if (const Sink &sink = currentSink()) {
        sink(Message{Kind::Question, text, caption(parent)});
        // An index beyond the list is cut to the last: with three choices, 5 gives 2.
        if (currentChoice() >= 0)
            return std::min(currentChoice(), last);
        return currentAnswer() ? 0 : last;
    }
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qCWarning(lcLibrary).noquote() << text;
        return last;
    }
    QMessageBox box(QMessageBox::Question, caption(parent), text, QMessageBox::NoButton, parent);
    QList<QAbstractButton *> buttons;
    for (const QString &choice : choices)
        buttons.append(box.addButton(choice, QMessageBox::ActionRole));
    if (!buttons.isEmpty()) {
        box.setDefaultButton(static_cast<QPushButton *>(buttons.first()));
        box.setEscapeButton(buttons.last());
    }
    box.exec();
    // A box closed without a click on one of these buttons gives -1 from indexOf, which becomes
    // the last choice.
    const int chosen = int(buttons.indexOf(box.clickedButton()));
    return chosen < 0 ? last : chosen;
}

void Messages::setAnswerToChoices(int choice)
{
    currentChoice() = choice;
}

QString Messages::caption(const QWidget *parent)
{
    // The report window over the preview or a lookup dialog it opened; else the nearest window with a
    // caption. Named by class so that this layer needs no header of the forms above it.
    QString nearest;
    // Climbs from window to owning window. For a dialog opened by a report window, the dialog's
    // title is kept as nearest, but the climb goes on and returns the report window's title.
    for (const QWidget *w = parent ? parent->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w->inherits("TCF_Print_Form7") && !w->windowTitle().isEmpty())
            return w->windowTitle();
        if (nearest.isEmpty())
            nearest = w->windowTitle();
    }
    return nearest.isEmpty() ? QGuiApplication::applicationDisplayName() : nearest;
}

bool Messages::answerToQuestions()
{
    return currentAnswer();
}

void Messages::setAnswerToQuestions(bool yes)
{
    currentAnswer() = yes;
}

Messages::Sink Messages::setSink(Sink sink)
{
    return std::exchange(currentSink(), std::move(sink));
}

Messages::Recorder::Recorder()
{
    // The sink holds this object's address, which is why copying is deleted and the destructor
    // must take the sink out.
    m_previous = setSink([this](const Message &message) { m_messages.append(message); });
    m_previousAnswer = std::exchange(currentAnswer(), false);
    m_previousChoice = std::exchange(currentChoice(), -1);
}

Messages::Recorder::~Recorder()
{
    setSink(std::move(m_previous));
    currentAnswer() = m_previousAnswer;
    currentChoice() = m_previousChoice;
}

QStringList Messages::Recorder::texts() const
{
    QStringList out;
    for (const Message &m : m_messages)
        out.append(m.text);
    return out;
}

} // namespace library
