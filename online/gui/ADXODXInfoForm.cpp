/*
 * Turns a downloaded page of announced DX operations into table rows and keeps the parsed entries
 * beside them. ShowPage fills Entries and the model in the same order, and OpenRowLink relies on
 * that shared index to find the link behind a double-clicked row.
 */
#include "online/gui/ADXODXInfoForm.h"

#include "Utils/gui/FormRegistry.h"
#include "online/gui/WebForm.h"

#include <QPointer>
#include <QTableView>

namespace {

// QPointer becomes null when the window is destroyed, so the accessor below returns null instead
// of a dangling pointer.
QPointer<TADXODXInfoForm> GADXODXInfoForm;

}  // namespace

TADXODXInfoForm* ADXODXInfoForm()
{
  return GADXODXInfoForm.data();
}

TADXODXInfoForm::TADXODXInfoForm(TOnlineWindowHost& Host, QWidget* Parent)
    : TDXTableForm(
          Host, QStringLiteral("ADXODXInfoForm"), QStringLiteral("ADXO DX info"),
          {QStringLiteral("BeginDate"), QStringLiteral("EndDate"), QStringLiteral("DXCCName"), QStringLiteral("DXCall"),
           QStringLiteral("Cfm"), QStringLiteral("QSLVia"), QStringLiteral("ReportedBy"), QStringLiteral("Info")},
          Parent)
{
  GADXODXInfoForm = this;
  connect(DXInfoGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& Index) { OpenRowLink(Index.row()); });
  resize(860, 420);
  RestoreState();
}

QString TADXODXInfoForm::PageURL() const
{
  return ADXOURL(ADXOAddress());
}

void TADXODXInfoForm::ShowPage(const QString& Page)
{
  Entries = ParseADXOPage(Page);
  const TStatistic* statistic = Host().CountryStatistic();
  std::vector<QStringList> rows;
  for (const TADXOEntry& entry : Entries) {
    QString country;
    const QString cfm = WorkedStatus(statistic, {entry.DXCall}, country);
    rows.push_back({entry.BeginDate, entry.EndDate, entry.DXCCName, entry.DXCall, cfm, entry.QSLVia, entry.ReportedBy,
                    entry.Info});
  }
  Model->SetRows(std::move(rows));
  DXInfoGrid->resizeColumnsToContents();
}

void TADXODXInfoForm::OpenRowLink(int Row)
{
  // The range test comes before the indexing, so -1 or a row past the end is ignored. With 5
  // entries, rows 0 to 4 pass.
  if (Row >= 0 && Row < int(Entries.size()) && !Entries[size_t(Row)].Link.isEmpty()) {
    OpenInBrowser(Entries[size_t(Row)].Link);
  }
}

void RegisterADXODXInfoForm(TOnlineWindowHost& Host)
{
  RegisterFormClass(QStringLiteral("TADXODXInfoForm"),
                    [&Host](QWidget* Owner) { return new TADXODXInfoForm(Host, Owner); });
}
