/*
 * Shows a query's rows in a read-only table whose titles, order and widths come from column
 * descriptions. Data runs from the query model through a caption proxy to the view, and the proxy
 * changes nothing but the horizontal titles. Descriptions may come before or after the model,
 * because adding one runs applyColumns again, which does nothing until a model is set. Fields are
 * looked up by name at each use, so a described field the query lacks is simply left out.
 */
#include "TableGrid.h"

#include "GridFooter.h"
#include "QueryModel.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace forms {

// The query's fields under the captions the form gives them.
class CaptionModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QHash<QString, QString> captions; // by field name

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        const QVariant name = QIdentityProxyModel::headerData(section, orientation, role);
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return name;
        // The field name doubles as the default, so a field without a caption keeps its own name
        // as title.
        return captions.value(name.toString(), name.toString());
    }
};

TableGrid::TableGrid(QWidget *parent)
    : QWidget(parent), m_captions(new CaptionModel(this)), m_view(new QTableView(this))
{
    m_view->setObjectName(QStringLiteral("TableView"));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_view->setModel(m_captions);
    setFocusProxy(m_view);

    m_footer = new GridFooter(m_view, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    m_footer->setFixedHeight(m_footer->sizeHint().height());
}

TableGrid::~TableGrid() = default;

void TableGrid::setModel(QueryModel *model)
{
    m_model = model;
    m_captions->setSourceModel(model);
    // A unique connection keeps a second setModel from running applyColumns twice per reset; Qt
    // can check this only for member function slots, not for lambdas.
    connect(m_captions, &QAbstractItemModel::modelReset, this, &TableGrid::applyColumns,
            Qt::UniqueConnection);
    // On the first call the reset made by setSourceModel came before the connection, so the
    // columns are applied directly.
    applyColumns();
}

void TableGrid::addColumn(const QString &name, const QString &caption, const QString &fieldName,
                          int width)
{
    m_columns.push_back({name, caption, fieldName, width});
    m_captions->captions.insert(fieldName, caption);
    applyColumns();
}

int TableGrid::columnOf(const QString &fieldName) const
{
    if (!m_model)
        return -1;
    // The proxy keeps column positions, so the number found in the query model is also the view's
    // logical section.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_model->fieldName(c) == fieldName)
            return c;
    }
    return -1;
}

void TableGrid::addFooterCount(const QString &fieldName, const QString &format)
{
    m_footerCounts.emplace_back(fieldName, format);
    applyColumns();
}

void TableGrid::refresh()
{
    if (!m_model)
        return;
    m_model->refresh();
    applyColumns();
    m_footer->recalculate();
    const int first = m_columns.empty() ? 0 : columnOf(m_columns.front().fieldName);
    if (m_model->rowCount() > 0 && first >= 0)
        m_view->setCurrentIndex(m_captions->index(0, first));
}

void TableGrid::setCaption(const QString &fieldName, const QString &caption)
{
    for (Column &c : m_columns)
        if (c.fieldName == fieldName)
            c.caption = caption;
    m_captions->captions.insert(fieldName, caption);
    // Without columns the last section would be -1, which is no valid range to announce.
    if (m_captions->columnCount() > 0)
        emit m_captions->headerDataChanged(Qt::Horizontal, 0, m_captions->columnCount() - 1);
}

QString TableGrid::cellText(int row, const QString &fieldName) const
{
    const int column = columnOf(fieldName);
    return column < 0 ? QString() : m_captions->index(row, column).data().toString();
}

// Only the described fields show, in the described order and widths; the footer's summaries
// stand under their fields wherever the query puts them.
void TableGrid::applyColumns()
{
    if (!m_model)
        return;
    // This method runs again after each reset or new description, so old summaries go first or
    // they would pile up.
    m_footer->clearSummaries();
    for (const auto &[fieldName, format] : m_footerCounts) {
        if (const int column = columnOf(fieldName); column >= 0)
            m_footer->addSummary(column, GridFooter::Kind::Count, format);
    }
    if (m_columns.empty())
        return;
    QHeaderView *titles = m_view->horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c)
        titles->setSectionHidden(c, true);
    int visual = 0;
    for (const Column &column : m_columns) {
        const int logical = columnOf(column.fieldName);
        if (logical < 0)
            continue;
        titles->setSectionHidden(logical, false);
        // moveSection takes visual positions. With fields 0, 1, 2 and descriptions for 2 and then
        // 0, the order becomes 2, 0, 1 and field 0 already stands at position 1.
        titles->moveSection(titles->visualIndex(logical), visual++);
        if (column.width > 0)
            titles->resizeSection(logical, column.width);
    }
    titles->setStretchLastSection(m_columns.back().width == 0);
}

} // namespace forms
