/*
 * Runs voice macros, automatic CQ and recording on top of the wave player and recorder. StartMacro
 * puts the text in CurrentMacrosStr, and PlayNextVoiceStep eats it from the front until a file has
 * started. When that file ends, the player's Deactivate event leads through PlayerDeactivate back
 * to PlayNextVoiceStep, so the macro advances by events and not by waiting. Automatic CQ shares
 * the same player: its single-shot timer is stopped when a file starts and started again when one
 * ends.
 */
#include "station/VoiceKeyer.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "station/MacroSettings.h"
#include "station/Macros.h"
#include "station/SoundDevices.h"
#include "station/Trx.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

const QString ErrorCaption = QStringLiteral("Error!");
const QString PlayerErrorCaption = QStringLiteral("AudioPlayer error!");
const QString AutoCQIntKey = QStringLiteral("AutoCQInt");
const QString FileForAutoCQKey = QStringLiteral("FileForAutoCQ");
constexpr int DefaultAutoCQSeconds = 10;

void ShowError(const QString& Text, const QString& Caption)
{
  MSG(Text, Caption, mbOK | mbIconError);
}

}  // namespace

TQZIniFile* VoiceMacroFile(const TMacroContext& Macros)
{
  if (TQZIniFile* file = Macros.MacroFile(QStringLiteral("VOICE"))) {
    return file;
  }
  // Kept between calls and opened again only when the configured name changes. The caller does not
  // own the result, and a pointer from an earlier call dies when the name changes.
  static std::unique_ptr<TQZIniFile> own;
  const QString name = VoiceMacroFileName();
  if (own == nullptr || own->FileName() != name) {
    own = std::make_unique<TQZIniFile>(name);
  }
  return own.get();
}

QString VoiceMacroFileName()
{
  const TQZIniFile* main = MainIniFile();
  QString name = main != nullptr ? main->ReadString(QStringLiteral("MacrosFiles"), VoiceMacrosSection,
                                                    QStringLiteral("VoiceMacros.ini"))
                                 : QStringLiteral("VoiceMacros.ini");
  if (!name.contains(u'/')) {
    name = DataPath(QStringLiteral("INI/") + name);
  }
  return name;
}

int VoiceTXDelay(const TQZIniFile& MacroFile)
{
  return MacroFile.ReadInteger(VoiceMacrosSection, QStringLiteral("TXDelay"), 0);
}

void SetActiveTxOn(bool On)
{
  if (Trx() != nullptr && Trx()->Active() != nullptr) {
    Trx()->Active()->SetTxOn(On);
  }
}

QString VoiceMacrosFolder()
{
  return DataPath(QStringLiteral("VoiceMacros/"));
}

QString VoiceFilePath(const QString& Name)
{
  QString path = Name.trimmed();
  // Anything after a last dot counts as an extension: "cq" becomes "cq.wav" in the VoiceMacros
  // folder, while "cq.v2" gets no ".wav".
  if (QFileInfo(path).suffix().isEmpty()) {
    path += QStringLiteral(".wav");
  }
  if (!path.contains(u'/')) {
    path = VoiceMacrosFolder() + path;
  }
  return path;
}

TVoiceKeyer::TVoiceKeyer(TMacroContext& Macros, QObject* Parent) : QObject(Parent), FMacros(Macros)
{
  // Single shot, because the interval has to be counted anew from the end of each file.
  AutoCQTimer.setSingleShot(true);
  AutoCQTimer.setInterval(DefaultAutoCQSeconds * 1000);
  connect(&AutoCQTimer, &QTimer::timeout, this, [this] { AutoCQTimerStep(); });
  AudioPlayer.Events.Activate = [this] { PlayerActivate(); };
  AudioPlayer.Events.Deactivate = [this] { PlayerDeactivate(); };
  AudioRecorder.Events.Activate = [this] { StateChanged(); };
  AudioRecorder.Events.Deactivate = [this] {
    StateChanged();
    if (OnLevel) {
      OnLevel(0, 0);
    }
  };
  const auto level = [this](qint64 PositionMs, int Level) {
    if (OnLevel) {
      OnLevel(PositionMs, Level);
    }
  };
  AudioPlayer.Events.Level = level;
  AudioRecorder.Events.Level = level;
}

