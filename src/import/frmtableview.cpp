/*
 * Reads one table of an import source into TableViewData (a caption, column names and rows of
 * text) and shows it read-only in a modal grid window through the modal-window seam. ShowTable
 * reports a failed read or an empty table in a message box instead of opening the window.
 */
#include "import/frmtableview.h"

#include "common/windowfunctionsobject.h"
#include "listdb/sourcedriver.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

PromptAnswer showView(const TableViewData &data)
{
    QDialog window(QApplication::activeWindow());
    window.setObjectName(QLatin1String(FormNames::TableView));
    window.setWindowTitle(data.caption);
    // Rows shorter than the column list give empty cells, since value(c) returns an empty string
    // past the end.
    auto *grid = new QTableWidget(int(data.rows.size()), int(data.columns.size()));
    grid->setObjectName(QStringLiteral("grdAddresstarget"));
    grid->setHorizontalHeaderLabels(data.columns);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < data.rows.size(); ++r) {
        for (int c = 0; c < data.columns.size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(data.rows[r].value(c)));
    }
    grid->resizeColumnsToContents();
    auto *cmdWizReturn = new QPushButton(QStringLiteral("Return"));
    cmdWizReturn->setObjectName(QStringLiteral("cmdWizReturn"));
    QObject::connect(cmdWizReturn, &QPushButton::clicked, &window, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdWizReturn);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    window.resize(640, 400);
    WindowFunctionsObject::centerform(&window);
    window.exec();
    return {};
}

} // namespace

TableViewData ReadTableView(const QString &dbn, const QString &tbln, int sourceType)
{
    QString path = dbn;
    // A trailing slash is dropped unless the path is a single character: "/data/db/" becomes
    // "/data/db", while "/" stays; the caption keeps dbn as given.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const auto source = openImportSource(sourceType, path);
    TableViewData data;
    data.caption = dbn + QStringLiteral(" | ") + tbln + QStringLiteral(" (Read Only)");
    data.columns = ownedNames(source->columns(tbln));
    // Rows are read until next() reports no more, each taking one value per column name.
    for (auto row = source->open(tbln); row->next();) {
        QStringList values;
        for (int c = 0; c < data.columns.size(); ++c)
            values << sourceValueText(row->value(c));
        data.rows << values;
    }
    return data;
}

void ShowTable(const QString &dbn, const QString &tbln, int sourceType)
{
    TableViewData data;
    try {
        data = ReadTableView(dbn, tbln, sourceType);
    } catch (const VbError &e) {
        MsgBox(QStringLiteral("The table %1 could not be shown: %2").arg(tbln, e.description()));
        return;
    }
    // An empty table gets a message instead of an empty grid.
    if (data.rows.isEmpty()) {
        MsgBox(QStringLiteral("There are no records to display"));
        return;
    }
    ShowModalWindow(QLatin1String(FormNames::TableView), data.caption, [&] { return showView(data); });
}
