#pragma once
// `TSendSpotForm`, the send-spot window: the operator announces a station to
// a cluster through one of the three telnet connections, or as a local spot
// that only goes into this station's own spot tables (spots/SendSpot.h). The
// comment can be kept for the next time or filled from a template of macros.
// At most one instance, reached through Instance(). Main thread.

#include "controls/gui/CaptionPanelQZ.h"
#include "spots/SendSpot.h"

#include <QGroupBox>

#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TFloatSpinEditQZ;
class TQZIniFile;
class TSpotMachine;

// A group of radio buttons with the index of the chosen one (-1: none), so
// the window keeps it as "SendViaRadioGroup.ItemIndex".
class TRadioGroupQZ : public QGroupBox {
  Q_OBJECT
  Q_PROPERTY(int currentIndex READ ItemIndex WRITE SetItemIndex)

public:
  TRadioGroupQZ(const QString& Title, const QStringList& Items, QWidget* Parent = nullptr);
  int ItemIndex() const;
  void SetItemIndex(int Value);
  QString ItemText(int Index) const;
  std::function<void()> OnClick;

private:
  std::vector<QRadioButton*> FButtons;
};

// What the window asks of the program around it.
class TSendSpotPeer {
public:
  virtual ~TSendSpotPeer() = default;
  // The values of the QSO in the window that set the active call.
  virtual TSpotInfoValues InfoValues() const = 0;
};

// What the window works on; the call and the frequency are the active
// call's. The peer outlives the window; none: the template's macros are
// empty.
struct TSendSpotFormContext {
  TSpotMachine* Machine = nullptr;
  TQZIniFile* MainIni = nullptr;
  TQZIniFile* ViewIni = nullptr;
  TSendSpotPeer* Peer = nullptr;
};

class TSendSpotForm : public TCaptionPanelForm {
  Q_OBJECT

public:
  explicit TSendSpotForm(TSendSpotFormContext Context, QWidget* Parent = nullptr);
  ~TSendSpotForm() override;
  static TSendSpotForm* Instance();

  // Chooses the way of sending (TSendSpotWay) and shows it in the caption.
  void SetWay(int Way);
  int Way() const;
  void SendButtonClick();
  QLineEdit* CallEdit() const { return FCallEdit; }

signals:
  // A key the window does not use (the main window's hot keys take it).
  void UnusedKeyPressed(QKeyEvent* Event);

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

private:
  void CreateControls();
  void FillFields();
  // Fills the comment from the template when "Insert macros in Info" is on.
  void InsertMacrosToInfo();

  TSendSpotFormContext FContext;
  TRadioGroupQZ* SendViaRadioGroup = nullptr;
  QLineEdit* FCallEdit = nullptr;
  TFloatSpinEditQZ* FreqEdit = nullptr;
  QLineEdit* InfoEdit = nullptr;
  QCheckBox* CloseWindowCheckBox = nullptr;
  QCheckBox* SaveInfoCheckBox = nullptr;
  QCheckBox* MacrosToInfoCheckBox = nullptr;
  QLineEdit* MactosToInfoEdit = nullptr;
  QPushButton* SendButton = nullptr;
  QPushButton* CloseButton = nullptr;
};

// Registers the window under "TSendSpotForm"; an open one is brought back.
// Made sees each new window.
void RegisterSendSpotForm(std::function<TSendSpotFormContext()> ContextOf,
                          std::function<void(TSendSpotForm& Form)> Made);
