// The physical inventory summary on the generated sample (5,000 products, 400,000 labels): the
// report form's statements and layouts on the embedded host database, as the batch mode and
// Visualiza run them.
//
// Prints, in one run:
//   figure pdf_total_ms                  batch PDF of ppReport with labels, inventory 1
//   figure pdf_database_ms               of which stock preparation, report and label queries
//   figure pdf_layout_ms                 of which pages laid out (label queries taken out)
//                                        (layout mode: layout_ms_per_page, and in the thread's
//                                        CPU time layout_cpu_ms_per_page)
//   figure pdf_painting_ms               of which pages painted into the PDF file
//   figure pdf_pages, pdf_size_kb        pages and size of that PDF
//   figure batch_pdf_ms                  the batch mode's whole VisualizaImprime to a PDF file
//   figure database_floor_ms             the same statements with every row they return
//                                        fetched, no layout (medians of three adjacent pairs)
//   ratio  batch_pdf_vs_database_floor   (target <= 1.5), and batch_pdf_cpu_vs_database_floor
//                                        in CPU time
//   figure batch_pdf_peak_rss_mb         peak memory of the host stand-in writing that PDF
//   figure statements_per_report         statements the batch PDF executes, and its round trips
//   figure round_trips_per_report        (each execution, each block of rows fetched: 64 KB,
//                                        512 KB for the labels)
//   ratio  batch_pdf_rtt20_vs_rtt0       the batch PDF at 20 ms a round trip against 0 ms
//                                        (target <= 1.5; median of five adjacent pairs)
//   figure visualiza_product_lines[_20]  product lines of the two inventories compared
//   figure visualiza_first_page_ms       pressing Visualiza until the first preview page is
//                                        painted (median of five presses after a warming one)
//   figure visualiza_queries_ms          of which stock preparation, the report query and the
//                                        label statement's run (the preview starts that after
//                                        its first page, whose lines it reads one by one)
//   figure visualiza_after_queries_ms    the rest: from the queries open to the page painted
//   figure visualiza_first_page_20_ms    the same for a 20-product inventory
//   figure visualiza_after_queries_20_ms
//   ratio  first_page_after_queries_vs_20_products (target <= 2)
//   figure visualiza_after_report_query_ms[_20] from the report query's rows to the first page
//   ratio  first_page_after_report_query_vs_20_products: the label statement's wait and the
//                                        first page, 5,000 products against 20
//   figure batch_pdf_odbc_cpu_ms         the batch PDF with the same statements through the
//                                        driver manager and the SQLite ODBC driver (the host
//                                        objects loaded as its extension), CPU time
//   figure batch_pdf_sqlite_cpu_ms       the same on the SQLite backend, alternating with it
//   figure odbc_driver_manager_cpu_ms    what the database floor takes more through the driver
//                                        manager and the driver than on the SQLite backend
//   figure batch_pdf_ms_per_page_1k/_20k the batch PDF's cost per page on hostdb create
//                                        --products N --labels 80N --seed 3, N 1,000 and
//   ratio  batch_pdf_ms_per_page_20k_vs_1k 20,000 (target <= 1.15; the samples are made once
//                                        and kept in samples/ beside this tool)
//   figure batch_pdf_cpu_ms_per_page_1k/_20k the same in CPU time, which other jobs on the
//   ratio  batch_pdf_cpu_ms_per_page_20k_vs_1k machine disturb far less than the wall clock
//   ratio  batch_pdf_vs_database_floor_20k the batch PDF against its database floor on 20,000
//   ratio  batch_pdf_cpu_vs_database_floor_20k products, and in CPU time (target <= 1.5)
//   ratio  database_floor_cpu_ms_per_page_20k_vs_1k the floor's own cost per page, 20,000
//                                        products against 1,000, in CPU time
//   ratio  batch_pdf_odbc_vs_sqlite      (target <= 1.3; medians of five adjacent pairs)
//
//   figure batch_pdf_private_mb[_1k|_20k] the host stand-in's peak private (anonymous) memory
//   figure batch_pdf_file_mapped_mb[...] and its peak of mapped file pages (the database's map),
//                                        5,000 products, and 1,000 and 20,000 with the cost per
//                                        page
//
// Usage: bench_inventory_bench [products=5000] [labels=400000] [odbc: only the last four |
//                               pages: only the cost per page | network: only the round trips |
//                               layout: only the layout of the products' cached sample |
//                               memory: only the private memory on cached samples of 1,000,
//                               5,000 and 20,000 products |
//                               preview: only Visualiza's first page on the products' cached
//                               sample | floor: only the batch PDF against its database floor
//                               on the products' cached sample]

