#pragma once
// `TGPSSettingForm` ("GPS setup"): the GPS receiver's serial port, line
// settings and time-out, kept in INI/GPS.ini (section GPSSettingForm, one key
// per control property). "OK" checks the port name and baud rate, saves and
// closes; "Cancel" closes without saving. Main thread only.

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class TQZIniFile;

class TGPSSettingForm : public QDialog {
public:
  // Ini is INI/GPS.ini; the window restores its settings from it.
  explicit TGPSSettingForm(TQZIniFile& Ini, QWidget* Parent = nullptr);
  // The window on its own copy of the settings file.
  explicit TGPSSettingForm(const QString& IniFileName, QWidget* Parent = nullptr);
  ~TGPSSettingForm() override;

  QComboBox* PortComboBox;
  QComboBox* BaudRateComboBox;
  QComboBox* DataBitsComboBox;
  QComboBox* ParityComboBox;
  QComboBox* StopBitsComboBox;
  QComboBox* DTRControlComboBox;
  QComboBox* RTSControlComboBox;
  QLineEdit* TimeoutEdit;

  void OKButtonClick();

private:
  void Restore();
  void Save();

  std::unique_ptr<TQZIniFile> FOwnIni;
  TQZIniFile& FIni;
};

// Registers "TGPSSettingForm" on INI/GPS.ini.
void RegisterGPSSettingForm();
