#pragma once

#include "platform/Messages.h"

#include <QDialog>

class QLineEdit;

// Asks for the latitude and longitude of a new calibration point; the texts stay between uses.
class TEnterPositionForm : public QDialog {
public:
    TEnterPositionForm(platform::IMessages& messages, QWidget* parent = nullptr);

    void Button1Click();
    float Latitude = 0;
    float Longitude = 0;

    QLineEdit* LatitudeEdit() const { return latitude_; }
    QLineEdit* LongitudeEdit() const { return longitude_; }

private:
    platform::IMessages& messages_;
    QLineEdit* latitude_;
    QLineEdit* longitude_;
};
