/*
 * Shows a callbook answer as a grid of named values with a biography memo below, and copies chosen
 * values into the log's entry forms. The table of grid rows fixes which value stands where, and
 * GridValues picks values out by row number. Look-ups start in SearchButtonClick and run on a
 * thread that knows only the peer; the peer passes results, biography text and questions about
 * menu settings to the window if one is open. Without a window, the questions are answered with
 * false and the biography is dropped.
 */
#include "online/gui/QRZCOMForm.h"

#include "Utils/ProgramSettings.h"
#include "Utils/SettingsHelpers.h"
#include "Utils/gui/FormRegistry.h"
#include "online/QRZcom.h"
#include "online/gui/CallbookWindows.h"
#include "online/gui/WebForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// The order matters beyond display: the row constants below are zero-based positions in this
// table, so "Call" is 0 and "E-mail" is 23. A row inserted before "E-mail" shifts the constants
// after it, which must then be changed too.
const TQRZcomGridRow cQRZcomGridRows[cQRZcomRows] = {
    {"Call", "call"},         {"QSL Info", "qslmgr"},     {"Aliases", "aliases"}, {"DXCC", "dxcc"},
    {"FName", "fname"},       {"Name", "name"},           {"Addr1", "addr1"},     {"Addr2", "addr2"},
    {"State", "state"},       {"County", "county"},       {"ZIP", "zip"},         {"Country", "country"},
    {"Grid", "grid"},         {"Ccode", "ccode"},         {"Lat", "lat"},         {"Lon", "lon"},
    {"Fips", "fips"},         {"Land", "land"},           {"Efdate", "efdate"},   {"Expdate", "expdate"},
    {"Prev Call", "p_call"},  {"Class", "class"},         {"Codes", "codes"},     {"E-mail", "email"},
    {"URL", "url"},           {"U_Views", "u_views"},     {"BioDate", "biodate"}, {"Image", "image"},
    {"Serial", "serial"},     {"ModDate", "moddate"},     {"MSA", "MSA"},         {"AreaCode", "AreaCode"},
    {"TimeZone", "TimeZone"}, {"GMTOffset", "GMTOffset"}, {"DST", "DST"},         {"CQzone", "cqzone"},
    {"ITUzone", "ituzone"},   {"Geoloc", "geoloc"},       {"Born", "born"},
};

namespace {

const QString cSection = QStringLiteral("QRZCOMForm");
// Each entry joins an object name and a property, so renaming a widget or menu item means changing
// its entry here as well. SavePageCodeMenu is not among them.
const QStringList cProperties = {
    QStringLiteral("GetFullInfoMenu.Checked"),  QStringLiteral("DataGrid.Width"),
    QStringLiteral("CallPanelMenu.Checked"),    QStringLiteral("InfoPanelMenu.Checked"),
    QStringLiteral("DataGridMenu.Checked"),     QStringLiteral("PhotoPanelMenu.Checked"),
    QStringLiteral("AutoShowHideMenu.Checked"), QStringLiteral("FindOnlyHomeCallMenu.Checked"),
    QStringLiteral("ShowRealSizeMenu.Checked"), QStringLiteral("AutoSavePicMenu.Checked"),
    QStringLiteral("FullNameCheckBox.Checked"),
};
// Grid rows of the values "Insert in log" takes.
enum : int {
  rowVia = 1,
  rowFName = 4,
  rowAddr1 = 6,
  rowAddr2 = 7,
  rowState = 8,
  rowCounty = 9,
  rowGrid = 12,
  rowEMail = 23
};

QPointer<TQRZCOMForm> GQRZCOMForm;

}  // namespace

TQRZCOMForm* QRZCOMForm()
{
  return GQRZCOMForm.data();
}

TQRZCOMForm::TQRZCOMForm(TQRZCOMFormPeer& Peer, QWidget* Parent)
    : TCallbookGridForm(
          Peer.Host(),
          {cQRZcomGridRows, cQRZcomRows, cQRZcomShortRows, cQRZcomDisplayName, cSection, QRZcomPictureFolder()},
          Parent),
      FPeer(Peer)
{
  GQRZCOMForm = this;
  setObjectName(QStringLiteral("QRZCOMForm"));
  connect(OpenUrlButton, &QPushButton::clicked, this, &TQRZCOMForm::OpenUrlButtonClick);
  FullNameCheckBox = new QCheckBox(QStringLiteral("Use full name"), CallPanel);
  FullNameCheckBox->setObjectName(QStringLiteral("FullNameCheckBox"));
  connect(FullNameCheckBox, &QCheckBox::clicked, this,
          [this](bool Checked) { WriteViewFlag(QStringLiteral("FullNameCheckBox_Checked"), Checked); });
  CallPanel->layout()->addWidget(FullNameCheckBox);
  InfoMemo = new QPlainTextEdit(centralWidget());
  InfoMemo->setObjectName(QStringLiteral("InfoMemo"));
  InfoMemo->setReadOnly(true);
  InfoMemo->setMaximumHeight(90);
  InfoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FLayout->addWidget(InfoMemo);
  AddMenuTarget(InfoMemo);
  InfoPanelMenu = AddCheckItem(SetVisiblePanelsMenu, "InfoPanelMenu", QStringLiteral("Info panel"), true);
  // An action that is already in the menu is moved, not doubled, so the item ends up directly
  // before DataGridMenu.
  SetVisiblePanelsMenu->insertAction(DataGridMenu, InfoPanelMenu);
  connect(InfoPanelMenu, &QAction::triggered, this, &TQRZCOMForm::ArrangePanels);
  SavePageCodeMenu = AddCheckItem(MainPopupMenu, "SavePageCodeMenu", QStringLiteral("Save page code"), false);
  // Comes last because cProperties names FullNameCheckBox and InfoPanelMenu, which have to exist
  // by then.
  FinishCreate(cProperties);
}

