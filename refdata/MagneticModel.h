#pragma once
// The World Magnetic Model: its published coefficient file (WMM.COF in the
// program folder) read into memory, and the spherical-harmonic synthesis to
// degree and order 12 that gives the magnetic declination of a place and
// day. The GPS fix handler asks for the declination of each fix without a
// receiver variation, so the program's model is read once, on first use,
// and a missing or bad file is reported once (through MSG) and then gives no
// declination. Evaluation is pure and may run on any thread; the program's
// model is loaded on the main thread.

#include <QDate>
#include <QString>

#include <array>
#include <optional>

// The coefficients in nT (g, h) and their yearly change in nT/year, indexed
// [n][m] for n, m = 0 .. 12.
struct TMagneticModel {
  using TTable = std::array<std::array<double, 13>, 13>;
  double Epoch = 0;  // decimal year
  TTable G{};
  TTable H{};
  TTable GDot{};
  TTable HDot{};
};

// Reads a coefficient file: the epoch from line 1, then n, m, g, h, g-dot,
// h-dot per line up to the (12, 12) line. False with Error set for a missing
// file (" Magnetic File missing"), an early end, an unreadable number or an
// n or m outside 0 .. 12 (" Magnetic Variation was not computed").
bool ReadMagneticModel(const QString& FileName, TMagneticModel& Model, QString& Error);

// Chronological Julian day number of a Gregorian date.
int JulianDayNumber(int Year, int Month, int Day);

// Declination in degrees (east positive) at a geodetic position and altitude
// on a Julian day; 0 when the north or east component is exactly 0.
double EvaluateMagneticModel(const TMagneticModel& Model, int JulianDay, double AltitudeKm, double Lon, double Lat);

// A model file read on the first request only: a missing or bad file is
// reported once (MSG) and then gives no declination. Main thread.
class TMagneticModelFile {
public:
  explicit TMagneticModelFile(const QString& FileName) : FFileName(FileName) {}
  // The model, or null when the file could not be read.
  const TMagneticModel* Model();
  // The declination on Date (UTC); empty without a model.
  std::optional<double> Variation(const QDate& Date, double AltitudeKm, double Lon, double Lat);

private:
  QString FFileName;
  bool FLoaded = false;
  std::optional<TMagneticModel> FModel;
};

// The program's model file: WMM.COF of the program folder.
TMagneticModelFile& ProgramMagneticModel();

// The declination for today's UTC date from the program's model; empty when
// the model is not there.
std::optional<double> GetMagneticVariation(double AltitudeKm, double Lon, double Lat);