#include "base/FormatSettings.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/RoundTrips.h"
#include "forms/Dialogs.h"
#include "forms/U_Preview.h"
#include "hostdb/OracleDialect.h"
#include "hostdb/SampleData.h"
#include "report/Devices.h"
#include "report/PageViewer.h"
#include "report/SpareBlocks.h"
#include "reports/QueryDataSource.h"
#include "reports/inventory_summary/BatchSummary.h"
#include "reports/inventory_summary/InventoryReportLayouts.h"
#include "reports/inventory_summary/LabelRows.h"
#include "reports/inventory_summary/U_RSumarioInventarioFisico.h"
#include "summary/ReportQueries.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using inventory_summary::InventoryReportLayouts;

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

void figure(const char *name, double value, const char *unit)
{
    std::printf("figure %s %.2f %s\n", name, value, unit);
    std::fflush(stdout);
}

double cpuClockMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// CPU time of the calling thread: the layout runs on it alone.
double threadCpuMs()
{
    return cpuClockMs(CLOCK_THREAD_CPUTIME_ID);
}

// CPU time of the whole process (the PDF device's thread included): on a machine shared with
// other jobs the wall clock of a run scatters by a factor of two, its CPU time far less.
double processCpuMs()
{
    return cpuClockMs(CLOCK_PROCESS_CPUTIME_ID);
}

QString createSample(const QTemporaryDir &dir, const char *name, int products, int labels,
                     bool pageChecksums = true)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QElapsedTimer timer;
    timer.start();
    hostdb::createSampleDatabase(path, QStringLiteral("bench"),
                                 {products, labels, 1, pageChecksums});
    std::fprintf(stderr, "sample %s: %d products, %d labels in %.1f s\n", name, products, labels,
                 timer.elapsed() / 1000.0);
    return path;
}

// The batch PDF of ppReport with labels, split into database, layout and painting; without a
// file name only the layout, for counting its instructions (bench/layout_instructions.sh, which
// counts inside Report::pageCount and outside LabelRows::selectLine).
void batchPdf(const QString &pdfFile)
{
    QElapsedTimer total;
    total.start();
    QElapsedTimer timer;
    timer.start();
    db::Query relatorio;
    for (const QString &line : inventory_summary::kRelatorioSql)
        relatorio.sql().add(line);
    inventory_summary::abreRelatorio(relatorio, 1, inventory_summary::NaoListar, 0);
    db::Query caixas;
    for (const QString &line : inventory_summary::kCaixasSql)
        caixas.sql().add(line);
    inventory_summary::LabelRows caixasRows(caixas);
    caixasRows.setInventory(1);
    caixasRows.open();
    qint64 databaseNs = timer.nsecsElapsed();

    report::QueryDataSource relatorioRows(relatorio);
    qint64 labelQueriesNs = 0;
    double labelQueriesCpu = 0;
    InventoryReportLayouts::Labels labels;
    labels.wanted = [] { return true; };
    labels.select = [&](double line, const std::vector<inventory_summary::CountedRow> &rows) {
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        caixasRows.selectGroup(line, rows);
        labelQueriesCpu += threadCpuMs() - cpu;
        labelQueriesNs += t.nsecsElapsed();
    };
    InventoryReportLayouts layouts(relatorioRows, caixasRows, labels);
    report::Report &layout = layouts.ppReport;

    timer.restart();
    const double layoutStartCpu = threadCpuMs();
    const int pages = layout.pageCount();
    const qint64 layoutNs = timer.nsecsElapsed() - labelQueriesNs;
    const double layoutCpu = threadCpuMs() - layoutStartCpu - labelQueriesCpu;
    databaseNs += labelQueriesNs;

    if (pdfFile.isEmpty()) {
        figure("layout_pages", pages, "pages");
        figure("layout_ms_per_page", ms(layoutNs) / pages, "ms");
        figure("layout_cpu_ms_per_page", layoutCpu / pages, "ms");
        return;
    }
    timer.restart();
    report::writePdf(layout, pdfFile, report::PrintRun::Cached);
    const qint64 paintNs = timer.nsecsElapsed();

    figure("pdf_total_ms", ms(total.nsecsElapsed()), "ms");
    figure("pdf_database_ms", ms(databaseNs), "ms");
    figure("pdf_layout_ms", ms(layoutNs), "ms");
    figure("pdf_painting_ms", ms(paintNs), "ms");
    figure("pdf_pages", pages, "pages");
    figure("pdf_size_kb", QFile(pdfFile).size() / 1024.0, "KB");
}

