#pragma once

#include "db/Database.h"
#include "db/Query.h"
#include "report/RecordingDevice.h"
#include "reports/QueryDataSource.h"
#include "reports/inventory_summary/InventoryReportLayouts.h"
#include "reports/inventory_summary/LabelRows.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>

class RawDb;

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace inventoryreport {

// Margins of both layouts: positions in the layouts count from here, the recording device's
// from the paper's edge.
inline constexpr double kLeft = 6.35;
inline constexpr double kTop = 6.35;
inline constexpr double kTolerance = 0.01;

// The report query tests' host database (inventories 50, 51 and 52, see HostFixture.h), plus:
//   inventory 53: line 531 Costela with 1234.5 kg in 50 boxes before and nothing read (a
//     variation of -1234.5 kg), line 532 Linguiça with 8 labels read (boxes 8001..8008 of
//     10.25, 11.25, ... kg) and no previous balance;
//   inventory 54: lines 541 Picanha and 542 Alcatra, 150 labels each (boxes 90001... and
//     95001...), so that a product with its label list fills most of a page.
QString newReportFixtureFile();

// The report data as the form holds it, over the fixture, with both layouts; the label query is
// reopened by the product footers through the same callbacks the form gives.
class InventoryReportTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the report rows of an inventory and the empty label rows, as the form does.
    void openData(int inventory, int basis, double table = 0);
    // Opens the data and records the layout the basis selects.
    void print(int inventory, int basis, double table = 0);

    std::optional<report::RecordingDevice::Text> find(const QString &text, int page = -1) const
    {
        return device.find(text, page);
    }

    QString path;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::Query> Q_Relatorio;
    std::unique_ptr<db::Query> Q_Caixas;
    std::unique_ptr<report::QueryDataSource> DS_Relatorio;
    std::unique_ptr<inventory_summary::LabelRows> DS_Caixas;
    std::unique_ptr<inventory_summary::InventoryReportLayouts> layouts;
    report::RecordingDevice device;
    bool labelsWanted = true;
    QList<double> reopened; // product lines the label rows were put on
};

} // namespace inventoryreport
