#pragma once
// The Qt peer of a slider: a horizontal QSlider over whole steps. A slider held to its tick
// marks steps from tick to tick; any other slider has a thousand steps across its range. Each
// step the user moves to reaches the role as the value it stands for.

#include "Client/Desktop/Sources/Models/UI/HVSlider.h"
#include "Client/Desktop/Sources/Qt/HVQtPeers.h"

#include <QSlider>

class HVQtSliderPeer : public HVQtWidgetPeer, public HVSliderPeer {
public:
    explicit HVQtSliderPeer(HVSlider* slider);
    QSlider* slider() const { return static_cast<QSlider*>(widget()); }
    void setRange(double minimum, double maximum, int64_t tickMarks, bool tickValuesOnly) override;
    void setValue(double value) override;

private:
    double valueAtStep(int step) const;

    HVSlider* role_;
    double minimum_ = 0;
    double maximum_ = 1;
    int steps_ = 1000;
};