// Every row the batch summary reads, fetched field by field, without layout: stock
// preparation, the report query, the labels of the inventory. With `parts`, the CPU time of each
// of the three.
double databaseFloorMs(double *parts = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    double cpuMark = processCpuMs();
    const auto part = [&](int index) {
        const double now = processCpuMs();
        if (parts)
            parts[index] = now - cpuMark;
        cpuMark = now;
    };
    {
        db::Query prepara(QStringLiteral("data_base"));
        for (const QString &line : inventory_summary::kPreparaEstoqueSql)
            prepara.sql().add(line);
        prepara.paramByName(QStringLiteral("id_inventario")).setAsFloat(1);
        prepara.execSql();
    }
    part(0);
    const auto fetchAll = [](db::Query &query) {
        for (; !query.eof(); query.next()) {
            for (int i = 0; i < query.fieldCount(); ++i)
                query.field(i).asVariant();
        }
    };
    db::Query relatorio;
    for (const QString &line : inventory_summary::kRelatorioSql)
        relatorio.sql().add(line);
    relatorio.paramByName(QStringLiteral("id_inventario")).setAsFloat(1);
    relatorio.paramByName(QStringLiteral("p_custo")).setAsInteger(4);
    relatorio.paramByName(QStringLiteral("p_tabela_preco_estoque")).setAsFloat(0);
    relatorio.open();
    fetchAll(relatorio);
    part(1);
    db::Query caixas;
    for (const QString &line : inventory_summary::kCaixasSql)
        caixas.sql().add(line);
    caixas.paramByName(QStringLiteral("ID_INVENTARIO")).setAsFloat(1);
    caixas.open();
    fetchAll(caixas);
    part(2);
    return ms(timer.nsecsElapsed());
}

// The batch mode on the report form: inventory 1, no values, labels listed.
double batchPdfMs(const QString &pdfFile, int *pages = nullptr)
{
    inventory_summary::TF_RSumarioInventarioFisico form;
    form.create();
    QElapsedTimer timer;
    timer.start();
    inventory_summary::BatchRequest request;
    request.pdfFile = pdfFile;
    request.inventory = QStringLiteral("1");
    request.labels = true;
    if (!inventory_summary::runBatch(form, request))
        std::fprintf(stderr, "the batch PDF failed\n");
    const double elapsed = ms(timer.nsecsElapsed());
    if (pages) {
        // The device lets the pages go as it writes them: the file tells how many there were.
        QFile file(pdfFile);
        file.open(QIODevice::ReadOnly);
        *pages = int(file.readAll().count("/Type /Page "));
    }
    return elapsed;
}

// The batch PDF as at a plant whose database is a network away: every round trip 20 ms, against
// none, in adjacent pairs.
void overTheNetwork(const QString &pdfFile)
{
    std::vector<double> ratios;
    long statements = 0;
    long roundTrips = 0;
    for (int i = 0; i < 5; ++i) {
        double near = 0;
        {
            db::RoundTrips counted;
            near = batchPdfMs(pdfFile);
            statements = counted.executions();
            roundTrips = counted.roundTrips();
        }
        double far = 0;
        {
            db::RoundTrips network(std::chrono::milliseconds(20));
            far = batchPdfMs(pdfFile);
        }
        ratios.push_back(far / near);
        std::fprintf(stderr, "pair %d: batch %.0f ms at 0 ms a round trip, %.0f ms at 20 ms\n", i,
                     near, far);
    }
    std::sort(ratios.begin(), ratios.end());
    figure("statements_per_report", statements, "statements");
    figure("round_trips_per_report", roundTrips, "round trips");
    std::printf("ratio batch_pdf_rtt20_vs_rtt0 %.2f\n", ratios[ratios.size() / 2]);
}

void useBackend(db::Database &database, db::BackendKind kind, const QString &file);