TVoiceKeyer::~TVoiceKeyer()
{
  // The handlers capture this object, so they are dropped before the player and recorder members
  // are destroyed.
  OnStateChanged = nullptr;
  OnLevel = nullptr;
  AudioPlayer.Events = {};
  AudioRecorder.Events = {};
}

QString TVoiceKeyer::Caption() const
{
  if (!FAutoCQ) {
    return QStringLiteral("ReruzEZ");
  }
  return Playing() ? QStringLiteral("ReruzEZ: TX (AutoCQ)") : QStringLiteral("ReruzEZ: RX (AutoCQ)");
}

void TVoiceKeyer::StateChanged()
{
  if (OnStateChanged) {
    OnStateChanged();
  }
}

void TVoiceKeyer::PlayNextVoiceStep()
{
  // For "[TX]a;b[RX]" the first call switches to transmit and starts a, the second starts b, and
  // the third finds only [RX] and switches to receive.
  while (!CurrentMacrosStr.isEmpty()) {
    QString name;
    while (!CurrentMacrosStr.isEmpty()) {
      const QChar first = CurrentMacrosStr[0];
      // A separator ends a name only when there is one, so blank lines and doubled semicolons
      // start nothing.
      if (first == u'\n' || first == u'\r' || first == u';') {
        CurrentMacrosStr.remove(0, 1);
        if (!name.trimmed().isEmpty()) {
          break;
        }
      } else if (first == u'[') {
        // The bracket stays in the text when it ends a name. Its command therefore runs on the
        // next call, after the file has played; removing it here would lose an [RX] that follows a
        // file name.
        if (!name.trimmed().isEmpty()) {
          break;
        }
        int length = 0;
        QString command;
        QString argument;
        if (ParseCommandMacros(CurrentMacrosStr, length, command, argument, FMacros)) {
          if (command == QLatin1String("RX")) {
            SetActiveTxOn(false);
          } else if (command == QLatin1String("TX")) {
            SetActiveTxOn(true);
            SleepWithMessages(VoiceTXDelay(*MacroFile()));
          }
        }
        // An unknown group is skipped; a "[" that never closes ends the macro.
        CurrentMacrosStr.remove(0, length > 0 ? length : CurrentMacrosStr.size());
      } else {
        name += first;
        CurrentMacrosStr.remove(0, 1);
      }
    }
    if (!name.trimmed().isEmpty()) {
      // Returns once the file has started; the rest of the text waits for PlayerDeactivate.
      if (!PlayFileForMacros(name)) {
        AbortMacro();
      }
      return;
    }
  }
}

void TVoiceKeyer::AbortMacro()
{
  // Without text left, a later end of playing cannot carry on with the failed macro.
  CurrentMacrosStr.clear();
  SetActiveTxOn(false);
}

bool TVoiceKeyer::PlayFileForMacros(const QString& FileName)
{
  // Already playing counts as success, so the caller neither aborts its macro nor stops the
  // automatic CQ.
  if (Playing()) {
    return true;
  }
  const QAudioDevice device = WaveOutDevice(OutputDevice);
  if (device.isNull()) {
    ShowError(QStringLiteral("Output device not selected!"), ErrorCaption);
    return false;
  }
  const QString path = VoiceFilePath(FileName);
  if (!QFileInfo::exists(path)) {
    ShowError(QStringLiteral("File ") + path + QStringLiteral(" not found!"), ErrorCaption);
    return false;
  }
  TWaveFormat format;
  QByteArray samples;
  QString error;
  // Reset first, so a file that cannot be read leaves the shown length at 0.
  if (OnLength) {
    OnLength(0);
  }
  // This read serves the length and the error message; Play reads the file again for itself.
  bool ok = ReadWaveFile(path, format, samples, error);
  if (!ok) {
    ShowError(QStringLiteral("Error WaveFile.Length ! \r\n") + path, QStringLiteral("WaveFile create error!"));
  } else if (OnLength) {
    OnLength(WaveDurationMs(format, samples.size()));
  }
  if (!AudioPlayer.SetDevice(device)) {
    ShowError(QStringLiteral("Can not set DeviceID!"), PlayerErrorCaption);
    ok = false;
  }
  if (!AudioPlayer.Play(path, error)) {
    qWarning("Voice keyer: %s: %s", qPrintable(path), qPrintable(error));
    ShowError(QStringLiteral("Error play file !\r\n") + path, PlayerErrorCaption);
    return false;
  }
  return ok;
}

