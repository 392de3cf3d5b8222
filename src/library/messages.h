#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace library {

// Every message box of the library goes through here: a modal box with one OK button, or, while a
// sink is installed (tests, the command line), a recorded message that blocks nothing.
class Messages
{
public:
    enum class Kind
    {
        Information,
        Warning,
        Error,
        Question
    };

    struct Message
    {
        Kind kind;
        QString text;
        // The box's caption: the caption of the window it belongs to (see caption()).
        QString caption;
    };

    using Sink = std::function<void(const Message &)>;

    static void information(const QString &text, QWidget *parent = nullptr);
    static void warning(const QString &text, QWidget *parent = nullptr);
    static void error(const QString &text, QWidget *parent = nullptr);
    static void show(Kind kind, const QString &text, QWidget *parent = nullptr);
    // A question with "Sim" and "Não" ("Não" the default); true for "Sim". While a sink is installed
    // the question is recorded and answered with answerToQuestions().
    static bool question(const QString &text, QWidget *parent = nullptr);
    static bool answerToQuestions();
    static void setAnswerToQuestions(bool yes);
    // A question with the buttons `choices` (the first the default, the last the one Esc gives);
    // returns the index of the button chosen. While a sink is installed the question is recorded
    // and answered with answerToChoices(), or, when that is not set (-1), with the first choice for
    // a "Sim" answer to questions and the last for "Não".
    static int choose(const QString &text, const QStringList &choices, QWidget *parent = nullptr);
    static void setAnswerToChoices(int choice);

    // The caption of a box shown over `parent`: the report window's caption, also for a box over its
    // preview or a dialog it opened; without a report window above it, the nearest window's caption,
    // else the application's name.
    static QString caption(const QWidget *parent);

    // Replaces the message boxes by sink (an empty sink brings the boxes back); returns the sink
    // that was installed before.
    static Sink setSink(Sink sink);

    // Records every message while it lives, then puts the previous sink back.
    class Recorder
    {
    public:
        Recorder();
        ~Recorder();
        Recorder(const Recorder &) = delete;
        Recorder &operator=(const Recorder &) = delete;

        const QList<Message> &messages() const { return m_messages; }
        QStringList texts() const;
        void clear() { m_messages.clear(); }
        // How the questions asked while the recorder lives are answered ("Não" unless told).
        void answerQuestions(bool yes) { setAnswerToQuestions(yes); }
        void answerChoices(int choice) { setAnswerToChoices(choice); }

    private:
        QList<Message> m_messages;
        Sink m_previous;
        bool m_previousAnswer = false;
        int m_previousChoice = -1;
    };
};

} // namespace library
