/*
 * Lets the operator copy user data between two databases, with every button taking the same path.
 * A click reads the Ctrl key, Source and Target turn it into a pair of connections, and
 * RunInWaitWindow drives the copying function with a progress callback. The copying itself is done
 * by the functions called inside the lambdas; this code adds the direction, the texts and the
 * report. The club list uses the same Source choice, read anew each time it drops down.
 */
#include "logstore/gui/SynchUserDatabaseForm.h"

#include "Utils/MessageBox.h"
#include "Utils/gui/WaitForm.h"
#include "logstore/DataBaseModule.h"
#include "logstore/UserDatabaseSync.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString NewRecText = QStringLiteral("Synchronize:\r\nNew Rec  - ");

// queryKeyboardModifiers asks the window system for the keys held now, while keyboardModifiers
// would give the state as of the last event Qt received.
bool CtrlHeld()
{
  return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

// A combo box whose list is filled when it opens.
class TClubComboBox : public QComboBox {
public:
  using QComboBox::QComboBox;
  std::function<void()> BeforePopup;
  void showPopup() override
  {
    // Calling an empty std::function throws, so a box without a hook must skip it.
    if (BeforePopup) {
      BeforePopup();
    }
    // The base call comes last, so that the popup opens with the items just filled in.
    QComboBox::showPopup();
  }
};

// Runs Sync in the wait window with Text and a break button; the wait window
// is hidden at the end also after an error or a break.
TUserSyncResult RunInWaitWindow(const QString& Text,
                                const std::function<TUserSyncResult(const TUserSyncProgress&)>& Sync)
{
  // The total is first known when Sync reports progress, so the progress display starts on the
  // first callback and not before. A Sync that fails earlier never starts it.
  bool started = false;
  const TUserSyncResult result = Sync([&](int Done, int Total) {
    if (!started) {
      started = true;
      StartWaitProgress(Total);
    }
    (void)Done;
    // The answer of StepWaitProgress goes straight back to Sync.
    return StepWaitProgress(Text, true);
  });
  // Hidden before the error box, so that the two are not on screen together.
  HideWaitForm();
  if (!result.Error.isEmpty()) {
    MSG(result.Error, QStringLiteral("Error!"), mbOK | mbIconError);
  }
  return result;
}

}  // namespace

TSynchUserDatabaseForm::TSynchUserDatabaseForm(TDataBaseModule& Databases, QWidget* Parent)
    : QDialog(Parent), FDatabases(Databases)
{
  setObjectName(QStringLiteral("SynchUserDatabaseForm"));
  setWindowTitle(QStringLiteral("Synchronize User and Log DataBases"));
  auto* layout = new QVBoxLayout(this);
  auto* club = new QFormLayout();
  auto* combo = new TClubComboBox(this);
  // BeforePopup exists only in TClubComboBox, so it is set through the local pointer; the member
  // is a plain QComboBox.
  combo->BeforePopup = [this] { FillClubNames(); };
  ClubNameComboBox = combo;
  ClubNameComboBox->setObjectName(QStringLiteral("ClubNameComboBox"));
  ClubNameComboBox->setEditable(true);
  club->addRow(QStringLiteral("Club:"), ClubNameComboBox);
  layout->addLayout(club);
  ClubButton = new QPushButton(QStringLiteral("Synchronize Club members Database"), this);
  ManagerButton = new QPushButton(QStringLiteral("Synchronize QSL managers Database"), this);
  LocatorButton = new QPushButton(QStringLiteral("Synchronize Locator Database"), this);
  RDAButton = new QPushButton(QStringLiteral("Synchronize RDA Database"), this);
  for (QPushButton* button : {ClubButton, ManagerButton, LocatorButton, RDAButton}) {
    // Push buttons in a QDialog are auto-default, so without this Enter in the club box could
    // start a synchronisation.
    button->setAutoDefault(false);
    layout->addWidget(button);
  }
  // Ctrl is read at the moment of the click, here and in the three connections below, and handed
  // on as a fixed direction for the whole run.
  connect(ClubButton, &QPushButton::clicked, this, [this] { SynchronizeClubs(CtrlHeld()); });
  connect(ManagerButton, &QPushButton::clicked, this, [this] { SynchronizeManagers(CtrlHeld()); });
  connect(LocatorButton, &QPushButton::clicked, this,
          [this] { SynchronizeCallTable(QStringLiteral("Locators"), QStringLiteral("Locator"), CtrlHeld()); });
  connect(RDAButton, &QPushButton::clicked, this,
          [this] { SynchronizeCallTable(QStringLiteral("RDA"), QStringLiteral("RDA"), CtrlHeld()); });
}

