#pragma once
// Angles and points, in degrees; pi is taken as 3.14159265.
#include <cstdint>

namespace cordalis::sys {

inline constexpr double Pi = 3.14159265;

// Into [0, 360).
double NormaliseAngle(double angle);
double RadToDeg(double radians);
double DegToRad(double degrees);
// dx, dy of a vector of `length` at `angle` (normalised first).
void PolarToXY(double length, double angle, double& dx, double& dy);
void PolarToXY(double length, double angle, float& dx, float& dy);
// Length and angle in [0, 360) of a vector; the axis directions are exact.
void XYToPolar(double dx, double dy, double& length, double& angle);
void XYToPolar(double dx, double dy, float& length, float& angle);
// Turns (x, y) about the centre by `angle` degrees, counter-clockwise when positive.
void RotatePoint(double centreX, double centreY, double& x, double& y, double angle);
void RotatePoint(double centreX, double centreY, float& x, float& y, double angle);
// True when the point lies in the box of the two corners (either order), edges included.
bool InsideBox(float x1, float y1, float x2, float y2, double px, double py);

// Copies X, Y and Z of one point into another (any point type with members X, Y, Z).
template <class Point>
void CopyPoint(const Point& source, Point& destination)
{
    destination.X = source.X;
    destination.Y = source.Y;
    destination.Z = source.Z;
}
template <class T>
void SwapVariants(T& a, T& b)
{
    T t = a;
    a = b;
    b = t;
}
void SwapIntegers(int16_t& a, int16_t& b);

} // namespace cordalis::sys
