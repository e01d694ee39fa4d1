#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QTableView;

namespace forms {

class GridFooter;
class QueryModel;
class CaptionModel;

// The grid with a table view over a query: the columns the form describes, each bound to a
// field with its caption and width (the last one takes the rest), centred titles, whole rows
// selected and a footer row of summaries. The Enter key is left to it.
class TableGrid : public QWidget
{
    Q_OBJECT
public:
    explicit TableGrid(QWidget *parent = nullptr);
    ~TableGrid() override;

    void setModel(QueryModel *model);
    QueryModel *queryModel() const { return m_model; }

    // A column of the view; a width of 0 takes what the others leave.
    void addColumn(const QString &name, const QString &caption, const QString &fieldName,
                   int width);
    int columnCount() const { return int(m_columns.size()); }
    // Gives a described column another title (the same title in another language).
    void setCaption(const QString &fieldName, const QString &caption);
    // The view's column showing a field, -1 for none.
    int columnOf(const QString &fieldName) const;

    // Takes the query's state afresh after it was opened or closed. Raises what the cursor
    // raises.
    void refresh();

    QTableView *view() const { return m_view; }
    GridFooter *footer() const { return m_footer; }
    // The number of rows in the footer under a described column.
    void addFooterCount(const QString &fieldName, const QString &format);

    // The text a cell shows.
    QString cellText(int row, const QString &fieldName) const;

private:
    struct Column
    {
        QString name;
        QString caption;
        QString fieldName;
        int width;
    };
    void applyColumns();

    std::vector<Column> m_columns;
    std::vector<std::pair<QString, QString>> m_footerCounts; // field name, format
    QueryModel *m_model = nullptr;
    CaptionModel *m_captions;
    QTableView *m_view;
    GridFooter *m_footer;
};

} // namespace forms
