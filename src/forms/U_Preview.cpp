/*
 * Shows a report in a modal window with page navigation, zoom, text search, printing and a status
 * line. Execute hands the report to the viewer and the background layout; as the window opens, the
 * page field takes the focus and that produces the report. The viewer's signals bring the page
 * number back to the field and the status text to the label. The viewer takes no focus, so the
 * page field handles the scrolling keys for it. The constructor's order counts: tool bar, viewer,
 * menu, then find box and background, since later parts use earlier ones.
 */
#include "U_Preview.h"

#include "AppExceptions.h"
#include "FindBox.h"
#include "Toolbar.h"
#include "base/LanguageDispatch.h"
#include "controls/NumEdit.h"
#include "report/BackgroundLayout.h"
#include "report/Element.h"
#include "report/PageViewer.h"
#include "report/Report.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <stdexcept>

namespace forms {

TF_Preview *F_Preview = nullptr;

namespace {
// The zoom list in each language; the percentages read the same in all of them.
const QStringList kZoomItems[] = {
    {QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
     QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
     QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%")},
    {QStringLiteral("Ancho de Página"), QStringLiteral("Página Entera"),
     QStringLiteral("Tamaño Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
     QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%")},
    {QStringLiteral("Page Width"), QStringLiteral("Whole Page"), QStringLiteral("Normal Size"),
     QStringLiteral("10%"), QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
     QStringLiteral("100%"), QStringLiteral("150%")},
};

// A small button with an icon and no caption. It takes no focus, so a click leaves the keyboard
// with the page field.
QToolButton *flatButton(QWidget *parent, const QString &name, const QString &hint, Glyph glyph)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(glyphIcon(glyph));
    button->setAutoRaise(true);
    button->setFixedSize(25, 25);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Returns a framed box whose vertical layout already holds the title. Callers add their controls
// below it, find the label again by labelName, and one casts the layout to QVBoxLayout, so the
// layout's type and the label's name must stay.
QFrame *group(QWidget *parent, const QString &name, const QString &labelName, const QString &title)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(1);
    auto *label = new QLabel(title, frame);
    label->setObjectName(labelName);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(palette);
    layout->addWidget(label);
    return frame;
}

// The menu's shortcuts work anywhere in the window: a text field must not keep one of them for
// itself, as the page field would keep Ctrl+Z for its own undo.
class MenuShortcutsFirst : public QObject
{
public:
    // The menu is borrowed, not owned, and its items are read at each key press, so actions added
    // later count as well.
    MenuShortcutsFirst(QMenu *menu, QObject *parent) : QObject(parent), m_menu(menu) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt sends ShortcutOverride to the focused widget before it looks for a shortcut. A widget
        // that accepts it gets the key as ordinary input and the shortcut does not fire.
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        for (const QAction *item : m_menu->actions()) {
            // Separators are in the list too and have no shortcut. The comparison includes the
            // modifiers, so Ctrl+Z matches while a plain Z goes on to the field.
            if (!item->shortcut().isEmpty() && item->shortcut() == pressed) {
                // Ignoring the event leaves the key free for the shortcut, and returning true
                // keeps the field from seeing the event and accepting it.
                event->ignore();
                return true;
            }
        }
        return false;
    }

private:
    QMenu *m_menu;
};

// Esc in the open zoom list closes the list: the list takes the key before the window's Sair.
class EscapeClosesTheList : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The reverse of MenuShortcutsFirst: accepting the override holds back the window's Esc
        // shortcut, so the key arrives at the list as a normal press.
        if (event->type() == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            event->accept();
        return false;
    }
};

// At the end of a page the wheel goes on to the next page, at its top, and at the top of a page
// back to the previous one, at its bottom, as in document viewers; inside a page it scrolls.
class WheelTurnsPages : public QObject
{
public:
    // The viewer is borrowed; the constructor below makes it the filter's parent as well, so the
    // two go together.
    WheelTurnsPages(report::PageViewer *viewer, QObject *parent) : QObject(parent), m_viewer(viewer)
    {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        // The furthest scroll position: a range of 1500 with 600 visible gives 900. Where
        // everything fits, the result is zero or less, so position 0 counts as the end and the
        // first notch turns the page.
        const int bottom = m_viewer->verticalRange() - m_viewer->visibleHeight();
        const int page = m_viewer->absolutePageNo();
        if (delta < 0 && m_viewer->verticalPosition() >= bottom) {
            runGuarded([this] { m_viewer->nextPage(); });
            // The position is reset only if the page number changed; otherwise a notch at the end
            // of the last page would throw the view back to its top.
            if (m_viewer->absolutePageNo() != page)
                m_viewer->setVerticalPosition(0);
            // The event is used up even when no page was turned, so the viewport does not scroll
            // on the same notch.
            return true;
        }
        // At the top of page 1 there is nothing to go back to, and the event passes on to the
        // viewer.
        if (delta > 0 && m_viewer->verticalPosition() == 0 && page > 1) {
            runGuarded([this] { m_viewer->priorPage(); });
            // Range and visible height are read again here, because the page now shown may differ
            // in size from the one left.
            if (m_viewer->absolutePageNo() != page)
                m_viewer->setVerticalPosition(m_viewer->verticalRange() -
                                              m_viewer->visibleHeight());
            return true;
        }
        return false;
    }

private:
    report::PageViewer *m_viewer;
};

// True for Ctrl alone: Ctrl+Shift fails, and so does Ctrl with a mouse button held. The keypad
// flag is masked out, so Home and End on the numeric keypad count like the main ones.
bool exactlyCtrl(Qt::KeyboardModifiers shift)
{
    return (shift & ~Qt::KeypadModifier) == Qt::ControlModifier &&
           QApplication::mouseButtons() == Qt::NoButton;
}
} // namespace

TF_Preview::TF_Preview(QWidget *owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(979, 692);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The tool bar is built first because it creates the page field, the zoom list and the buttons
    // that the filter and the bindings below need.
    layout->addWidget(buildToolBar());

    ppViewer1 = new report::PageViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setBackgroundColor(palette().color(QPalette::Dark));
    ppViewer1->setPageColor(palette().color(QPalette::Base));
    ppViewer1->setDeadSpace(30);
    ppViewer1->setZoomSetting(report::PageViewer::ZoomSetting::PageWidth);
    // Without focus here, a click on a page does not take the keys away from the page field.
    ppViewer1->setFocusPolicy(Qt::NoFocus);
    // Wheel events arrive at the viewport rather than the viewer around it, so the filter sits
    // there.
    ppViewer1->viewport()->installEventFilter(new WheelTurnsPages(ppViewer1, ppViewer1));
    layout->addWidget(ppViewer1, 1);

    auto *Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(17);
    auto *statusLayout = new QHBoxLayout(Panel1);
    statusLayout->setContentsMargins(4, 0, 4, 0);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont bold = L_Status->font();
    bold.setBold(true);
    L_Status->setFont(bold);
    statusLayout->addWidget(L_Status);
    layout->addWidget(Panel1);

    // The menu's shortcuts work anywhere in the window.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto addItem = [this](const QString &name, const QString &caption, const QKeySequence &key) {
        QAction *item = PopupMenu1->addAction(caption);
        item->setObjectName(name);
        item->setShortcut(key);
        item->setShortcutContext(Qt::WindowShortcut);
        // A popup menu's shortcuts do not work while it hangs on no menu bar or button; adding
        // each action to the window as well makes them active.
        addAction(item);
        return item;
    };
    Imprime1 = addItem(QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                       QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Irparapgina1 = addItem(QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                           QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = addItem(QStringLiteral("Zoom1"), QStringLiteral("Zoom"),
                    QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    Sair1 = addItem(QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    // Installed once both the field and the menu exist. Esc is among the menu's keys, so it leaves
    // the window even while the field is being edited.
    NumEdit1->installEventFilter(new MenuShortcutsFirst(PopupMenu1, NumEdit1));
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the point in the window's own coordinates, while popup expects screen
    // coordinates.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });

    bindEvent(this, Event::OnShow, QStringLiteral("FormShow"), [this](QObject *s) { FormShow(s); });
    bindEvent(B_Sair, Event::OnClick, QStringLiteral("B_SairClick"),
              [this](QObject *s) { B_SairClick(s); });
    bindEvent(B_Imprime, Event::OnClick, QStringLiteral("B_ImprimeClick"),
              [this](QObject *s) { B_ImprimeClick(s); });
    bindEvent(SpeedButton3, Event::OnClick, QStringLiteral("SpeedButton3Click"),
              [this](QObject *) { ppViewer1->firstPage(); });
    bindEvent(SpeedButton4, Event::OnClick, QStringLiteral("SpeedButton4Click"),
              [this](QObject *) { ppViewer1->priorPage(); });
    bindEvent(SpeedButton5, Event::OnClick, QStringLiteral("SpeedButton5Click"),
              [this](QObject *) { ppViewer1->nextPage(); });
    bindEvent(SpeedButton6, Event::OnClick, QStringLiteral("SpeedButton6Click"),
              [this](QObject *) { ppViewer1->lastPage(); });
    bindEvent(NumEdit1, Event::OnEnter, QStringLiteral("NumEdit1Enter"),
              [this](QObject *s) { NumEdit1Enter(s); });
    bindEvent(NumEdit1, Event::OnExit, QStringLiteral("NumEdit1Exit"),
              [this](QObject *s) { NumEdit1Exit(s); });
    bindKeyEvent(NumEdit1, Event::OnKeyDown, QStringLiteral("NumEdit1KeyDown"),
                 [this](QObject *s, int &key, Qt::KeyboardModifiers shift) {
                     NumEdit1KeyDown(s, key, shift);
                 });
    bindEvent(AdrockComboBox1, Event::OnChange, QStringLiteral("AdrockComboBox1Change"),
              [this](QObject *s) { AdrockComboBox1Change(s); });
    // The menu item presses the button, so both share one handler. click() does nothing on a
    // disabled button, so disabling the button stops the menu item too.
    bindEvent(Imprime1, Event::OnClick, QStringLiteral("Imprime1Click"),
              [this](QObject *) { B_Imprime->click(); });
    // This only moves the focus; the jump comes with Enter or when the field is left, both through
    // NumEdit1Exit.
    bindEvent(Irparapgina1, Event::OnClick, QStringLiteral("Irparapgina1Click"),
              [this](QObject *) { NumEdit1->setFocus(); });
    bindEvent(Zoom1, Event::OnClick, QStringLiteral("Zoom1Click"),
              [this](QObject *) { AdrockComboBox1->setFocus(); });
    bindEvent(Sair1, Event::OnClick, QStringLiteral("Sair1Click"),
              [this](QObject *) { B_Sair->click(); });

    // The viewer's signals are its page-change and status-change events.
    connect(ppViewer1, &report::PageViewer::pageChanged, this,
            [this] { runGuarded([this] { ppViewer1PageChange(ppViewer1); }); });
    connect(ppViewer1, &report::PageViewer::statusChanged, this,
            [this] { runGuarded([this] { ppViewer1StatusChange(ppViewer1); }); });
    // Comes last: it places the find box next to the viewer in the finished layout and registers
    // translations for the buttons, labels and menu items made above.
    buildFindAndBackground(layout);
}

TF_Preview::~TF_Preview()
{
    // Another preview may have become the global one in the meantime; only the window that
    // F_Preview points to clears it.
    if (F_Preview == this)
        F_Preview = nullptr;
}

QWidget *TF_Preview::buildToolBar()
{
    auto *ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    ToolBar1->setFrameShape(QFrame::StyledPanel);
    auto *bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);

    // Each call appends to the bar, so the order of the calls is the order of the buttons on
    // screen.
    auto framework = [&](const QString &name, const QString &caption, const QString &hint,
                         Glyph glyph) {
        QToolButton *button = frameworkButton(ToolBar1, name, caption, hint, glyphIcon(glyph),
                                              QSize(65, 50), QSize(24, 24));
        bar->addWidget(button);
        return button;
    };
    B_Sair = framework(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                       QStringLiteral("Fechar a janela"), Glyph::Exit);
    B_Imprime = framework(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                          QStringLiteral("Imprimir o relatório"), Glyph::Print);
    B_Localiza =
        framework(QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"),
                  QStringLiteral("Localizar um texto no relatório (Ctrl+F)"), Glyph::Search);
    auto *ToolButton7 = new QWidget(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setFixedWidth(8);
    bar->addWidget(ToolButton7);

    auto *Panel4 = new QWidget(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto *groups = new QHBoxLayout(Panel4);
    groups->setContentsMargins(0, 0, 0, 0);

    QFrame *Panel2 = group(Panel4, QStringLiteral("Panel2"), QStringLiteral("Label2"),
                           QStringLiteral("Paginação"));
    // group() returns only the frame, so the label is fetched by its name; it is kept for
    // addTranslations.
    Label2 = Panel2->findChild<QLabel *>(QStringLiteral("Label2"));
    auto *pages = new QHBoxLayout;
    pages->setSpacing(1);
    SpeedButton3 = flatButton(Panel2, QStringLiteral("SpeedButton3"),
                              QStringLiteral("Primeira página"), Glyph::First);
    SpeedButton4 = flatButton(Panel2, QStringLiteral("SpeedButton4"),
                              QStringLiteral("Página anterior"), Glyph::Prior);
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setAlignment(Qt::AlignCenter);
    // Page numbers are whole; NumEdit1Exit still checks the value before it converts it.
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    // In a narrow window the page field gives up width before anything overlaps it.
    NumEdit1->setFixedHeight(24);
    NumEdit1->setMinimumWidth(30);
    NumEdit1->setMaximumWidth(48);
    NumEdit1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QFont pageFont = NumEdit1->font();
    pageFont.setPointSize(10);
    pageFont.setBold(true);
    NumEdit1->setFont(pageFont);
    SpeedButton5 = flatButton(Panel2, QStringLiteral("SpeedButton5"),
                              QStringLiteral("Próxima página"), Glyph::Next);
    SpeedButton6 = flatButton(Panel2, QStringLiteral("SpeedButton6"),
                              QStringLiteral("Última página"), Glyph::Last);
    for (QWidget *w : {static_cast<QWidget *>(SpeedButton3), static_cast<QWidget *>(SpeedButton4),
                       static_cast<QWidget *>(NumEdit1), static_cast<QWidget *>(SpeedButton5),
                       static_cast<QWidget *>(SpeedButton6)})
        pages->addWidget(w);
    // addLayout belongs to the box layouts, hence the cast, which holds because group() creates a
    // QVBoxLayout. The zoom box below needs only addWidget, which QLayout itself offers.
    static_cast<QVBoxLayout *>(Panel2->layout())->addLayout(pages);
    groups->addWidget(Panel2);

    QFrame *Panel3 =
        group(Panel4, QStringLiteral("Panel3"), QStringLiteral("Label3"), QStringLiteral("Zoom"));
    Label3 = Panel3->findChild<QLabel *>(QStringLiteral("Label3"));
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    // The list starts in the first language. AdrockComboBox1Change works by position, so the items
    // must keep their order in all languages.
    AdrockComboBox1->addItems(kZoomItems[0]);
    // While the list is open its view receives the keys, not the combo box, so the filter goes on
    // the view.
    AdrockComboBox1->view()->installEventFilter(new EscapeClosesTheList(AdrockComboBox1));
    // Called after the items are added, because the width is measured from their texts.
    fitZoomList();
    Panel3->layout()->addWidget(AdrockComboBox1);
    groups->addWidget(Panel3);
    groups->addStretch(1);
    bar->addWidget(Panel4, 1);
    return ToolBar1;
}

// At least the described width, and wide enough that every item reads in full; in a narrow
// window it gives up width before anything overlaps it.
void TF_Preview::fitZoomList()
{
    AdrockComboBox1->setMinimumWidth(60);
    // A size hint of 150 allows 150 pixels and a hint of 90 still allows 124. The minimum of 60
    // above is what a narrow window may squeeze it to.
    AdrockComboBox1->setMaximumWidth(std::max(124, AdrockComboBox1->sizeHint().width()));
    AdrockComboBox1->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void TF_Preview::Execute(report::Report &Report)
{
    // A number shown as ### is no figure: the status line counts them, for the screen and for
    // the paper printed from here alike.
    m_overflows = 0;
    // The report's own handler is copied, to be called from the new one and put back at the end.
    const report::OverflowHandler before = Report.onOverflow;
    Report.onOverflow = [this, before](const report::Overflow &overflow) {
        ++m_overflows;
        // The status line is renewed at each overflow, so the count rises while pages are still
        // being produced.
        ppViewer1StatusChange(ppViewer1);
        if (before)
            before(overflow);
    };
    // The guard runs on every way out, exceptions included. Without it the report would keep a
    // handler that points to this window.
    const auto restore = qScopeGuard([&Report, before] { Report.onOverflow = before; });
    // Both must have the report before the window shows, since the focus given in FormShow makes
    // NumEdit1Enter print the report the viewer holds.
    ppViewer1->setReport(&Report);
    Background->setReport(&Report);
    // Adding the flag keeps whatever other window states are set.
    setWindowState(windowState() | Qt::WindowMaximized);
    showModal();
}

void TF_Preview::FormShow(QObject *)
{
    // Cleared before the focus is set below, because that focus starts NumEdit1Enter, which does
    // nothing while Executed is true.
    Executed = false;
    const QSignalBlocker quiet(AdrockComboBox1); // selected, not applied
    AdrockComboBox1->setCurrentIndex(0);
    NumEdit1->setFocus();
}

// The page field is the first control to take the focus, so the report is produced as the
// window opens, and only once per showing.
void TF_Preview::NumEdit1Enter(QObject *)
{
    // The field gets the focus again after a zoom change or Ctrl+G; the report must not be
    // produced anew then.
    if (Executed)
        return;
    if (report::Report *report = ppViewer1->report())
        report->print();
    // Set only after print() has returned: if it throws, Executed stays false and the next time
    // the field gets the focus it tries again.
    Executed = true;
}

void TF_Preview::NumEdit1Exit(QObject *)
{
    // Going through text rejects what is no whole number: 12 gives "12" and passes, while 2.5
    // gives "2.5" and fails in toInt. A number beyond the range of int, such as 3000000000, fails
    // too, and then the page shown does not change.
    const QString text = QString::number(NumEdit1->value(), 'g', 15);
    bool ok = false;
    const int page = text.toInt(&ok);
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    ppViewer1->gotoPage(page);
    // A number past the end shows the last page, and the field says which.
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::NumEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    // Both edges are taken before anything moves, so one key press either scrolls or turns the
    // page, never first the one and then the other.
    const bool atTop = ppViewer1->verticalPosition() == 0;
    const bool atBottom =
        ppViewer1->verticalPosition() == ppViewer1->verticalRange() - ppViewer1->visibleHeight();
    // The field selects its text with Ctrl+A, so that the number typed next replaces it.
    if (Key == Qt::Key_A && exactlyCtrl(Shift)) {
        NumEdit1->selectAll();
        // Ctrl+A is the only key cleared here; the keys handled in the switch keep their value.
        Key = 0;
        return;
    }
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter does the same as leaving the field, including the exception for a value that is no
        // whole number, but the focus stays.
        NumEdit1Exit(Sender);
        break;
    // Inside a page the paging keys move ten line steps; from the edge they turn the page and land
    // on the side where reading goes on, the bottom when going back and the top when going
    // forward.
    case Qt::Key_PageUp:
        if (atTop) {
            ppViewer1->priorPage();
            scrollToBottom();
        } else {
            scrollBy(-10);
        }
        break;
    case Qt::Key_PageDown:
        if (atBottom) {
            ppViewer1->nextPage();
            scrollToTop();
        } else {
            scrollBy(10);
        }
        break;
    case Qt::Key_End:
        // Ctrl alone goes to the last page; plain End, or End with other modifiers, goes to the
        // bottom of the current page. Home below mirrors this.
        if (exactlyCtrl(Shift))
            ppViewer1->lastPage();
        else
            scrollToBottom();
        break;
    case Qt::Key_Home:
        if (exactlyCtrl(Shift))
            ppViewer1->firstPage();
        else
            scrollToTop();
        break;
    case Qt::Key_Up:
        scrollBy(-1);
        break;
    case Qt::Key_Down:
        scrollBy(1);
        break;
    case Qt::Key_Left:
        ppViewer1->setHorizontalPosition(ppViewer1->horizontalPosition() -
                                         ppViewer1->horizontalLineStep());
        break;
    case Qt::Key_Right:
        ppViewer1->setHorizontalPosition(ppViewer1->horizontalPosition() +
                                         ppViewer1->horizontalLineStep());
        break;
    default:
        break;
    }
}

// The step size is the viewer's own and a negative count goes up: with a line step of 16,
// scrollBy(-10) moves 160 up.
void TF_Preview::scrollBy(int steps)
{
    ppViewer1->setVerticalPosition(ppViewer1->verticalPosition() +
                                   steps * ppViewer1->verticalLineStep());
}

void TF_Preview::scrollToTop()
{
    ppViewer1->setVerticalPosition(0);
}

void TF_Preview::scrollToBottom()
{
    // The position is that of the view's upper edge, so the bottom is the range less the visible
    // height: 1000 with 400 visible gives 600.
    ppViewer1->setVerticalPosition(ppViewer1->verticalRange() - ppViewer1->visibleHeight());
}

void TF_Preview::AdrockComboBox1Change(QObject *)
{
    using Zoom = report::PageViewer::ZoomSetting;
    // Runs parallel to the lists in kZoomItems. The first two entries only fill the places of the
    // page-fitting modes; index 2, the normal size, and index 7 both give 100, and index 3 gives
    // 10. A new zoom item needs its entry here at the same position.
    static const int percentages[] = {0, 0, 100, 10, 25, 50, 75, 100, 150};
    const int i = AdrockComboBox1->currentIndex();
    if (i == 0)
        ppViewer1->setZoomSetting(Zoom::PageWidth);
    else if (i == 1)
        ppViewer1->setZoomSetting(Zoom::WholePage);
    else if (i > 1 && i < int(std::size(percentages)))
        ppViewer1->setZoomPercentage(percentages[i]);
    // The scrolling keys are handled in the page field, so it gets the focus back after each
    // choice.
    NumEdit1->setFocus();
}

void TF_Preview::ppViewer1PageChange(QObject *)
{
    // The field follows the viewer whichever way the page was changed: button, key, wheel or the
    // field itself.
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange(QObject *)
{
    // The text is built anew from the viewer each time, so the overflow note is never appended
    // twice.
    QString status = ppViewer1->statusText();
    if (m_overflows > 0) {
        // The first arg fills %1 with the overflow mark and the second fills %2 with the count, so
        // three overflows end the line in ": 3".
        status +=
            QStringLiteral(" \u00b7 ") +
            base::translated({QStringLiteral("Números que não cabem na coluna (%1): %2"),
                              QStringLiteral("Números que no caben en la columna (%1): %2"),
                              QStringLiteral("Numbers that do not fit their column (%1): %2")})
                .arg(report::TextElement::overflowMark())
                .arg(m_overflows);
    }
    L_Status->setText(status);
}

void TF_Preview::B_ImprimeClick(QObject *)
{
    ppViewer1->print();
}

void TF_Preview::B_SairClick(QObject *)
{
    // Closing the visible dialog emits finished, and Background's stop is connected to that
    // signal.
    close();
}

// The find box sits between the pages and the status line. The rest of the report is produced
// in the background once the first page is shown; closing the window stops it, and an error
// in it reaches the exception handling once while the pages produced stay.
void TF_Preview::buildFindAndBackground(QVBoxLayout *layout)
{
    FindBox1 = new FindBox(this, ppViewer1);
    // The status panel is already in the layout, so the box is inserted by the viewer's position
    // instead of being appended below the panel.
    layout->insertWidget(layout->indexOf(ppViewer1) + 1, FindBox1);
    bindEvent(B_Localiza, Event::OnClick, QStringLiteral("B_LocalizaClick"),
              [this](QObject *) { FindBox1->open(); });

    Background = new report::BackgroundLayout(this);
    Background->setObjectName(QStringLiteral("Background"));
    // The find box learns of new pages as they come, so a search is not bound to those present
    // when it began.
    connect(Background, &report::BackgroundLayout::progressed, FindBox1,
            guarded([this] { FindBox1->pagesAdded(); }));
    connect(Background, &report::BackgroundLayout::finished, ppViewer1,
            guarded([this] { ppViewer1->updateStatus(); }));
    connect(Background, &report::BackgroundLayout::failed, this, &handleException);
    // finished is emitted whether the dialog is accepted or rejected, so each of these ways of
    // ending it stops the background work.
    connect(this, &QDialog::finished, Background, &report::BackgroundLayout::stop);

    siLang_F_Preview = new base::WindowTranslation(this, base::mainLanguageDispatcher());
    siLang_F_Preview->setObjectName(QStringLiteral("siLang_F_Preview"));
    // The property is named by a string, which the compiler does not check against the viewer. The
    // %1 must remain in each language as the place for the page number.
    siLang_F_Preview->addProperty(
        ppViewer1, "statusFormat",
        {QStringLiteral("Página %1"), QStringLiteral("Página %1"), QStringLiteral("Page %1")});
    siLang_F_Preview->addProperty(ppViewer1, "statusTotalFormat",
                                  {QStringLiteral("Página %1 de %2"),
                                   QStringLiteral("Página %1 de %2"),
                                   QStringLiteral("Page %1 of %2")});
    siLang_F_Preview->addCaption(B_Localiza, {QStringLiteral("&Localiza"),
                                              QStringLiteral("&Buscar"), QStringLiteral("&Find")});
    siLang_F_Preview->addHint(B_Localiza,
                              {QStringLiteral("Localizar um texto no relatório (Ctrl+F)"),
                               QStringLiteral("Buscar un texto en el informe (Ctrl+F)"),
                               QStringLiteral("Find a text in the report (Ctrl+F)")});
    // The find box registers its own texts with the same translation object, which must therefore
    // exist before this call.
    FindBox1->addTranslations(*siLang_F_Preview);
    addTranslations();
}

// Each list gives Portuguese, Spanish and English in that order, the same order as kZoomItems. The
// & marks the Alt key of a button, which changes with the language: Alt+S for "&Sair", Alt+X for
// "E&xit".
void TF_Preview::addTranslations()
{
    base::WindowTranslation &t = *siLang_F_Preview;
    t.addCaption(this, {QStringLiteral("Visualização"), QStringLiteral("Visualización"),
                        QStringLiteral("Preview")});
    t.addCaption(B_Sair,
                 {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")});
    t.addHint(B_Sair, {QStringLiteral("Fechar a janela"), QStringLiteral("Cierre la ventana"),
                       QStringLiteral("Close the window")});
    t.addCaption(B_Imprime, {QStringLiteral("&Imprime"), QStringLiteral("&Imprime"),
                             QStringLiteral("&Print")});
    t.addHint(B_Imprime,
              {QStringLiteral("Imprimir o relatório"), QStringLiteral("Imprimir el informe"),
               QStringLiteral("Print the report")});
    t.addCaption(Label2, {QStringLiteral("Paginação"), QStringLiteral("Paginación"),
                          QStringLiteral("Pages")});
    t.addHint(SpeedButton3, {QStringLiteral("Primeira página"), QStringLiteral("Primera página"),
                             QStringLiteral("First page")});
    t.addHint(SpeedButton4, {QStringLiteral("Página anterior"), QStringLiteral("Página anterior"),
                             QStringLiteral("Previous page")});
    t.addHint(NumEdit1, {QStringLiteral("Ir para a página ..."),
                         QStringLiteral("Ir a la página ..."), QStringLiteral("Go to page ...")});
    t.addHint(SpeedButton5, {QStringLiteral("Próxima página"), QStringLiteral("Página siguiente"),
                             QStringLiteral("Next page")});
    t.addHint(SpeedButton6, {QStringLiteral("Última página"), QStringLiteral("Última página"),
                             QStringLiteral("Last page")});
    t.addCaption(Label3, {QStringLiteral("Zoom"), QStringLiteral("Zoom"), QStringLiteral("Zoom")});
    t.addCaption(Imprime1,
                 {QStringLiteral("Imprime"), QStringLiteral("Imprime"), QStringLiteral("Print")});
    t.addCaption(Irparapgina1,
                 {QStringLiteral("Ir para página ..."), QStringLiteral("Ir a la página ..."),
                  QStringLiteral("Go to page ...")});
    t.addCaption(Sair1, {QStringLiteral("Sair"), QStringLiteral("Salir"), QStringLiteral("Exit")});
    // The items change; the zoom chosen stays.
    t.addHandler(AdrockComboBox1, [this](int language) {
        // Renaming the selected item can make the combo box report a change, which would apply the
        // zoom again and pull the focus to the page field.
        const QSignalBlocker quiet(AdrockComboBox1);
        // Languages count from 1 and the array from 0: language 3 reads kZoomItems[2], the English
        // list.
        for (int i = 0; i < AdrockComboBox1->count(); ++i)
            AdrockComboBox1->setItemText(i, kZoomItems[language - 1].value(i));
        // The new texts may be longer or shorter, so the width limit is worked out again.
        fitZoomList();
    });
}

} // namespace forms
