#pragma once
// The small dialogs that tell a table import which part of a foreign source
// holds which value: `TSetupImportMDBForm` (QSL managers from a table of
// another database), `TSetupImportInternalCallbookDBForm` (the internal
// callbook from such a table) and `TSetupImportTXTForm` (QSL managers from a
// text file by a line mask). The import itself is the caller's. Main thread
// only.

#include "logstore/QSLManagers.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TQZIniFile;

// What the two database dialogs share: the source and its column names.
class TSetupImportTableForm : public QDialog {
public:
  TSetupImportTableForm(const QString& SelectBaseName, const QString& SelectTableName, QWidget* Parent);

  QString SelectBaseName;
  QString SelectTableName;
  QPushButton* ImportButton;
  QPushButton* CancelButton;

protected:
  // A drop-down of every column of the table, in table order.
  QComboBox* ColumnBox();
  void AddButtons(class QBoxLayout* Layout);

private:
  QStringList FColumns;
};

class TSetupImportMDBForm : public TSetupImportTableForm {
public:
  TSetupImportMDBForm(const QString& SelectBaseName, const QString& SelectTableName, QWidget* Parent = nullptr);

  QComboBox* DXCallComboBox;
  QComboBox* ManagerComboBox;
  QComboBox* FromDateComboBox;
  QLineEdit* FromDateFormatEdit;
  QComboBox* ToDateComboBox;
  QLineEdit* ToDateFormatEdit;
  QComboBox* InfoComboBox;

  TManagerTableColumns Columns() const;
};

class TSetupImportInternalCallbookDBForm : public TSetupImportTableForm {
public:
  TSetupImportInternalCallbookDBForm(const QString& SelectBaseName, const QString& SelectTableName,
                                     QWidget* Parent = nullptr);

  QComboBox* CallComboBox;
  QComboBox* NameComboBox;
  QComboBox* QTHComboBox;
  QComboBox* ViaComboBox;
  QComboBox* StateComboBox;
  QComboBox* CountyComboBox;
  QComboBox* WWLocComboBox;
  QCheckBox* GetCountyFromStateCheckBox;
};

class TSetupImportTXTForm : public QDialog {
public:
  // ViewSettings keeps the mask and both date formats (may be null).
  TSetupImportTXTForm(const QString& FileName, TQZIniFile* ViewSettings, QWidget* Parent = nullptr);
  ~TSetupImportTXTForm() override;

  QString FileName;
  QLineEdit* FormatTXTFileEdit;
  QLineEdit* StringFromFileEdit;
  QLineEdit* FromDateFormatEdit;
  QLineEdit* ToDateFormatEdit;
  QLabel* DXCallLabel;
  QLabel* ManagerLabel;
  QLabel* FromDateLabel;
  QLabel* ToDateLabel;
  QLabel* InfoLabel;
  QPushButton* OKButton;
  QPushButton* CancelButton;

  // The mask as the dialog holds it.
  TManagerTextMask& Mask() { return FMask; }
  // Builds the mask and reads the sample line with it.
  void BuildMask();

private:
  void ShowValues();
  TManagerTextMask FMask;
  TQZIniFile* FViewSettings;
};
