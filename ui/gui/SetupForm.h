#pragma once
// `TSetupForm`, the modal settings dialog: a page control of 23 pages, OK and
// Cancel. Showing loads every page from the settings files and changes
// nothing; OK writes every page (the key table of ui/SetupSettings.h plus the
// pages with their own rules); Cancel writes nothing but what the colour page
// and the archive button store at once. Needs for a restart or a view reload
// are raised in SetupChanges(). Main thread only.

#include "ui/SetupSettings.h"
#include "ui/gui/SetupTablesPage.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <map>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QWidget;
class TQZIniFile;
class TSetupADIFPage;
class TSetupAccountsPage;
class TSetupLinksPage;
class TSetupColorPage;
class QListWidget;
class TSetupTablePages;
class TSetupDigitalPage;
class TSetupMapsPage;
class TSetupRotorsPage;

// What the dialog works on; the main form fills it.
struct TSetupContext {
  TQZIniFile* MainIni = nullptr;
  // The settings file of the current view; may be null.
  TQZIniFile* ViewIni = nullptr;
  QString DataFolder;     // with a trailing slash
  QString ProgramFolder;  // with a trailing slash
  // The open log database file; empty when none.
  QString LogFileName;
  // 0 no skins or styles, 1 skins (style sheets), 2 styles: what the program
  // started with.
  int StartedSkinMode = 0;
  // Makes the backup archive now; its file name, empty when it failed.
  std::function<QString()> MakeArchive;
  // The databases of the band, mode, IOTA and RDA pages.
  TSetupTableDatabases Databases;
};

class TSetupForm : public QDialog {
  Q_OBJECT

public:
  explicit TSetupForm(const TSetupContext& Context, QWidget* Parent = nullptr);
  ~TSetupForm() override;

  // Open at the page last closed on, and remember the page again.
  bool RestoreSaveActivePage = true;
  QTabWidget* PageControl() const { return FPages; }
  // Selects the page of that object name ("ColorSetupTabSheet").
  void SelectPage(const QString& PageName);

  // The folder choice of the dialog: Default on Cancel.
  QString SelectFolder(const QString& Caption, const QString& StartFolder, const QString& Default);

protected:
  void showEvent(QShowEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void done(int Result) override;

private:
  void CreatePages();
  QWidget* AddKeyControl(QWidget* Page, const TSetupKey& Key);
  void AddGeneralExtras(QWidget* Page);
  void AddDefaultExtras(QWidget* Page);
  void AddLanguageExtras(QWidget* Page);
  void AddHotKeyExtras();
  void AddBackupExtras(QWidget* Page);
  void AddChooserButton(QWidget* Page, const char* EditName,
                        const std::function<QString(const QString& Current)>& Choose);
  void AddFolderButton(QWidget* Page, const char* EditName, const QString& Caption);
  void AddLabelsExtras(QWidget* Page);
  void AddCallbookExtras(QWidget* Page);
  QString LocatorCheckTemplate() const;
  void CheckLocator();
  void EditLocatorCheckTemplate();
  void MoveInetQueueEntry(int Step);
  void ShowInetQueue(const QStringList& Queue);
  QStringList InetQueue() const;

  // ---- Loading (FormShow)
  void FormShow();
  void LoadKeys();
  void LoadSkinsAndStyles();
  void ConnectImmediateHandlers();

  // ---- Saving (OKButtonClick)
  void OKButtonClick();
  void CheckBackupFolder();
  bool SaveKeys();
  void SaveSkinsAndStyles();
  void ApplySeparators();

  QVariant ControlValue(const TSetupKey& Key) const;
  void SetControlValue(const TSetupKey& Key, const QVariant& Value);
  QWidget* Control(const char* Name) const;

  // ---- Coordinates and locator kept in step
  void CoordinatesChanged();
  void LocatorChanged();
  void CallChanged();
  int LocatorLength() const;

  // ---- Skins and styles
  int ChosenSkinMode() const;
  void UpdateSkinBoxes();
  void SkinPicked();
  void StylePicked();
  void ArchiveNow(bool SendToAuthor);

  TSetupContext FContext;
  QTabWidget* FPages = nullptr;
  std::map<QString, QWidget*> FControls;
  std::map<QString, QVariant> FLoaded;
  QLineEdit* FLocatorEdit = nullptr;
  QLabel* FWrongLabel = nullptr;
  QLabel* FWrongLocatorLabel = nullptr;
  bool FLocatorIdle = true;
  QRadioButton* FUseSkins = nullptr;
  QRadioButton* FUseStyles = nullptr;
  QRadioButton* FNoSkins = nullptr;
  QComboBox* FSkinBox = nullptr;
  TSetupColorPage* FColorPage = nullptr;
  TSetupADIFPage* FADIFPage = nullptr;
  TSetupAccountsPage* FServicesPage = nullptr;
  TSetupAccountsPage* FEMailPage = nullptr;
  TSetupLinksPage* FLinksPage = nullptr;
  TSetupTablePages* FTablePages = nullptr;
  QListWidget* FInetQueue = nullptr;
  TSetupDigitalPage* FDigitalPage = nullptr;
  TSetupMapsPage* FMapsPage = nullptr;
  TSetupRotorsPage* FRotorsPage = nullptr;
  bool FLoadedOnce = false;
};

// The dialog while it exists (the colour page reaches it through this).
TSetupForm* SetupForm();
