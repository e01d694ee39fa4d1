#pragma once

#include "RawDb.h"
#include "forms/Dialogs.h"
#include "reports/inventory_summary/U_RSumarioInventarioFisico.h"
#include "search/U_PesquisaGlobal5.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace inventoryform {

// A host database file with the host schema and a few rows chosen to show the cases:
//
//   inventory  store                         company  default stock price table
//   7          11 - Câmara Fria Central     1        key 1: number 10 "Tabela Estoque Matriz"
//   8          12 - Depósito Sul            3        none (no parameter row)
//   9          13 - Expedição               4        parameter row with an empty value
//   15         14 - Congelados              5        key 2: number 30, cancelled
//
// Price tables: 10 (key 1) and 20 (key 3) active, 30 (key 2) cancelled. Inventory 7 is dated
// at midnight, 8 with a time of day.
class HostFixture
{
public:
    HostFixture();
    HostFixture(const HostFixture &) = delete;
    HostFixture &operator=(const HostFixture &) = delete;

    void exec(const QString &sql) { m_db.exec(sql); }
    sqlite3 *handle() const { return m_db.handle(); }

private:
    RawDb m_db;
};

// What one search call was given, read from the dialog while it shows.
struct SearchCall
{
    QStringList lines;
    QString defaultField;
    QString defaultOperator;
    bool searchPanel = false;
};

// The plug-in started and synchronised with the fixture's database as the host does it, and the
// report form on it, shown and active; message boxes and search dialogs are answered by script.
class InventoryFormTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Moves the focus to another control, as clicking it would, so the one left runs its exit.
    void leaveTo(QWidget *control);
    // Types an inventory code and leaves the edit.
    void lookUpInventory(const QString &code);
    // Clicks an item of the price basis group with the mouse.
    void clickBasis(int index);

    // The next search answers with the row `row` chosen (OK), or cancels when row is -1.
    void answerSearch(int row);

    std::unique_ptr<HostFixture> host;
    // The shared search dialog that start-up created.
    search::TF_PesquisaGlobal5 *pesquisa = nullptr;
    std::unique_ptr<inventory_summary::TF_RSumarioInventarioFisico> form;
    QList<forms::MessageRequest> messages;
    QStringList errors;
    QList<SearchCall> searches;
};

} // namespace inventoryform
