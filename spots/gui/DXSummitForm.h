#pragma once
// `TDXSummitForm`, the DX Summit search window: asks the DX Summit spot
// archive for the recent spots of one call, as DX station or as spotter,
// and lists them in a grid. The page is fetched by `TGetThread` over HTTP;
// the call field starts with the active call. At most one window and one
// fetch at a time. Main thread.

#include "platform/MessageBus.h"
#include "spots/DXSummit.h"

#include <QThread>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTimer;
class TQZIniFile;
class TRadioGroupQZ;

// The main-settings key of the service address.
extern const char* const DXSummitAddressSection;
extern const char* const DXSummitAddressIdent;

// What the window works on.
struct TDXSummitFormContext {
  TQZIniFile* MainIni = nullptr;
  TQZIniFile* ViewIni = nullptr;
};

// The fetch of one search on its own thread: the body, empty when the
// request failed (no error box: the window says the search failed). The
// download's progress goes to the window ProgressWindow as messages whose
// LParam is the bytes received so far.
class TGetThread : public QThread {
  Q_OBJECT

public:
  TGetThread(QString URL, TWindowHandle ProgressWindow, QObject* Parent = nullptr);
  QByteArray ReceiveText() const { return FReceiveText; }

protected:
  void run() override;

private:
  const QString FURL;
  const TWindowHandle FProgressWindow;
  QByteArray FReceiveText;
};

class TDXSummitForm : public QWidget {
  Q_OBJECT

public:
  explicit TDXSummitForm(TDXSummitFormContext Context, QWidget* Parent = nullptr);
  ~TDXSummitForm() override;
  static TDXSummitForm* Instance();

  void SearchButtonClick();
  QString URL;
  QLineEdit* CallEdit() const { return FCallEdit; }
  QTableWidget* Grid() const { return FGrid; }
  QString StatusText() const;
  TRadioGroupQZ* CallRadioGroup() const { return FCallGroup; }
  QListWidget* BandsList() const { return FBands; }
  QDateEdit* FromEdit() const { return FFrom; }

signals:
  // A key the window does not use (the main form's key handling takes it).
  void UnusedKeyPressed(QKeyEvent* Event);

protected:
  // The fetch's progress: "Download: " + bytes + " bytes".
  bool event(QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

private:
  void CreateControls();
  TDXSummitQuery Query() const;
  void StartFetch();
  void ParsePage(const QByteArray& Reply);
  void ShowRows(const std::vector<TDXSummitRow>& Rows);

  TDXSummitFormContext FContext;
  QListWidget* FBands = nullptr;
  QListWidget* FModes = nullptr;
  QComboBox* FCount = nullptr;
  QLineEdit* FCallEdit = nullptr;
  TRadioGroupQZ* FCallGroup = nullptr;
  QDateEdit* FFrom = nullptr;
  QDateEdit* FTo = nullptr;
  QPushButton* FSearchButton = nullptr;
  QLabel* FStatus = nullptr;
  QTableWidget* FGrid = nullptr;
  QTimer* FSearchTimer = nullptr;
  std::unique_ptr<TGetThread> FThread;
  TWindowHandle FHandle = 0;
};

// Registers the window under "TDXSummitForm"; an open one is brought back.
// Made sees each new window.
void RegisterDXSummitForm(std::function<TDXSummitFormContext()> ContextOf,
                          std::function<void(TDXSummitForm& Form)> Made);