template <class Run> double cpuMs(Run &&run)
{
    const double start = processCpuMs();
    run();
    return processCpuMs() - start;
}

// The host stand-in writing the batch PDF, its memory read every few milliseconds: private
// (anonymous) pages apart from pages of mapped files, which are mostly the database file's map
// and cost no memory of the report's own. Peaks of each, in MB.
struct HostMemory
{
    double privateMb = 0;
    double fileMb = 0;
};

HostMemory batchHostMemory(const QString &database, const QString &pdfFile)
{
    const QString build = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(build + QStringLiteral("/host/quela-host"),
               {QStringLiteral("--db"), database, QStringLiteral("--library"),
                build + QStringLiteral("/libsumario_inventario.so"), QStringLiteral("--pdf"),
                pdfFile, QStringLiteral("--inventory"), QStringLiteral("1"),
                QStringLiteral("--labels")});
    HostMemory peak;
    if (!host.waitForStarted()) {
        std::fprintf(stderr, "the host stand-in failed\n");
        return peak;
    }
    const QString status = QStringLiteral("/proc/%1/status").arg(host.processId());
    const auto kilobytes = [](const QByteArray &text, const char *key) {
        const qsizetype at = text.indexOf(key);
        return at < 0
                   ? 0.0
                   : text.mid(at + qsizetype(std::strlen(key))).trimmed().split(' ')[0].toDouble();
    };
    while (!host.waitForFinished(3)) {
        QFile file(status);
        if (!file.open(QIODevice::ReadOnly))
            break;
        const QByteArray text = file.readAll();
        peak.privateMb = std::max(peak.privateMb, kilobytes(text, "RssAnon:") / 1024);
        peak.fileMb = std::max(peak.fileMb, kilobytes(text, "RssFile:") / 1024);
    }
    host.waitForFinished(300000);
    if (host.exitCode() != 0)
        std::fprintf(stderr, "the host stand-in failed\n");
    return peak;
}

void hostMemoryFigures(const QString &database, const QString &pdfFile, const char *suffix)
{
    const HostMemory memory = batchHostMemory(database, pdfFile);
    figure(qPrintable(QStringLiteral("batch_pdf_private_mb%1").arg(QLatin1String(suffix))),
           memory.privateMb, "MB");
    figure(qPrintable(QStringLiteral("batch_pdf_file_mapped_mb%1").arg(QLatin1String(suffix))),
           memory.fileMb, "MB");
}

// The batch PDF against its database floor, wall clock and CPU time, medians of adjacent pairs:
// the machine's speed drifts over minutes.
void againstDatabaseFloor(const QString &pdfFile)
{
    std::vector<double> batches, floors, ratios, cpuRatios;
    for (int i = 0; i < 3; ++i) {
        double floor = 0;
        const double floorCpu = cpuMs([&] { floor = databaseFloorMs(); });
        double batch = 0;
        const double batchCpu = cpuMs([&] { batch = batchPdfMs(pdfFile); });
        floors.push_back(floor);
        batches.push_back(batch);
        ratios.push_back(batch / floor);
        cpuRatios.push_back(batchCpu / floorCpu);
        std::fprintf(stderr, "pair %d: batch %.0f ms (CPU %.0f), floor %.0f ms (CPU %.0f)\n", i,
                     batch, batchCpu, floor, floorCpu);
    }
    for (auto *values : {&batches, &floors, &ratios, &cpuRatios})
        std::sort(values->begin(), values->end());
    figure("batch_pdf_ms", batches[1], "ms");
    figure("database_floor_ms", floors[1], "ms");
    std::printf("ratio batch_pdf_vs_database_floor %.2f\n", ratios[1]);
    std::printf("ratio batch_pdf_cpu_vs_database_floor %.2f\n", cpuRatios[1]);
}

// A sample of hostdb create --products N --labels 80N, seed 3, kept beside the benchmark so
// that the 20,000-product one (a minute to make) is made once.
QString cachedSample(int products)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/samples");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/products-%1.db").arg(products);
    if (!QFile::exists(path)) {
        const QString partial = path + QStringLiteral(".new");
        QFile::remove(partial);
        hostdb::createSampleDatabase(partial, QStringLiteral("bench"),
                                     {products, 80 * products, 3});
        QFile::rename(partial, path);
    }
    return path;
}

