#include "station/AudioVolume.h"

#include "Utils/MessageBox.h"

#include <pulse/pulseaudio.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct TDeviceEntry {
  QString Name;
  QString Description;
  quint32 Index = PA_INVALID_INDEX;
  QByteArray Monitor;  // the source whose signal the peak meter reads
};

// One stream of this program: a playback (sink input) or a recording (source output).
struct TStreamEntry {
  quint32 Index = PA_INVALID_INDEX;
  int Channels = 0;
  float Volume = 0;
  bool Mute = false;
};

// The peak meter gets one value per 40 ms; a meter without news for longer
// than this reads silence (the device is idle or suspended).
constexpr auto PeakStaleAfter = std::chrono::milliseconds(500);
constexpr quint32 PeakRate = 25;

QByteArray MonitorOf(const pa_sink_info* Info)
{
  return QByteArray(Info->monitor_source_name);
}

QByteArray MonitorOf(const pa_source_info* Info)
{
  return QByteArray(Info->name);
}

qint64 SteadyMs()
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct TDeviceReading {
  float Volume = 0;
  bool Mute = false;
  int Channels = 0;
  bool Found = false;
};

float Scalar(const pa_cvolume& Volume)
{
  return qMin(1.0f, float(pa_cvolume_avg(&Volume)) / float(PA_VOLUME_NORM));
}

}  // namespace

// The connection: a threaded main loop and its context. Callbacks run on the
// loop's thread with its lock held.
struct TAudioVolumeVista7QZ::TPulse {
  TAudioVolumeVista7QZ* Owner = nullptr;
  pa_threaded_mainloop* Loop = nullptr;
  pa_context* Context = nullptr;
  int Flow = FlowRender;
  quint32 SelectedIndex = PA_INVALID_INDEX;
  std::vector<TDeviceEntry> Devices;
  TDeviceReading Reading;
  std::vector<TStreamEntry> Streams;
  bool Success = false;
  pa_stream* PeakStream = nullptr;
  std::atomic<float> Peak{0};
  std::atomic<qint64> PeakAtMs{0};

  ~TPulse()
  {
    ClosePeak();
    if (Loop != nullptr) {
      pa_threaded_mainloop_stop(Loop);
    }
    if (Context != nullptr) {
      pa_context_disconnect(Context);
      pa_context_unref(Context);
    }
    if (Loop != nullptr) {
      pa_threaded_mainloop_free(Loop);
    }
  }

  void Signal() { pa_threaded_mainloop_signal(Loop, 0); }

