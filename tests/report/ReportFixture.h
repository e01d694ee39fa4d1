#pragma once

#include "base/FormatSettings.h"
#include "report/Pipeline.h"
#include "report/RecordingDevice.h"
#include "report/Report.h"
#include "report/SubReport.h"

#include <gtest/gtest.h>

// A 100 x 100 mm page with 10 mm margins over an in-memory table (G, NAME, VALUE); tests add
// bands and rows.
class ReportFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base::useLocaleSeparators(QStringLiteral("pt_BR"));
        report.setPaperSize(QSizeF(100, 100));
        report.setMargins({10, 10, 10, 10});
        report.setPipeline(&pipeline);
    }

    void addRow(const QString &group, const QString &name, const QVariant &value = {})
    {
        data.addRow({group, name, value});
    }

    // Header 10 mm and footer 6 mm: the body runs from 20 to 84 mm.
    void addHeaderAndFooter()
    {
        report.pageHeader().setHeight(10);
        report.pageHeader().addLabel(QStringLiteral("Header"), QRectF(0, 2, 50, 4), font);
        report.pageFooter().setHeight(6);
        report.pageFooter().addSystemVariable(report::TextElement::Source::PageNumber,
                                              QRectF(60, 1, 20, 4), font, report::Align::Right);
    }

    std::optional<report::RecordingDevice::Text> find(const QString &text, int page = -1)
    {
        return device.find(text, page);
    }

    report::MemoryDataSource data{
        {QStringLiteral("G"), QStringLiteral("NAME"), QStringLiteral("VALUE")}};
    report::Pipeline pipeline{&data, QStringLiteral("rows")};
    report::Report report;
    report::RecordingDevice device;
    const report::Font font{QStringLiteral("Arial"), 8};
};