// The cost of a page of the batch PDF with labels on 20,000 products against 1,000, and of its
// database floor beside it, medians of adjacent pairs.
void costPerPage(db::Database &database, const QTemporaryDir &dir)
{
    const QString small = cachedSample(1000);
    const QString large = cachedSample(20000);
    const QString pdf = dir.filePath(QStringLiteral("scale.pdf"));
    struct PerPage
    {
        double wall = 0;
        double cpu = 0;
        double floorWall = 0;
        double floorCpu = 0;
    };
    const auto msPerPage = [&](const QString &file) {
        useBackend(database, db::BackendKind::Sqlite, file);
        int pages = 0;
        double elapsed = 0;
        const double cpu = cpuMs([&] { elapsed = batchPdfMs(pdf, &pages); });
        double floor = 0;
        double parts[3] = {};
        const double floorCpu = cpuMs([&] { floor = databaseFloorMs(parts); });
        database.close();
        std::fprintf(stderr,
                     "%s: %d pages in %.0f ms, CPU %.0f ms; floor %.0f ms, CPU %.0f ms (stock "
                     "%.0f, report query %.0f, labels %.0f)\n",
                     qPrintable(file), pages, elapsed, cpu, floor, floorCpu, parts[0], parts[1],
                     parts[2]);
        return pages > 0 ? PerPage{elapsed / pages, cpu / pages, floor / pages, floorCpu / pages}
                         : PerPage{};
    };
    msPerPage(small); // the files' first reading
    msPerPage(large);
    std::vector<double> smalls, larges, ratios, cpuSmalls, cpuLarges, cpuRatios, floorRatios,
        cpuFloorRatios, largeFloors, cpuLargeFloors, cpuFloorScales;
    for (int i = 0; i < 3; ++i) {
        const PerPage a = msPerPage(small);
        const PerPage b = msPerPage(large);
        smalls.push_back(a.wall);
        larges.push_back(b.wall);
        ratios.push_back(b.wall / a.wall);
        cpuSmalls.push_back(a.cpu);
        cpuLarges.push_back(b.cpu);
        cpuRatios.push_back(b.cpu / a.cpu);
        largeFloors.push_back(b.floorWall);
        cpuLargeFloors.push_back(b.floorCpu);
        floorRatios.push_back(b.wall / b.floorWall);
        cpuFloorRatios.push_back(b.cpu / b.floorCpu);
        cpuFloorScales.push_back(b.floorCpu / a.floorCpu);
    }
    for (auto *values :
         {&smalls, &larges, &ratios, &cpuSmalls, &cpuLarges, &cpuRatios, &floorRatios,
          &cpuFloorRatios, &largeFloors, &cpuLargeFloors, &cpuFloorScales})
        std::sort(values->begin(), values->end());
    figure("batch_pdf_ms_per_page_1k", smalls[1], "ms");
    figure("batch_pdf_ms_per_page_20k", larges[1], "ms");
    std::printf("ratio batch_pdf_ms_per_page_20k_vs_1k %.2f\n", ratios[1]);
    figure("batch_pdf_cpu_ms_per_page_1k", cpuSmalls[1], "ms");
    figure("batch_pdf_cpu_ms_per_page_20k", cpuLarges[1], "ms");
    std::printf("ratio batch_pdf_cpu_ms_per_page_20k_vs_1k %.2f\n", cpuRatios[1]);
    figure("database_floor_ms_per_page_20k", largeFloors[1], "ms");
    figure("database_floor_cpu_ms_per_page_20k", cpuLargeFloors[1], "ms");
    std::printf("ratio batch_pdf_vs_database_floor_20k %.2f\n", floorRatios[1]);
    std::printf("ratio batch_pdf_cpu_vs_database_floor_20k %.2f\n", cpuFloorRatios[1]);
    std::printf("ratio database_floor_cpu_ms_per_page_20k_vs_1k %.2f\n", cpuFloorScales[1]);
    hostMemoryFigures(small, pdf, "_1k");
    hostMemoryFigures(large, pdf, "_20k");
}

