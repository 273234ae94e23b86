/*
 * Shows the calls of a list file as rows and the band and mode slots as columns, with a red cell
 * where a call was worked. ShowWkdCallsTable finds the file or asks for it, and ShowCallsFile
 * gathers the inputs and starts the query. ShowTable keeps the result in FTable, from which
 * FillGrid lays out the grid, so a change of column fitting needs no new query. The menu's DXCC
 * check decides both the mode list and the settings section that holds the chosen bands and modes.
 */
#include "contest/gui/WkdCallsForm.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "contest/gui/WkdCfmFrame.h"
#include "platform/SqliteDatabase.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStringDecoder>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Settings section for the list file's path and the date period; the band and mode choice has
// sections of its own.
const QString FormSection = QStringLiteral("WkdCallsForm");
const QColor MoneyGreen(192, 220, 192);

// The file's text: UTF-8 or UTF-16 by its byte-order mark, else Latin-1.
QString ReadListText(const QString& FileName)
{
  QFile file(FileName);
  // A file that cannot be opened is treated as empty text, without a message.
  if (!file.open(QIODevice::ReadOnly)) {
    return QString();
  }
  const QByteArray bytes = file.readAll();
  const auto encoding = QStringConverter::encodingForData(bytes);
  QStringDecoder decoder(encoding.value_or(QStringConverter::Latin1));
  return decoder.decode(bytes);
}

}  // namespace

TWkdCallsForm::TWkdCallsForm(TWkdCfmPeer& Peer, QWidget* Owner)
    : QWidget(Owner, Qt::Window), FPeer(Peer), FGrid(new QTableWidget(this)), FMenu(new QMenu(this)), FRunner(this)
{
  setObjectName(QStringLiteral("WkdCallsForm"));
  setWindowTitle(tr("Wkd Calls"));
  setAttribute(Qt::WA_DeleteOnClose);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->verticalHeader()->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FGrid);
  if (const TQZIniFile* view = ViewIniFile()) {
    FDatePeriod.ReadDatePeriod(*view, FormSection);
  }
  connect(FMenu->addAction(tr("Load calls list from file")), &QAction::triggered, this, [this] {
    if (TQZIniFile* view = ViewIniFile()) {
      // Emptying the stored path makes ShowWkdCallsTable ask for a file, since an empty name does
      // not exist on disk.
      view->WriteString(FormSection, QStringLiteral("CallsList"), QString());
    }
    ShowWkdCallsTable();
  });
  connect(FMenu->addAction(tr("Recalculate statistic")), &QAction::triggered, this, [this] { ShowWkdCallsTable(); });
  connect(FMenu->addAction(tr("Select band and mode")), &QAction::triggered, this, [this] {
    QStringList bands;
    FillBandADIFList(bands, true);
    QStringList modes;
    // The dialog must offer the same mode family that BandModeSection stores, so both go by the
    // DXCC check.
    UseDXCCModes() ? FillModeDXCCList(modes, true) : FillModeList(modes, true);
    TQZIniFile* view = ViewIniFile();
    if (view != nullptr && SelectBandModeChoice(this, *view, BandModeSection(), bands, modes)) {
      ShowWkdCallsTable();
    }
  });
  connect(FMenu->addAction(tr("Select time period")), &QAction::triggered, this, [this] {
    TQZIniFile* view = ViewIniFile();
    if (view != nullptr && FDatePeriod.SelectDatePeriod(*view, FormSection)) {
      ShowWkdCallsTable();
    }
  });
  QAction* dxcc = FMenu->addAction(tr("Use DXCC modes"));
  // UseDXCCModes finds the action by this name and uses it without a null test, so the two names
  // must stay equal.
  dxcc->setObjectName(QStringLiteral("UseDXCCModesMenu"));
  dxcc->setCheckable(true);
  connect(dxcc, &QAction::triggered, this, [this] { ShowWkdCallsTable(); });
  QAction* fit = FMenu->addAction(tr("Auto fit column widths"));
  fit->setObjectName(QStringLiteral("AutoFitColWidthsMenu"));
  fit->setCheckable(true);
  fit->setChecked(true);
  // Lays out the stored table again; the log is not read.
  connect(fit, &QAction::triggered, this, [this] { FillGrid(); });
  resize(600, 400);
}

