/*
 * Shows the answers of the QRZ.ru look-up in a grid window and passes the shown values on to a log
 * entry. A search reads the login and starts a thread that knows the peer, not the window. The
 * thread's result comes back through the peer, which finds the window by the global pointer, or
 * has it brought up first, and then fills it. Inserting into the log reads the grid rows by fixed
 * numbers, so the row table and those numbers have to change together.
 */
#include "online/gui/QRZRUForm.h"

#include "Utils/SettingsHelpers.h"
#include "Utils/gui/FormRegistry.h"
#include "online/QRZru.h"
#include "online/gui/CallbookWindows.h"
#include "online/gui/WebForm.h"

#include <QCheckBox>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

// The order matters twice. The first cQRZruShortRows rows, Call to WWLoc, always show, and the row
// numbers below count from 0 in this table: City is 8 and WWLoc is 10. A row put in before them
// shifts both.
const TCallbookGridRow cQRZruGridRows[cQRZruRows] = {
    {"Call", "call"},
    {"Othercall", "othercall"},
    {"Surname", "surname"},
    {"Name", "name"},
    {"Name2", "name2"},
    {"Esurname", "esurname"},
    {"Ename", "ename"},
    {"Ename2", "ename2"},
    {"City", "city"},
    {"State", "state"},
    {"WWLoc", "qthloc"},
    {"Latitude", "latitude"},
    {"Longitude", "longitude"},
    {"ITU", "itu_zone"},
    {"WAZ", "cq_zone"},
    {"Class", "class"},
    {"Use eQSL", "is_eqsl"},
    {"Use LoTW", "is_lotw"},
    {"Use E_Mail QSL", "is_mailqsl"},
    {"Birthday", "birthday"},
    {"Dayofdeath", "dayofdeath"},
    {"Zip", "zip"},
    {"Street", "street"},
    {"Country", "country"},
    {"Url", "url"},
    {"Icq", "icq"},
    {"Skype", "skype"},
    {"Phone", "phone"},
    {"Created", "created"},
    {"Lastedit", "lastedit"},
    {"Lookup", "lookup"},
};

namespace {

const QString cSection = QStringLiteral("QRZRUForm");
const QStringList cProperties = {
    QStringLiteral("GetFullInfoMenu.Checked"),      QStringLiteral("DataGrid.Width"),
    QStringLiteral("CallPanelMenu.Checked"),        QStringLiteral("DataGridMenu.Checked"),
    QStringLiteral("PhotoPanelMenu.Checked"),       QStringLiteral("AutoShowHideMenu.Checked"),
    QStringLiteral("FindOnlyHomeCallMenu.Checked"), QStringLiteral("ShowRealSizeMenu.Checked"),
    QStringLiteral("AutoSavePicMenu.Checked"),      QStringLiteral("ENameCheckBox.Checked"),
};
// Grid rows of the values "Insert in log" takes.
enum : int { rowName = 3, rowEName = 6, rowCity = 8, rowState = 9, rowLocator = 10 };

// A QPointer turns null by itself when the window is destroyed, so QRZRUForm() gives no dangling
// pointer after a close.
QPointer<TQRZRUForm> GQRZRUForm;

}  // namespace

TQRZRUForm* QRZRUForm()
{
  return GQRZRUForm.data();
}

