/*
 * Fills a host database with invented but consistent stock data, repeatable for a given seed and
 * options. The generator writes the fixed rows and products first, then the inventories with their
 * lines, the labels read on those lines, the earlier balances and last the price and cost
 * histories. Later steps use what earlier ones leave in memory: lines point at products, and
 * balances start from the label counts. One random stream feeds all steps, so an added or moved
 * draw changes everything generated after it. Creating a whole file wraps this in a transaction
 * and deletes the file if anything fails.
 */
#include "SampleData.h"

#include "HostSchema.h"
#include "Stmt.h"
#include "db/DbError.h"
#include "db/DbTypes.h"
#include "db/sqlite/PageChecksums.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace hostdb {

namespace {

// splitmix64: small, fast and the same on every platform, unlike the standard distributions.
class Random
{
public:
    // The seed is the whole state: equal seeds give equal sequences.
    explicit Random(quint64 seed) : m_state(seed) {}

    quint64 next()
    {
        quint64 z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double uniform(double low, double high)
    {
        // Dropping 11 of the 64 bits leaves 53, as many as a double holds exactly; the factor
        // 2^-53 then scales them to 0 or more and below 1.
        return low + (high - low) * double(next() >> 11) * 0x1.0p-53;
    }
    // The bound must be above zero, since the remainder of a division by zero is undefined.
    int below(int bound) { return int(next() % quint64(bound)); }
    // Both ends are included: between(-3, 3) calls below(7) and yields -3 to 3.
    int between(int low, int high) { return low + below(high - low + 1); }

private:
    quint64 m_state;
};

double round3(double v)
{
    // Three decimals, used for weights in kg; halves round away from zero.
    return std::round(v * 1000.0) / 1000.0;
}

double round4(double v)
{
    // Four decimals, used for costs and prices.
    return std::round(v * 10000.0) / 10000.0;
}

double days(int year, int month, int day, int hour = 0, int minute = 0)
{
    // Every date in the sample goes through here, so all tables hold the same day-number form.
    return db::dateTimeToDays(QDateTime(QDate(year, month, day), QTime(hour, minute)));
}

struct Company
{
    int code;
    const char *name;
};
constexpr Company kCompanies[] = {
    {1, "Frigorífico Quela Ltda"},
    {2, "Quela Alimentos do Sul S.A."},
    {3, "Café União"},
};

struct Store
{
    int code;
    const char *name;
    // A code from kCompanies; writeHistories stores it beside the store's own code.
    int company;
};
constexpr Store kStores[] = {
    {1, "Câmara Fria Central", 1},
    {2, "Expedição Matriz", 1},
    {3, "Câmara de Congelados", 2},
    {4, "Depósito Café União", 3},
};

struct PriceTable
{
    // The value that price items and the company parameters refer to, not the number below.
    int key;
    int number;
    const char *description;
    // Only stored: a cancelled table gets its prices like the others.
    int cancelled;
    double markup; // over the product's base cost
};
constexpr PriceTable kPriceTables[] = {
    {1, 10, "Tabela Estoque Matriz", 0, 1.30},
    {2, 20, "Tabela Atacado Sudeste", 0, 1.45},
    {3, 30, "Tabela Estoque 2023", 1, 1.20},
    {4, 40, "Tabela Estoque Congelados", 0, 1.35},
};

struct ErrorMessage
{
    // Plain ASCII, read as Latin-1; the three texts hold accents and are read as UTF-8.
    const char *code;
    const char *text;
    const char *spanish;
    const char *english;
};
constexpr ErrorMessage kErrorMessages[] = {
    {"ORA-00001", "Registro já cadastrado!", "¡Registro ya registrado!", "Record already exists!"},
    {"ORA-01400", "Campo obrigatório não informado!", "¡Campo obligatorio no informado!",
     "A required field is missing!"},
    {"ORA-01017", "Usuário ou senha inválidos!", "¡Usuario o contraseña no válidos!",
     "Invalid user name or password!"},
    {"ORA-02291", "Registro relacionado não encontrado!", "¡Registro relacionado no encontrado!",
     "Related record not found!"},
    {"ORA-02292", "Este registro possui dependentes e não pode ser excluído!",
     "¡Este registro tiene dependientes y no puede ser eliminado!",
     "This record has dependent records and cannot be deleted!"},
    {"ORA-20100", "Inventário já finalizado: não é possível alterar a contagem!",
     "Inventario ya finalizado: ¡no es posible cambiar el recuento!",
     "Inventory already finished: the count cannot be changed!"},
    {"ORA-00054",
     "O inventário está sendo atualizado por outro usuário. Aguarde alguns instantes e tente "
     "novamente.",
     "Otro usuario está actualizando el inventario. Espere unos instantes e inténtelo de nuevo.",
     "Another user is updating the inventory. Wait a few moments and try again."},
};

struct Inventory
{
    // Also the leading part of the line ids, so it must be unique.
    int id;
    // A code from kStores.
    int store;
    int situacao; // 0 Pendente, 1 Iniciado, 2 Finalizado
    double data;
    // An empty date is written as NULL.
    std::optional<double> inicio;
    std::optional<double> fim;
    std::optional<double> base;
    int labelShare;  // percent of the labels read
    int productStep; // every n-th product has a line; 0: none
    int maxLines;    // 0: no limit
};

// Built on the first call and kept until the program ends, because each Line points at an entry.
// The label shares add up to 100 (55 + 20 + 15 + 10), so a changed share alters what is left for
// the last counted inventory.
const std::vector<Inventory> &inventories()
{
    static const std::vector<Inventory> list = {
        {1, 1, 2, days(2024, 3, 1), days(2024, 3, 1, 6, 30), days(2024, 3, 1, 18, 10),
         days(2024, 2, 29, 22, 0), 55, 1, 0},
        // No stock base date: valued at the end of counting.
        {2, 2, 2, days(2024, 3, 15), days(2024, 3, 15, 7, 0), days(2024, 3, 15, 16, 45),
         std::nullopt, 20, 2, 0},
        {3, 3, 1, days(2024, 4, 2), days(2024, 4, 2, 8, 0), std::nullopt, days(2024, 4, 1), 15, 3,
         0},
        {4, 1, 0, days(2024, 5, 2), std::nullopt, std::nullopt, days(2024, 5, 1), 0, 4, 0},
        {5, 4, 2, days(2024, 2, 10), days(2024, 2, 10, 9, 0), days(2024, 2, 10, 12, 30),
         days(2024, 2, 9), 10, 1, 40},
        // Without lines, older than 4: their stock preparation fails. 6 meets inconsistencies
        // of the online accounting, 7 is held by another session.
        {6, 2, 2, days(2024, 4, 15), days(2024, 4, 15, 7, 0), days(2024, 4, 15, 15, 20),
         days(2024, 4, 14, 22, 0), 0, 0, 0},
        {7, 1, 1, days(2024, 4, 22), days(2024, 4, 22, 6, 45), std::nullopt, days(2024, 4, 21), 0,
         0, 0},
    };
    return list;
}

const char *const kCuts[] = {
    "Picanha Bovina",     "Alcatra Bovina",     "Contrafilé Bovino", "Fraldinha Bovina",
    "Maminha Bovina",     "Cupim Bovino",       "Costela Bovina",    "Acém Bovino",
    "Patinho Bovino",     "Coxão Mole Bovino",  "Coxão Duro Bovino", "Lagarto Bovino",
    "Músculo Bovino",     "Filé Mignon Bovino", "Paleta Bovina",     "Fígado Bovino",
    "Carne Moída Bovina", "Lombo Suíno",        "Pernil Suíno",      "Bisteca Suína",
    "Costelinha Suína",   "Panceta Suína",      "Linguiça Toscana",  "Linguiça Calabresa",
    "Peito de Frango",    "Coxa e Sobrecoxa",   "Asa de Frango",     "Coração de Frango",
};
const char *const kStates[] = {"Resf.", "Cong."};
struct Packing
{
    const char *name;
    double boxKg;
};
constexpr Packing kPackings[] = {
    {"Cx 10 kg", 10}, {"Cx 15 kg", 15}, {"Cx 20 kg", 20},     {"Cx 25 kg", 25},
    {"Vácuo", 18},    {"Peça", 22},     {"Bandeja 1 kg", 12}, {"Granel", 28},
};
constexpr int kCutCount = int(std::size(kCuts));
constexpr int kStateCount = int(std::size(kStates));
constexpr int kPackingCount = int(std::size(kPackings));

struct Product
{
    qint64 key;      // SEQUENCIAL_PRODUTO
    qint64 code;     // CODIGO_PRODUTO
    qint64 material; // CODIGO_MATERIAL
    QString description;
    double boxKg;
    double baseCost; // per kg
};

Product makeProduct(int index, Random &random)
{
    // Every cut in every packing before the descriptions repeat with a "Tipo" suffix; the state
    // alternates with the packing so that both show up early.
    const int combination = index % (kCutCount * kPackingCount * kStateCount);
    // Index 30 is cut 2, packing 1 and state 1: "Contrafilé Bovino Cong. Cx 15 kg". The packing
    // advances once per 28 cuts.
    const int packingIndex = (combination / kCutCount) % kPackingCount;
    // After 28 * 8 = 224 products the packings start over with the states swapped: index 0 is
    // "Resf." and index 224 the same cut and packing in "Cong.".
    const int stateIndex = (packingIndex + combination / (kCutCount * kPackingCount)) % kStateCount;
    const Packing &packing = kPackings[packingIndex];
    QString description =
        QStringLiteral("%1 %2 %3")
            .arg(QString::fromUtf8(kCuts[combination % kCutCount]),
                 QString::fromUtf8(kStates[stateIndex]), QString::fromUtf8(packing.name));
    // The 448 combinations are used up at index 448, which becomes round 1 and gets " Tipo 2".
    const int round = index / (kCutCount * kStateCount * kPackingCount);
    if (round > 0)
        description += QStringLiteral(" Tipo %1").arg(round + 1);
    // Braces evaluate their values from left to right, so the box weight is drawn before the cost;
    // in a plain function call that order would not be fixed.
    return {index + 1,
            100001 + index,
            500001 + index,
            description,
            round3(packing.boxKg * random.uniform(0.9, 1.1)),
            round4(random.uniform(12.0, 85.0))};
}

// One product on one inventory's count sheet. Both pointers are borrowed, from inventories() and
// from the generator's product list.
struct Line
{
    qint64 id;
    const Inventory *inventory;
    const Product *product;
    // Raised by writeLabels and read by writeBalances, which must therefore run later.
    int labels = 0;
};

class Generator
{
public:
    Generator(sqlite3 *db, const SampleOptions &options)
        : m_db(db), m_options(options), m_random(options.seed)
    {}