// `bench_inventory_bench --peak-rss COMMAND...` runs COMMAND and prints its peak resident
// memory in MB. A child's peak counts the memory of the process it was started from (the
// kernel records it when the child executes), so the measuring process must itself be small.
int peakRss(char **command)
{
    pid_t pid = 0;
    if (posix_spawn(&pid, command[0], nullptr, nullptr, command, environ) != 0)
        return 2;
    int status = 0;
    waitpid(pid, &status, 0);
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("%.1f\n", usage.ru_maxrss / 1024.0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

// Peak resident memory of the host stand-in writing the batch PDF, as a scheduled job runs it.
double batchPeakRssMb(const QString &database, const QString &pdfFile)
{
    const QString build = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--peak-rss"), build + QStringLiteral("/host/quela-host"),
                QStringLiteral("--db"), database, QStringLiteral("--library"),
                build + QStringLiteral("/libsumario_inventario.so"), QStringLiteral("--pdf"),
                pdfFile, QStringLiteral("--inventory"), QStringLiteral("1"),
                QStringLiteral("--labels")});
    if (!host.waitForStarted() || !host.waitForFinished(300000) || host.exitCode() != 0)
        std::fprintf(stderr, "the host stand-in failed\n");
    // The host's own lines come first; the figure is the last line.
    return host.readAllStandardOutput().trimmed().split('\n').last().toDouble();
}

struct FirstPage
{
    double totalMs = 0;
    double queriesMs = 0;     // from the queries open to the page painted
    double reportQueryMs = 0; // from the report query's rows to the page painted
    int lines = 0;
};

int productLines(int inventory)
{
    db::Query count;
    count.sql().add(QStringLiteral("select count(*) from quela_pcp.inventario_produto"
                                   " where id_inventario = :id"));
    count.paramByName(QStringLiteral("id")).setAsInteger(inventory);
    count.open();
    return int(count.field(0).asInteger());
}

// Visualiza on the report form, labels listed, until the preview has painted its first page.
FirstPage visualiza(int inventory)
{
    inventory_summary::TF_RSumarioInventarioFisico form;
    form.create();
    form.edtInventario->setText(QString::number(inventory));
    form.edtInventarioExit(form.edtInventario);
    form.cbCaixas->setChecked(true);

    QElapsedTimer timer;
    qint64 reportOpenNs = 0;
    form.Q_Relatorio.afterOpen = [&](db::Query &) {
        if (reportOpenNs == 0)
            reportOpenNs = timer.nsecsElapsed();
    };
    qint64 queriesOpenNs = 0;
    form.Q_Caixas.afterOpen = [&](db::Query &) {
        if (queriesOpenNs == 0)
            queriesOpenNs = timer.nsecsElapsed();
    };
    qint64 paintedNs = 0;
    forms::setDialogScript([&](QDialog &dialog) -> std::optional<int> {
        auto *preview = qobject_cast<forms::TF_Preview *>(&dialog);
        if (!preview)
            return std::nullopt;
        preview->resize(1280, 900);
        preview->ppViewer1->report()->print(); // what the page field does as the window opens
        preview->ppViewer1->grab();
        paintedNs = timer.nsecsElapsed();
        return 0;
    });
    timer.start();
    form.VisualizaImprime(form.B_Visualiza);
    forms::setDialogScript({});
    // The preview starts the label statement's run after its first page, unless the page needed it.
    if (queriesOpenNs == 0 || queriesOpenNs > paintedNs)
        queriesOpenNs = reportOpenNs;
    return {ms(paintedNs), ms(paintedNs - queriesOpenNs), ms(paintedNs - reportOpenNs),
            productLines(inventory)};
}

// The median of five presses, after one that warms the caches as a user's first press would; the
// machine is shared, so single runs scatter.
FirstPage medianOfPresses(int inventory)
{
    visualiza(inventory);
    std::vector<FirstPage> runs;
    for (int i = 0; i < 5; ++i)
        runs.push_back(visualiza(inventory));
    std::sort(runs.begin(), runs.end(),
              [](const FirstPage &a, const FirstPage &b) { return a.queriesMs < b.queriesMs; });
    return runs[runs.size() / 2];
}

// The connection string that reaches the sample through the driver manager, with the build's
// private driver registration.
QString odbcConnectionString(const QString &database)
{
    const QString build = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    qputenv("ODBCSYSINI", (build + QStringLiteral("/odbc")).toUtf8());
    return QStringLiteral("DRIVER={SumarioSQLite3};Database=%1;LoadExt=%2/libquela_hostdb.so;"
                          "SumarioServer=hostdb")
        .arg(database, build);
}

