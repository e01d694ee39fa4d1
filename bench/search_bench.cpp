// The search dialogs over large results: the time from Open to the first painted list over
// 1,000,000 rows against 100 rows, for each of the four dialogs as start-up created them, and
// ticking every row of 100,000 with "Selecionar Todos".
//
//   figure search_open_<dialog>_1m_ms, search_open_<dialog>_100_ms   best of the rounds
//   ratio  search_open_1m_vs_100     the worst dialog's 1m / 100 (target <= 1.5)
//   figure select_all_100k_ms        "Selecionar Todos" on 100,000 rows (target < 1000)

#include "forms/DataGrid.h"
#include "forms/Dialogs.h"
#include "forms/GridRowModel.h"
#include "hostdb/HostSchema.h"
#include "plugin/PluginLibrary.h"
#include "search/U_PesquisaGlobal.h"
#include "search/U_PesquisaGlobal2.h"
#include "search/U_PesquisaGlobal5.h"
#include "search/U_PesquisaGlobal5Report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>

namespace {

constexpr int kRounds = 5; // best of, alternating, so that load on the machine hits both alike

// Runs the SQL to its end and turns a failure into an exception, so setup stops at the first
// statement that fails and main's handler prints SQLite's message and returns 1.
void exec(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is in memory that SQLite allocated, so it is copied before sqlite3_free
        // releases it; the pointer can also still be null.
        const std::string text = error ? error : "sqlite3_exec failed";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

void createTable(sqlite3 *db, const QString &name, int rows)
{
    // A table name cannot be a bound parameter in SQLite, so it is pasted into the text unquoted
    // and must be a plain identifier.
    exec(db, QStringLiteral("CREATE TABLE %1(N INTEGER)").arg(name));
    // The recursive query counts from 1 and stops once n reaches the limit: for 100, the row 99
    // still yields 100, and 100 yields nothing more. Being one INSERT, it is one transaction,
    // where a million separate inserts would each commit.
    exec(db, QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s "
                            "WHERE n < %1) INSERT INTO %2 SELECT n FROM s")
                 .arg(rows)
                 .arg(name));
}

// Marks when the grid's viewport has painted.
class PaintWatch : public QObject
{
public:
    // Set once and never cleared, so each measurement needs a watch of its own.
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A filter sees the event before the viewport does, so the flag means that painting is
        // about to happen; it is complete when processEvents returns.
        if (event->type() == QEvent::Paint)
            painted = true;
        // False passes the event on; true would swallow the paint and leave the grid undrawn.
        return false;
    }
};

// Milliseconds from starting `open` to the dialog's grid painted with what its show did (the
// multi-select search runs its first search once shown); the dialog is then cancelled.
double timeToFirstPaint(forms::DataGrid *grid, const std::function<void()> &open)
{
    QElapsedTimer timer;
    double ms = 0;
    // The script runs while open() is still on the stack, and it captures the locals by reference,
    // so it fills in ms before the function returns it.
    forms::setDialogScript([&](QDialog &dialog) -> std::optional<int> {
        PaintWatch watch;
        // Installed before show(), so that the first paint cannot be missed. The viewport is
        // watched because a scroll area draws its contents there, not on the grid widget itself.
        grid->viewport()->installEventFilter(&watch);
        dialog.show();
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents(); // work the dialog left for its loop
        // repaint() draws at once, where update() would only queue a paint, so the time includes
        // drawing whatever the pending work changed.
        grid->viewport()->repaint();
        ms = timer.nsecsElapsed() / 1e6;
        grid->viewport()->removeEventFilter(&watch);
        dialog.hide();
        return QDialog::Rejected;
    });
    timer.start();
    open();
    // Drops the script, whose captured references die with this call.
    forms::setDialogScript({});
    return ms;
}

struct Dialog
{
    const char *name;
    forms::DataGrid *grid;
    std::function<void(const QString &table)> open;
};

} // namespace