    void run()
    {
        // The order carries meaning: lines need the products, labels need the lines, and balances
        // need the finished label counts.
        writeFixedRows();
        writeProducts();
        writeInventories();
        writeLabels();
        writeBalances();
        writeHistories();
    }

private:
    void writeFixedRows()
    {
        Stmt company(m_db, "INSERT INTO QUELA_FIS__EMPRESA VALUES (?1, ?2)");
        for (const Company &c : kCompanies)
            company.bind(1, c.code).bind(2, QString::fromUtf8(c.name)).run();

        Stmt store(m_db, "INSERT INTO QUELA_MAT__ALMOXARIFADO VALUES (?1, ?2, ?3)");
        for (const Store &s : kStores)
            store.bind(1, s.code).bind(2, QString::fromUtf8(s.name)).bind(3, s.company).run();

        Stmt table(m_db, "INSERT INTO QUELA_VEN__TABELA_PRECO VALUES (?1, ?2, ?3, ?4)");
        for (const PriceTable &t : kPriceTables) {
            table.bind(1, t.key).bind(2, t.number).bind(3, QString::fromUtf8(t.description));
            table.bind(4, t.cancelled).run();
        }
        // Company 3 has no default stock price table.
        exec(m_db, "INSERT INTO QUELA_VEN__PARAMETROS VALUES (1, 1), (2, 4)");

        Stmt message(m_db, "INSERT INTO QUELA__ERRO_MENSAGEM VALUES (?1, ?2)");
        Stmt translation(m_db, "INSERT INTO QUELA__ERRO_MENSAGEM_IDIOMA VALUES (?1, ?2, ?3)");
        for (const ErrorMessage &m : kErrorMessages) {
            const QString code = QString::fromLatin1(m.code);
            message.bind(1, code).bind(2, QString::fromUtf8(m.text)).run();
            // Language 2 is Spanish and 3 is English; the Portuguese text stays in the main
            // message table.
            translation.bind(1, code).bind(2, 2).bind(3, QString::fromUtf8(m.spanish)).run();
            translation.bind(1, code).bind(2, 3).bind(3, QString::fromUtf8(m.english)).run();
        }

        // All three rows belong to inventory 6, the one meant to meet inconsistencies.
        Stmt pending(m_db, "INSERT INTO QUELA_PCP__INVENTARIO_CTB_ONLINE VALUES "
                           "(6, ?1, ?2, ?3, ?4, ?5, ?6)");
        pending.bind(1, 1).bind(2, days(2024, 3, 1)).bind(3, 184223);
        pending.bind(4, QStringLiteral("NF Entrada")).bind(5, QStringLiteral("NF 48213/1"));
        pending
            .bind(6, QStringLiteral("Conta contábil de estoque não cadastrada para o "
                                    "almoxarifado 1 - Câmara Fria Central."))
            .run();
        pending.bind(1, 1).bind(2, days(2024, 3, 1)).bind(3, 184230);
        pending.bind(4, QStringLiteral("Ajuste Inventário")).bind(5, QStringLiteral("INV 1"));
        pending
            .bind(6, QStringLiteral("Lançamento sem centro de custo: o ajuste de inventário "
                                    "precisa de um centro de custo ativo."))
            .run();
        pending.bind(1, 2).bind(2, days(2024, 2, 28)).bind(3, 90017);
        pending.bind(4, QStringLiteral("NF Saída")).bind(5, QStringLiteral("NF 7781/2"));
        // Twelve repeats of 26 characters less the final space make a text of 311 characters, far
        // longer than the other two.
        pending.bind(6, QStringLiteral("Período contábil fechado. ").repeated(12).trimmed()).run();
        // Marks inventory 7 as held by another session.
        exec(m_db, "INSERT INTO QUELA_PCP__INVENTARIO_BLOQUEIO VALUES (7)");
    }