void useBackend(db::Database &database, db::BackendKind kind, const QString &file)
{
    database.setBackendKind(kind);
    database.params = {kind == db::BackendKind::Odbc
                           ? QStringLiteral("CONNECTION STRING=") + odbcConnectionString(file)
                           : QStringLiteral("SERVER NAME=") + file};
    database.open();
}

void odbcAgainstSqlite(db::Database &database, const QString &big, const QTemporaryDir &dir)
{
    const QString pdf = dir.filePath(QStringLiteral("backend.pdf"));
    useBackend(database, db::BackendKind::Odbc, big);
    batchPdfMs(pdf); // the driver's first look at the file
    std::vector<double> odbc, sqlite, ratios, odbcFloors, sqliteFloors;
    for (int i = 0; i < 5; ++i) {
        useBackend(database, db::BackendKind::Sqlite, big);
        sqlite.push_back(cpuMs([&] { batchPdfMs(pdf); }));
        sqliteFloors.push_back(cpuMs([] { databaseFloorMs(); }));
        useBackend(database, db::BackendKind::Odbc, big);
        odbc.push_back(cpuMs([&] { batchPdfMs(pdf); }));
        odbcFloors.push_back(cpuMs([] { databaseFloorMs(); }));
        ratios.push_back(odbc.back() / sqlite.back());
        std::fprintf(stderr,
                     "pair %d (CPU): odbc %.0f ms (floor %.0f), sqlite %.0f ms (floor %.0f)\n", i,
                     odbc.back(), odbcFloors.back(), sqlite.back(), sqliteFloors.back());
    }
    database.close();
    for (auto *values : {&odbc, &sqlite, &ratios, &odbcFloors, &sqliteFloors})
        std::sort(values->begin(), values->end());
    figure("batch_pdf_odbc_cpu_ms", odbc[2], "ms");
    figure("batch_pdf_sqlite_cpu_ms", sqlite[2], "ms");
    figure("odbc_driver_manager_cpu_ms", odbcFloors[2] - sqliteFloors[2], "ms");
    std::printf("ratio batch_pdf_odbc_vs_sqlite %.2f\n", ratios[2]);
}

