#pragma once

#include "SearchStatement.h"
#include "forms/Form.h"

#include <QVariant>

class QAction;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;
class QVBoxLayout;

namespace base {
class WindowTranslation;
}

namespace db {
class Query;
}

namespace forms {
class DataGrid;
}

namespace search {

// What the search dialogs share: the white button strip, context menus whose shortcuts work
// from the control that has the focus outwards, clicks made in code, and the search panel of a
// field list, an operator list, a search word and the case rule.
class SearchForm : public forms::TForm
{
    Q_OBJECT
public:
    explicit SearchForm(QWidget *owner = nullptr);

protected:
    // The search panel's controls, for the dialog to keep under its own names.
    struct WordPanel
    {
        QWidget *panel = nullptr;
        QGridLayout *layout = nullptr; // row 0 the lists and the word, row 1 the case rule
        QComboBox *fields = nullptr;
        QComboBox *operators = nullptr;
        QLineEdit *word = nullptr;
        QRadioButton *upper = nullptr;
        QRadioButton *lower = nullptr;
        QRadioButton *identical = nullptr;
    };

    // The operator lists: most dialogs start with "Iniciado", the word-search one with
    // "Contendo".
    enum class OperatorOrder { IniciadoFirst, ContendoFirst };

    // The white strip at the top; the buttons go into the returned row.
    QHBoxLayout *buttonStrip(QVBoxLayout *layout);
    QToolButton *toolButton(QWidget *parent, const QString &name, const QString &caption,
                            const QIcon &icon);
    // B_OK and B_Cancela of the strip.
    void okCancelButtons(QWidget *toolBar, QToolButton *&ok, QToolButton *&cancel);
    // PopupMenu1: Pesquisar1 (F3) under the given caption, a separator, OK1 (Enter) and
    // Cancela1 (Esc).
    QMenu *listMenu(const QString &searchCaption, QAction *&search, QAction *&ok, QAction *&cancel);
    static QAction *menuItem(QMenu *menu, const QString &name, const QString &caption, Qt::Key key);
    WordPanel wordPanel(QWidget *parent, OperatorOrder order);
    static CaseRule caseRule(const WordPanel &panel);
    // Fills the field list with names, each remembering what query's column of that name holds.
    static void fillFields(QComboBox *list, db::Query &query, const QStringList &names);
    // The panel's search as a WHERE line. A date column compared with a text that is no date
    // is not searched: the user is told so and the action ends.
    static QString searchLine(const WordPanel &panel);
    // Opens a search's statement as openList does. A number column compared with a text that
    // is no number, which the database refuses, is told to the user in plain words.
    static void openSearch(db::Query &query, forms::DataGrid *grid, const WordPanel &panel);
    // The operator chosen, as the statement takes it (in Portuguese whatever the language).
    static QString operador(const QComboBox *operators);
    // A search caption ("&Pesquisar", "&Localizar") in the three languages.
    static QStringList searchTexts(const QString &caption);

    void showEvent(QShowEvent *event) override;

    // The dialog's texts in every language; the dialogs add theirs.
    base::WindowTranslation *siLang = nullptr;

    // A click in code runs the control's OnClick handler even when the control is disabled, and
    // lets its errors and aborts travel on to whoever started the action.
    void clickControl(QObject *control);

    // What every dialog's OK and Cancela do, and what its double click and its menu's OK1 and
    // Cancela1 do: click those buttons in code.
    void closeAccepted();
    void closeRejected();
    void clickOk();
    void clickCancela();
    // Selects item `position` (1-based) of a list; none when the list has no such item.
    static void pick(QComboBox *list, int position);

    // Column resultField (1-based, over all fields) of the grid's current row; null without
    // one. A number outside the statement's columns is the caller's fault and raises.
    static QVariant chosenValue(const forms::DataGrid *grid, int resultField);

private:
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancela = nullptr;
};

// Opens the query and lets the grid read it; a rejected statement leaves an empty list.
void openList(db::Query &query, forms::DataGrid *grid);

} // namespace search
