/*
 * Converts vectors between x, y and length, angle, and builds rotation from the two conversions:
 * RotatePoint goes to polar form, adds the turn and comes back through PolarToXY, which normalises
 * the sum. The double versions do the work; the float overloads call them and narrow the results.
 */
#include "system/angles.h"

#include <cmath>

namespace cordalis::sys {

// The order of the loops matters: -1e-20 + 360 rounds to 360 itself, which the second loop then
// brings to 0.
double NormaliseAngle(double angle)
{
    if (!std::isfinite(angle)) return 0;
    // A huge angle is brought near the range first so that the steps of 360 still count.
    if (std::fabs(angle) >= 1e6) angle = std::fmod(angle, 360.0);
    while (angle < 0) angle += 360;
    while (angle >= 360) angle -= 360;
    return angle;
}

double RadToDeg(double radians) { return radians * 180 / Pi; }

double DegToRad(double degrees) { return degrees / 180 * Pi; }

void PolarToXY(double length, double angle, double& dx, double& dy)
{
    double r = DegToRad(NormaliseAngle(angle));
    dx = length * std::cos(r);
    dy = length * std::sin(r);
}

void PolarToXY(double length, double angle, float& dx, float& dy)
{
    double x, y;
    PolarToXY(length, angle, x, y);
    dx = static_cast<float>(x);
    dy = static_cast<float>(y);
}

void XYToPolar(double dx, double dy, double& length, double& angle)
{
    length = std::sqrt(dx * dx + dy * dy);
    if (dx == 0) {
        angle = dy > 0 ? 90 : (dy < 0 ? 270 : 0);
    } else if (dy == 0) {
        angle = dx > 0 ? 0 : 180;
    } else {
        // d is the angle to the x axis without regard to sign, and the signs then pick the
        // quadrant: (-3, 4) gives d = 53.13 and so 180 - d = 126.87.
        double d = RadToDeg(std::atan(std::fabs(dy) / std::fabs(dx)));
        if (dx > 0) angle = dy > 0 ? d : 360 - d;
        else angle = dy > 0 ? 180 - d : 180 + d;
    }
    angle = NormaliseAngle(angle);
}

void XYToPolar(double dx, double dy, float& length, float& angle)
{
    double l, a;
    XYToPolar(dx, dy, l, a);
    length = static_cast<float>(l);
    angle = static_cast<float>(a);
}

void RotatePoint(double centreX, double centreY, double& x, double& y, double angle)
{
    double length, a, dx, dy;
    XYToPolar(x - centreX, y - centreY, length, a);
    PolarToXY(length, a + angle, dx, dy);
    x = centreX + dx;
    y = centreY + dy;
}

void RotatePoint(double centreX, double centreY, float& x, float& y, double angle)
{
    double px = x, py = y;
    RotatePoint(centreX, centreY, px, py, angle);
    x = static_cast<float>(px);
    y = static_cast<float>(py);
}

bool InsideBox(float x1, float y1, float x2, float y2, double px, double py)
{
    // The corners are copies, so swapping them leaves the caller's values alone.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    return x1 <= px && px <= x2 && y1 <= py && py <= y2;
}

void SwapIntegers(int16_t& a, int16_t& b) { SwapVariants(a, b); }

} // namespace cordalis::sys
