#pragma once
// `TTestCATForm`, the CAT test window: shows the state that the radio pair
// receives from both radios' back ends, and while it is open the serial CAT
// engines trace their traffic into Debug/TotalTestCATFile.dat (TestCAT.h).
// On closing, a trace that was written is offered for saving under a name
// of the operator's choice. One window at most, reached through
// TestCATForm(); it is freed when it closes, when a radio closes and with
// its owner, the main form. Main thread only.

#include <QPointer>
#include <QWidget>

#include <memory>

class QFileDialog;
class QLabel;
class TTestCATTrace;

class TTestCATForm : public QWidget {
  Q_OBJECT
public:
  explicit TTestCATForm(QWidget* Owner = nullptr);
  ~TTestCATForm() override;

  // Shows one radio's raw reported values in the labels ending in _n.
  void GlobalCATProc(int NumberRadio, quint32 inModeTrx, qint32 inXitOffset, qint32 inRitOffset, quint32 inVfo,
                     quint32 inSplitOn, quint32 inXitOn, quint32 inRitOn, quint32 inTxOn, quint64 inFreqB,
                     quint64 inFreqA, quint64 inFreq);
  // Appends S to the trace; any thread.
  void WritetoTestTile(const QString& S);

  QFileDialog* SaveDialog = nullptr;

protected:
  void closeEvent(QCloseEvent* Event) override;

private:
  void ConnectRadios();
  QWidget* MakeRigPanel(int NumberRadio);
  QLabel* MakeLabel(QWidget* Panel, const QString& Name, int NumberRadio, const QString& Caption);
  void OfferTraceCopy();

  std::shared_ptr<TTestCATTrace> FTrace;
};

// The open window, null when there is none.
TTestCATForm* TestCATForm();

// Registers the window class "TTestCATForm" for the main form's menu.
void RegisterTestCATForm();
