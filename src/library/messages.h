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

    private:
        QList<Message> m_messages;
        Sink m_previous;
        bool m_previousAnswer = false;
    };
};

} // namespace library
