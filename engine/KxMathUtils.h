#pragma once

#include "engine/KxTypes.h"

// Siblings of the same helper set: engine/KxTextUtils.h (paths, CSV fields, latitude and
// longitude texts), engine/KxBitmapUtils.h, engine/KxChecksum.h, engine/KxProjections.h.

#include <span>

// Small numeric helpers of the engine core. Angles are radians; a heading is measured from
// +y towards -x, so heading h points along (-sin h, cos h). Results are rounded to single
// precision, as the values they feed are singles.

inline constexpr double KxPi = 3.14159265358979323846264338327950288;

// 1 for x >= 0 (zero included), else -1.
float FloatSign(float x);

TVector3 VectorAdd(const TVector3& A, const TVector3& B);
TVector3 VectorSubtract(const TVector3& A, const TVector3& B);
TVector3 VectorScale(const TVector3& V, float s);
float VectorDot(const TVector3& A, const TVector3& B);
float VectorLength(const TVector3& V);
// Length of B - A.
float VectorDistance(const TVector3& A, const TVector3& B);
// Distance of the x, y parts only.
float VectorDistance2D(const TVector3& A, const TVector3& B);
// Angle between A and B in [0, pi]; 0 when either is shorter than 1e-6.
float VectorAngle(const TVector3& A, const TVector3& B);
// Heading of the x, y part of V in [0, 2 pi]; 0 for the zero vector.
float VectorHeading(const TVector3& V);
TVector3 MovePointByHeading(const TVector3& P, float Heading, float Distance);
TVector3 VectorFromHeading(float Length, float Heading);

float DegToRad(float x);
float RadToDeg(float x);
// Brings a into [0, 2 pi]; exactly 2 pi stays. Non-finite angles give 0, so a caller that
// turns the result into an integer or an index always gets a valid one.
float WrapAngle(float a);

bool SameValueEps(double A, double B, double Eps);
// V below Min becomes Min, above Max becomes Max; true when V was changed.
bool ClampSingle(float& V, float Min, float Max);
bool ClampInteger(int& V, int Min, int Max);

float KnotsToKmh(float x);
float FeetToMeters(float x);
TRectF MakeRectF(float X, float Y, float Width, float Height);

// +1 for a counter-clockwise polygon (x right, y up), -1 for a clockwise or degenerate one,
// 0 for fewer than 3 points. z is ignored.
int PolygonOrientation(std::span<const TVector3> Points);
// Area centroid (Cx, Cy, 0); the origin for fewer than 3 points or a zero area.
TVector3 PolygonCentroid(std::span<const TVector3> Points);

// Bilinear sample of Map at (A, B) in grid units. A neighbour is read only when its
// fraction is non-zero. Positions whose cells lie outside the grid give 0.
float SampleHeightMap(const THeightMap& Map, float A, float B);

// Masks every floating-point exception for the whole process (runs once at start-up, and may
// be called again), so divisions by zero and invalid operations give infinities and NaNs.
// On x86-64 Linux, arithmetic runs on SSE with 53/24-bit precision by type and every
// exception is masked by default; this disables any trap that a library may have enabled
// and restores rounding to nearest.
void MaskFloatingPointExceptions();
