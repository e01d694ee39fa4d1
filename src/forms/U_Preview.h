#pragma once

#include "Form.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace base {
class WindowTranslation;
}

namespace report {
class BackgroundLayout;
class PageViewer;
class Report;
} // namespace report

namespace forms {

class FindBox;
class TNumEdit;

// The plug-in's own window for a finished report on screen: paging, a page field, zoom, printing
// and a status line. Modal: Execute returns when the window is closed.
class TF_Preview : public TForm
{
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *owner = nullptr);
    ~TF_Preview() override;

    // Attaches the report (set to the screen device; not owned) and shows the window modally.
    void Execute(report::Report &Report);

    bool executed() const { return Executed; }

    QToolButton *B_Sair = nullptr;
    QToolButton *B_Imprime = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QToolButton *SpeedButton5 = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    TNumEdit *NumEdit1 = nullptr;
    QComboBox *AdrockComboBox1 = nullptr;
    report::PageViewer *ppViewer1 = nullptr;
    QLabel *L_Status = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Imprime1 = nullptr;
    QAction *Irparapgina1 = nullptr;
    QAction *Zoom1 = nullptr;
    QAction *Sair1 = nullptr;
    QLabel *Label2 = nullptr; // "Paginação"
    QLabel *Label3 = nullptr; // "Zoom"
    // Finding a text in the pages, and the rest of the pages produced while the first is shown.
    QToolButton *B_Localiza = nullptr;
    FindBox *FindBox1 = nullptr;
    report::BackgroundLayout *Background = nullptr;
    base::WindowTranslation *siLang_F_Preview = nullptr;

    // Published handlers.
    void FormShow(QObject *Sender);
    void B_SairClick(QObject *Sender);
    void B_ImprimeClick(QObject *Sender);
    void NumEdit1Enter(QObject *Sender);
    void NumEdit1Exit(QObject *Sender);
    void NumEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void AdrockComboBox1Change(QObject *Sender);
    void ppViewer1PageChange(QObject *Sender);
    void ppViewer1StatusChange(QObject *Sender);

private:
    QWidget *buildToolBar();
    void buildFindAndBackground(QVBoxLayout *layout);
    void addTranslations();
    void fitZoomList();
    void scrollBy(int steps);
    void scrollToTop();
    void scrollToBottom();

    bool Executed = false;
    // Numbers of the pages produced so far that did not fit their columns and show as ###.
    int m_overflows = 0;
};

// The preview window of the current showing, or nullptr.
extern TF_Preview *F_Preview;

} // namespace forms
