#pragma once
// The choice of the outside decoder program on the main form: the main-menu
// items "Use <program>", "External program not used" and "Use External
// program", the tool button UseExtProgsButton with its pop-up of the same
// choice, and the view's start of the chosen program's link. The items'
// checks are the state (ui/ExtProgChoice.h keeps it in the view settings on
// every change); the link itself is reached through the bridge the program
// hands in (UseExtProgBridge). Main thread only.

#include "ui/ExtProgChoice.h"
#include "ui/gui/MainForm.h"

#include <QString>

class QAction;
class TDigitalLinks;

// The program's links (digital/ExtProgLinks.h), made with Links.
class TDecoderLinkBridge final : public TExtProgBridge {
public:
  explicit TDecoderLinkBridge(TDigitalLinks& Links) : FLinks(Links) {}
  bool Start(const TExtProgKind& Kind) override;
  void Stop() override;

private:
  TDigitalLinks& FLinks;
};
// The bridge the choice starts and stops its links through (none: "not
// available"); Bridge outlives its use.
void UseExtProgBridge(TExtProgBridge* Bridge);

// Adds the items' commands to the main form's table.
void AddExtProgMenuCommands(TMenuCommands& Commands);
// The view's start on Form: the menu comes back from the view, and the
// chosen program's link starts when the view starts it automatically or it
// ran when the view was saved.
void StartExternalPrograms(TMainForm& Form);
// The view closes or the program ends: the link goes, and the view keeps
// that it was on, so its next start starts it again.
void FreeLinkKeepingChoice();

// `UseExtProgMenuClick`: Sender null falls back to "not used" and frees the
// link; an item chooses its program without starting it.
void UseExtProgMenuClick(const QAction* Sender);
// `NotUseExtProg2MenuClick`: the pop-up items choose and start at once.
void NotUseExtProg2MenuClick(TMainForm& Form, const QAction* Sender);
// `StartStopUseExtProgMenuClick`: with Ctrl held opens the set-up window;
// otherwise stops a running link, else starts the chosen program's.
void StartStopUseExtProgMenuClick(TMainForm& Form);
// `ExtProgSetButtonAndMenu`: checks the program's items ("UseExtProg" or an
// unknown name: the "not used" ones) and shows it on the button.
void ExtProgSetButtonAndMenu(const QString& ExtProgName);
// `SetMainFormData`: a link runs: "Use External program" checked and
// captioned "External program used. Stop use External program", the button
// down with the chosen program's caption as its hint.
void ShowExtProgInUse();
// The link ended with its program: it is off, and the view keeps it off.
void ExtProgLinkEnded();
// The "Use External program" item is checked: a link runs.
bool ExtProgInUse();
// `GetExtProgMode`: "CW" or "DIGITAL" for the program in use, "" for none.
QString ExtProgModeInUse();
// `GetUseExtProgMenu`: the checked main-menu program item, else the "not
// used" item; null without a main form.
QAction* GetUseExtProgMenu();