TQRZRUForm::TQRZRUForm(TQRZRUFormPeer& Peer, QWidget* Parent)
    : TCallbookGridForm(
          Peer.Host(), {cQRZruGridRows, cQRZruRows, cQRZruShortRows, cQRZruDisplayName, cSection, QRZruPictureFolder()},
          Parent),
      FPeer(Peer)
{
  // Set in the constructor, so QRZRUForm() finds the window as soon as it is made; the peer's
  // ShowResult relies on this.
  GQRZRUForm = this;
  setObjectName(QStringLiteral("QRZRUForm"));
  connect(OpenUrlButton, &QPushButton::clicked, this, &TQRZRUForm::OpenUrlButtonClick);
  ENameCheckBox = new QCheckBox(QStringLiteral("Use \"English\" Name"), CallPanel);
  ENameCheckBox->setObjectName(QStringLiteral("ENameCheckBox"));
  // The clicked signal comes from the user's clicks and not from setChecked, so setting the box
  // from code writes no flag.
  connect(ENameCheckBox, &QCheckBox::clicked, this,
          [this](bool Checked) { WriteViewFlag(QStringLiteral("ENameCheckBox_Checked"), Checked); });
  CallPanel->layout()->addWidget(ENameCheckBox);
  // cProperties names ENameCheckBox, so the box is made and given its object name before this
  // call.
  FinishCreate(cProperties);
}

void TQRZRUForm::ShowResult(const TGetCallDataFromQRZruThread& Thread)
{
  ShowAnswer(Thread.InputCall, Thread.ItHomeCall, Thread.SearchCall, Thread.GetCallInfo);
}

// The editor takes state and county of a "MO-05" value together, unless it
// already holds both; the QSO entry takes what the grid shows.
void TQRZRUForm::InsertInLogButtonClick()
{
  const QString call = CallEdit->text();
  if (call.isEmpty()) {
    return;
  }
  TCallbookValues values;
  // With the box ticked the name comes from row 6 (Ename), otherwise from row 3 (Name).
  values.Name = Value(ENameCheckBox->isChecked() ? rowEName : rowName);
  values.QTH = Value(rowCity);
  SplitQRZruState(Value(rowState), values.State, values.County);
  values.WWLoc = Value(rowLocator);
  // The manual editor is tried first; the QSO entry gets the values only when that returns false,
  // so they go to one place.
  if (!InsertIntoManualEditor(Host().Entry(), call, ItHomeCall, values)) {
    InsertIntoQSOEntry(Host().Entry(), call, ItHomeCall, values);
  }
}

void TQRZRUForm::SearchButtonClick()
{
  QString login, password;
  if (!ReadCallbookLogin(QStringLiteral("QRZRU"), login, password)) {
    return;
  }
  StartCallbookLookup(FPeer.NewLookup(login, ShowInternetErrors(), CallEdit->text(), password));
}

void TQRZRUForm::OpenUrlButtonClick()
{
  OpenInBrowser(QRZruStationPageURL(CallEdit->text()));
}

// ---------------------------------------------------------------- registration

std::unique_ptr<TThread> TQRZRUFormPeer::NewLookup(const QString& Login, bool ShowError, const QString& Call,
                                                   const QString& Password)
{
  // The thread gets the peer, which outlives the window, so the window may be closed while a
  // look-up runs.
  return std::make_unique<TGetCallDataFromQRZruThread>(*this, FHost.Entry(), Login, ShowError, Call, Password);
}

void TQRZRUFormPeer::ShowLookupResult(bool Force, const QString& Text)
{
  ::ShowLookupResult(QRZRUForm(), Force, Text);
}

void TQRZRUFormPeer::ShowResult(const TGetCallDataFromQRZruThread& Thread)
{
  // The window may be made in this call, so the pointer is read again afterwards. If there is
  // still no window, the result is not shown here.
  CallbookWindowForResult(
      FHost, QStringLiteral("QRZRU"), cSection, [] { return QRZRUForm(); }, [this] { return new TQRZRUForm(*this); });
  if (TQRZRUForm* form = QRZRUForm()) {
    form->ShowResult(Thread);
  }
}

TCallbookGridForm* TQRZRUFormPeer::OpenForm() const
{
  return QRZRUForm();
}

void RegisterQRZRUForm(TQRZRUFormPeer& Peer)
{
  // Peer is captured by reference and used whenever a window is made, so it has to outlive the
  // registration.
  RegisterFormClass(QStringLiteral("TQRZRUForm"), [&Peer](QWidget* Owner) { return new TQRZRUForm(Peer, Owner); });
}
