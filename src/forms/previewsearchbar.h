#pragma once

#include "report/viewer/documentsearch.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace report {
class Viewer;
}

// The preview's text search (Ctrl+F): the user types a SISBOV number, a lot or a name; Enter or
// "Próxima" goes to the next item that holds it, Shift+Enter or "Anterior" to the previous one,
// wrapping at the report's ends. The hit is marked on its page; "não encontrado" says when the
// report holds no such text. Esc hides the bar and the mark.
class PreviewSearchBar : public QWidget
{
    Q_OBJECT
public:
    static inline const QString NotFound = QStringLiteral("não encontrado");

    explicit PreviewSearchBar(report::Viewer *viewer, QWidget *parent = nullptr);

    // Shows the bar with its text selected, ready for typing.
    void open();
    void close();

    void findNext();
    void findPrevious();

    QLineEdit *textBox() const { return m_text; }
    QLabel *statusLabel() const { return m_status; }
    QToolButton *nextButton() const { return m_next; }
    QToolButton *previousButton() const { return m_previous; }
    // The hit on show, -1 for none.
    int currentHit() const { return m_current; }
    const QList<report::DocumentSearch::Hit> &hits() const { return m_hits; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step(int direction);
    void refreshHits();
    void forgetHits();

    report::Viewer *m_viewer;
    QLineEdit *m_text;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_close;
    QLabel *m_status;
    QList<report::DocumentSearch::Hit> m_hits;
    QString m_searched;
    int m_current = -1;
};
