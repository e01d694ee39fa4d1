/*
 * Searches a report's produced pages for the typed text and steps through the matches. The matches
 * lie in one list ordered by page, with an index for the current one; catchUp() extends the list
 * from the first page not yet searched, and markShownPage() hands the viewer the slice for the
 * page on show. Typing, stepping, page turns and pagesAdded() each catch up first, then refresh
 * marks and count. Being hidden is the closed state, in which the typed text and the matches are
 * kept.
 */
#include "FindBox.h"

#include "AppExceptions.h"
#include "Toolbar.h"
#include "base/LanguageDispatch.h"
#include "report/PageViewer.h"
#include "report/Report.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace forms {

namespace {
using Match = report::TextFinder::Match;

// Ordering for std::lower_bound over matches sorted by page: it yields the first match on the
// given page or a later one. For matches on pages 0, 0, 2, 5 and page 1 that is index 2.
bool onPage(const Match &match, int page)
{
    return match.page < page;
}

// The action belongs to the window rather than the box, so its shortcut also works while the box
// is hidden.
QAction *windowAction(QWidget *window, const QString &name, const QKeySequence &key)
{
    auto *action = new QAction(window);
    action->setObjectName(name);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    return action;
}
} // namespace

FindBox::FindBox(QWidget *window, report::PageViewer *viewer)
    : QFrame(window), m_window(window), m_viewer(viewer)
{
    setObjectName(QStringLiteral("FindBox"));
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    L_Localizar = new QLabel(QStringLiteral("Localizar:"), this);
    L_Localizar->setObjectName(QStringLiteral("L_Localizar"));
    setBoldNavy(L_Localizar, QPalette::WindowText);
    edtLocalizar = new QLineEdit(this);
    edtLocalizar->setObjectName(QStringLiteral("edtLocalizar"));
    edtLocalizar->setFixedWidth(220);
    edtLocalizar->setClearButtonEnabled(true);
    L_Ocorrencias = new QLabel(this);
    L_Ocorrencias->setObjectName(QStringLiteral("L_Ocorrencias"));
    L_Ocorrencias->setMinimumWidth(90);
    B_Anterior = frameworkButton(this, QStringLiteral("B_Anterior"), QString(),
                                 QStringLiteral("Ocorrência anterior (Shift+F3)"),
                                 glyphIcon(Glyph::Prior), QSize(25, 25));
    B_Proxima = frameworkButton(this, QStringLiteral("B_Proxima"), QString(),
                                QStringLiteral("Próxima ocorrência (F3)"), glyphIcon(Glyph::Next),
                                QSize(25, 25));
    layout->addWidget(L_Localizar);
    layout->addWidget(edtLocalizar);
    layout->addWidget(B_Anterior);
    layout->addWidget(B_Proxima);
    layout->addWidget(L_Ocorrencias);
    layout->addStretch(1);
    // Starts closed; an explicit hide() also keeps the box from appearing when its window is
    // shown.
    hide();

    Localizar1 =
        windowAction(window, QStringLiteral("Localizar1"), QKeySequence(Qt::CTRL | Qt::Key_F));
    Proxima1 = windowAction(window, QStringLiteral("Proxima1"), QKeySequence(Qt::Key_F3));
    Anterior1 =
        windowAction(window, QStringLiteral("Anterior1"), QKeySequence(Qt::SHIFT | Qt::Key_F3));
    connect(Localizar1, &QAction::triggered, this, guarded([this] { open(); }));
    connect(Proxima1, &QAction::triggered, this,
            guarded([this] { isHidden() ? open() : findNext(); }));
    connect(Anterior1, &QAction::triggered, this,
            guarded([this] { isHidden() ? open() : findPrevious(); }));
    connect(B_Proxima, &QToolButton::clicked, this, guarded([this] { findNext(); }));
    connect(B_Anterior, &QToolButton::clicked, this, guarded([this] { findPrevious(); }));
    connect(edtLocalizar, &QLineEdit::textChanged, this, guarded([this] { textEdited(); }));
    // Pages the user turns to may have been produced just now.
    connect(m_viewer, &report::PageViewer::pageChanged, this, guarded([this] {
                // While closed there is nothing to mark; open() catches up on whatever was
                // produced meanwhile.
                if (isHidden())
                    return;
                catchUp();
                markShownPage();
                updateCount();
            }));
    // The window's filter handles Esc, the edit's handles Enter; eventFilter() tells them apart by
    // the watched object.
    window->installEventFilter(this);
    edtLocalizar->installEventFilter(this);
}