  // Runs one operation to its end; the caller holds no lock.
  template <class TStart>
  bool Run(TStart Start)
  {
    pa_threaded_mainloop_lock(Loop);
    pa_operation* operation = Start();
    if (operation == nullptr) {
      pa_threaded_mainloop_unlock(Loop);
      return false;
    }
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
      pa_threaded_mainloop_wait(Loop);
    }
    pa_operation_unref(operation);
    pa_threaded_mainloop_unlock(Loop);
    return true;
  }

  bool Connect()
  {
    Loop = pa_threaded_mainloop_new();
    Context = pa_context_new(pa_threaded_mainloop_get_api(Loop), "Zelqo");
    pa_context_set_state_callback(
        Context, [](pa_context*, void* Data) { static_cast<TPulse*>(Data)->Signal(); }, this);
    // Never start a sound server of our own: use the one that runs.
    if (pa_context_connect(Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(Loop) < 0) {
      return false;
    }
    pa_threaded_mainloop_lock(Loop);
    pa_context_state_t state = pa_context_get_state(Context);
    while (state != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state)) {
      pa_threaded_mainloop_wait(Loop);
      state = pa_context_get_state(Context);
    }
    pa_threaded_mainloop_unlock(Loop);
    return state == PA_CONTEXT_READY;
  }

  template <class TInfo>
  static void ListEntry(const TInfo* Info, int Eol, void* Data, bool Skip)
  {
    auto* self = static_cast<TPulse*>(Data);
    if (Eol == 0 && Info != nullptr && !Skip) {
      self->Devices.push_back(
          {QString::fromUtf8(Info->name), QString::fromUtf8(Info->description), Info->index, MonitorOf(Info)});
    }
    if (Eol != 0) {
      self->Signal();
    }
  }

  bool ListDevices()
  {
    Devices.clear();
    if (Flow == FlowRender) {
      return Run([this] {
        return pa_context_get_sink_info_list(
            Context, [](pa_context*, const pa_sink_info* I, int Eol, void* D) { ListEntry(I, Eol, D, false); }, this);
      });
    }
    // A monitor is the echo of a sink, no recording device of its own.
    return Run([this] {
      return pa_context_get_source_info_list(
          Context,
          [](pa_context*, const pa_source_info* I, int Eol, void* D) {
            ListEntry(I, Eol, D, I != nullptr && I->monitor_of_sink != PA_INVALID_INDEX);
          },
          this);
    });
  }

  template <class TInfo>
  static void ReadEntry(const TInfo* Info, int Eol, void* Data)
  {
    auto* self = static_cast<TPulse*>(Data);
    if (Eol == 0 && Info != nullptr) {
      self->Reading = {Scalar(Info->volume), Info->mute != 0, Info->volume.channels, true};
    }
    self->Signal();
  }

  bool Read(const QByteArray& Name)
  {
    Reading = {};
    if (Flow == FlowRender) {
      Run([&] {
        return pa_context_get_sink_info_by_name(
            Context, Name.constData(), [](pa_context*, const pa_sink_info* I, int E, void* D) { ReadEntry(I, E, D); },
            this);
      });
    } else {
      Run([&] {
        return pa_context_get_source_info_by_name(
            Context, Name.constData(), [](pa_context*, const pa_source_info* I, int E, void* D) { ReadEntry(I, E, D); },
            this);
      });
    }
    return Reading.Found;
  }

  static void Done(pa_context*, int Success, void* Data)
  {
    auto* self = static_cast<TPulse*>(Data);
    self->Success = Success != 0;
    self->Signal();
  }

  bool SetVolume(const QByteArray& Name, int Channels, float Value)
  {
    pa_cvolume volume;
    pa_cvolume_set(&volume, unsigned(Channels), pa_volume_t(std::lround(Value * PA_VOLUME_NORM)));
    Success = false;
    return Run([&] {
             return Flow == FlowRender
                        ? pa_context_set_sink_volume_by_name(Context, Name.constData(), &volume, Done, this)
                        : pa_context_set_source_volume_by_name(Context, Name.constData(), &volume, Done, this);
           }) &&
           Success;
  }

  bool SetMute(const QByteArray& Name, bool Value)
  {
    Success = false;
    return Run([&] {
             return Flow == FlowRender
                        ? pa_context_set_sink_mute_by_name(Context, Name.constData(), Value, Done, this)
                        : pa_context_set_source_mute_by_name(Context, Name.constData(), Value, Done, this);
           }) &&
           Success;
  }

  // A notice read on the loop's thread goes to the owner on the main thread.
  template <class TInfo>
  static void NoticeEntry(const TInfo* Info, int Eol, void* Data)
  {
    auto* self = static_cast<TPulse*>(Data);
    if (Eol != 0 || Info == nullptr || Info->index != self->SelectedIndex) {
      return;
    }
    const float volume = Scalar(Info->volume);
    const bool mute = Info->mute != 0;
    TAudioVolumeVista7QZ* owner = self->Owner;
    QMetaObject::invokeMethod(
        owner, [owner, volume, mute] { owner->VolumeNotice(volume, mute); }, Qt::QueuedConnection);
  }

  static void Subscription(pa_context* Context, pa_subscription_event_type_t Type, quint32 Index, void* Data)
  {
    auto* self = static_cast<TPulse*>(Data);
    if ((Type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) != PA_SUBSCRIPTION_EVENT_CHANGE || Index != self->SelectedIndex) {
      return;
    }
    const int facility = Type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    pa_operation* operation = nullptr;
    if (facility == PA_SUBSCRIPTION_EVENT_SINK && self->Flow == FlowRender) {
      operation = pa_context_get_sink_info_by_index(
          Context, Index, [](pa_context*, const pa_sink_info* I, int E, void* D) { NoticeEntry(I, E, D); }, self);
    } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE && self->Flow == FlowCapture) {
      operation = pa_context_get_source_info_by_index(
          Context, Index, [](pa_context*, const pa_source_info* I, int E, void* D) { NoticeEntry(I, E, D); }, self);
    }
    if (operation != nullptr) {
      pa_operation_unref(operation);
    }
  }

  bool Subscribe()
  {
    pa_context_set_subscribe_callback(Context, Subscription, this);
    const auto mask = Flow == FlowRender ? PA_SUBSCRIPTION_MASK_SINK : PA_SUBSCRIPTION_MASK_SOURCE;
    Success = false;
    return Run([&] { return pa_context_subscribe(Context, mask, Done, this); }) && Success;
  }

  void Select(quint32 Index)
  {
    pa_threaded_mainloop_lock(Loop);
    SelectedIndex = Index;
    pa_threaded_mainloop_unlock(Loop);
  }

  // ---- Peak meter: a recording of the device's monitor that the server
  // reduces to one peak value per fragment.

  static void PeakRead(pa_stream* Stream, size_t, void* Data)
  {
    auto* self = static_cast<TPulse*>(Data);
    const void* samples = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(Stream) > 0 && pa_stream_peek(Stream, &samples, &bytes) == 0 && bytes > 0) {
      // No data with a length is a hole in the recording: nothing to read.
      if (samples != nullptr) {
        const auto* values = static_cast<const float*>(samples);
        float peak = 0;
        for (size_t i = 0; i < bytes / sizeof(float); ++i) {
          peak = std::max(peak, std::fabs(values[i]));
        }
        self->Peak = std::min(peak, 1.0f);
        self->PeakAtMs = SteadyMs();
      }
      pa_stream_drop(Stream);
    }
  }

  void OpenPeak(const QByteArray& Source)
  {
    ClosePeak();
    Peak = 0;
    PeakAtMs = 0;
    pa_threaded_mainloop_lock(Loop);
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, PeakRate, 1};
    PeakStream = pa_stream_new(Context, "Peak meter", &format, nullptr);
    if (PeakStream != nullptr) {
      pa_stream_set_read_callback(PeakStream, PeakRead, this);
      pa_buffer_attr attr;
      std::memset(&attr, 0xff, sizeof(attr));
      attr.fragsize = sizeof(float);
      const auto flags = pa_stream_flags_t(PA_STREAM_PEAK_DETECT | PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE |
                                           PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND);
      if (pa_stream_connect_record(PeakStream, Source.constData(), &attr, flags) < 0) {
        pa_stream_unref(PeakStream);
        PeakStream = nullptr;
      }
    }
    pa_threaded_mainloop_unlock(Loop);
  }

  void ClosePeak()
  {
    if (PeakStream == nullptr) {
      return;
    }
    pa_threaded_mainloop_lock(Loop);
    pa_stream_set_read_callback(PeakStream, nullptr, nullptr);
    pa_stream_disconnect(PeakStream);
    pa_stream_unref(PeakStream);
    PeakStream = nullptr;
    pa_threaded_mainloop_unlock(Loop);
  }

  float CurrentPeak() const
  {
    return PeakStream != nullptr && SteadyMs() - PeakAtMs < PeakStaleAfter.count() ? Peak.load() : 0.0f;
  }

  // ---- This program's own streams (its "session"), the peak meter's recording left out.

  template <class TInfo>
  static void StreamEntry(const TInfo* Info, int Eol, void* Data)
  {
    auto* self = static_cast<TPulse*>(Data);
    if (Eol == 0 && Info != nullptr) {
      const char* pid = pa_proplist_gets(Info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
      const bool own = pid != nullptr && QByteArray(pid).toLongLong() == QCoreApplication::applicationPid();
      const bool meter = self->PeakStream != nullptr && Info->index == pa_stream_get_index(self->PeakStream);
      if (own && !meter) {
        self->Streams.push_back({Info->index, Info->volume.channels, Scalar(Info->volume), Info->mute != 0});
      }
    }
    if (Eol != 0) {
      self->Signal();
    }
  }

  bool ListOwnStreams()
  {
    Streams.clear();
    return Run([this] {
      return Flow == FlowRender
                 ? pa_context_get_sink_input_info_list(
                       Context,
                       [](pa_context*, const pa_sink_input_info* I, int Eol, void* D) { StreamEntry(I, Eol, D); }, this)
                 : pa_context_get_source_output_info_list(
                       Context,
                       [](pa_context*, const pa_source_output_info* I, int Eol, void* D) { StreamEntry(I, Eol, D); },
                       this);
    });
  }

  bool SetStreamVolume(const TStreamEntry& Stream, float Value)
  {
    pa_cvolume volume;
    pa_cvolume_set(&volume, unsigned(Stream.Channels), pa_volume_t(std::lround(Value * PA_VOLUME_NORM)));
    Success = false;
    return Run([&] {
             return Flow == FlowRender
                        ? pa_context_set_sink_input_volume(Context, Stream.Index, &volume, Done, this)
                        : pa_context_set_source_output_volume(Context, Stream.Index, &volume, Done, this);
           }) &&
           Success;
  }

  bool SetStreamMute(const TStreamEntry& Stream, bool Value)
  {
    Success = false;
    return Run([&] {
             return Flow == FlowRender ? pa_context_set_sink_input_mute(Context, Stream.Index, Value, Done, this)
                                       : pa_context_set_source_output_mute(Context, Stream.Index, Value, Done, this);
           }) &&
           Success;
  }
};

