#include "messages.h"

#include "librarylogging.h"

#include <QApplication>
#include <QMessageBox>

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
        sink(Message{kind, text});
        return;
    }
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // No widgets can exist here; the text must not be lost.
        qCWarning(lcLibrary).noquote() << text;
        return;
    }
    const QString title = QGuiApplication::applicationDisplayName();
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
        sink(Message{Kind::Question, text});
        return currentAnswer();
    }
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qCWarning(lcLibrary).noquote() << text;
        return false;
    }
    return QMessageBox::question(parent, QGuiApplication::applicationDisplayName(), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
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
    m_previous = setSink([this](const Message &message) { m_messages.append(message); });
    m_previousAnswer = std::exchange(currentAnswer(), false);
}

Messages::Recorder::~Recorder()
{
    setSink(std::move(m_previous));
    currentAnswer() = m_previousAnswer;
}

QStringList Messages::Recorder::texts() const
{
    QStringList out;
    for (const Message &m : m_messages)
        out.append(m.text);
    return out;
}

} // namespace library
