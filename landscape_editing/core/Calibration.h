#pragma once

#include "engine/TRNHeader.h"
#include "landscape_editing/core/CalibrationPoints.h"
#include "platform/Messages.h"

#include <vector>

// Refits the landscape transform of header (zone, hemisphere, and per axis a scale and an
// offset from grid units to UTM metres) to the points by least squares, each axis on its own.
// Width, height and resolution stay. Shows one message. True when header was changed; it is
// left as it was when the points cannot determine the fit: fewer than two, one outside the UTM
// grid (latitude -80..84, longitude -180..180), all on one x or one y, or on both sides of the
// equator (their northings would have different origins).
bool Calibrate(const std::vector<TCalibrationPoint>& points, TTRNHeader& header,
               platform::IMessages& messages);
