/*
 * Keeps the prefix rules in an editable grid and re-assigns the open log's QSOs by them. Showing
 * the window fills the grid from the rules file; closing it or pressing "Go" writes the grid back.
 * "Go" continues only after a successful save and then reads the file again, so the batch gets its
 * rules from the file and not from the cells. The peer supplies the log and runs the batch, while
 * a wait window names the current prefix and can stop it.
 */
#include "refdata/gui/NonStandardCallForm.h"

#include "Utils/MessageBox.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/WaitForm.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CountryLookup.h"
#include "refdata/ReferenceTables.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Dates are both written to the cells and parsed from them in this form, so a typed 2024-03-09 is
// read and 9.3.2024 is invalid.
const QString cDateFormat = QStringLiteral("yyyy-MM-dd");
// Must follow the order of the header labels; the capitals rule also relies on the two prefix
// columns coming first.
enum TRuleColumn { rcOldPrefix, rcNewPrefix, rcFromPeriod, rcToPeriod };

// A cell that was never filled has no item, as the prefix cells of a row from AddRow, so null
// reads as empty text.
QString CellText(const QTableWidget* Grid, int Row, int Column)
{
  const QTableWidgetItem* item = Grid->item(Row, Column);
  return item != nullptr ? item->text().trimmed() : QString();
}

// Looks the entity up for today, not for the QSO's date; a call whose main prefix stays empty
// counts as not found.
bool LookupToday(const QString& Call, TCountryData& Data)
{
  GetCountryDataForCall(Call, TodayDayNumber(), Data);
  return !Data.MainPref.isEmpty();
}

}  // namespace