// The batch PDF on a file whose pages keep checksums, each page checked as it is read, against
// the same sample made without them, in adjacent pairs; wall and CPU time.
void checksumCost(db::Database &database, const QString &sealed, const QTemporaryDir &dir,
                  int products, int labels)
{
    const QString plain = createSample(dir, "plain.db", products, labels, false);
    const QString pdf = dir.filePath(QStringLiteral("checksums.pdf"));
    std::vector<double> with, without, ratios, cpuWith, cpuWithout, cpuRatios;
    for (int i = 0; i < 4; ++i) {
        for (const QString &file : {sealed, plain}) {
            useBackend(database, db::BackendKind::Sqlite, file);
            double wall = 0;
            const double cpu = cpuMs([&] { wall = batchPdfMs(pdf); });
            database.close();
            if (i == 0)
                continue; // the files' first reading
            (file == sealed ? with : without).push_back(wall);
            (file == sealed ? cpuWith : cpuWithout).push_back(cpu);
        }
        if (i == 0)
            continue;
        ratios.push_back(with.back() / without.back());
        cpuRatios.push_back(cpuWith.back() / cpuWithout.back());
        std::fprintf(stderr, "pair %d: checksums %.0f ms (CPU %.0f), none %.0f ms (CPU %.0f)\n", i,
                     with.back(), cpuWith.back(), without.back(), cpuWithout.back());
    }
    for (auto *values : {&with, &without, &ratios, &cpuWith, &cpuWithout, &cpuRatios})
        std::sort(values->begin(), values->end());
    figure("batch_pdf_checksums_ms", with[1], "ms");
    figure("batch_pdf_no_checksums_ms", without[1], "ms");
    std::printf("ratio batch_pdf_checksums_vs_none %.2f\n", ratios[1]);
    figure("batch_pdf_checksums_cpu_ms", cpuWith[1], "ms");
    figure("batch_pdf_no_checksums_cpu_ms", cpuWithout[1], "ms");
    std::printf("ratio batch_pdf_checksums_vs_none_cpu %.2f\n", cpuRatios[1]);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--peak-rss") == 0)
        return peakRss(argv + 2);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    base::useLocaleSeparators(QStringLiteral("pt_BR"));
    report::SpareBlocks spareBlocks; // as the plug-in's context keeps them
    report::SpareBlocks::install(&spareBlocks);
    const int products = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int labelCount = argc > 2 ? std::atoi(argv[2]) : 400000;

    hostdb::HostConnection database(QStringLiteral("Data_Base"), db::BackendKind::Sqlite);
    if (argc > 3 && std::strcmp(argv[3], "memory") == 0) {
        const QTemporaryDir dir;
        for (const int n : {1000, 5000, 20000}) {
            hostMemoryFigures(cachedSample(n), dir.filePath(QStringLiteral("memory.pdf")),
                              qPrintable(QStringLiteral("_%1k").arg(n / 1000)));
        }
        return 0;
    }
    const auto openCachedSample = [&] {
        database.params = {QStringLiteral("SERVER NAME=") + cachedSample(products)};
        database.open();
    };
    if (argc > 3 && std::strcmp(argv[3], "floor") == 0) {
        openCachedSample();
        const QTemporaryDir dir;
        againstDatabaseFloor(dir.filePath(QStringLiteral("batch.pdf")));
        return 0;
    }
    if (argc > 3 && std::strcmp(argv[3], "preview") == 0) {
        openCachedSample();
        const FirstPage press = medianOfPresses(1);
        figure("visualiza_first_page_ms", press.totalMs, "ms");
        figure("visualiza_after_report_query_ms", press.reportQueryMs, "ms");
        return 0;
    }
    if (argc > 3 && std::strcmp(argv[3], "layout") == 0) {
        openCachedSample();
        batchPdf({});
        return 0;
    }
    QTemporaryDir dir;
    const QString big = createSample(dir, "big.db", products, labelCount);
    const QString small = createSample(dir, "small.db", 20, 1600);

    if (argc > 3 && std::strcmp(argv[3], "odbc") == 0) {
        odbcAgainstSqlite(database, big, dir);
        return 0;
    }
    if (argc > 3 && std::strcmp(argv[3], "pages") == 0) {
        costPerPage(database, dir);
        return 0;
    }
    if (argc > 3 && std::strcmp(argv[3], "checksums") == 0) {
        checksumCost(database, big, dir, products, labelCount);
        return 0;
    }
    database.params = {QStringLiteral("SERVER NAME=") + big};
    database.open();
    if (argc > 3 && std::strcmp(argv[3], "network") == 0) {
        overTheNetwork(dir.filePath(QStringLiteral("network.pdf")));
        return 0;
    }
    batchPdf(dir.filePath(QStringLiteral("summary.pdf")));

    againstDatabaseFloor(dir.filePath(QStringLiteral("batch.pdf")));
    figure("batch_pdf_peak_rss_mb", batchPeakRssMb(big, dir.filePath(QStringLiteral("host.pdf"))),
           "MB");
    hostMemoryFigures(big, dir.filePath(QStringLiteral("host.pdf")), "");
    overTheNetwork(dir.filePath(QStringLiteral("network.pdf")));

    const FirstPage large = medianOfPresses(1);
    database.close();
    database.params = {QStringLiteral("SERVER NAME=") + small};
    database.open();
    const FirstPage few = medianOfPresses(1);
    database.close();

    figure("visualiza_product_lines", large.lines, "lines");
    figure("visualiza_product_lines_20", few.lines, "lines");
    figure("visualiza_first_page_ms", large.totalMs, "ms");
    figure("visualiza_queries_ms", large.queriesMs > 0 ? large.totalMs - large.queriesMs : 0, "ms");
    figure("visualiza_after_queries_ms", large.queriesMs, "ms");
    figure("visualiza_first_page_20_ms", few.totalMs, "ms");
    figure("visualiza_after_queries_20_ms", few.queriesMs, "ms");
    std::printf("ratio first_page_after_queries_vs_20_products %.2f\n",
                few.queriesMs > 0 ? large.queriesMs / few.queriesMs : 0.0);
    figure("visualiza_after_report_query_ms", large.reportQueryMs, "ms");
    figure("visualiza_after_report_query_20_ms", few.reportQueryMs, "ms");
    std::printf("ratio first_page_after_report_query_vs_20_products %.2f\n",
                few.reportQueryMs > 0 ? large.reportQueryMs / few.reportQueryMs : 0.0);

    costPerPage(database, dir);
    odbcAgainstSqlite(database, big, dir);
    checksumCost(database, big, dir, products, labelCount);
    return 0;
}
