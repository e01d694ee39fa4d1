// The report engine on a generated report shaped like the inventory summary with label lists:
// one line per product line, its labels six to a line under it, totals, about 2,000 pages.
//
// Prints, in one run:
//   figure layout_pages_per_s       display lists built without painting (median of 5 runs;
//                                   the first run, which also takes its memory, apart)
//   figure pdf_total_ms             PDFFile device: run plus painting into QPdfWriter
//   figure pdf_paint_floor_ms       the same display lists painted straight into QPdfWriter
//                                   (medians of three adjacent pairs; the ratio per pair)
//   ratio  pdf_total_vs_paint_floor (target <= 1.3)
//   figure pdf_direct_ms            the PDF device writing the same display lists (no run)
//   ratio  pdf_direct_vs_qt_paint   against painting them into QPdfWriter (target <= 0.2)
//   figure deflate_*                the page streams compressed with zlib and with libdeflate,
//                                   levels 1 and 6: time and size (how the library was chosen)
//   figure screen_first_page_ms     Screen run to the first page painted in a viewer
//   figure screen_first_page_20_ms  the same for a 20-page report
//   ratio  screen_first_page_vs_20_pages (target <= 2)
//   figure preview_rss_mb           resident memory with every page of the preview produced
//   figure preview_find_ms          in the preview window of a 1,500-page report, every page
//                                   produced: a box number typed into the find box until the
//                                   count is shown and the box's page painted with it marked
//   figure preview_find_20_ms       the same for the 20-page report
//   ratio  preview_find_1500_vs_20_pages (target <= 10)
//   figure preview_find_scan_ms     of that, the search through the display lists alone
//   figure peak_rss_mb              peak resident memory of the whole run
//
// Usage: bench_report_bench [groups=5000] [labels=400000] [pdf file to keep]

#include "base/FormatSettings.h"
#include "forms/FindBox.h"
#include "forms/U_Preview.h"
#include "report/Devices.h"
#include "report/PagePainter.h"
#include "report/PageViewer.h"
#include "report/PdfDevice.h"
#include "report/PdfFonts.h"
#include "report/PdfPageEncoder.h"
#include "report/Pipeline.h"
#include "report/Report.h"
#include "report/SpareBlocks.h"
#include "report/SubReport.h"
#include "report/TextFinder.h"
#include "summary/ReportQueries.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <libdeflate.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

using namespace report;

namespace {

const QStringList &reportFields = inventory_summary::kRelatorioColumns;

// All labels of the inventory in one table; a product line's labels are a slice of it, chosen
// in the group footer's handler the way the label query is reopened there.
class LabelSlice : public DataSource
{
public:
    std::vector<std::array<QVariant, 2>> labels; // NUMERO_CAIXA, PESO
    std::vector<size_t> start; // per product line, into labels; one extra at the end

    void select(int productLine)
    {
        m_begin = start[productLine];
        m_end = start[productLine + 1];
        m_current = m_begin;
    }
    void first() override { m_current = m_begin; }
    void next() override { ++m_current; }
    bool eof() const override { return m_current >= m_end; }
    int fieldCount() const override { return 2; }
    QString fieldName(int index) const override
    {
        return index == 0 ? QStringLiteral("NUMERO_CAIXA") : QStringLiteral("PESO");
    }
    const QVariant &value(int index) const override { return labels[m_current][index]; }

private:
    size_t m_begin = 0, m_end = 0, m_current = 0;
};

struct Data
{
    MemoryDataSource rows{reportFields};
    LabelSlice labels;
};

void generate(Data &data, int groups, int labelCount)
{
    QRandomGenerator random(8266);
    const QDateTime start(QDate(2024, 3, 1), QTime(7, 30));
    size_t label = 0;
    for (int g = 0; g < groups; ++g) {
        data.labels.start.push_back(label);
        const int count = g + 1 == groups ? labelCount - int(label)
                                          : int(random.bounded(2 * labelCount / groups + 1));
        double weight = 0;
        for (int k = 0; k < std::max(count, 0) && int(label) < labelCount; ++k, ++label) {
            const double peso = 5 + random.bounded(4000) / 100.0;
            weight += peso;
            data.labels.labels.push_back({qint64(700000 + label), peso});
        }
        const double previous = weight + random.bounded(2000) / 10.0 - 100;
        const double unitValue = 10 + random.bounded(5000) / 100.0;
        data.rows.addRow({QStringLiteral("QUELA"),
                          120,
                          QDate(2024, 3, 1),
                          start,
                          start.addSecs(36000),
                          3,
                          1,
                          QStringLiteral("Finalizado"),
                          QStringLiteral("3 - Câmara Fria"),
                          50000 + g,
                          1000 + g,
                          9000 + g,
                          70000 + g,
                          QStringLiteral("PRODUTO CONGELADO %1 KG").arg(g, 5, 10, QChar('0')),
                          previous,
                          count + 3,
                          weight,
                          count,
                          weight - previous,
                          -3,
                          start,
                          QVariant(),
                          unitValue,
                          previous * unitValue,
                          weight * unitValue,
                          (weight - previous) * unitValue});
    }
    data.labels.start.push_back(label);
}

// The layout with unit value and value totals, band by band.
struct Layout
{
    Report report;
    Pipeline rows{nullptr, QStringLiteral("PipelineRelatorio")};
    Pipeline labels{nullptr, QStringLiteral("PipelineCaixas")};