TAudioVolumeVista7QZ::TAudioVolumeVista7QZ(QObject* Parent) : QObject(Parent) {}

TAudioVolumeVista7QZ::~TAudioVolumeVista7QZ()
{
  SetActive(false);
}

bool TAudioVolumeVista7QZ::SetInOutDev(int Flow)
{
  if (FActive) {
    MSG(QStringLiteral("Unable change In/Out when Active = True!"), QStringLiteral("Error"), mbOK | mbIconError);
    return false;
  }
  FFlow = Flow == FlowCapture ? FlowCapture : FlowRender;
  return true;
}

bool TAudioVolumeVista7QZ::SetActive(bool Value, QString* Error)
{
  FPulse.reset();
  FActive = false;
  FDeviceNames.clear();
  FDeviceIds.clear();
  FSelectedDeviceIndex = -1;
  if (!Value) {
    return true;
  }
  auto pulse = std::make_unique<TPulse>();
  pulse->Owner = this;
  pulse->Flow = FFlow;
  QString error;
  if (!pulse->Connect()) {
    error = QStringLiteral("Error : Unable to connect to the sound server");
  } else if (!pulse->ListDevices()) {
    error = QStringLiteral("Error : Unable to retrieve device collection");
  } else if (pulse->Devices.empty()) {
    error = QStringLiteral("Error : No device to be controlled");
  } else if (!pulse->Subscribe()) {
    error = QStringLiteral("Error : Unable to Register Notification Event");
  }
  if (!error.isEmpty()) {
    if (Error != nullptr) {
      *Error = error;
    }
    return false;
  }
  for (const TDeviceEntry& device : pulse->Devices) {
    FDeviceNames.append(device.Description);
    FDeviceIds.append(device.Name);
  }
  FPulse = std::move(pulse);
  FActive = true;
  return true;
}

