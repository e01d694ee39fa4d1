#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace inventory_summary {

class TF_RSumarioInventarioFisico;

// A summary written to a PDF file, or its lines to a spreadsheet file, without anyone at the
// window, as scheduled jobs ask for it. The host hands the request over in the environment,
// because the library's entry points take no more than the modal flag:
//   SUMARIO_BATCH_PDF        the PDF file to write (its presence asks for batch mode)
//   SUMARIO_BATCH_XLSX       or the spreadsheet file to write (so does its presence)
//   SUMARIO_BATCH_INVENTORY  the inventory code, as typed into the form
//   SUMARIO_BATCH_BASIS      the price basis index, 0 to 4 (default 4, "Não Listar")
//   SUMARIO_BATCH_TABLE      the stock price table number, as typed (basis 2; optional when
//                            the company has a default table)
//   SUMARIO_BATCH_LABELS     "1" lists the labels read under each product
//   SUMARIO_BATCH_PROCESS    the id of the process the request is for; in any other process
//                            (a program started by that host) the request is none
// The outcome goes back the same way: SUMARIO_BATCH_STATUS becomes "ok" or "failed"; every
// message the form would have shown goes to standard error instead.
struct BatchRequest
{
    QString pdfFile;
    QString xlsxFile;
    QString inventory;
    QString basis;
    QString table;
    bool labels = false;
};

std::optional<BatchRequest> batchRequestFromEnvironment();

// Fills the form as a user would (inventory, basis, table, labels, leaving each field) and
// presses Visualiza, writing the chosen layout to the PDF file, or the report query's rows to
// the spreadsheet file, instead of the screen. Returns whether the file was written; failures
// have been reported on standard error. Never throws.
bool runBatch(TF_RSumarioInventarioFisico &form, const BatchRequest &request) noexcept;

// A request that must not run: says why on standard error and reports the run failed.
void refuseBatch(const QString &reason) noexcept;

// An error of a batch run outside the request (the library's start-up, DBSync): nobody is at
// the screen, so it is written to standard error.
void reportBatchError(const std::exception_ptr &error) noexcept;

} // namespace inventory_summary
