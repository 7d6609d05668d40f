/*
 * Interprets mouse, wheel, key and slider events as a small state machine: the main tool is
 * consulted first, and a layer's own tool acts only when no main tool is chosen. Press records the
 * held button and an anchor point, Move uses them to drag, paint or place while it rebuilds the
 * status texts and cursor ring, and Release tells a click from a drag and then clears the buttons.
 * Zoom steps also decide whether flattening is usable. The free functions convert between slider
 * positions, sizes and texts, so that a selected object can be shown on the sliders and changed
 * from them.
 */
#include "landscape_editing/core/MapInput.h"

#include "engine/KxMathUtils.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr std::int64_t kHoldBeforeRepeatMs = 500;
constexpr int kBrushMovesPerStroke = 6;
constexpr int kWheelNotch = 120;
constexpr int kKeyDelete = 0x01000007; // Qt::Key_Delete, without QtGui in the core

std::string FormatText(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string FormatInt(const char* format, long long value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// x div step of the status bar: truncated toward zero.
long long CellOf(double metres, double step) {
    // The test for a positive step avoids a division by zero when a point carries no resolution.
    // Truncation gives cell 0 to both sides of the origin: with a step of 1920, -100 and 100 both
    // yield 0.
    return step > 0 ? static_cast<long long>(std::trunc(metres / step)) : 0;
}

// Only differences between two readings are used, so the clock's arbitrary epoch does not matter,
// and a steady clock keeps the hold delay correct when the system time is changed.
std::int64_t SteadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

float SliderToSize(int position) {
    if (position > 50)
        return float((position - 50) * (position - 50)) / 100 + 1;
    return float(position) / 50;
}

// Inverts SliderToSize branch by branch: size 2.0 gives sqrt(100) + 50 = 60, and 0.5 gives 25.
// Sizes beyond the slider's range stop at its ends, so 0 shows as 1 and 40 as 100.
int SizeToSlider(float size) {
    const double raw = size >= 1 ? std::sqrt((double(size) - 1) * 100) + 50 : double(size) * 50;
    // Infinity and NaN must not reach the integer rounding. Positive infinity goes to the top
    // position; NaN fails the comparison and goes to the bottom one.
    if (!std::isfinite(raw))
        return raw > 0 ? 100 : 1;
    return int(std::clamp<std::int64_t>(platform::numbers::roundHalfEven(raw), 1, 100));
}

std::string SliderLabel(TSlider slider, int position) {
    switch (slider) {
    case TSlider::BrushRadius:
    case TSlider::EraserRadius:
    case TSlider::ForestRadius:
    case TSlider::FlattenRadius:
        return FormatInt("Radius: %lldpt", position);
    case TSlider::BrushCount:
        return FormatInt("Number: %lld", position);
    case TSlider::MinSize:
        return FormatText("MinSize: %0.2f", SliderToSize(position));
    case TSlider::MaxSize:
        return FormatText("MaxSize: %0.2f", SliderToSize(position));
    case TSlider::NewHeading:
        return FormatText("Dir: %0.0f", position);
    case TSlider::SelectedHeading:
        return FormatInt("Dir: %lld", position);
    case TSlider::NewSize:
    case TSlider::SelectedSize:
        return FormatText("Size: %0.2f", SliderToSize(position));
    case TSlider::EdgeSlope:
        return FormatInt("Edge slope: 1: %lld", position);
    }
    // Reached only for a value that is no enumerator, which gets an empty label.
    return {};
}

std::array<std::string, 8> StatusTexts(const IMapDocument::PointInfo& info) {
    // Patches are 64 grid steps wide and tiles 256. At 30 m a patch is 1920 m and a tile 7680 m,
    // so X 5000 and Y 9000 lie in patch 2, 4 and tile 0, 1. The tile numbers are joined with at
    // least two digits each, as "Terragen: 0001".
    const double patch = info.Resolution * 64, tile = info.Resolution * 256;
    return {FormatText("Lat: %0.4f", info.Latitude),
            FormatText("Lon: %0.4f", info.Longitude),
            FormatText("PosX: %0.1f", info.X),
            FormatText("PosY: %0.1f", info.Y),
            FormatInt("PosZ: %lld", info.Height),
            FormatInt("PatchX: %lld", CellOf(info.X, patch)),
            FormatInt("PatchY: %lld", CellOf(info.Y, patch)),
            FormatInt("Terragen: %0.2lld", CellOf(info.X, tile)) +
                FormatInt("%0.2lld", CellOf(info.Y, tile))};
}

// A null clock is replaced here, so clock_ can be called later without a test.
TMapInput::TMapInput(Clock clock) : clock_(clock ? std::move(clock) : Clock(SteadyMilliseconds)) {}

// The chosen tools, the drag anchors and the unused part of a wheel turn are kept.
void TMapInput::ClearInputState() {
    leftDown_ = rightDown_ = panned_ = false;
    Ring = {};
    brushMoveCount_ = 0;
    lastPlacementTick_ = 0;
}

void TMapInput::SetMainTool(TMainTool tool) {
    mainTool_ = tool;
    switch (tool) {
    case TMainTool::Select:
        cursor_ = TMapCursor::Arrow;
        break;
    case TMainTool::Move:
        cursor_ = TMapCursor::Drag;
        break;
    case TMainTool::Pan:
        cursor_ = TMapCursor::Hand;
        break;
    // Choosing no main tool leaves the cursor as it was; the other cases each set their own.
    case TMainTool::None:
        break;
    }
    objectTool_ = TObjectTool::None;
    flattenDown_ = false;
    Ring = {};
}

void TMapInput::SetObjectTool(TObjectTool tool) {
    mainTool_ = TMainTool::None;
    objectTool_ = tool;
    cursor_ = tool == TObjectTool::None ? TMapCursor::Default : TMapCursor::Cross;
    // The old tool's ring goes at once; the next Move builds one if the new tool has any.
    Ring = {};
}

void TMapInput::SetForestLayer(TForestLayer layer) {
    mainTool_ = TMainTool::None;
    // The layer is stored before the redraw below, so a document that reads the tool settings in
    // Draw already sees the new one.
    Tools.ForestLayer = layer;
    cursor_ = layer == TForestLayer::None ? TMapCursor::Default : TMapCursor::Cross;
    Ring = {};
    if (document_)
        document_->Draw();
}

void TMapInput::SetFlatten(bool down) {
    mainTool_ = TMainTool::None;
    flattenDown_ = down;
    cursor_ = down ? TMapCursor::Cross : TMapCursor::Default;
    Ring = {};
}

void TMapInput::ReleaseTools() {
    mainTool_ = TMainTool::None;
    objectTool_ = TObjectTool::None;
    Tools.ForestLayer = TForestLayer::None;
    flattenDown_ = false;
    // Cross is the cursor a new TMapInput starts with, whereas releasing a single layer tool
    // through its own setter gives Default.
    cursor_ = TMapCursor::Cross;
    Ring = {};
}

void TMapInput::SetLayer(TLayerPanel layer) {
    layer_ = layer;
    Ring = {};
}

void TMapInput::zoomStep(bool in, int x, int y) {
    if (in)
        document_->ZoomIn(x, y);
    else
        document_->ZoomOut();
    // The zoom must be read after the step, because the button follows the zoom that results and
    // not the one before it.
    enableFlatten(document_->Zoom() > 1.0f);
}

void TMapInput::enableFlatten(bool enabled) {
    flattenEnabled_ = enabled;
    // A disabled flatten button cannot stay down: its tool acts only above zoom 1.
    if (!enabled && flattenDown_) {
        flattenDown_ = false;
        cursor_ = TMapCursor::Default;
        Ring = {};
    }
}

void TMapInput::SetDocument(IMapDocument* document) {
    // Setting the same document again keeps the flatten button's state; only a change of document,
    // including to null, disables it.
    if (document != document_)
        enableFlatten(false);
    document_ = document;
}

void TMapInput::wheelStep(bool in, int x, int y) {
    document_->ZoomAbout(x, y, in);
    enableFlatten(document_->Zoom() > 1.0f);
}

// Starts a gesture. The tool or layer in force decides whether the button acts at once, as for
// pop-ups, zooming out and placing, or is only recorded for Move and Release to use. A held right
// button matters later only to the forest layer, where it erases.
void TMapInput::Press(TMouseButton button, int x, int y, bool shift, bool ctrl) {
    if (!document_ || button == TMouseButton::Middle)
        return;
    const bool left = button == TMouseButton::Left;
    if (mainTool_ != TMainTool::None) {
        if (!left) {
            rightDown_ = true;
            // The pan tool zooms out on the right press itself, but zooms in on the left release,
            // since only then is it known that the press was not a drag.
            if (mainTool_ == TMainTool::Pan)
                zoomStep(false, x, y);
            else if (mainTool_ == TMainTool::Select && layer_ == TLayerPanel::Calibration) {
                if (CalibrationPopupRequested)
                    CalibrationPopupRequested({x, y});
            } else if (PatchPopupRequested)
                PatchPopupRequested({x, y});
            return;
        }
        leftDown_ = true;
        switch (mainTool_) {
        case TMainTool::Select:
            if (shift)
                document_->SaveViewCrop(x, y);
            else
                selectStart_ = {x, y};
            break;
        case TMainTool::Move:
            // The copy is made once, at the press, before any MoveSelection call of the drag.
            if (ctrl)
                document_->DuplicateSelection();
            moveAnchor_ = {x, y};
            break;
        case TMainTool::Pan:
            panAnchor_ = {x, y};
            break;
        case TMainTool::None:
            break;
        }
        return;
    }
    if (layer_ == TLayerPanel::Calibration) {
        if (!left && CalibrationPopupRequested)
            CalibrationPopupRequested({x, y});
        return;
    }
    // The remaining layers have no mouse tool, so their presses are not even recorded as held
    // buttons.
    if (layer_ != TLayerPanel::Objects && layer_ != TLayerPanel::Forest &&
        layer_ != TLayerPanel::Height)
        return;
    if (!left) {
        rightDown_ = true;
        return;
    }
    leftDown_ = true;
    // Only the visible panel's tool acts: an object tool left down under another panel waits.
    if (layer_ != TLayerPanel::Objects)
        return;
    if (objectTool_ == TObjectTool::Single) {
        // The first object is placed by the press, and its time starts the hold delay that Move
        // checks.
        lastPlacementTick_ = clock_();
        document_->PlaceObjects(x, y, false);
    } else if (objectTool_ == TObjectTool::Brush) {
        document_->PlaceObjects(x, y, true);
    }
}

void TMapInput::moveRing(int x, int y, int radius, int outer) {
    Ring = {true, {x, y}, radius, outer};
}

void TMapInput::Move(int x, int y) {
    LastMousePos = {x, y};
    if (!document_)
        return;
    // The status follows the mouse whatever the tool or button, so this comes before any branch on
    // them.
    Status = StatusTexts(document_->InfoAt(x, y));

    if (mainTool_ == TMainTool::None) {
        bool ring = false;
        if (layer_ == TLayerPanel::Objects) {
            if (leftDown_) {
                if (objectTool_ == TObjectTool::Single) {
                    // The tick stays: after the first half second every move places one.
                    if (clock_() - lastPlacementTick_ > kHoldBeforeRepeatMs)
                        document_->PlaceObjects(x, y, false);
                } else if (objectTool_ == TObjectTool::Brush) {
                    // Five moves are only counted and the sixth places a stroke, which thins out
                    // the brush while dragging. The count is not reset by a release, so it carries
                    // over to the next drag until ClearInputState.
                    if (brushMoveCount_ < kBrushMovesPerStroke - 1) {
                        ++brushMoveCount_;
                    } else {
                        document_->PlaceObjects(x, y, true);
                        brushMoveCount_ = 0;
                    }
                } else if (objectTool_ == TObjectTool::Eraser) {
                    document_->DeleteObjectsInRadius(x, y);
                }
            }
            if (objectTool_ == TObjectTool::Brush || objectTool_ == TObjectTool::Eraser) {
                moveRing(x, y,
                         document_->ObjectToolRingRadius(objectTool_ == TObjectTool::Eraser
                                                             ? Tools.EraserRadius
                                                             : Tools.ObjectBrushRadius));
                ring = true;
            }
        } else if (layer_ == TLayerPanel::Forest && Tools.ForestLayer != TForestLayer::None) {
            // Forest painting happens on moves only; a press alone paints nothing. With both
            // buttons held, the left one wins and paints.
            if (leftDown_)
                document_->PaintForest(x, y, false);
            else if (rightDown_)
                document_->PaintForest(x, y, true);
            // The forest radius is scaled by the zoom to get view pixels, halves going to the even
            // number: radius 5 at zoom 0.5 is 2.5 and gives 2.
            moveRing(x, y,
                     int(platform::numbers::roundHalfEven(Tools.ForestBrushRadius *
                                                          double(document_->Zoom()))));
            ring = true;
        } else if (layer_ == TLayerPanel::Height && flattenDown_) {
            if (leftDown_)
                document_->FlattenTerrain(x, y);
            // The outer ring marks where the edge slope ends: radius 10 with slope 3 gives 40.
            // Slope 0 passes 0, which means a single ring.
            moveRing(x, y, Tools.FlattenRadius,
                     Tools.EdgeSlope > 0 ? (Tools.EdgeSlope + 1) * Tools.FlattenRadius : 0);
            ring = true;
        }
        // Clears a ring left from an earlier move when the current layer or tool has none.
        if (!ring)
            Ring = {};
        return;
    }
    if (!leftDown_)
        return;
    switch (mainTool_) {
    case TMainTool::Move:
        document_->MoveSelection(moveAnchor_, x, y);
        // The anchor advances with each move, so every call covers only the step since the last
        // one. Keeping the press point would add the earlier steps again.
        moveAnchor_ = {x, y};
        break;
    case TMainTool::Pan:
        // Moves that report the same point do not count as panning, so a still click keeps its
        // zoom on release.
        if (TPointI{x, y} != panAnchor_) {
            panned_ = true;
            document_->Pan(x - panAnchor_.x, y - panAnchor_.y);
        }
        panAnchor_ = {x, y};
        break;
    case TMainTool::Select:
        document_->SelectObjectsInRect(selectStart_, {x, y});
        break;
    case TMainTool::None:
        break;
    }
}

void TMapInput::Release(TMouseButton button, int x, int y) {
    if (document_ && button == TMouseButton::Left) {
        if (mainTool_ == TMainTool::Select) {
            // Press and release on one point is a click, which picks the object there; any other
            // release ends a rectangle whose objects Move has already selected during the drag.
            if (TPointI{x, y} == selectStart_) {
                document_->SelectObjectsInRect({0, 0}, {0, 0});
                document_->SelectObjectAt(x, y);
            } else {
                document_->ClearSelectionRect();
            }
        } else if (mainTool_ == TMainTool::Pan && !panned_) {
            zoomStep(true, x, y);
        }
    }
    // Releasing any button ends the whole gesture, even if another is still held, and this happens
    // without a document too.
    leftDown_ = rightDown_ = panned_ = false;
    // The pan tool's zooms and pans draw as they change the view: the map is current, and
    // drawing it again would double the work of every zoom click.
    if (document_ && mainTool_ != TMainTool::Pan)
        document_->Draw();
}

void TMapInput::DoubleClick(int, int) {
    if (mainTool_ == TMainTool::Select && ViewObjectRequested)
        ViewObjectRequested();
}

void TMapInput::Wheel(int x, int y, int delta) {
    if (!document_)
        return;
    // Fine-grained wheels send parts of a notch, so the rest is carried over: three deltas of 50
    // make one step and leave 30. A delta of 240 makes two steps, and a turn back first uses up
    // the rest.
    wheelRest_ += delta;
    while (wheelRest_ >= kWheelNotch) {
        wheelRest_ -= kWheelNotch;
        wheelStep(true, x, y);
    }
    while (wheelRest_ <= -kWheelNotch) {
        wheelRest_ += kWheelNotch;
        wheelStep(false, x, y);
    }
}

bool TMapInput::KeyDown(int key, bool textInputFocused) {
    if (key != kKeyDelete || textInputFocused)
        return false;
    if (document_)
        document_->DeleteSelection();
    // The delete key counts as taken even when no document is open.
    return true;
}

std::string TMapInput::SliderChange(TSlider slider, int position) {
    switch (slider) {
    case TSlider::BrushRadius:
        Tools.ObjectBrushRadius = position;
        break;
    case TSlider::BrushCount:
        Tools.ObjectBrushCount = position;
        break;
    case TSlider::EraserRadius:
        Tools.EraserRadius = position;
        break;
    case TSlider::MinSize:
        Tools.ObjectMinSize = SliderToSize(position);
        break;
    case TSlider::MaxSize:
        Tools.ObjectMaxSize = SliderToSize(position);
        break;
    case TSlider::NewHeading:
        // The slider is in degrees and the setting in radians: 90 becomes about 1.571.
        Tools.NewObjectHeading = float(position / 360.0 * 2 * std::numbers::pi);
        break;
    case TSlider::SelectedHeading:
        if (document_)
            document_->RotateSelection(position, previousSelectedHeading_);
        // Updated after the call, which needs the old position: going from 90 to 95 passes 95 and
        // 90. It is stored without a document too, so it keeps matching the slider.
        previousSelectedHeading_ = position;
        break;
    case TSlider::NewSize:
        Tools.NewObjectSize = SliderToSize(position);
        if (document_)
            document_->Draw();
        break;
    case TSlider::SelectedSize:
        if (document_) {
            document_->SetSelectedSize(SliderToSize(position));
            document_->Draw();
        }
        break;
    case TSlider::ForestRadius:
        Tools.ForestBrushRadius = position;
        break;
    case TSlider::FlattenRadius:
        Tools.FlattenRadius = position;
        break;
    case TSlider::EdgeSlope:
        Tools.EdgeSlope = position;
        break;
    }
    return SliderLabel(slider, position);
}

TSelectionSliders TMapInput::ShowSelection(float scale, float heading) {
    TSelectionSliders sliders;
    sliders.Size = SizeToSlider(scale);
    sliders.Heading = int(platform::numbers::roundHalfEven(RadToDeg(WrapAngle(heading))));
    // The rounded position becomes the base for the next SelectedHeading change. Without this, the
    // first turn of a newly selected object would be measured from the previous object's heading.
    previousSelectedHeading_ = sliders.Heading;
    return sliders;
}