int main(int argc, char **argv)
{
    // QApplication picks its platform plugin while it is constructed, so this must come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    sqlite3 *db = nullptr;
    sqlite3_open((dir.path() + QStringLiteral("/host.db")).toUtf8().constData(), &db);
    try {
        hostdb::createSchema(db, QStringLiteral("segredo"));
        createTable(db, QStringLiteral("BIG"), 1000000);
        createTable(db, QStringLiteral("SMALL"), 100);
        createTable(db, QStringLiteral("MID"), 100000);

        // Must run before the table of dialogs below is built, since that reads the grids through
        // the dialogs' global pointers.
        plugin::startUp();
        plugin::DBSync(db);
        using namespace search;
        const std::vector<Dialog> dialogs{
            {"pesquisaglobal", F_PesquisaGlobal->DBGrid1,
             [](const QString &table) {
                 F_PesquisaGlobal->Query.sql().setText(
                     QStringLiteral("SELECT N FROM %1 WHERE UPPER(N) LIKE :WordSearch").arg(table));
                 F_PesquisaGlobal->WordSearch = true;
                 F_PesquisaGlobal->Open();
             }},
            {"pesquisaglobal2", F_PesquisaGlobal2->DBGrid1,
             [](const QString &table) {
                 F_PesquisaGlobal2->Open(QStringLiteral("SELECT N FROM %1").arg(table),
                                         {1, 1, 1, pgWordSearch});
             }},
            {"pesquisaglobal5", F_PesquisaGlobal5->DBGrid1,
             [](const QString &table) {
                 F_PesquisaGlobal5->Open(QStringLiteral("SELECT N FROM %1").arg(table),
                                         {1, 1, 1, pgWordSearch, {}});
             }},
            {"pesquisaglobal5report", F_PesquisaGlobal5Report->cxGrid1,
             [](const QString &table) {
                 TParametrosPesquisa &p = F_PesquisaGlobal5Report->parametrosPesquisa;
                 // SEL is column 0 and starts at 0 in every row.
                 p.Sql = QStringLiteral("SELECT 0 SEL, N FROM %1").arg(table);
                 p.DefaultField = 1;
                 p.utilizaMultiplasSelecao = true;
                 F_PesquisaGlobal5Report->Open();
             }},
        };

        double worst = 0;
        for (const Dialog &d : dialogs) {
            // Larger than any real time, so the first round always replaces it.
            double big = 1e300;
            double small = 1e300;
            for (int round = 0; round < kRounds; ++round) {
                big = std::min(big, timeToFirstPaint(d.grid, [&] { d.open("BIG"); }));
                small = std::min(small, timeToFirstPaint(d.grid, [&] { d.open("SMALL"); }));
            }
            std::printf("figure search_open_%s_1m_ms %.2f ms\n", d.name, big);
            std::printf("figure search_open_%s_100_ms %.2f ms\n", d.name, small);
            // Divides best by best: 12 ms against 10 ms gives 1.2. The target is not enforced
            // here; a higher ratio is only printed.
            worst = std::max(worst, big / small);
        }
        std::printf("ratio search_open_1m_vs_100 %.3f\n", worst);

        // "Selecionar Todos" on 100,000 rows: every row read and ticked.
        double selectAll = 1e300;
        for (int round = 0; round < kRounds; ++round) {
            TF_PesquisaGlobal5Report *f = F_PesquisaGlobal5Report;
            f->parametrosPesquisa.Sql = QStringLiteral("SELECT 0 SEL, N FROM MID");
            f->parametrosPesquisa.DefaultField = 1;
            f->parametrosPesquisa.utilizaMultiplasSelecao = true;
            int ticked = 0;
            forms::setDialogScript([&](QDialog &dialog) -> std::optional<int> {
                dialog.show();
                // Runs before the timer starts, so the figure covers the click alone.
                QCoreApplication::processEvents(); // the first search
                QElapsedTimer timer;
                timer.start();
                // click() emits its signal before it returns, so directly connected handlers have
                // finished when the time is read.
                f->b_SelecionarTodos->click();
                selectAll = std::min(selectAll, timer.nsecsElapsed() / 1e6);
                // Summed after the time is taken, so reading the cells back costs the figure
                // nothing; a ticked row adds 1.
                for (int r = 0; r < f->cxGrid1DBTableView1->rowCount(); ++r)
                    ticked += f->cxGrid1DBTableView1->value(r, 0).toInt();
                dialog.hide();
                return QDialog::Rejected;
            });
            f->Open();
            forms::setDialogScript({});
            // Without this check, a selection that skipped rows would pass for a fast one.
            if (ticked != 100000)
                throw std::runtime_error("not every row was ticked");
        }
        std::printf("figure select_all_100k_ms %.1f ms\n", selectAll);
        // The plugin was given this connection by DBSync, so it is shut down before the connection
        // is closed.
        plugin::LibExit();
        plugin::unload();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "search_bench: %s\n", e.what());
        sqlite3_close(db);
        return 1;
    }
    sqlite3_close(db);
    return 0;
}