void TVoiceKeyer::PlayerActivate()
{
  // A waiting CQ must not come due while a file is sounding.
  AutoCQTimer.stop();
  StateChanged();
}

void TVoiceKeyer::PlayerDeactivate()
{
  // The timer starts before the next macro step on purpose: if that step starts another file,
  // PlayerActivate stops it again, and the interval runs from the end of the last file.
  if (FAutoCQ) {
    AutoCQTimer.start();
  }
  StateChanged();
  if (OnLevel) {
    OnLevel(0, 0);
  }
  PlayNextVoiceStep();
}

void TVoiceKeyer::StartMacro(const QString& Text)
{
  CurrentMacrosStr = Text;
  // Replaced before parsing, since PlayNextVoiceStep would otherwise take "[LF]" for a command
  // group.
  CurrentMacrosStr.replace(QStringLiteral("[LF]"), QStringLiteral("\n"));
  PlayNextVoiceStep();
}

void TVoiceKeyer::FunctionKey(int Number, quint32 Mods)
{
  SetAutoCQ(false);
  StartMacro(ReadMacroString(MacroFile(), VoiceMacrosSection, QStringLiteral("F%1").arg(Number), Mods));
}

void TVoiceKeyer::Escape(quint32 Mods)
{
  // The order matters. Stopping the player calls PlayerDeactivate at once, which would start the
  // macro's next file if text were left, and which starts the CQ timer while automatic CQ is on.
  // SetAutoCQ(false) comes after the stop and so ends that timer too.
  CurrentMacrosStr.clear();
  AudioPlayer.Stop();
  AudioRecorder.Stop();
  SetAutoCQ(false);
  StartMacro(ReadMacroString(MacroFile(), VoiceMacrosSection, QStringLiteral("ESC"), Mods));
  // Comes last, so a [TX] ahead of the ESC macro's first file does not leave the radio
  // transmitting.
  SetActiveTxOn(false);
}

bool TVoiceKeyer::StartRecord(const QString& FileName)
{
  QString error;
  if (!AudioRecorder.SetDevice(WaveInDevice(InputDevice))) {
    ShowError(QStringLiteral("Can not set DeviceID!"), QStringLiteral("AudioRecorder error!"));
    return false;
  }
  // Opening a file for writing does not create its folder.
  QDir().mkpath(QFileInfo(FileName).absolutePath());
  if (!AudioRecorder.Record(FileName, RecordFormat(), error)) {
    ShowError(QStringLiteral("Can not record ") + FileName + QStringLiteral(": ") + error,
              QStringLiteral("AudioRecorder error!"));
    return false;
  }
  return true;
}

void TVoiceKeyer::StopRecord()
{
  AudioRecorder.Stop();
}

// Switching on reads the interval afresh from the macro file and sends the first CQ at once.
// Switching off cancels the wait but lets a file that is playing run to its end.
void TVoiceKeyer::SetAutoCQ(bool Value)
{
  if (Value == FAutoCQ) {
    return;
  }
  // Set before AutoCQTimerStep runs, because that step and PlayerDeactivate both test it before
  // starting the timer.
  FAutoCQ = Value;
  if (!Value) {
    AutoCQTimer.stop();
    StateChanged();
    return;
  }
  AutoCQTimer.setInterval(MacroFile()->ReadInteger(VoiceMacrosSection, AutoCQIntKey, DefaultAutoCQSeconds) * 1000);
  StateChanged();
  AutoCQTimerStep();
}

void TVoiceKeyer::AutoCQTimerStep()
{
  AutoCQTimer.stop();
  const QString file = MacroFile()->ReadString(VoiceMacrosSection, FileForAutoCQKey, QString());
  // A file that cannot play would bring a box at every interval: stop.
  if (!PlayFileForMacros(file)) {
    SetAutoCQ(false);
    return;
  }
  // While the file plays, the timer is left to PlayerDeactivate; this start covers a file that is
  // no longer playing when the call returns.
  if (FAutoCQ && !Playing()) {
    AutoCQTimer.start();
  }
}
