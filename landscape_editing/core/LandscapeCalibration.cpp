/*
 * Passes the calibration points to ::Calibrate and sets TrnChanged on success.
 */
#include "landscape_editing/core/Landscape.h"

#include "landscape_editing/core/Calibration.h"

void TLandscape::Calibrate() {
    if (::Calibrate(CalibrationPoints, Header, Messages()))
        TrnChanged = true;
}
