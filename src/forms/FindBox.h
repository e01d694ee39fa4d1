#pragma once

#include "report/TextFinder.h"

#include <QFrame>
#include <QPointer>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;

namespace base {
class WindowTranslation;
}

namespace report {
class PageViewer;
}

namespace forms {

// The find box of a report window: a text looked for in every page produced so far, without
// regard to case and accents, the matches of the shown page marked, and "3 de 41" for where
// the current match stands among them all.
//
// Ctrl+F (and F3 while it is closed) opens it in its window; Enter or F3 goes to the next match,
// Shift+Enter or Shift+F3 to the previous, wrapping at the ends; the page turns and scrolls to
// the match. Esc closes the box before anything else of the window sees the key. Pages produced
// later (in the background, or on request) are searched as they come: call pagesAdded().
class FindBox : public QFrame
{
    Q_OBJECT
    // "%1 de %2": the current match's position and the number of matches.
    Q_PROPERTY(QString countFormat READ countFormat WRITE setCountFormat)

public:
    FindBox(QWidget *window, report::PageViewer *viewer);
    ~FindBox() override;

    QLabel *L_Localizar = nullptr;
    QLineEdit *edtLocalizar = nullptr;
    QLabel *L_Ocorrencias = nullptr;
    QToolButton *B_Anterior = nullptr;
    QToolButton *B_Proxima = nullptr;
    QAction *Localizar1 = nullptr; // Ctrl+F
    QAction *Proxima1 = nullptr;   // F3
    QAction *Anterior1 = nullptr;  // Shift+F3

    void open();
    bool closeBox(); // false when it was not open
    void findNext();
    void findPrevious();
    void pagesAdded(); // searches the pages produced since the last search

    int matchCount() const { return int(m_matches.size()); }
    int currentMatch() const { return m_current; } // -1: none
    const std::vector<report::TextFinder::Match> &matches() const { return m_matches; }

    const QString &countFormat() const { return m_countFormat; }
    void setCountFormat(const QString &format);

    // Its captions and hints in the window's languages.
    void addTranslations(base::WindowTranslation &translation);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textEdited();
    void catchUp();
    void step(bool forwards);
    void showCurrent();
    void markShownPage();
    void updateCount();

    QWidget *m_window;
    report::PageViewer *m_viewer;
    QPointer<QWidget> m_focusBefore;
    report::TextFinder m_finder;
    std::vector<report::TextFinder::Match> m_matches;
    int m_current = -1;
    int m_searched = 0; // pages of the run searched so far
    int m_run = -1;
    QString m_countFormat = QStringLiteral("%1 de %2");
};

} // namespace forms
