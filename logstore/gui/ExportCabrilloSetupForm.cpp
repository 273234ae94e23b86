/*
 * Collects the header of a Cabrillo log and hands it over as one TCabrilloHeader. The constructor
 * fills the drop-downs from fixed lists and from the contest file, and takes the call and name
 * from the caller. The dialog writes no log itself: the caller runs it and, once it is accepted,
 * calls Header, which copies the controls as they stand.
 */
#include "logstore/gui/ExportCabrilloSetupForm.h"

#include "Utils/MessageBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An editable drop-down that starts empty.
QComboBox* Choice(QWidget* Parent, const QStringList& Items)
{
  auto* box = new QComboBox(Parent);
  box->setEditable(true);
  box->addItems(Items);
  // Must follow addItems, which selects the first entry of an empty box. With index -1 the edit
  // line is blank, so an untouched power category gives an empty value and not "HIGH".
  box->setCurrentIndex(-1);
  box->setMinimumContentsLength(18);
  return box;
}

// The check for an empty memo is needed because splitting an empty string gives a list with one
// empty string, which would count as a line. Blank lines inside the text are kept: A, a blank line
// and B give three entries, the middle one empty.
QStringList MemoLines(const QPlainTextEdit* Memo)
{
  const QString text = Memo->toPlainText();
  return text.isEmpty() ? QStringList() : text.split(u'\n');
}

}  // namespace

TExportCabrilloSetupForm::TExportCabrilloSetupForm(const QString& ContestFile, const QString& OwnCall,
                                                   const QString& OwnName, QWidget* Parent)
    : QDialog(Parent)
{
  setObjectName(QStringLiteral("ExportCabrilloSetupForm"));
  setWindowTitle(QStringLiteral("Cabrillo"));
  QString error;
  // A load error is shown while the dialog is still being built. It does not stop the export,
  // because the contest can be typed into the box.
  ContestEdit = Choice(this, LoadCabrilloContests(ContestFile, &error));
  if (!error.isEmpty()) {
    MSG(error, QStringLiteral("Error!"), mbOK | mbIconError);
  }
  // Qt's default tab order follows the order of creation, so the controls are created in the same
  // order as the rows added below.
  CallEdit = new QLineEdit(OwnCall, this);
  NameEdit = new QLineEdit(OwnName, this);
  LocationComboBox = Choice(this, CabrilloLocations());
  OperatorsComboBox = Choice(this, {"SINGLE-OP", "MULTI-OP", "CHECKLOG"});
  BandComboBox = Choice(this, CabrilloBandCategories());
  PowerComboBox = Choice(this, {"HIGH", "LOW", "QRP"});
  ModeComboBox = Choice(this, {"CW", "SSB", "RTTY", "MIXED"});
  StationComboBox = Choice(
      this, {"FIXED", "MOBILE", "PORTABLE", "ROVER", "ROVER-LIMITED", "ROVER-UNLIMITED", "EXPEDITION", "HQ", "SCHOOL"});
  TimeComboBox = Choice(this, {"6-HOURS", "12-HOURS", "24-HOURS"});
  TransmitterComboBox = Choice(this, {"ONE", "TWO", "LIMITED", "UNLIMITED", "SWL"});
  OverlayComboBox = Choice(this, {"CLASSIC", "ROOKIE", "TB-WIRES", "NOVICE-TECH", "OVER-50"});
  AssistedComboBox = Choice(this, {"ASSISTED", "NON-ASSISTED"});
  ClubEdit = new QLineEdit(this);
  OpEdit = new QLineEdit(this);
  AddressMemo = new QPlainTextEdit(this);
  SoapboxMemo = new QPlainTextEdit(this);
  AddressMemo->setFixedHeight(64);
  SoapboxMemo->setFixedHeight(64);

  auto* form = new QFormLayout();
  form->addRow(QStringLiteral("Contest:"), ContestEdit);
  form->addRow(QStringLiteral("Callsign:"), CallEdit);
  form->addRow(QStringLiteral("Name:"), NameEdit);
  form->addRow(QStringLiteral("Location:"), LocationComboBox);
  form->addRow(QStringLiteral("Operators category:"), OperatorsComboBox);
  form->addRow(QStringLiteral("Band category:"), BandComboBox);
  form->addRow(QStringLiteral("Power category:"), PowerComboBox);
  form->addRow(QStringLiteral("Mode category:"), ModeComboBox);
  form->addRow(QStringLiteral("Station category"), StationComboBox);
  form->addRow(QStringLiteral("Time category"), TimeComboBox);
  form->addRow(QStringLiteral("Transmitter category"), TransmitterComboBox);
  form->addRow(QStringLiteral("Overlay category"), OverlayComboBox);
  form->addRow(QStringLiteral("Assisted"), AssistedComboBox);
  form->addRow(QStringLiteral("Club:"), ClubEdit);
  form->addRow(QStringLiteral("Operators:"), OpEdit);
  form->addRow(QStringLiteral("Address:"), AddressMemo);
  form->addRow(QStringLiteral("Soapbox:"), SoapboxMemo);

  CreateButton = new QPushButton(QStringLiteral("Create"), this);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  // Enter presses "Create", Escape "Cancel" (QDialog's own keys).
  CreateButton->setDefault(true);
  // Both buttons only end the dialog with a result; the caller tells them apart by what exec
  // returns.
  connect(CreateButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(CreateButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  // The form and the button row were made without a parent; adding them here gives them to the
  // dialog's layout, which then owns them.
  layout->addLayout(form);
  layout->addLayout(buttons);
}

TCabrilloHeader TExportCabrilloSetupForm::Header() const
{
  TCabrilloHeader header;
  // For an editable box currentText is the content of the edit line, so a typed value that is not
  // in the list passes through unchanged. Nothing is trimmed or checked here, and a field left
  // blank becomes an empty string.
  header.Location = LocationComboBox->currentText();
  header.Contest = ContestEdit->currentText();
  header.Callsign = CallEdit->text();
  header.Name = NameEdit->text();
  header.Assisted = AssistedComboBox->currentText();
  header.Band = BandComboBox->currentText();
  header.Mode = ModeComboBox->currentText();
  header.Operator = OperatorsComboBox->currentText();
  header.Power = PowerComboBox->currentText();
  header.Station = StationComboBox->currentText();
  header.Time = TimeComboBox->currentText();
  header.Transmitter = TransmitterComboBox->currentText();
  header.Overlay = OverlayComboBox->currentText();
  header.Operators = OpEdit->text();
  header.Club = ClubEdit->text();
  header.Address = MemoLines(AddressMemo);
  header.Soapbox = MemoLines(SoapboxMemo);
  return header;
}
