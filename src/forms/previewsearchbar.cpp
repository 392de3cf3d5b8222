/*
 * Finds text in the viewer's document and walks through the hits, in a bar that starts hidden. The
 * buttons and the keys caught in the text box both end in step(), which searches again only when
 * the text differs from the last one searched, then moves the current hit and has the viewer
 * highlight it. The hit list, the searched text and the current index belong together: they are
 * reset when the viewer's document changes, because the hits hold pages and rectangles of the old
 * one.
 */
#include "previewsearchbar.h"

#include "library/formlook.h"
#include "report/viewer/viewer.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using library::FormLook;

// `viewer` is used without a null check, here and in the later calls, so it must be valid for as
// long as the bar is in use.
PreviewSearchBar::PreviewSearchBar(report::Viewer *viewer, QWidget *parent)
    : QWidget(parent), m_viewer(viewer), m_text(new QLineEdit(this)), m_previous(new QToolButton(this)),
      m_next(new QToolButton(this)), m_close(new QToolButton(this)), m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("PreviewSearchBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    auto *caption = new QLabel(QStringLiteral("&Localizar:"), this);
    caption->setBuddy(m_text);
    m_text->setObjectName(QStringLiteral("SearchText"));
    m_text->setClearButtonEnabled(true);
    m_text->setMinimumWidth(200);
    m_text->setToolTip(QStringLiteral("Texto a localizar no relatório (número SISBOV, lote, câmara...). "
                                      "Enter: próxima ocorrência; Shift+Enter: anterior."));
    m_previous->setObjectName(QStringLiteral("SearchPrevious"));
    m_previous->setText(QStringLiteral("Anterior"));
    m_previous->setToolTip(QStringLiteral("Ocorrência anterior (Shift+Enter)"));
    m_previous->setIcon(FormLook::icon(FormLook::Glyph::FindPrevious));
    m_next->setObjectName(QStringLiteral("SearchNext"));
    m_next->setText(QStringLiteral("Próxima"));
    m_next->setToolTip(QStringLiteral("Próxima ocorrência (Enter, F3)"));
    m_next->setIcon(FormLook::icon(FormLook::Glyph::FindNext));
    m_close->setObjectName(QStringLiteral("SearchClose"));
    m_close->setText(QStringLiteral("Fechar"));
    m_close->setToolTip(QStringLiteral("Fechar a pesquisa (Esc)"));
    m_close->setIcon(FormLook::icon(FormLook::Glyph::Cancel));
    for (QToolButton *button : {m_previous, m_next, m_close}) {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        // A click on a button leaves the focus in the text box, so Enter, F3 and Esc go on working
        // there.
        button->setFocusPolicy(Qt::NoFocus);
    }
    m_status->setObjectName(QStringLiteral("SearchStatus"));
    QFont bold = m_status->font();
    bold.setBold(true);
    m_status->setFont(bold);
    layout->addWidget(caption);
    layout->addWidget(m_text);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addWidget(m_status, 1);
    layout->addWidget(m_close);

    connect(m_previous, &QToolButton::clicked, this, &PreviewSearchBar::findPrevious);
    connect(m_next, &QToolButton::clicked, this, &PreviewSearchBar::findNext);
    connect(m_close, &QToolButton::clicked, this, &PreviewSearchBar::close);
    // Typing only removes the old result from view; the search itself waits for the next step.
    connect(m_text, &QLineEdit::textChanged, this, [this] {
        m_status->clear();
        m_viewer->clearHighlight();
    });
    connect(m_viewer, &report::Viewer::documentChanged, this, &PreviewSearchBar::forgetHits);
    m_text->installEventFilter(this);
    hide();
}

void PreviewSearchBar::open()
{
    show();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
}

// Text, hits and position are kept, so after reopening, the same text continues from the hit last
// shown.
void PreviewSearchBar::close()
{
    m_viewer->clearHighlight();
    m_status->clear();
    hide();
}

void PreviewSearchBar::findNext()
{
    step(1);
}

void PreviewSearchBar::findPrevious()
{
    step(-1);
}

void PreviewSearchBar::forgetHits()
{
    m_hits.clear();
    // With the searched text emptied, the same words are searched again in the new document.
    m_searched.clear();
    m_current = -1;
}

void PreviewSearchBar::refreshHits()
{
    if (m_text->text() == m_searched)
        return;
    m_searched = m_text->text();
    m_hits = report::DocumentSearch::find(m_viewer->document(), m_searched);
    // -1 means no hit shown yet: step() then starts from the page on show.
    m_current = -1;
}

void PreviewSearchBar::step(int direction)
{
    refreshHits();
    if (m_searched.trimmed().isEmpty()) {
        m_status->clear();
        return;
    }
    if (m_hits.isEmpty()) {
        m_viewer->clearHighlight();
        m_status->setText(NotFound);
        return;
    }
    const int count = int(m_hits.size());
    if (m_current < 0) {
        // The first hit from the page on show onwards (backwards: before it).
        const int page = qMax(1, m_viewer->currentPage());
        // The preset index is the wrap-around, kept when no hit lies in the direction asked. With
        // hits on pages 2, 5 and 9 and page 6 on show, forwards picks 9 and backwards 5; from page
        // 10 forwards none matches and index 0, page 2, stays. This relies on hits listed in page
        // order.
        m_current = direction > 0 ? 0 : count - 1;
        for (int i = 0; i < count; ++i) {
            const int at = direction > 0 ? i : count - 1 - i;
            if (direction > 0 ? m_hits.at(at).page >= page : m_hits.at(at).page <= page) {
                m_current = at;
                break;
            }
        }
    } else {
        // Adding `count` keeps the sum from going negative: with 3 hits, back from index 0 gives
        // (0 - 1 + 3) % 3 = 2, and forward from 2 gives 0.
        m_current = (m_current + direction + count) % count;
    }
    const report::DocumentSearch::Hit &hit = m_hits.at(m_current);
    m_viewer->showHighlight(hit.page, hit.rectMm);
    m_status->setText(QStringLiteral("%1 de %2 (página %3)").arg(m_current + 1).arg(count).arg(hit.page));
}

bool PreviewSearchBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool escape = key->key() == Qt::Key_Escape;
        if (event->type() == QEvent::ShortcutOverride) {
            // Esc closes the bar here, not the preview.
            if (escape) {
                // Accepting the override makes Qt deliver Esc as an ordinary key press, handled
                // further down, instead of firing a shortcut.
                event->accept();
                return true;
            }
            return false;
        }
        if (enter) {
            (key->modifiers() & Qt::ShiftModifier) ? findPrevious() : findNext();
            return true;
        }
        if (escape) {
            close();
            // Hiding the bar takes the focus from the text box; it is handed to the viewer rather
            // than left to whichever control comes next.
            m_viewer->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key->key() == Qt::Key_F3) {
            (key->modifiers() & Qt::ShiftModifier) ? findPrevious() : findNext();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