// Must stay the mirror image of Target: with FromUser false data goes from DataBaseConnection to
// UserDataBaseConnection, with true the other way. If both gave the same connection, a database
// would be copied onto itself.
TSqlConnection& TSynchUserDatabaseForm::Source(bool FromUser) const
{
  return FromUser ? FDatabases.UserDataBaseConnection : FDatabases.DataBaseConnection;
}

TSqlConnection& TSynchUserDatabaseForm::Target(bool FromUser) const
{
  return FromUser ? FDatabases.DataBaseConnection : FDatabases.UserDataBaseConnection;
}

void TSynchUserDatabaseForm::FillClubNames()
{
  // clear() also empties the edit line, so what the operator typed is kept here and put back at
  // the end.
  const QString text = ClubNameComboBox->currentText();
  ClubNameComboBox->clear();
  try {
    ClubNameComboBox->addItems(ClubNames(Source(CtrlHeld())));
  } catch (const TSqlError&) {
    // A database without club members offers no clubs.
  }
  // Needed also after a successful fill: adding items to an empty combo box selects the first one,
  // which would replace the typed club.
  ClubNameComboBox->setEditText(text);
}

void TSynchUserDatabaseForm::SynchronizeClubs(bool FromUser)
{
  const QString club = ClubNameComboBox->currentText().trimmed();
  const TUserSyncResult result =
      RunInWaitWindow(QStringLiteral("Synchronize Clubs base : "), [&](const TUserSyncProgress& Progress) {
        return SynchronizeClubMembers(Source(FromUser), Target(FromUser), club, Progress);
      });
  // Comes after the error box when there was an error, with the count the result holds.
  MSG(NewRecText + QString::number(result.New), QStringLiteral("Synchronize Club members Database"));
}

void TSynchUserDatabaseForm::SynchronizeManagers(bool FromUser)
{
  const TUserSyncResult result =
      RunInWaitWindow(QStringLiteral("Synchronize Manager base : "), [&](const TUserSyncProgress& Progress) {
        return SynchronizeQSLManagers(Source(FromUser), Target(FromUser), Progress);
      });
  // The only report with a second count: 3 new and 2 edited records give "New Rec  - 3" and, on
  // the next line, "Edit Rec - 2".
  MSG(NewRecText + QString::number(result.New) + QStringLiteral("\r\nEdit Rec - ") + QString::number(result.Edited),
      QStringLiteral("Synchronize Manager Database"));
}

// Table is both the name passed to SynchronizeCallValues and part of the texts: "Locators" gives
// "Synchronize Locators base : " and "Synchronize Locators Database".
void TSynchUserDatabaseForm::SynchronizeCallTable(const QString& Table, const QString& Column, bool FromUser)
{
  const TUserSyncResult result = RunInWaitWindow(
      QStringLiteral("Synchronize ") + Table + QStringLiteral(" base : "), [&](const TUserSyncProgress& Progress) {
        return SynchronizeCallValues(Source(FromUser), Target(FromUser), Table, Column, Progress);
      });
  MSG(NewRecText + QString::number(result.New), QStringLiteral("Synchronize ") + Table + QStringLiteral(" Database"));
}