bool TWkdCallsForm::UseDXCCModes() const
{
  // The check mark itself is the state. addAction makes the menu the action's parent, which is why
  // findChild can find it there.
  return FMenu->findChild<QAction*>(QStringLiteral("UseDXCCModesMenu"))->isChecked();
}

// Two sections keep the choice for log modes apart from the one for DXCC modes, so switching
// between them loses neither.
QString TWkdCallsForm::BandModeSection() const
{
  return UseDXCCModes() ? QStringLiteral("WkdCallsBandModeSetup_DXCCModes") : QStringLiteral("WkdCallsBandModeSetup");
}

bool TWkdCallsForm::ShowWkdCallsTable()
{
  TQZIniFile* view = ViewIniFile();
  QString fileName =
      view != nullptr ? view->ReadString(FormSection, QStringLiteral("CallsList"), QString()) : QString();
  // Covers both an empty setting and a stored file that has since been removed.
  if (!QFile::exists(fileName)) {
    MSG(tr("Select file with calls."), tr("Select calls list"), mbOK | mbIconInformation);
    fileName = QFileDialog::getOpenFileName(this, tr("Calls list"));
    // A cancelled choice has nothing to say: the window just closes.
    if (fileName.isEmpty()) {
      // The window deletes itself on close, so closing waits for the event loop, after this method
      // and its caller have returned.
      QTimer::singleShot(0, this, &QWidget::close);
      return false;
    }
  }
  ShowCallsFile(fileName);
  return true;
}

void TWkdCallsForm::ShowCallsFile(const QString& CallsFile)
{
  TQZIniFile* view = ViewIniFile();
  if (view != nullptr) {
    // The path is remembered before the query runs, so "Recalculate statistic" reads the same file
    // again.
    view->WriteString(FormSection, QStringLiteral("CallsList"), CallsFile);
  }
  setWindowTitle(tr("Load file: ") + CallsFile);
  QStringList bands;
  FillBandADIFList(bands, true);
  QStringList modes;
  UseDXCCModes() ? FillModeDXCCList(modes, true) : FillModeList(modes, true);
  const QString logFile = FPeer.LogFile();
  if (logFile.isEmpty()) {
    // With no log open, a running query is cancelled and an empty table is shown.
    FRunner.Cancel();
    ShowTable(TWkdCallsTable());
    return;
  }
  const QString logTable = FPeer.LogName();
  // The list file is read here, before the query starts, and the query gets the parsed calls.
  const QStringList calls = ParseCallsList(ReadListText(CallsFile));
  const QStringList chosenBands = ChosenBandModeItems(bands, BandModeSection());
  const QStringList chosenModes = ChosenBandModeItems(modes, BandModeSection());
  const TModeType modeType = UseDXCCModes() ? mtLogModeFromDXCCMode : mtLog;
  // A copy, so that a period chosen during the query does not affect it.
  const TDatePeriod period = FDatePeriod;
  setCursor(Qt::BusyCursor);
  FRunner.Run(
      logFile,
      [=](TSqlConnection& Log) {
        // Works on the local copies made above and touches no member of the window.
        return BuildWkdCallsTable(Log, logTable, calls, chosenBands, chosenModes, modeType, period);
      },
      [this](const TWkdCallsTable& Table) { ShowTable(Table); },
      [this](const QString& Error) {
        // The empty table also restores the cursor and caption before the message box opens.
        ShowTable(TWkdCallsTable());
        MSG(Error, tr("Error!"), mbOK | mbIconError);
      });
}

