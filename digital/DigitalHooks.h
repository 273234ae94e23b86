#pragma once
// What the decoder links and the broadcast listener need of the layers above
// them: the open log's save path, the QSO entry window, the spot machine, the
// decodes window, the main window's menu and messages. The program registers
// them at start-up (ui/), tests register fakes; an unset hook is skipped.
// Called on the main thread only.

#include "logstore/FieldTags.h"

#include <QString>
#include <QStringList>

#include <functional>

class TLogDataModule;
class TQSOSave;
class TTrxData;
struct TWSJTData_Decode;
struct TWSJTData_Status;

struct TDigitalHooks {
  // ---- The log: the open log and its save path; null when none is open.
  std::function<TLogDataModule*()> LogModule;
  std::function<TQSOSave*()> QSOSave;
  // The QSO entry's lines copied into a new record for Call (a link's QSO).
  std::function<void(const QString& Call, TLogRecord& Values)> FromQSOEntryToGridForm;
  // The log grid shows the log again after an import.
  std::function<void()> RefreshGridForm;

  // ---- The QSO entry window
  std::function<bool()> QSOEntryOpen;
  // A log field's entry line takes Text (open window only).
  std::function<void(const QString& FieldName, const QString& Text)> SetEntryField;
  // The text of a log field's entry line ("" when none shows it), the log
  // fields the entry shows, and its Save button (open window only).
  std::function<QString(const QString& FieldName)> EntryFieldText;
  std::function<QStringList()> VisibleLogFields;
  std::function<void()> SaveQSOEntry;

  // ---- The radio and the spots
  std::function<TTrxData*()> ActiveRadio;
  // The active radio's transmit frequency, and its mode by name at that
  // frequency (a broadcast's radio state).
  std::function<void(quint64 FreqHz)> SetRadioFreqTx;
  std::function<void(const QString& Mode)> SetRadioModeName;
  // The QSO entry's call field takes Call (open window only).
  std::function<void(const QString& Call)> SetEntryCall;
  std::function<void(bool Show)> SetShowSpotOnWindows;
  std::function<void(const QString& Call, const QString& Mode, quint8 Source, const QString& Info,
                     const QString& Spotter, quint64 Freq)>
      InsertToSpot;

  // ---- The decodes window, while it is open
  std::function<void(const TWSJTData_Decode& Decode, const QString& DxCall, const QString& DxGrid, bool IsCQ,
                     bool IsMyCall, bool IsSelectedDXCall)>
      DecodeIntake;
  std::function<void(const TWSJTData_Status& Status)> StatusIntake;
  std::function<void()> ClearDecodes;
  std::function<void(const QString& Caption)> SetDecodesCaption;

  // ---- The main window
  std::function<void(const QString& Line)> AddStartupMessage;
  // The program's menu item checked and the button down (`SetMainFormData`).
  std::function<void()> SetMainFormData;
  // The link works in a general view of its own (its ViewName): the main
  // window switches to it once the link is in use.
  std::function<void()> SwitchToLinkView;
  // The link ended by itself: the menu and button return to "not used".
  std::function<void()> LinkEnded;
  // One line in the messages window.
  std::function<void(const QString& Text)> AddMessage;
};

TDigitalHooks& DigitalHooks();
void ClearDigitalHooks();

// Reports Text through AddMessage at most once per 10 s for each Kind, so a
// flood of bad datagrams never floods the messages window.
void ReportDigitalProblem(const QString& Kind, const QString& Text);