TNonStandardCallForm::TNonStandardCallForm(TNonStandardCallPeer* Peer, QWidget* Parent) : QDialog(Parent), FPeer(Peer)
{
  setObjectName(QStringLiteral("NonStandardCallForm"));
  setWindowTitle(QStringLiteral("Non standard callsign"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(480, 300);
  Grid = new QTableWidget(0, 4, this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setHorizontalHeaderLabels({QStringLiteral("OldPrefix"), QStringLiteral("NewPrefix"),
                                   QStringLiteral("FromPeriod"), QStringLiteral("ToPeriod")});
  Grid->horizontalHeader()->setStretchLastSection(true);
  Grid->installEventFilter(this);
  // Prefixes are kept in capitals, as typed calls are.
  connect(Grid, &QTableWidget::itemChanged, this, [](QTableWidgetItem* Item) {
    // setText raises itemChanged again, and the comparison ends that: "ua" becomes "UA", and the
    // second pass finds nothing to change.
    if (Item->column() <= rcNewPrefix && Item->text() != Item->text().toUpper()) {
      Item->setText(Item->text().toUpper());
    }
  });
  auto* add = new QPushButton(QStringLiteral("+"), this);
  add->setObjectName(QStringLiteral("AddButton"));
  auto* go = new QPushButton(QStringLiteral("Go"), this);
  go->setObjectName(QStringLiteral("GoButton"));
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("CloseButton"));
  connect(add, &QPushButton::clicked, this, &TNonStandardCallForm::AddRow);
  connect(go, &QPushButton::clicked, this, &TNonStandardCallForm::GoButtonClick);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(add);
  buttons->addStretch(1);
  buttons->addWidget(go);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid, 1);
  layout->addLayout(buttons);
}

void TNonStandardCallForm::AddRow()
{
  const int row = Grid->rowCount();
  Grid->insertRow(row);
  const QString today = QDate::currentDate().toString(cDateFormat);
  Grid->setItem(row, rcFromPeriod, new QTableWidgetItem(today));
  Grid->setItem(row, rcToPeriod, new QTableWidgetItem(today));
}

void TNonStandardCallForm::showEvent(QShowEvent* Event)
{
  QDialog::showEvent(Event);
  LoadRules();
}

void TNonStandardCallForm::closeEvent(QCloseEvent* Event)
{
  SaveRules();
  QDialog::closeEvent(Event);
}

bool TNonStandardCallForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == Grid && Event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(Event);
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier && Grid->currentRow() >= 0) {
      if (MSG(QStringLiteral("Are you sure?"), QStringLiteral("Delete"), mbOKCancel | mbIconQuestion) == idOK) {
        Grid->removeRow(Grid->currentRow());
      }
      // The key is consumed even when the operator cancels, so the grid does not handle it as
      // well. With no current row (-1) it is passed on.
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

void TNonStandardCallForm::LoadRules()
{
  std::vector<TNonStandardRule> rules;
  QString error;
  if (!ReadNonStandardRules(NonStandardRulesFile(), rules, error)) {
    MSG(QStringLiteral("Can not read ") + NonStandardRulesFile() + QStringLiteral("\r\n") + error,
        QStringLiteral("Error!"));
  }
  Grid->setRowCount(0);
  for (const TNonStandardRule& rule : rules) {
    const int row = Grid->rowCount();
    Grid->insertRow(row);
    Grid->setItem(row, rcOldPrefix, new QTableWidgetItem(rule.OldPrefix));
    Grid->setItem(row, rcNewPrefix, new QTableWidgetItem(rule.NewPrefix));
    Grid->setItem(row, rcFromPeriod, new QTableWidgetItem(rule.FromPeriod.toString(cDateFormat)));
    Grid->setItem(row, rcToPeriod, new QTableWidgetItem(rule.ToPeriod.toString(cDateFormat)));
  }
}

// Collects and checks all rows before writing, so one bad date leaves the file untouched. False
// comes with a message already shown, so the caller adds none.
bool TNonStandardCallForm::SaveRules()
{
  std::vector<TNonStandardRule> rules;
  for (int row = 0; row < Grid->rowCount(); ++row) {
    const TNonStandardRule rule{CellText(Grid, row, rcOldPrefix), CellText(Grid, row, rcNewPrefix),
                                QDate::fromString(CellText(Grid, row, rcFromPeriod), cDateFormat),
                                QDate::fromString(CellText(Grid, row, rcToPeriod), cDateFormat)};
    // Tested before the dates, so a row left without prefixes is dropped silently, whatever its
    // dates; a row with just one prefix is kept.
    if (rule.OldPrefix.isEmpty() && rule.NewPrefix.isEmpty()) {
      continue;
    }
    if (!rule.FromPeriod.isValid() || !rule.ToPeriod.isValid()) {
      MSG(QStringLiteral("Wrong date in row ") + QString::number(row + 1) + QStringLiteral(" (") + cDateFormat +
              QStringLiteral(")"),
          QStringLiteral("Error!"));
      return false;
    }
    rules.push_back(rule);
  }
  if (!WriteNonStandardRules(NonStandardRulesFile(), rules)) {
    MSG(QStringLiteral("Error write to file: ") + NonStandardRulesFile(), QStringLiteral("Error!"));
    return false;
  }
  return true;
}

void TNonStandardCallForm::GoButtonClick()
{
  if (!SaveRules()) {
    return;
  }
  QString table;
  TSqlConnection* log = FPeer != nullptr ? FPeer->Log(table) : nullptr;
  if (log == nullptr) {
    MSG(QStringLiteral("No log is open."), QStringLiteral("Error!"));
    return;
  }
  std::vector<TNonStandardRule> rules;
  QString error;
  ReadNonStandardRules(NonStandardRulesFile(), rules, error);
  ShowWaitForm(QStringLiteral("Correct call data"), true);
  try {
    // Progress has to return false to stop, while ShowWaitForm returns true for a stop, hence the
    // negation.
    FPeer->ApplyRules(*log, table, rules, LookupToday, [](const QString& OldPrefix) {
      return !ShowWaitForm(QStringLiteral("For old prefix: ") + OldPrefix, true);
    });
  } catch (const std::exception& E) {
    HideWaitForm();
    MSG(QString::fromUtf8(E.what()), QStringLiteral("Error!"));
    return;
  }
  HideWaitForm();
  // Sent whenever the batch returns, even if it changed no QSO; after an exception it is not sent.
  emit LogChanged();
}

void RegisterNonStandardCallForm(TNonStandardCallPeer* Peer, std::function<void(TNonStandardCallForm& Form)> Made)
{
  // The stored function keeps the bare peer pointer, so the peer has to outlive the registration.
  RegisterFormClass(QStringLiteral("TNonStandardCallForm"), [Peer, Made](QWidget* Owner) {
    auto* form = new TNonStandardCallForm(Peer, Owner);
    if (Made) {
      Made(*form);
    }
    return form;
  });
}
