#include "logstore/gui/NewImportForm.h"

#include "platform/DateTime.h"

#include <QHeaderView>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QPointer<TNewImportForm> ReportWindow;

const char* const ColumnCaptions[] = {"ADIFCode",     "Call",        "Date",   "Time",    "Band",   "Mode",
                                      "NewAreaIdent", "NewAreaName", "NewOne", "NewBand", "NewMode"};

QStringList RowTexts(const TNewAreaRow& Row)
{
  const auto mark = [](bool On) { return On ? QStringLiteral("True") : QStringLiteral("False"); };
  return {QString::number(Row.ADIFCode),
          Row.Call,
          SerialToDate(Row.Date).toString(QStringLiteral("dd.MM.yyyy")),
          SerialToDateTime(Row.Time).time().toString(QStringLiteral("HH:mm")),
          Row.Band,
          Row.Mode,
          Row.NewAreaIdent,
          Row.NewAreaName,
          mark(Row.NewOne),
          mark(Row.NewBand),
          mark(Row.NewMode)};
}

}  // namespace

TNewImportForm::TNewImportForm(QWidget* Parent) : QWidget(Parent, Qt::Window)
{
  setObjectName(QStringLiteral("NewImportForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("New Country/State/County"));
  auto* layout = new QVBoxLayout(this);
  FGrid = new QTableWidget(0, std::size(ColumnCaptions), this);
  FGrid->setObjectName(QStringLiteral("NewAreaGrid"));
  QStringList captions;
  for (const char* caption : ColumnCaptions) {
    captions << QLatin1String(caption);
  }
  FGrid->setHorizontalHeaderLabels(captions);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->verticalHeader()->setVisible(false);
  FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 4);
  layout->addWidget(FGrid);
  resize(820, 360);
}

TNewImportForm::~TNewImportForm() = default;

void TNewImportForm::ShowRows(const std::vector<TNewAreaRow>& Rows)
{
  const std::vector<TNewAreaRow> ordered = NewItemsReportOrder(Rows);
  FGrid->setRowCount(static_cast<int>(ordered.size()));
  for (int row = 0; row < FGrid->rowCount(); ++row) {
    const QStringList texts = RowTexts(ordered[size_t(row)]);
    for (int column = 0; column < texts.size(); ++column) {
      FGrid->setItem(row, column, new QTableWidgetItem(texts[column]));
    }
  }
  FGrid->resizeColumnsToContents();
  setWindowTitle(QStringLiteral("Fount records = ") + QString::number(ordered.size()));
}

TNewImportForm* NewImportForm()
{
  return ReportWindow;
}

void ShowNewItemsReport(const std::vector<TNewAreaRow>& Rows)
{
  if (Rows.empty()) {
    delete ReportWindow;
    return;
  }
  if (ReportWindow == nullptr) {
    ReportWindow = new TNewImportForm();
  }
  ReportWindow->ShowRows(Rows);
  ReportWindow->show();
  ReportWindow->raise();
}