    explicit Layout(Data &data)
    {
        rows.setSource(&data.rows);
        labels.setSource(&data.labels);
        report.setPipeline(&rows);
        report.setPaperSize(QSizeF(210.079, 296.863));
        report.setOrientation(Orientation::Landscape);
        report.setMargins({6.35, 8.89, 6.35, 6.35});
        const double width = report.printableWidth();
        const Font italic8{"Arial", 8, Font::Italic};
        const Font bold8{"Arial", 8, Font::Bold};
        const Font regular8{"Arial", 8};
        const Font bold7{"Arial", 7, Font::Bold};
        const Font regular7{"Arial", 7};
        const Font regular9{"Arial", 9};
        using Edge = LineElement::Edge;

        Band &header = report.pageHeader();
        header.setHeight(44.715);
        header.addLabel("Sumário de Inventário", QRectF(150, 3.7, 133.1, 6),
                        Font{"Arial", 14, Font::Bold}, Align::Right);
        header.addLine(QRectF(0, 10.6, width, 1), Edge::Top, 0.75);
        auto caption = [&](const QString &text, double right, double y) {
            header.addLabel(text, QRectF(right - 40, y, 40, 3.5), italic8, Align::Right);
        };
        auto value = [&](const QString &field, double x, double y, const QString &format = {}) {
            header.addField(field, QRectF(x, y, 45, 3.5), italic8, Align::Left, format);
        };
        caption("Inventário:", 18.3, 12.2);
        value("ID_INVENTARIO", 18.3, 12.2);
        caption("Data:", 47.9, 12.2);
        value("DATA", 47.9, 12.2, "dd/mm/yyyy");
        caption("Data Início Contagem:", 255.1, 12.2);
        value("DATA_INICIO_CONTAGEM", 255.1, 12.2, "dd/mm/yyyy hh:mm");
        caption("Situação:", 18.3, 16);
        value("DESCRICAO_SITUACAO", 18.3, 16);
        caption("Data Fim Contagem:", 255.1, 16);
        value("DATA_FIM_CONTAGEM", 255.1, 16, "dd/mm/yyyy hh:mm");
        caption("Almoxarifado:", 18.3, 20.1);
        value("ALMOXARIFADO", 18.3, 20.1);
        caption("Data Base:", 18.3, 30.7);
        value("DATA_BASE_ESTOQUE", 18.3, 30.7, "dd/mm/yyyy");
        const double groupLeft[] = {113.5, 170.6, 227.8};
        const double groupRight[] = {170.9, 228.0, 284.4};
        const char *groupNames[] = {"Saldo Anterior", "Etiquetas Lidas", "Variação"};
        for (int i = 0; i < 3; ++i) {
            const QRectF box(groupLeft[i] - 6.35, 31.5, groupRight[i] - groupLeft[i], 13.2);
            header.addRect(box, 0.75);
            header.addLabel(groupNames[i], QRectF(box.x(), 34.4, box.width(), 3.5), bold8,
                            Align::Center);
        }
        header.addLine(QRectF(0, 39.7, width, 1), Edge::Top, 0.75);
        header.addLabel("Produto", QRectF(3.1, 40.5, 9.9, 3.5), regular8, Align::Right);
        header.addLabel("Descrição", QRectF(14.3, 40.5, 40, 3.5), regular8);
        header.addLine(QRectF(0, 44.5, width, 1), Edge::Top, 0.75);

        struct Column
        {
            const char *heading, *field, *format;
            double left, right;
            bool total;
        };
        const Column columns[] = {
            {"Valor Un.", "VALOR_UNITARIO", "#,0.00;-#,0.00", 97.1, 111.9, false},
            {"Qtde", "SALDO_ANTERIOR_UN", "#,0;-#,0", 115.4, 125.7, true},
            {"Peso", "SALDO_ANTERIOR_KG", "#,0.000;-#,0.000", 129.4, 148.2, true},
            {"Valor Total", "VALOR_TOTAL_ANTERIOR", "#,0.00;-#,0.00", 150.0, 168.8, true},
            {"Qtde", "CONTAGEM_UN", "#,0;-#,0", 173.3, 183.6, true},
            {"Peso", "CONTAGEM_KG", "#,0.000;-#,0.000", 187.0, 205.8, true},
            {"Valor Total", "VALOR_TOTAL_OONTAGEM", "#,0.00;-#,0.00", 207.7, 226.5, true},
            {"Qtde", "DIVERGENCIA_UN", "#,0;-#,0", 230.7, 241.0, true},
            {"Peso", "DIVERGENCIA_KG", "#,0.000;-#,0.000", 243.9, 262.7, true},
            {"Valor Total", "VALOR_TOTAL_DIVERGENCIA", "#,0.00;-#,0.00", 264.1, 282.3, true}};

        Band &detail = report.detail();
        detail.setHeight(4.498);
        detail.addField("CODIGO_PRODUTO", QRectF(0, 0.8, 13.0, 3.4), bold7, Align::Right);
        detail.addField("DESCRICAO", QRectF(14.3, 0.8, 79.1, 3.4), bold7);
        Band &summary = report.summary();
        summary.setHeight(7.144);
        summary.addLine(QRectF(0, 0, width, 1), Edge::Top, 0.75);
        summary.addLine(QRectF(0, 5.6, width, 1), Edge::Top, 0.75);
        for (const Column &c : columns) {
            const QRectF box(c.left, 0.8, c.right - c.left, 3.4);
            header.addLabel(c.heading, QRectF(c.left, 40.5, c.right - c.left, 3.5), regular8,
                            Align::Right);
            detail.addField(c.field, box, regular7, Align::Right, c.format);
            if (c.total) {
                summary.addSum(c.field, QRectF(c.left, 1.3, c.right - c.left, 3.5), bold8,
                               Align::Right, c.format);
            }
        }

        Group &product = report.addGroup("ID_INVENTARIO_PRODUTO");
        product.footer().setHeight(3.969);
        SubReport &list = product.footer().addSubReport(&labels, 0.3);
        list.setColumns({0, 32.896, 65.791, 98.687, 131.582, 164.478}, 32.896);
        list.title().setHeight(0.529);
        list.title().addLine(QRectF(0, 0, width, 0.529), Edge::Top, 0.5);
        list.detail().setHeight(3.704);
        list.detail().addField("NUMERO_CAIXA", QRectF(0.5, 0, 19.6, 3.704), regular7);
        list.detail().addField("PESO", QRectF(20.6, 0, 11.2, 3.704), regular7, Align::Right,
                               "#,0.00");
        list.detail().addLine(QRectF(0, 0, 32.896, 3.704), Edge::Right, 0.5);
        list.summary().setHeight(2.646);
        list.summary().addLine(QRectF(0, 0, width, 2.646), Edge::Top, 0.5);
        product.footer().beforePrint = [this, &data](Band &) {
            data.labels.select(int(rows.value(QStringLiteral("ID_INVENTARIO_PRODUTO")).toInt()) -
                               50000);
        };

        Band &footer = report.pageFooter();
        footer.setHeight(5.027);
        footer.addLine(QRectF(0, 0, width, 1), Edge::Top, 0.5);
        footer.addLabel("MORVELIX Software", QRectF(0, 0.5, 60, 4), regular9);
        footer.addLabel("Usuário:", QRectF(60, 0.5, 28.1, 4), regular9, Align::Right);
        footer.addField("USUARIO", QRectF(88.1, 0.5, 10, 4), regular9).setAutoSize(true);
        footer.addLabel("Emissão:", QRectF(224.1 - 6.35, 0.5, 15, 4), regular9);
        footer.addSystemVariable(TextElement::Source::PrintDate, QRectF(239.4 - 6.35, 0.5, 20, 4),
                                 regular9);
        footer.addLabel("Página:", QRectF(264.6 - 6.35, 0.5, 12, 4), regular9);
        footer.addSystemVariable(TextElement::Source::PageNumber, QRectF(270 - 6.35, 0.5, 12.6, 4),
                                 regular9, Align::Right);
    }
};

double elapsedMs(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// Processor time of the process, beside the wall times: on a busy machine it shows what the
// work itself costs.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The Screen run of a preview shown in a viewer, until the viewer has painted the first page.
double screenFirstPage(Report &report, PageViewer &viewer)
{
    report.setDeviceType(report::Device::Screen);
    QElapsedTimer timer;
    timer.start();
    report.print();
    viewer.viewport()->repaint();
    const double ms = elapsedMs(timer);
    if (viewer.absolutePageNo() != 1)
        std::fprintf(stderr, "the viewer showed nothing\n");
    return ms;
}

double paintFloor(Report &report, const QString &file)
{
    const Document &document = report.document();
    QElapsedTimer timer;
    timer.start();
    QPdfWriter writer(file);
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
    writer.setResolution(1200);
    writer.setPageLayout(pageLayout(report));
    QPainter painter(&writer);
    PagePainter pagePainter(document.fonts);
    const double dotsPerMm = writer.logicalDpiX() / 25.4;
    for (size_t i = 0; i < document.pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        pagePainter.paint(painter, document.pages[i], dotsPerMm);
    }
    painter.end();
    return elapsedMs(timer);
}

// The preview window over a report whose pages are all produced, as once its background
// layout is done; the find box looks for the report's last box number, printed once, far from
// the first page. The page's picture is dropped before each run: a match usually lies on a page
// not yet seen.
class PreviewFind
{
public:
    PreviewFind(Report &report, const QString &box)
        : m_report(report), m_box(box), m_window(forms::createForm<forms::TF_Preview>())
    {
        m_window->resize(1280, 900);
        m_window->ppViewer1->setReport(&report);
        m_window->show();
        report.setDeviceType(report::Device::Screen);
        report.print();
        m_pages = report.pageCount();
        QCoreApplication::processEvents();
        m_window->FindBox1->open();
    }

    void run()
    {
        forms::FindBox &box = *m_window->FindBox1;
        report::PageViewer &viewer = *m_window->ppViewer1;
        box.edtLocalizar->clear();
        viewer.firstPage();
        viewer.setPageColor(viewer.pageColor()); // drops the pictures
        QElapsedTimer timer;
        timer.start();
        box.edtLocalizar->setText(m_box);
        viewer.viewport()->repaint();
        m_answers.push_back(elapsedMs(timer));
        if (box.matchCount() != 1 || viewer.absolutePageNo() == 1)
            std::fprintf(stderr, "the find did not turn to the page of the box\n");

        TextFinder finder;
        finder.setText(m_box);
        std::vector<TextFinder::Match> matches;
        timer.restart();
        finder.findIn(m_report.document().pages, 0, m_pages, matches);
        m_scans.push_back(elapsedMs(timer));
    }

    int pages() const { return m_pages; }
    double answerMs() const { return median(m_answers); } // typed until shown
    double scanMs() const { return median(m_scans); }     // the search alone
    QString count() const { return m_window->FindBox1->L_Ocorrencias->text(); }

private:
    Report &m_report;
    QString m_box;
    std::unique_ptr<forms::TF_Preview> m_window;
    int m_pages = 0;
    std::vector<double> m_answers, m_scans;
};

// Every page's content stream, compressed by each candidate library and level: milliseconds
// and megabytes for each.
void compareDeflate(Report &report)
{
    const Document &document = report.document();
    PdfFonts fonts;
    fonts.update(document.fonts);
    PdfPageEncoder encoder(document.paperSize.height());
    std::vector<std::string> streams;
    size_t raw = 0;
    for (const Page &page : document.pages) {
        streams.push_back(encoder.encode(page, fonts.uses()));
        raw += streams.back().size();
    }
    std::printf("figure deflate_input_mb %.2f MB\n", raw / 1048576.0);
    for (int level : {1, 6}) {
        QElapsedTimer timer;
        timer.start();
        size_t zlibBytes = 0;
        for (const std::string &stream : streams) {
            uLongf size = compressBound(uLong(stream.size()));
            std::string out(size, '\0');
            compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                      reinterpret_cast<const Bytef *>(stream.data()), uLong(stream.size()), level);
            zlibBytes += size;
        }
        const double zlibMs = elapsedMs(timer);
        timer.restart();
        size_t libdeflateBytes = 0;
        libdeflate_compressor *compressor = libdeflate_alloc_compressor(level);
        for (const std::string &stream : streams) {
            std::string out(libdeflate_zlib_compress_bound(compressor, stream.size()), '\0');
            libdeflateBytes += libdeflate_zlib_compress(compressor, stream.data(), stream.size(),
                                                        out.data(), out.size());
        }
        libdeflate_free_compressor(compressor);
        const double libdeflateMs = elapsedMs(timer);
        std::printf("figure deflate_zlib_%d_ms %.1f ms\n", level, zlibMs);
        std::printf("figure deflate_zlib_%d_mb %.2f MB\n", level, zlibBytes / 1048576.0);
        std::printf("figure deflate_libdeflate_%d_ms %.1f ms\n", level, libdeflateMs);
        std::printf("figure deflate_libdeflate_%d_mb %.2f MB\n", level,
                    libdeflateBytes / 1048576.0);
    }
}

double residentMb()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    base::useLocaleSeparators(QStringLiteral("pt_BR"));
    report::SpareBlocks spareBlocks; // as the plug-in's context keeps them
    report::SpareBlocks::install(&spareBlocks);
    const int groups = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int labelCount = argc > 2 ? std::atoi(argv[2]) : 400000;
    QTemporaryDir dir;
    const QString pdf = argc > 3 ? QString::fromLocal8Bit(argv[3]) : dir.filePath("report.pdf");

