// Preloaded into the host stand-in by the tests that read the plug-in's windows from outside:
// it lets a walk under Xvfb ask what the windows show. Writing a file name into
// $SUMARIO_PROBE_DIR/request makes the probe write there every visible window's texts and
// places, one line each, and then remove the request:
//   window<TAB>object<TAB>class<TAB>x,y,w,h<TAB>kind<TAB>text
// kind: geometry (every widget, text "-"), title, text, tooltip, item (of a list, a choice or
// tabs), current (a choice's chosen item), header (of a grid's shown column), row (a grid's row
// read so far, its shown cells separated by tabs), selected (the selected part of an edit's text),
// range (a progress bar's minimum, maximum and value), shortcut (a menu item's key, as the menu
// names it). The clipboard's text, when there is one, is a last line of window "-" and object
// "clipboard". Line breaks and tabs in a text are written \n and \t.
//
// A progress window changes and goes while the walk waits on it, faster than a request is
// answered, so the probe also writes every state a visible progress window shows, as it is
// shown, to $SUMARIO_PROBE_DIR/progress.txt, one line each:
//   label<TAB>minimum maximum value
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QTextStream>
#include <QTimer>

namespace {

QString escaped(QString text)
{
    return text.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\t', QStringLiteral("\\t"));
}

void describe(QTextStream &out, const QWidget *window, const QWidget *widget)
{
    const QRect place(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    const QString prefix = QStringLiteral("%1\t%2\t%3\t%4,%5,%6,%7\t")
                               .arg(escaped(window->windowTitle()), widget->objectName(),
                                    QString::fromLatin1(widget->metaObject()->className()))
                               .arg(place.x())
                               .arg(place.y())
                               .arg(place.width())
                               .arg(place.height());
    auto line = [&](const char *kind, const QString &text) {
        if (!text.isEmpty())
            out << prefix << kind << '\t' << escaped(text) << '\n';
    };
    line("geometry", QStringLiteral("-"));
    if (widget->isWindow())
        line("title", widget->windowTitle());
    line("tooltip", widget->toolTip());
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        line("text", label->text());
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        line("text", button->text());
    else if (const auto *group = qobject_cast<const QGroupBox *>(widget))
        line("text", group->title());
    else if (const auto *edit = qobject_cast<const QLineEdit *>(widget)) {
        line("text", edit->text());
        line("selected", edit->selectedText());
    } else if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
        for (int i = 0; i < combo->count(); ++i)
            line("item", combo->itemText(i));
        line("current", combo->currentText());
    } else if (const auto *text = qobject_cast<const QTextEdit *>(widget)) {
        line("text", text->toPlainText());
    } else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget)) {
        line("text", plain->toPlainText());
    } else if (const auto *tabs = qobject_cast<const QTabBar *>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            line("item", tabs->tabText(i));
    } else if (const auto *bar = qobject_cast<const QProgressBar *>(widget)) {
        line("range",
             QStringLiteral("%1 %2 %3").arg(bar->minimum()).arg(bar->maximum()).arg(bar->value()));
    } else if (const auto *table = qobject_cast<const QTableView *>(widget)) {
        // The titles of the columns shown, then the rows read so far, a tab between cells.
        if (const QAbstractItemModel *model = table->model()) {
            for (int c = 0; c < model->columnCount(); ++c) {
                if (!table->isColumnHidden(c))
                    line("header", model->headerData(c, Qt::Horizontal).toString());
            }
            for (int r = 0; r < model->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < model->columnCount(); ++c) {
                    if (!table->isColumnHidden(c))
                        cells << model->index(r, c).data().toString();
                }
                line("row", cells.join(u'\t'));
            }
        }
    }
    for (const QAction *action : widget->actions()) {
        if (qobject_cast<const QMenu *>(widget)) {
            line("item", action->text());
            line("shortcut", action->shortcut().toString(QKeySequence::NativeText));
        }
    }
}

void writeTexts(const QString &file)
{
    QFile out(file + QStringLiteral(".part"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream stream(&out);
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        describe(stream, window, window);
        for (const QWidget *child : window->findChildren<QWidget *>()) {
            if (child->isVisible() && !child->isWindow())
                describe(stream, window, child);
        }
    }
    const QString clipboard = QGuiApplication::clipboard()->text();
    if (!clipboard.isEmpty())
        stream << "-\tclipboard\tQClipboard\t0,0,0,0\ttext\t" << escaped(clipboard) << '\n';
    stream.flush();
    out.close();
    QFile::remove(file);
    out.rename(file);
}

// Any event for a progress window or its parts comes after what it shows changed (a new label
// asks its window for a new layout, a new value for a repaint), so each state is seen at
// least once while the window is on screen.
class ProgressWatch : public QObject
{
public:
    ProgressWatch(const QString &file, QObject *parent) : QObject(parent), m_file(file) {}

protected:
    bool eventFilter(QObject *watched, QEvent *) override
    {
        if (!watched->isWidgetType())
            return false;
        const auto *dialog =
            qobject_cast<const QProgressDialog *>(static_cast<const QWidget *>(watched)->window());
        if (!dialog || !dialog->isVisible())
            return false;
        const auto *bar = dialog->findChild<const QProgressBar *>();
        const QString state = QStringLiteral("%1\t%2 %3 %4\n")
                                  .arg(escaped(dialog->labelText()))
                                  .arg(bar ? bar->minimum() : 0)
                                  .arg(bar ? bar->maximum() : 0)
                                  .arg(bar ? bar->value() : 0);
        if (state != m_last) {
            m_last = state;
            QFile out(m_file);
            if (out.open(QIODevice::WriteOnly | QIODevice::Append))
                out.write(state.toUtf8());
        }
        return false;
    }

private:
    QString m_file;
    QString m_last;
};

void startProbe()
{
    const QString dir = qEnvironmentVariable("SUMARIO_PROBE_DIR");
    if (dir.isEmpty() || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(
        new ProgressWatch(dir + QStringLiteral("/progress.txt"), QCoreApplication::instance()));
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [dir] {
        QFile request(dir + QStringLiteral("/request"));
        if (!request.exists() || !request.open(QIODevice::ReadOnly))
            return;
        const QString file = QString::fromUtf8(request.readAll()).trimmed();
        request.close();
        writeTexts(file);
        request.remove();
    });
    timer->start(100);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