QString TAudioVolumeVista7QZ::AudioDeviceName(int DeviceIndex) const
{
  return DeviceIndex >= 0 && DeviceIndex < FDeviceNames.size() ? FDeviceNames[DeviceIndex] : QString();
}

bool TAudioVolumeVista7QZ::SelectAudioDevice(int DeviceIndex)
{
  if (!FActive || DeviceIndex < 0 || DeviceIndex >= FDeviceNames.size()) {
    return false;
  }
  FSelectedDeviceIndex = DeviceIndex;
  FMyVolSet = false;
  FMyMuteSet = false;
  FPulse->Select(FPulse->Devices[size_t(DeviceIndex)].Index);
  int channels = 0;
  if (!ReadSelected(FLastVolume, FLastMute, channels)) {
    FSelectedDeviceIndex = -1;
    FPulse->Select(PA_INVALID_INDEX);
    FPulse->ClosePeak();
    return false;
  }
  FPulse->OpenPeak(FPulse->Devices[size_t(DeviceIndex)].Monitor);
  return true;
}

float TAudioVolumeVista7QZ::GetMasterPeak()
{
  return Ready() ? FPulse->CurrentPeak() : 0.0f;
}

bool TAudioVolumeVista7QZ::ReadOwnStreams()
{
  return FActive && FPulse->ListOwnStreams() && !FPulse->Streams.empty();
}

