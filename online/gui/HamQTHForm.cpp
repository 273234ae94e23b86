/*
 * Looks up the call in the call box and shows the answer as text in a memo. SearchButtonClick has
 * the peer make the look-up thread, which is given the peer and not the window. The answer returns
 * through the peer's ShowResult, which has the window brought up if needed and then fills it. As
 * the window can be closed meanwhile, the peer asks HamQTHForm() anew each time.
 */
#include "online/gui/HamQTHForm.h"

#include "Utils/SettingsHelpers.h"
#include "Utils/gui/FormRegistry.h"
#include "online/HamQTH.h"
#include "online/gui/CallbookWindows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

const QString cSection = QStringLiteral("HamQTHForm");
QPointer<THamQTHForm> GHamQTHForm;

}  // namespace

THamQTHForm* HamQTHForm()
{
  return GHamQTHForm.data();
}

THamQTHForm::THamQTHForm(THamQTHFormPeer& Peer, QWidget* Parent)
    : TCallbookMemoForm(Peer.Host(), cSection, Parent), FPeer(Peer)
{
  GHamQTHForm = this;
  setObjectName(cSection);
  AlwaysFreeOnClose = true;
  Memo->setObjectName(QStringLiteral("HamQTHMemo"));
  SearchButton->setText(QStringLiteral("Find"));
  // Positions 0, 1 and 2 put label, button and call box ahead of anything else in the panel.
  PanelLayout()->insertWidget(0, new QLabel(QStringLiteral("Call:"), Panel1));
  PanelLayout()->insertWidget(1, SearchButton);
  PanelLayout()->insertWidget(2, CallEdit);
  FinishCreate(QStringLiteral("HamQTH"));
}

void THamQTHForm::ShowResult(const TGetCallDataFromHamQTHThread& Thread)
{
  CallEdit->setText(Thread.HamQTHCall);
  ItHomeCall = Thread.ItHomeCall;
  Memo->setPlainText(Thread.GetDataTxt.join(u'\n'));
}

void THamQTHForm::SearchButtonClick()
{
  QString login, password;
  if (!ReadCallbookLogin(QStringLiteral("HamQTH"), login, password)) {
    return;
  }
  StartCallbookLookup(FPeer.NewLookup(login, ShowInternetErrors(), CallEdit->text(), password));
}

std::unique_ptr<TThread> THamQTHFormPeer::NewLookup(const QString& Login, bool ShowError, const QString& Call,
                                                    const QString& Password)
{
  return std::make_unique<TGetCallDataFromHamQTHThread>(*this, FHost.Entry(), Login, ShowError, Call, Password);
}

void THamQTHFormPeer::ShowLookupResult(bool Force, const QString& Text)
{
  ::ShowLookupResult(HamQTHForm(), Force, Text);
}

void THamQTHFormPeer::ShowResult(const TGetCallDataFromHamQTHThread& Thread)
{
  CallbookWindowForResult(
      FHost, QStringLiteral("HamQTH"), cSection, [] { return HamQTHForm(); },
      [this] { return new THamQTHForm(*this); });
  // Asked again because the helper may have left no window open; the answer is then not shown
  // here.
  if (HamQTHForm() != nullptr) {
    HamQTHForm()->ShowResult(Thread);
  }
}

void RegisterHamQTHForm(THamQTHFormPeer& Peer)
{
  // Peer is captured by reference and used whenever a window is made later, so it must outlive the
  // registration.
  RegisterFormClass(QStringLiteral("THamQTHForm"), [&Peer](QWidget* Owner) { return new THamQTHForm(Peer, Owner); });
}