FindBox::~FindBox() = default;

void FindBox::setCountFormat(const QString &format)
{
    m_countFormat = format;
    updateCount();
}

void FindBox::addTranslations(base::WindowTranslation &translation)
{
    translation.addCaption(L_Localizar, {QStringLiteral("Localizar:"), QStringLiteral("Buscar:"),
                                         QStringLiteral("Find:")});
    // The count is translated as a property of the box because its text is rebuilt from the format
    // on every update; setCountFormat() then redraws it in the new language.
    translation.addProperty(
        this, "countFormat",
        {QStringLiteral("%1 de %2"), QStringLiteral("%1 de %2"), QStringLiteral("%1 of %2")});
    translation.addHint(B_Anterior, {QStringLiteral("Ocorrência anterior (Shift+F3)"),
                                     QStringLiteral("Coincidencia anterior (Shift+F3)"),
                                     QStringLiteral("Previous match (Shift+F3)")});
    translation.addHint(B_Proxima, {QStringLiteral("Próxima ocorrência (F3)"),
                                    QStringLiteral("Siguiente coincidencia (F3)"),
                                    QStringLiteral("Next match (F3)")});
}

// When already open, this only returns the focus to the edit and selects its text, so typing
// replaces it.
void FindBox::open()
{
    if (isHidden()) {
        // Must be read before the edit takes the focus below, or closeBox() would have nothing to
        // go back to.
        m_focusBefore = QApplication::focusWidget();
        show();
        // Pages produced while it was closed; the marks come back, the page stays.
        catchUp();
        markShownPage();
        updateCount();
    }
    edtLocalizar->setFocus();
    edtLocalizar->selectAll();
}

bool FindBox::closeBox()
{
    if (isHidden())
        return false;
    hide();
    m_viewer->setHighlights({}, -1);
    // The QPointer turns null if that widget was destroyed while the box was open.
    if (m_focusBefore)
        m_focusBefore->setFocus();
    return true;
}

void FindBox::findNext()
{
    step(true);
}

void FindBox::findPrevious()
{
    step(false);
}

// Leaves the current match alone: with none yet, newly found matches give a count such as "0 de 5"
// until the user steps or types.
void FindBox::pagesAdded()
{
    if (isHidden() || m_finder.isEmpty())
        return;
    const size_t before = m_matches.size();
    catchUp();
    if (m_matches.size() == before)
        return;
    markShownPage();
    updateCount();
}

// A new text: every match of the produced pages, the first from the page shown on made
// current. Without a match nothing moves.
void FindBox::textEdited()
{
    m_finder.setText(edtLocalizar->text());
    m_matches.clear();
    m_current = -1;
    m_searched = 0;
    catchUp();
    if (!m_matches.empty()) {
        // The viewer counts pages from 1, matches from 0; the clamp covers a viewer with no page
        // on show.
        const int shown = std::max(m_viewer->absolutePageNo() - 1, 0);
        const auto from = std::lower_bound(m_matches.begin(), m_matches.end(), shown, onPage);
        // With matches on pages 0, 0 and 3, showing page 2 picks index 2; showing page 4 finds
        // none further on and wraps to index 0.
        m_current = from == m_matches.end() ? 0 : int(from - m_matches.begin());
        showCurrent();
    } else {
        markShownPage();
    }
    updateCount();
}

