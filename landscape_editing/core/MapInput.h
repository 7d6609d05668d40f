#pragma once

#include "landscape_editing/core/LandscapeTools.h"
#include "landscape_editing/core/MapView.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// What the map input needs of the open document: the editing tools and view operations by
// view pixels, and the facts the status bar shows of a view point.
class IMapDocument {
public:
    struct PointInfo {
        double X = 0, Y = 0; // landscape metres
        std::uint16_t Height = 0;
        double Latitude = 0, Longitude = 0;
        double Resolution = 30; // metres between grid points
    };

    virtual ~IMapDocument() = default;
    virtual PointInfo InfoAt(int x, int y) const = 0;
    virtual float Zoom() const = 0;
    virtual void ZoomIn(int x, int y) = 0;
    virtual void ZoomOut() = 0;
    // The wheel: doubles (in) or halves the zoom keeping the point under (x, y) there.
    virtual void ZoomAbout(int x, int y, bool in) = 0;
    virtual void Pan(int dx, int dy) = 0;
    virtual void SaveViewCrop(int x, int y) = 0;
    virtual void SelectObjectAt(int x, int y) = 0;
    virtual void SelectObjectsInRect(TPointI a, TPointI b) = 0;
    virtual void ClearSelectionRect() = 0;
    virtual void DuplicateSelection() = 0;
    virtual void MoveSelection(TPointI from, int x, int y) = 0;
    virtual void PlaceObjects(int x, int y, bool brush) = 0;
    virtual void DeleteObjectsInRadius(int x, int y) = 0;
    virtual void PaintForest(int x, int y, bool erase) = 0;
    virtual void FlattenTerrain(int x, int y) = 0;
    virtual void DeleteSelection() = 0;
    virtual void SetSelectedSize(float size) = 0;
    virtual void RotateSelection(int position, int previous) = 0;
    virtual void Draw() = 0;
    // The view pixels the object brush and the eraser reach with a tool radius.
    virtual int ObjectToolRingRadius(int radius) const = 0;
};

enum class TMainTool { None, Select, Move, Pan };
// The layer list's items in order; the visible option panel is the current item's.
enum class TLayerPanel { Objects, Height, Calibration, Forest, Albedo, Airports };
enum class TObjectTool { None, Single, Brush, Eraser };
enum class TMouseButton { Left, Right, Middle };
enum class TMapCursor { Default, Cross, Arrow, Drag, Hand };

// The sliders of the tool panels, numbered as the window names them.
enum class TSlider {
    BrushRadius = 1,
    BrushCount = 2,
    EraserRadius = 3,
    MinSize = 4,
    MaxSize = 5,
    NewHeading = 6,
    SelectedHeading = 7,
    NewSize = 8,
    SelectedSize = 9,
    ForestRadius = 10,
    FlattenRadius = 11,
    EdgeSlope = 13,
};

// Size sliders (1..100): 50 is 1.0, below it linear, above it quadratic up to 26.0.
float SliderToSize(int position);
// The position that shows size s, within 1..100; halves go to the even neighbour.
int SizeToSlider(float size);
// The label text of slider at position.
std::string SliderLabel(TSlider slider, int position);
// Status bar panels 0-7 for a point of the map.
std::array<std::string, 8> StatusTexts(const IMapDocument::PointInfo& info);

// The cursor ring(s) drawn under the mouse; Outer 0 draws one ring.
struct TCursorRing {
    bool Shown = false;
    TPointI Centre;
    int Radius = 0;
    int Outer = 0;
    friend bool operator==(const TCursorRing&, const TCursorRing&) = default;
};

// Slider positions that show the selected object.
struct TSelectionSliders {
    int Size = 50;
    int Heading = 0;
};

// Turns mouse, wheel and key input on the map view into calls on the open document, from the
// tool state of the window's left column. Holds no widget; the window forwards its events and
// shows what this holds (ring, status texts, cursor, flatten button).
class TMapInput {
public:
    using Clock = std::function<std::int64_t()>; // milliseconds

    // clock null: the steady clock.
    explicit TMapInput(Clock clock = nullptr);

    // Buttons held, pan flag, ring, brush move count and placement time back to their start.
    void ClearInputState();

    // The open document, or null: without one no call reaches a document.
    // A new document, shown at its own zoom, also leaves the flatten button unusable until a
    // zoom step takes it above 1.
    void SetDocument(IMapDocument* document);

    // Tool buttons. A main tool releases the layer tools; a layer tool releases the main tool.
    void SetMainTool(TMainTool tool);
    void SetObjectTool(TObjectTool tool);
    void SetForestLayer(TForestLayer layer);
    void SetFlatten(bool down);
    void SetLayer(TLayerPanel layer);
    // Every tool button up, the cursor as at start.
    void ReleaseTools();

    TMainTool MainTool() const { return mainTool_; }
    TObjectTool ObjectTool() const { return objectTool_; }
    TForestLayer ForestLayer() const { return Tools.ForestLayer; }
    bool FlattenDown() const { return flattenDown_; }
    TLayerPanel Layer() const { return layer_; }
    TMapCursor Cursor() const { return cursor_; }
    // The flatten button is usable only after a zoom step leaves the zoom above 1.
    bool FlattenEnabled() const { return flattenEnabled_; }

    void Press(TMouseButton button, int x, int y, bool shift, bool ctrl);
    void Move(int x, int y);
    void Release(TMouseButton button, int x, int y);
    void DoubleClick(int x, int y);
    // delta in eighths of a degree, 120 a notch forward.
    void Wheel(int x, int y, int delta);
    // The mouse left the map: the ring goes.
    void Leave() { Ring = {}; }
    // True when the key was taken; keys of a focused text input are never taken.
    bool KeyDown(int key, bool textInputFocused);

    // A slider moved by the user: its field, its document call, its label.
    std::string SliderChange(TSlider slider, int position);
    // The positions that show a selected object of scale and heading (radians). The window sets
    // them without raising SliderChange, so the object keeps its values exactly.
    TSelectionSliders ShowSelection(float scale, float heading);

    TToolSettings Tools;
    TCursorRing Ring;
    std::array<std::string, 8> Status;
    TPointI LastMousePos;
    // The right press of the select or move tool asks for the patch pop-up, the right press
    // with the calibration layer current (with no main tool or the select tool) for its
    // pop-up; the select tool's double click asks to view the chosen object type.
    std::function<void(TPointI)> PatchPopupRequested;
    std::function<void(TPointI)> CalibrationPopupRequested;
    std::function<void()> ViewObjectRequested;

private:
    void zoomStep(bool in, int x, int y);
    // The flatten button usable or not; unusable, it is released.
    void enableFlatten(bool enabled);
    void wheelStep(bool in, int x, int y);
    void moveRing(int x, int y, int radius, int outer = 0);

    Clock clock_;
    IMapDocument* document_ = nullptr;
    TMainTool mainTool_ = TMainTool::None;
    TObjectTool objectTool_ = TObjectTool::None;
    bool flattenDown_ = false;
    bool flattenEnabled_ = false;
    TLayerPanel layer_ = TLayerPanel::Objects;
    TMapCursor cursor_ = TMapCursor::Cross;

    bool leftDown_ = false;
    bool rightDown_ = false;
    bool panned_ = false;
    TPointI selectStart_, moveAnchor_, panAnchor_;
    int brushMoveCount_ = 0;
    std::int64_t lastPlacementTick_ = 0;
    int wheelRest_ = 0;
    int previousSelectedHeading_ = 0; // the selection's direction slider
};