void TQRZCOMForm::ArrangePanels()
{
  TCallbookGridForm::ArrangePanels();
  // The memo belongs to this class alone, so its visibility is set here after the base class has
  // arranged its own panels.
  InfoMemo->setVisible(InfoPanelMenu->isChecked());
}

void TQRZCOMForm::ClearForm(const QString& Text)
{
  TCallbookGridForm::ClearForm(Text);
  // Otherwise the biography of the previous call would remain beside the data of the next one.
  InfoMemo->clear();
}

void TQRZCOMForm::ShowResult(const TGetCallDataFromQRZcomThread& Thread)
{
  ShowAnswer(Thread.InputCall, Thread.ItHomeCall, Thread.SearchCall, Thread.GetCallInfo);
}

TCallbookValues TQRZCOMForm::GridValues() const
{
  TCallbookValues values;
  // Taken from the "FName" row (4); the "Name" row (5) is not copied.
  values.Name = Value(rowFName);
  values.Via = Value(rowVia);
  // With "Old Mill" in Addr1 and "Riga" in Addr2 this gives "Old Mill, Riga"; with Addr1 empty it
  // gives just "Riga", without a leading comma.
  values.QTH = Value(rowAddr1).isEmpty() ? Value(rowAddr2) : Value(rowAddr1) + QStringLiteral(", ") + Value(rowAddr2);
  values.State = Value(rowState);
  values.County = Value(rowCounty);
  values.WWLoc = Value(rowGrid);
  values.EMail = Value(rowEMail);
  return values;
}

void TQRZCOMForm::InsertInLogButtonClick()
{
  const QString call = CallEdit->text();
  if (call.isEmpty()) {
    return;
  }
  TCallbookValues values = GridValues();
  // Goes first because the manual editor is given the e-mail, which is cleared in the same local
  // copy before the QSO entry gets it.
  InsertIntoManualEditor(Host().Entry(), call, ItHomeCall, values);
  // The QSO entry takes no e-mail from this window.
  values.EMail.clear();
  InsertIntoQSOEntry(Host().Entry(), call, ItHomeCall, values);
}

void TQRZCOMForm::SearchButtonClick()
{
  QString login, password;
  // Without a login the search ends here, before a thread is made.
  if (!ReadCallbookLogin(QStringLiteral("QRZCOM"), login, password)) {
    return;
  }
  StartCallbookLookup(FPeer.NewLookup(login, ShowInternetErrors(), CallEdit->text(), password));
}

void TQRZCOMForm::OpenUrlButtonClick()
{
  // Uses the call box as it stands now, which the operator may have edited since the last answer.
  OpenInBrowser(QRZcomStationPageURL(CallEdit->text()));
}

// ---------------------------------------------------------------- the threads' side

std::unique_ptr<TThread> TQRZCOMFormPeer::NewLookup(const QString& Login, bool ShowError, const QString& Call,
                                                    const QString& Password)
{
  return std::make_unique<TGetCallDataFromQRZcomThread>(*this, FHost.Entry(), Login, ShowError, Call, Password);
}

void TQRZCOMFormPeer::ShowLookupResult(bool Force, const QString& Text)
{
  ::ShowLookupResult(QRZCOMForm(), Force, Text);
}

void TQRZCOMFormPeer::ShowResult(const TGetCallDataFromQRZcomThread& Thread)
{
  // The helper gets one function to find the open window and one to make a new one with this peer.
  // The window is asked for again afterwards, as there may still be none.
  CallbookWindowForResult(
      FHost, QStringLiteral("QRZCOM"), cSection, [] { return QRZCOMForm(); },
      [this] { return new TQRZCOMForm(*this); });
  if (TQRZCOMForm* form = QRZCOMForm()) {
    form->ShowResult(Thread);
  }
}

bool TQRZCOMFormPeer::SavePageCode()
{
  return QRZCOMForm() != nullptr && QRZCOMForm()->SavePageCodeMenu->isChecked();
}

bool TQRZCOMFormPeer::InfoMemoVisible()
{
  // Reads the menu check and not the memo's isVisible(), which would also be false while the whole
  // window is hidden.
  return QRZCOMForm() != nullptr && QRZCOMForm()->InfoPanelMenu->isChecked();
}

void TQRZCOMFormPeer::ShowBiography(const QString& Text)
{
  // The text can arrive after the operator has closed the window.
  if (QRZCOMForm() != nullptr) {
    QRZCOMForm()->InfoMemo->setPlainText(Text);
  }
}

TCallbookGridForm* TQRZCOMFormPeer::OpenForm() const
{
  return QRZCOMForm();
}

void RegisterQRZCOMForm(TQRZCOMFormPeer& Peer)
{
  // The factory keeps a reference to Peer, and each window made by it does too, so Peer must
  // outlive them.
  RegisterFormClass(QStringLiteral("TQRZCOMForm"), [&Peer](QWidget* Owner) { return new TQRZCOMForm(Peer, Owner); });
}