// Searches only pages produced since the last call, appending to the list, so indexes already
// handed out stay valid within a run.
void FindBox::catchUp()
{
    report::Report *report = m_viewer->report();
    if (!report)
        return;
    // A new run produces its pages afresh, so matches and the searched mark from the previous run
    // no longer apply.
    if (report->run() != m_run) {
        m_run = report->run();
        m_matches.clear();
        m_current = -1;
        m_searched = 0;
    }
    const int produced = report->pagesProduced();
    if (produced > m_searched && !m_finder.isEmpty())
        m_finder.findIn(report->document().pages, m_searched, produced, m_matches);
    // Advances even when no text is set; textEdited() resets it to 0, so a text typed later still
    // covers the earlier pages.
    m_searched = std::max(m_searched, produced);
}

// Catches up before moving, so that wrapping at the ends takes in the latest pages.
void FindBox::step(bool forwards)
{
    catchUp();
    m_current = report::stepMatch(m_current, matchCount(), forwards);
    if (m_current >= 0)
        showCurrent();
    updateCount();
}

// Needs a valid m_current; both callers make sure of it.
void FindBox::showCurrent()
{
    // Has to be a copy: a page change runs catchUp(), which can reallocate or clear the list and
    // leave a reference dangling.
    const Match match = m_matches[m_current]; // turning the page may add matches
    if (m_viewer->absolutePageNo() != match.page + 1)
        m_viewer->gotoPage(match.page + 1);
    markShownPage();
    m_viewer->ensureVisible(match);
}

// The viewer gets just the shown page's matches, so the current index is made relative to that
// slice. With matches on pages 0, 2, 2, 5, page 2 shown and m_current 2, the slice is indexes 1 to
// 2 and the current one becomes 1. It stays -1 when the current match is on another page.
void FindBox::markShownPage()
{
    int current = -1;
    const int shown = m_viewer->absolutePageNo() - 1;
    auto from = m_matches.end();
    auto to = from;
    // When closed or without a page, both iterators stay at the end and the empty slice clears the
    // marks.
    if (!isHidden() && shown >= 0) {
        from = std::lower_bound(m_matches.begin(), m_matches.end(), shown, onPage);
        to = std::lower_bound(from, m_matches.end(), shown + 1, onPage);
        if (m_current >= from - m_matches.begin() && m_current < to - m_matches.begin())
            current = m_current - int(from - m_matches.begin());
    }
    m_viewer->setHighlights(std::vector<Match>(from, to), current);
}

void FindBox::updateCount()
{
    // An empty text shows no count, whereas a text without matches shows "0 de 0", since m_current
    // is then -1.
    if (m_finder.isEmpty())
        L_Ocorrencias->clear();
    else
        L_Ocorrencias->setText(m_countFormat.arg(m_current + 1).arg(matchCount()));
}

// Qt sends ShortcutOverride ahead of the key press; accepting it makes Esc arrive as an ordinary
// key instead of triggering a shortcut. The box closes only on the key press that follows, so one
// Esc acts once.
bool FindBox::eventFilter(QObject *watched, QEvent *event)
{
    const bool keyPress = event->type() == QEvent::KeyPress;
    if (!keyPress && event->type() != QEvent::ShortcutOverride)
        return QFrame::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == m_window && key->key() == Qt::Key_Escape && !isHidden()) {
        // Claimed before the window's own Esc (closing it) can see the key.
        key->accept();
        if (keyPress)
            runGuarded([this] { closeBox(); });
        return true;
    }
    if (watched == edtLocalizar && keyPress &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        const bool back = key->modifiers() & Qt::ShiftModifier;
        runGuarded([this, back] { step(!back); });
        // Consumed here, so that Enter does not travel on to the window, where a dialog would
        // press its default button.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace forms
