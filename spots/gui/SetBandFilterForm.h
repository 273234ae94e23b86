#pragma once
// `TSetBandFilterForm` ("Select visible Bands"): the bands of the band plan
// and the log modes in one ticked list, from which the cluster window builds
// the band and mode filters of its favourite spots. The ticks live in the
// main settings, section <object name> + "_BandFilter", one key per item, and
// are written whenever the dialog closes, by either button or its close box.
// Main thread.

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;
class TQZIniFile;

class TSetBandFilterForm : public QDialog {
public:
  TSetBandFilterForm(TQZIniFile& MainIni, QWidget* Parent = nullptr);

  // The texts of the ticked items, in list order.
  QStringList TickedItems() const;
  QListWidget* BandBox = nullptr;

protected:
  void showEvent(QShowEvent* Event) override;
  void done(int Result) override;

private:
  QString Section() const;
  void FillList();
  void WriteTicks();

  TQZIniFile& FMainIni;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;
};
