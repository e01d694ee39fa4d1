#pragma once

#include "report/DisplayFormat.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class QAbstractItemModel;
class QTableView;

namespace forms {

// A footer row of summaries under a grid: under a column, the number of rows or the sum of its
// values, in a display format ("Total:,0" shows 1234 rows as "Total:1.234"). Summaries cover every
// row of the result: a model that reads its rows as the view scrolls is read to the end first.
// They follow the grid's rows, column widths and horizontal scrolling.
class GridFooter : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Count, Sum };

    // Placed by the caller, usually right under the grid and as wide as it.
    explicit GridFooter(QTableView *grid, QWidget *parent = nullptr);

    // A summary under a column of the grid's model.
    void addSummary(int column, Kind kind, const QString &format);
    void clearSummaries();
    // The text under a column; empty where there is no summary.
    QString text(int column) const;

    QSize sizeHint() const override;

public slots:
    // Reads the rest of the result and computes the summaries again.
    void recalculate();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Summary
    {
        int column;
        Kind kind;
        report::DisplayFormat format;
        QString text;
    };

    void watch(QAbstractItemModel *model);

    QTableView *m_grid;
    QPointer<QAbstractItemModel> m_model;
    std::vector<Summary> m_summaries;
    bool m_recalculating = false;
};

} // namespace forms