// Takes the result of a query, or an empty table when there is none. The caption changes last from
// the file name to the period.
void TWkdCallsForm::ShowTable(const TWkdCallsTable& Table)
{
  unsetCursor();
  FTable = Table;
  FillGrid();
  setWindowTitle(tr("Wkd Calls") + QLatin1Char(' ') + FDatePeriod.GetString());
}

void TWkdCallsForm::FillGrid()
{
  const int calls = int(FTable.Calls.size());
  // clear() removes the header labels as well as the items, so both are set anew below.
  FGrid->clear();
  // The extra row is the footer and the extra column holds the calls. Three calls and two slots
  // give 4 rows and 3 columns, with the footer in row 3.
  FGrid->setRowCount(calls + 1);
  FGrid->setColumnCount(1 + int(FTable.Slots.size()));
  QStringList titles = {tr("Call")};
  for (const QString& slot : FTable.Slots) {
    // A slot is named band, underscore, mode. The split is at the first underscore, so "20M_CW"
    // gives "20M" and "CW".
    const int split = int(slot.indexOf(QLatin1Char('_')));
    titles << WkdCallsSlotTitle(slot.left(split), slot.mid(split + 1));
  }
  FGrid->setHorizontalHeaderLabels(titles);
  QFont bold = FGrid->font();
  bold.setBold(true);
  for (int row = 0; row < calls; ++row) {
    auto* call = new QTableWidgetItem(FTable.Calls[row]);
    call->setFont(bold);
    call->setForeground(Qt::blue);
    FGrid->setItem(row, 0, call);
    for (int slot = 0; slot < FTable.Slots.size(); ++slot) {
      auto* cell = new QTableWidgetItem;
      // Worked is indexed by call and then by slot, in the order of Calls and Slots. Slot n stands
      // in grid column n + 1.
      cell->setBackground(FTable.Worked[row][slot] ? QColor(Qt::red) : QColor(Qt::white));
      FGrid->setItem(row, slot + 1, cell);
    }
  }
  const auto footer = [&](int Column, const QString& Text, Qt::Alignment Align) {
    auto* item = new QTableWidgetItem(Text);
    item->setFont(bold);
    item->setBackground(MoneyGreen);
    item->setTextAlignment(Align | Qt::AlignVCenter);
    FGrid->setItem(calls, Column, item);
  };
  footer(0, tr("Total: ") + QString::number(FTable.Total), Qt::AlignLeft);
  for (int slot = 0; slot < FTable.Slots.size(); ++slot) {
    footer(slot + 1, QString::number(FTable.SlotCounts[slot]), Qt::AlignHCenter);
  }
  const bool fit = FMenu->findChild<QAction*>(QStringLiteral("AutoFitColWidthsMenu"))->isChecked();
  // Fitted: every column as narrow as its title and cells allow.
  FGrid->resizeColumnToContents(0);
  for (int column = 1; column < FGrid->columnCount(); ++column) {
    if (fit) {
      FGrid->resizeColumnToContents(column);
    } else {
      // Without fitting, the slot columns share a fixed width; the call column is fitted in both
      // cases.
      FGrid->setColumnWidth(column, 50);
    }
  }
}

void TWkdCallsForm::keyPressEvent(QKeyEvent* Event)
{
  // Escape with a modifier is not taken as a request to close and goes to the base class like
  // other keys.
  if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(Event);
}

void TWkdCallsForm::contextMenuEvent(QContextMenuEvent* Event)
{
  FMenu->popup(Event->globalPos());
}

void RegisterWkdCallsForm(TWkdCfmPeer& Peer)
{
  RegisterFormClass(QStringLiteral("TWkdCallsForm"), [&Peer](QWidget* Owner) -> QWidget* {
    auto* form = new TWkdCallsForm(Peer, Owner);
    // The table is built once the window has appeared.
    QTimer::singleShot(0, form, [form] { form->ShowWkdCallsTable(); });
    return form;
  });
}