float TAudioVolumeVista7QZ::GetVolume()
{
  return ReadOwnStreams() ? FPulse->Streams.front().Volume : 0.0f;
}

bool TAudioVolumeVista7QZ::SetVolume(float Value)
{
  if (Value < 0 || Value > 1 || !ReadOwnStreams()) {
    return false;
  }
  bool done = true;
  for (const TStreamEntry& stream : FPulse->Streams) {
    done = FPulse->SetStreamVolume(stream, Value) && done;
  }
  return done;
}

bool TAudioVolumeVista7QZ::IsMuted()
{
  return ReadOwnStreams() && FPulse->Streams.front().Mute;
}

bool TAudioVolumeVista7QZ::SetMute(bool Value)
{
  if (!ReadOwnStreams()) {
    return false;
  }
  bool done = true;
  for (const TStreamEntry& stream : FPulse->Streams) {
    done = (stream.Mute == Value || FPulse->SetStreamMute(stream, Value)) && done;
  }
  return done;
}

bool TAudioVolumeVista7QZ::ReadSelected(float& Volume, bool& Mute, int& Channels)
{
  if (!Ready() || !FPulse->Read(FDeviceIds[FSelectedDeviceIndex].toUtf8())) {
    return false;
  }
  Volume = FPulse->Reading.Volume;
  Mute = FPulse->Reading.Mute;
  Channels = FPulse->Reading.Channels;
  return true;
}

float TAudioVolumeVista7QZ::GetMasterVolume()
{
  float volume = 0;
  bool mute = false;
  int channels = 0;
  return ReadSelected(volume, mute, channels) ? volume : 0;
}

bool TAudioVolumeVista7QZ::SetMasterVolume(float Value)
{
  const int channels = MasterChannels();
  if (Value < 0 || Value > 1 || channels <= 0) {
    return false;
  }
  FMyVolSet = true;
  FMyVolVal = Value;
  if (!FPulse->SetVolume(FDeviceIds[FSelectedDeviceIndex].toUtf8(), channels, Value)) {
    FMyVolSet = false;
    return false;
  }
  return true;
}

bool TAudioVolumeVista7QZ::IsMasterMuted()
{
  float volume = 0;
  bool mute = false;
  int channels = 0;
  return ReadSelected(volume, mute, channels) && mute;
}

bool TAudioVolumeVista7QZ::SetMasterMute(bool Value)
{
  if (!Ready()) {
    return false;
  }
  if (IsMasterMuted() == Value) {
    return true;
  }
  FMyMuteSet = true;
  FMyMuteVal = Value;
  if (!FPulse->SetMute(FDeviceIds[FSelectedDeviceIndex].toUtf8(), Value)) {
    FMyMuteSet = false;
    return false;
  }
  return true;
}

int TAudioVolumeVista7QZ::MasterChannels()
{
  float volume = 0;
  bool mute = false;
  int channels = 0;
  return ReadSelected(volume, mute, channels) ? channels : 0;
}

void TAudioVolumeVista7QZ::VolumeNotice(float Volume, bool Mute)
{
  // The server reports every change of the device (state, ports, ...);
  // only a new volume or mute is a notice for us.
  if (!Ready() || (std::fabs(Volume - FLastVolume) < 0.0001f && Mute == FLastMute)) {
    return;
  }
  bool byMyAction = false;
  if (FMyVolSet && std::fabs(Volume - FMyVolVal) < 0.0001f) {
    FMyVolSet = false;
    byMyAction = true;
  }
  if (FMyMuteSet && Mute == FMyMuteVal && Mute != FLastMute) {
    FMyMuteSet = false;
    byMyAction = true;
  }
  FLastVolume = Volume;
  FLastMute = Mute;
  if (FOnMasterVolumeEvent) {
    FOnMasterVolumeEvent(byMyAction, Volume, Mute);
  }
}
