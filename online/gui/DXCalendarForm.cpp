/*
 * Fills a table with the DX calendar. The base class downloads PageURL() when the window is first
 * shown and passes the text to ShowPage, which parses it and puts the country and worked status
 * from the open log in front of each entry's own fields.
 */
#include "online/gui/DXCalendarForm.h"

#include "Utils/gui/FormRegistry.h"
#include "online/DXNews.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableView>

namespace {

QPointer<TDXCalendarForm> GDXCalendarForm;

}  // namespace

TDXCalendarForm* DXCalendarForm()
{
  return GDXCalendarForm.data();
}

TDXCalendarForm::TDXCalendarForm(TOnlineWindowHost& Host, QWidget* Parent)
    : TDXTableForm(Host, QStringLiteral("DXCalendarForm"), QStringLiteral("425 DXN "),
                   {QStringLiteral("Country"), QStringLiteral("Cfm"), QStringLiteral("Call"),
                    QStringLiteral("TimePeriod"), QStringLiteral("Expedition"), QStringLiteral("Ref")},
                   Parent)
{
  GDXCalendarForm = this;
  // The operation's text takes the room the other columns leave.
  DXInfoGrid->horizontalHeader()->setStretchLastSection(false);
  // Sections count from 0, so 4 is "Expedition"; the index has to follow any change in the column
  // list above.
  DXInfoGrid->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
  resize(760, 420);
  RestoreState();
}

QString TDXCalendarForm::PageURL() const
{
  return DXCalendarURL(DXNewsAddress());
}

void TDXCalendarForm::ShowPage(const QString& Page)
{
  std::vector<TDXCalendarEntry> entries;
  // A page that can't be parsed leaves the rows already in the table untouched.
  if (!ParseDXCalendar(Page, entries)) {
    StatusBar->setText(QStringLiteral("Can not receive data!"));
    return;
  }
  const TStatistic* statistic = Host().CountryStatistic();
  std::vector<QStringList> rows;
  for (const TDXCalendarEntry& entry : entries) {
    QString country;
    const QString cfm = WorkedStatus(statistic, CalendarLookupCalls(entry), country);
    // The order of the cells must match the column titles given in the constructor.
    rows.push_back({country, cfm, entry.Call, entry.TimePeriod, entry.Expedition, QString::number(entry.Ref)});
  }
  Model->SetRows(std::move(rows));
  DXInfoGrid->resizeColumnsToContents();
}

void RegisterDXCalendarForm(TOnlineWindowHost& Host)
{
  RegisterFormClass(QStringLiteral("TDXCalendarForm"),
                    [&Host](QWidget* Owner) { return new TDXCalendarForm(Host, Owner); });
}