    Data small;
    generate(small, 50, 4000);
    Layout smallLayout(small);
    Data big;
    generate(big, groups, labelCount);
    Layout bigLayout(big);

    // Screen: first page of a 20-page report and of the big one, alternating, each in its own
    // preview window.
    PageViewer smallViewer;
    PageViewer bigViewer;
    for (PageViewer *viewer : {&smallViewer, &bigViewer}) {
        viewer->resize(1280, 900);
        viewer->show();
    }
    smallViewer.setReport(&smallLayout.report);
    bigViewer.setReport(&bigLayout.report);
    QCoreApplication::processEvents(); // the windows are exposed: repaint() paints
    std::vector<double> smallRuns, bigRuns;
    screenFirstPage(smallLayout.report, smallViewer); // warms fonts and caches
    for (int i = 0; i < 11; ++i) {
        smallRuns.push_back(screenFirstPage(smallLayout.report, smallViewer));
        bigRuns.push_back(screenFirstPage(bigLayout.report, bigViewer));
    }
    const int smallPages = smallLayout.report.pageCount();

    // Display lists only; the first run also takes its memory from the system.
    std::vector<double> layoutRuns, layoutCpu;
    int pages = 0;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = cpuMs();
        bigLayout.report.regenerate();
        pages = bigLayout.report.pageCount();
        layoutRuns.push_back(elapsedMs(timer));
        layoutCpu.push_back(cpuMs() - cpu);
    }
    const double layoutFirstMs = layoutRuns.front();
    const double layoutMs = median(layoutRuns);
    const double layoutCpuMs = median(layoutCpu);

    // Preview of every page: what a viewer holds after the user went to the last page.
    bigLayout.report.setDeviceType(report::Device::Screen);
    bigLayout.report.print();
    bigViewer.lastPage();
    bigViewer.viewport()->repaint();
    const double previewMb = residentMb();

    // PDF: the painting floor (lists already built) and the whole PDFFile run, in three
    // adjacent pairs. The speed of this machine drifts by tens of percent over minutes, so the
    // ratio is taken within each pair and the median pair counts.
    bigLayout.report.setDeviceType(report::Device::PDFFile);
    bigLayout.report.setOutputFileName(pdf);
    std::vector<double> floors, floorsCpu, totals, totalsCpu, ratios, ratiosCpu;
    std::vector<double> directs, directRatios;
    for (int i = 0; i < 3; ++i) {
        bigLayout.report.pageCount();
        double cpu = cpuMs();
        floors.push_back(paintFloor(bigLayout.report, pdf));
        floorsCpu.push_back(cpuMs() - cpu);
        QElapsedTimer timer;
        timer.start();
        writePdf(bigLayout.report, pdf, PrintRun::Cached);
        directs.push_back(elapsedMs(timer));
        directRatios.push_back(directs.back() / floors.back());
        timer.restart();
        cpu = cpuMs();
        bigLayout.report.print();
        totals.push_back(elapsedMs(timer));
        totalsCpu.push_back(cpuMs() - cpu);
        ratios.push_back(totals.back() / floors.back());
        ratiosCpu.push_back(totalsCpu.back() / floorsCpu.back());
    }

    // Find: 20 pages and about 1,500 (three quarters of the big report's product lines).
    Data findData;
    generate(findData, groups * 3 / 4, labelCount * 3 / 4);
    Layout findLayout(findData);
    const auto lastBox = [](const Data &data) { return data.labels.labels.back()[0].toString(); };
    PreviewFind findSmall(smallLayout.report, lastBox(small));
    PreviewFind findBig(findLayout.report, lastBox(findData));
    findSmall.run(); // warms fonts and caches
    for (int i = 0; i < 11; ++i) {
        findSmall.run();
        findBig.run();
    }

    bigLayout.report.pageCount();
    compareDeflate(bigLayout.report);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("figure report_pages %d pages\n", pages);
    std::printf("figure layout_first_run_ms %.1f ms\n", layoutFirstMs);
    std::printf("figure layout_ms %.1f ms\n", layoutMs);
    std::printf("figure layout_cpu_ms %.1f ms\n", layoutCpuMs);
    std::printf("figure layout_pages_per_s %.0f pages/s\n", pages / (layoutMs / 1000));
    std::printf("figure layout_best_pages_per_s %.0f pages/s\n",
                pages / (*std::min_element(layoutRuns.begin() + 1, layoutRuns.end()) / 1000));
    std::printf("figure layout_cpu_pages_per_s %.0f pages/s\n", pages / (layoutCpuMs / 1000));
    std::printf("figure pdf_paint_floor_ms %.1f ms\n", median(floors));
    std::printf("figure pdf_total_ms %.1f ms\n", median(totals));
    std::printf("ratio pdf_total_vs_paint_floor %.3f\n", median(ratios));
    std::printf("figure pdf_paint_floor_cpu_ms %.1f ms\n", median(floorsCpu));
    std::printf("figure pdf_total_cpu_ms %.1f ms\n", median(totalsCpu));
    std::printf("ratio pdf_total_vs_paint_floor_cpu %.3f\n", median(ratiosCpu));
    std::printf("figure pdf_direct_ms %.1f ms\n", median(directs));
    std::printf("ratio pdf_direct_vs_qt_paint %.3f\n", median(directRatios));
    std::printf("figure pdf_size_mb %.1f MB\n", QFile(pdf).size() / (1024.0 * 1024.0));
    std::printf("figure screen_first_page_ms %.2f ms\n", median(bigRuns));
    std::printf("figure screen_first_page_20_ms %.2f ms\n", median(smallRuns));
    std::printf("figure screen_small_report_pages %d pages\n", smallPages);
    std::printf("ratio screen_first_page_vs_20_pages %.3f\n", median(bigRuns) / median(smallRuns));
    std::printf("figure preview_rss_mb %.1f MB\n", previewMb);
    std::printf("figure preview_find_pages %d pages\n", findBig.pages());
    std::printf("figure preview_find_count \"%s\" (the last box number)\n",
                qPrintable(findBig.count()));
    std::printf("figure preview_find_ms %.2f ms\n", findBig.answerMs());
    std::printf("figure preview_find_20_ms %.2f ms\n", findSmall.answerMs());
    std::printf("ratio preview_find_1500_vs_20_pages %.3f\n",
                findBig.answerMs() / findSmall.answerMs());
    std::printf("figure preview_find_scan_ms %.2f ms\n", findBig.scanMs());
    std::printf("figure preview_find_scan_20_ms %.3f ms\n", findSmall.scanMs());
    std::printf("figure peak_rss_mb %.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
