#pragma once
// `TExportCabrilloSetupForm`, the "Cabrillo" dialog: the header values of a
// Cabrillo log (contest, call, categories, club, address, soapbox). Every
// drop-down takes a picked or typed value; nothing is kept between exports.
// Main thread only.

#include "logstore/CabrilloExport.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TExportCabrilloSetupForm : public QDialog {
public:
  // ContestFile: DATA/ContestCabrillo.dat of the program folder; a missing
  // one leaves the contest list empty after a message.
  TExportCabrilloSetupForm(const QString& ContestFile, const QString& OwnCall, const QString& OwnName,
                           QWidget* Parent = nullptr);

  QComboBox* ContestEdit;
  QLineEdit* CallEdit;
  QLineEdit* NameEdit;
  QComboBox* LocationComboBox;
  QComboBox* OperatorsComboBox;
  QComboBox* BandComboBox;
  QComboBox* PowerComboBox;
  QComboBox* ModeComboBox;
  QComboBox* StationComboBox;
  QComboBox* TimeComboBox;
  QComboBox* TransmitterComboBox;
  QComboBox* OverlayComboBox;
  QComboBox* AssistedComboBox;
  QLineEdit* ClubEdit;
  QLineEdit* OpEdit;
  QPlainTextEdit* AddressMemo;
  QPlainTextEdit* SoapboxMemo;
  QPushButton* CreateButton;
  QPushButton* CancelButton;

  // The values as the controls hold them.
  TCabrilloHeader Header() const;
};