    void writeProducts()
    {
        Stmt insert(m_db, "INSERT INTO QUELA_VEN__PRODUTO VALUES (?1, ?2, ?3, ?4)");
        // The list is filled completely before any Line takes a pointer into it; adding products
        // later could move them and leave those pointers dangling.
        m_products.reserve(m_options.products);
        for (int i = 0; i < m_options.products; ++i) {
            m_products.push_back(makeProduct(i, m_random));
            const Product &p = m_products.back();
            insert.bind(1, p.key).bind(2, p.code).bind(3, p.material).bind(4, p.description).run();
        }
    }

    void writeInventories()
    {
        Stmt header(m_db, "INSERT INTO QUELA_PCP__INVENTARIO VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        Stmt line(m_db, "INSERT INTO QUELA_PCP__INVENTARIO_PRODUTO VALUES (?1, ?2, ?3)");
        // Binds NULL instead of skipping the parameter, so that the reused statement gets a value
        // for each date in each row.
        auto bindDate = [](Stmt &s, int index, const std::optional<double> &date) {
            if (date)
                s.bind(index, *date);
            else
                s.bindNull(index);
        };
        for (const Inventory &inv : inventories()) {
            header.bind(1, inv.id).bind(2, inv.data);
            bindDate(header, 3, inv.inicio);
            bindDate(header, 4, inv.fim);
            bindDate(header, 5, inv.base);
            header.bind(6, inv.situacao).bind(7, inv.store).run();
            int lines = 0;
            // A step of 0 must be caught here: it means no lines, and adding 0 to i would
            // otherwise loop forever.
            for (int i = 0; inv.productStep > 0 && i < int(m_products.size());
                 i += inv.productStep) {
                // Only inventory 5 sets a limit, and stops after 40 lines.
                if (inv.maxLines && lines == inv.maxLines)
                    break;
                // Keeps ids unique across inventories and tells where they belong: the third line
                // of inventory 5 is 500000003. The widening to qint64 comes first, as larger
                // inventory ids would overflow an int.
                const qint64 id = qint64(inv.id) * 100000000 + (++lines);
                m_lines.push_back({id, &inv, &m_products[i]});
                line.bind(1, id).bind(2, inv.id).bind(3, m_products[i].key).run();
            }
        }
    }

    void writeLabels()
    {
        Stmt label(m_db, "INSERT INTO QUELA_PCP__LOTE_ENTRADA_DTBASE VALUES (?1, ?2, ?3, ?4)");
        Stmt read(m_db, "INSERT INTO QUELA_PCP__INVENTARIO_CONTAGEM VALUES (?1, ?2)");
        // Runs on across the inventories, so each label belongs to a single reading.
        qint64 id = 0;
        int remaining = m_options.labels;
        // The last inventory with labels takes what the shares leave.
        const Inventory *lastCounted = nullptr;
        for (const Inventory &inv : inventories()) {
            if (inv.labelShare > 0)
                lastCounted = &inv;
        }
        for (const Inventory &inv : inventories()) {
            // Every thirteenth line finds nothing in the counting.
            std::vector<Line *> lines;
            int position = 0;
            for (Line &l : m_lines) {
                if (l.inventory == &inv && ++position % 13 != 0)
                    lines.push_back(&l);
            }
            const bool last = &inv == lastCounted;
            // Division rounds down and the last counted inventory absorbs the difference: 101
            // labels give 55, 20 and 15, leaving 11. The product is computed in 64 bits because
            // labels times share can exceed an int.
            int count = last ? remaining : int(qint64(m_options.labels) * inv.labelShare / 100);
            // Also keeps below() from being called with a bound of 0.
            if (lines.empty())
                count = 0;
            remaining -= count;
            for (int n = 0; n < count; ++n) {
                // Lines are drawn with repetition, so one may collect many labels and another
                // none.
                Line *l = lines[m_random.below(int(lines.size()))];
                ++l->labels;
                ++id;
                // Each label weighs within 8 percent of the product's usual box.
                const double weight = round3(l->product->boxKg * m_random.uniform(0.92, 1.08));
                label.bind(1, id).bind(2, 1000000 + id).bind(3, weight);
                label.bind(4, l->product->key).run();
                read.bind(1, l->id).bind(2, id).run();
            }
        }
    }

    // Roughly what was counted, as the stock said before counting; some lines have none.
    void writeBalances()
    {
        Stmt insert(m_db, "INSERT INTO QUELA_PCP__SALDO_ANTERIOR VALUES "
                          "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        int n = 0;
        for (const Line &l : m_lines) {
            ++n;
            // The earlier stock differs from the count by up to three units and is held at 0 or
            // above.
            int units = std::max(0, l.labels + m_random.between(-3, 3));
            // Without labels there is no count to start from. An inventory that reads no labels
            // gets ordinary stock of 5 to 60 units; an unread line in a counted one gets a small
            // remainder of 1 to 8.
            if (l.labels == 0)
                units =
                    l.inventory->labelShare == 0 ? m_random.between(5, 60) : m_random.between(1, 8);
            // Besides lines with no units, about one in ten is dropped at random.
            if (units == 0 || m_random.below(10) == 0)
                continue;
            // Every seventh line keeps its balance in two rows, as stock split over lots does.
            const int first = n % 7 == 0 ? units / 2 : units;
            // A split of 9 units gives rows of 4 and 5. A split of 1 gives 0 and 1, and the empty
            // part is skipped, as is the second part of an unsplit line.
            for (const int part : {first, units - first}) {
                if (part == 0)
                    continue;
                const Product &p = *l.product;
                insert.bind(1, l.inventory->id).bind(2, l.id).bind(3, p.code).bind(4, p.material);
                // The weight varies by up to 3 percent from units times box weight, drawn anew for
                // each row.
                insert.bind(5, p.key)
                    .bind(6, p.description)
                    .bind(7, round3(part * p.boxKg * m_random.uniform(0.97, 1.03)));
                insert.bind(8, part).run();
            }
        }
    }

    // Histories dated around the inventories, with a row after every valuation date; a few
    // products have none, so that the report shows a unit value of 0 for them.
    void writeHistories()
    {
        Stmt custo(m_db, "INSERT INTO QUELA_PCP__CUSTO_PRODUTO_HIST VALUES (?1, ?2, ?3, ?4)");
        Stmt medio(m_db, "INSERT INTO QUELA_MAT__CUSTO_MEDIO_HIST VALUES (?1, ?2, ?3, ?4)");
        Stmt preco(m_db, "INSERT INTO QUELA_VEN__PRECO_TABELA_ITEM VALUES (?1, ?2, ?3, ?4)");
        Stmt entrada(m_db, "INSERT INTO QUELA_MAT__ULTIMA_ENTRADA VALUES (?1, ?2, ?3, ?4, ?5)");
        const double costDates[] = {days(2023, 12, 20), days(2024, 2, 20), days(2024, 3, 10),
                                    days(2024, 6, 1)};
        const double averageDates[] = {days(2024, 1, 15), days(2024, 2, 25), days(2024, 3, 12)};
        const double priceDates[] = {days(2024, 1, 2), days(2024, 3, 5)};
        const double entryDates[] = {days(2024, 1, 20), days(2024, 2, 27)};

        // A product without gaps gets 16 production costs, 9 average costs, 8 prices and 8
        // entries, 41 rows in all. The gaps use different prime steps, so they seldom fall on the
        // same product.
        for (int i = 0; i < int(m_products.size()); ++i) {
            const Product &p = m_products[i];
            // Draws a new variation of up to 3 percent at each call, so two rows with the same
            // factor still differ.
            auto drift = [&](double factor) {
                return round4(p.baseCost * factor * m_random.uniform(0.97, 1.03));
            };
            // Indexes 22, 45, 68 and so on have no production cost.
            if (i % 23 != 22) {
                for (const Store &s : kStores) {
                    // Costs rise with the store code and by 0.02 per date: store 1 runs 0.98,
                    // 1.00, 1.02, 1.04 and store 4 starts at 1.07.
                    double factor = 0.95 + 0.03 * s.code;
                    for (const double date : costDates) {
                        custo.bind(1, p.key).bind(2, s.code).bind(3, date);
                        custo.bind(4, drift(factor)).run();
                        factor += 0.02;
                    }
                }
            }
            // Indexes 28, 57 and so on have no average cost in any company.
            if (i % 29 != 28) {
                for (const Company &c : kCompanies) {
                    for (const double date : averageDates) {
                        medio.bind(1, p.material).bind(2, c.code).bind(3, date);
                        medio.bind(4, drift(1.0)).run();
                    }
                }
            }
            for (const PriceTable &t : kPriceTables) {
                // Only price table 1 lacks these products; the other tables still price them.
                if (t.key == 1 && i % 31 == 30)
                    continue;
                for (const double date : priceDates) {
                    preco.bind(1, t.key).bind(2, p.key).bind(3, date);
                    preco.bind(4, round4(drift(t.markup))).run();
                }
            }
            // Indexes 36, 73 and so on have no last entry in any store.
            if (i % 37 != 36) {
                for (const Store &s : kStores) {
                    for (const double date : entryDates) {
                        entrada.bind(1, p.material).bind(2, s.company).bind(3, s.code);
                        entrada.bind(4, date).bind(5, drift(0.98)).run();
                    }
                }
            }
        }
    }

    sqlite3 *m_db;
    // A reference: the options must outlive the generator.
    const SampleOptions &m_options;
    Random m_random;
    std::vector<Product> m_products;
    std::vector<Line> m_lines;
};

} // namespace

void generateSample(sqlite3 *db, const SampleOptions &options)
{
    if (options.products < 0 || options.labels < 0)
        throw std::invalid_argument("the number of products and labels cannot be negative");
    // Without products there are no lines to read labels on, so the requested labels would
    // silently be missing. Zero of both is allowed and still writes the fixed rows and inventory
    // headers.
    if (options.products == 0 && options.labels > 0)
        throw std::invalid_argument("labels need at least one product");
    // A savepoint can nest inside the transaction that createSampleDatabase has open, where a
    // second BEGIN would fail.
    Savepoint savepoint(db);
    Generator(db, options).run();
    savepoint.release();
}

void createSampleDatabase(const QString &path, const QString &rolePassword,
                          const SampleOptions &options)
{
    // Besides protecting the data, this makes the cleanup below correct: it deletes whatever is at
    // the path, which must be a file created here.
    if (QFileInfo::exists(path))
        throw db::DatabaseError(QStringLiteral("%1 already exists").arg(path));
    db::sqlite::usePageChecksums();
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Takes ownership before rc is checked, because SQLite usually returns a handle even when
    // opening fails, and it must be closed.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    try {
        if (rc != SQLITE_OK)
            throw db::DatabaseError(QString::fromUtf8(sqlite3_errmsg(raw)));
        // Each page keeps room for its checksum: a damaged page is refused, never read.
        int reserve = options.pageChecksums ? db::sqlite::kPageChecksumBytes : 0;
        // Must precede the first write, since the reserved space is part of the page layout.
        // SQLite also writes through the pointer, so reserve cannot be const.
        if (sqlite3_file_control(raw, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve) != SQLITE_OK)
            throw db::DatabaseError(QString::fromUtf8(sqlite3_errmsg(raw)));
        // Several users on one file: readers and the one writer do not wait for each other.
        exec(raw, "PRAGMA journal_mode=WAL");
        // Begins after the journal mode is set, as SQLite cannot switch to WAL inside a
        // transaction. The schema and the rows are committed together.
        Transaction transaction(raw);
        createSchema(raw, rolePassword);
        generateSample(raw, options);
        transaction.commit();
    } catch (...) {
        // Closes the connection before the files are removed, since Windows refuses to delete an
        // open file. The transaction object is already gone by now, destroyed when the exception
        // left the try block.
        db.reset();
        QFile::remove(path);
        // The side files may not exist; removing a missing file merely returns false.
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        throw;
    }
}

} // namespace hostdb
