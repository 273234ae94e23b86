#pragma once
// The arithmetic of the Calculator program that the main program does not
// share: two ellipsoid distance formulas beside the spherical one of
// refdata/Locator.h, the earth form that picks one of them, and the number
// and angle texts the calculator shows. Pure functions, any thread.

#include "refdata/Locator.h"

#include <QString>

// The calculator's "Earth form" choice.
enum TEarthForm { efSphere, efEllips, efVincenty };

// Distance in km on an ellipsoid of local radius in the direction of travel
// (a = 6378137 m); 0 for identical points.
double EllipsoidDistance(double Lat1, double Lon1, double Lat2, double Lon2);
// Distance in km by Vincenty's inverse formula on the Krasovsky ellipsoid;
// 0 for identical points. Nearly antipodal points, where the iteration need
// not settle, stop after a bounded number of rounds and give the spherical
// GetDistance instead.
double VincentyDistance(double Lat1, double Lon1, double Lat2, double Lon2);
// The distance in km of the chosen earth form; azimuths stay spherical.
double DistanceByEarthForm(TEarthForm Form, double Lat1, double Lon1, double Lat2, double Lon2);

// Value with Decimals decimals (below 1: rounded half to even to a whole
// number) in the system's decimal separator, trailing zeros and a trailing
// separator removed.
QString FloatToTextTrimmed(int Decimals, double Value);
// The degree, minute and second texts of Degrees as a latitude or longitude;
// false (and empty texts) when it is out of range.
bool DegreesToText(bool IsLongitude, QString& Deg, QString& Min, QString& Sec, double Degrees);
// "d ° m ' s \"" of a position, seconds with two decimals at most and "-" in
// front of a negative one.
QString PositionText(double Degrees);
