#pragma once
// The new-items report of an import: the countries, states and counties
// (and their bands and modes) that the import found new, in a window that
// stays open after the import window has closed. At most one exists; an
// import without findings frees it. Main thread only.

#include "logstore/NewItemsCheck.h"

#include <QWidget>

#include <vector>

class QTableWidget;

class TNewImportForm : public QWidget {
public:
  explicit TNewImportForm(QWidget* Parent = nullptr);
  ~TNewImportForm() override;

  // Fills the table with Rows in the report's order; the caption tells how
  // many there are.
  void ShowRows(const std::vector<TNewAreaRow>& Rows);
  QTableWidget* Grid() const { return FGrid; }

private:
  QTableWidget* FGrid;
};

// The report window, or null.
TNewImportForm* NewImportForm();
// The end of an import: shows Rows in the report window (made when there is
// none), or frees the window when Rows is empty.
void ShowNewItemsReport(const std::vector<TNewAreaRow>& Rows);
