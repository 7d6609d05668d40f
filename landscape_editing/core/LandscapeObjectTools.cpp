/*
 * Turns positions in the map view into edits of the placed objects and the calibration points.
 * Screen points go through ScreenToWorld, the change is made in the document's lists, and most
 * methods then redraw the map. The selection has two forms: SelectedObject points to a single
 * object, while the Selected flags can mark a group. Rotating and changing the type use the
 * pointer when it is set and the flags otherwise; moving, duplicating and deleting go by the flags
 * alone.
 */
#include "landscape_editing/core/Landscape.h"

#include "engine/KxMathUtils.h"
#include "landscape_editing/core/AnsiText.h"
#include "platform/Numbers.h"

#include <cmath>

namespace {

// Candidates the brush draws for one object before it settles on the cursor point itself.
constexpr int kBrushCandidates = 1000;

double Distance2D(double ax, double ay, double bx, double by) {
    return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
}

// One source serves all calls, so its sequence runs on from stroke to stroke instead of starting
// again.
IRandomSource& DefaultRandom() {
    static TRandomSource source;
    return source;
}
} // namespace

// The zoom status's "Pixel" value per unit: the view width is its scale, not the height.
double TLandscape::ObjectToolMetres(int Radius) const {
    const int w = ViewBitmap.width();
    // Without a picture or a positive zoom there is no scale; the result 0 makes the eraser remove
    // nothing and the brush place at the cursor.
    if (w <= 0 || !(Zoom > 0))
        return 0;
    // For example, Radius 10 at Resolution 90, a view 640 wide and Zoom 1 gives 10 * 64 * 90 / 640
    // = 90 metres.
    return Radius * 64.0 * Resolution / (w * double(Zoom));
}

void TLandscape::SetObjectType(const std::string& Name) {
    ObjectType = Name;
}

void TLandscape::PlaceObjects(int SX, int SY, bool Brush) {
    if (ObjectType.empty())
        return;
    if (SelectedObject)
        SelectedObject->Selected = false;
    const TPointD p = ScreenToWorld(SX, SY);
    const float z = HeightAt(p.x, p.y);
    if (!Brush) {
        SelectedObject = &Objects->AddObject({float(p.x), float(p.y), z}, ObjectType,
                                             Tools.NewObjectSize, Tools.NewObjectHeading);
    } else {
        IRandomSource& random = Random ? *Random : DefaultRandom();
        const double r = ObjectToolMetres(Tools.ObjectBrushRadius);
        // The side of the candidate square in whole metres: r = 5.2 gives 10, and r = 0.5 rounds
        // to 0, which skips the search below.
        const int n = 2 * int(platform::numbers::roundHalfEven(r));
        for (int i = 0; i < Tools.ObjectBrushCount; ++i) {
            // A heading in radians over a full turn. A number is drawn only when directions are
            // random, so this switch also shifts the sizes and places that follow from the same
            // source.
            const float heading = Tools.RandomDirection ? float(random.Uniform() * 6.2831853) : 0;
            const float size =
                float(Tools.ObjectMinSize +
                      random.Uniform() * (Tools.ObjectMaxSize - Tools.ObjectMinSize));
            // Candidates lie on a one-metre grid in the square around the cursor; a radius that
            // rounds to 0 metres, or a square without a point in the disc, leaves the cursor.
            double qx = p.x, qy = p.y;
            for (int tries = 0; n > 0 && tries < kBrushCandidates; ++tries) {
                const double cx = p.x - r + random.Below(n);
                const double cy = p.y - r + random.Below(n);
                // Corners of the square are refused, which keeps the objects within a round brush.
                if (Distance2D(cx, cy, p.x, p.y) <= r) {
                    qx = cx;
                    qy = cy;
                    break;
                }
            }
            SelectedObject = &Objects->AddObject({float(qx), float(qy), float(HeightAt(qx, qy))},
                                                 ObjectType, size, heading);
        }
    }
    SelectedObject->Selected = true;
    LoadSelectedObjectMesh();
    Draw();
    if (SelectedObjectChanged)
        SelectedObjectChanged();
}

void TLandscape::SelectObjectAt(int SX, int SY) {
    if (Objects->Count() == 0)
        return;
    const TPointD p = ScreenToWorld(SX, SY);
    for (std::size_t i = 0; i < Objects->Count(); ++i) {
        TPlacedObject& o = (*Objects)[i];
        // The first object in list order that covers the point wins, even if another is nearer.
        // Scale 2 and Radius 10 cover distances below 20.
        if (o.Scale * o.Radius > Distance2D(o.Position.x, o.Position.y, p.x, p.y)) {
            SelectedObject = &o;
            o.Selected = true;
            LoadSelectedObjectMesh();
            break;
        }
        // Cleared at each miss, so a click that hits nothing ends with no selected object.
        SelectedObject = nullptr;
    }
    SelectionCorner1[0] = SelectionCorner1[1] = SelectionCorner2[0] = SelectionCorner2[1] = 0;
    Draw();
    if (SelectedObjectChanged)
        SelectedObjectChanged();
}

// The corners may come in any order and the edges count as inside. They are narrowed to float so
// that they compare at the precision of the object positions.
bool TLandscape::PointInBox(float PX, float PY, const double C1[2], const double C2[2]) {
    const float x1 = float(C1[0]), y1 = float(C1[1]), x2 = float(C2[0]), y2 = float(C2[1]);
    return std::min(x1, x2) <= PX && PX <= std::max(x1, x2) && std::min(y1, y2) <= PY &&
           PY <= std::max(y1, y2);
}

void TLandscape::SelectObjectsInRect(TPointI P1, TPointI P2) {
    const TPointD c1 = ScreenToWorld(P1.x, P1.y), c2 = ScreenToWorld(P2.x, P2.y);
    SelectionCorner1[0] = c1.x;
    SelectionCorner1[1] = c1.y;
    SelectionCorner2[0] = c2.x;
    SelectionCorner2[1] = c2.y;
    SelectionCount = 0;
    // The filter must equal the whole name, apart from case; an empty filter lets all names
    // through.
    const std::string filter = AnsiUpperCase(NameFilter);
    for (std::size_t i = 0; i < Objects->Count(); ++i) {
        TPlacedObject& o = (*Objects)[i];
        // Cleared before the filter is tested, so objects it leaves out also lose an earlier
        // selection.
        o.Selected = false;
        if (!filter.empty() && AnsiUpperCase(o.Name) != filter)
            continue;
        if (PointInBox(o.Position.x, o.Position.y, SelectionCorner1, SelectionCorner2)) {
            SelectedObject = &o;
            o.Selected = true;
            ++SelectionCount;
        }
    }
    // Exactly one hit is treated like a clicked object, with its mesh loaded and the listener
    // told.
    if (SelectionCount == 1) {
        LoadSelectedObjectMesh();
        Draw();
        if (SelectedObjectChanged)
            SelectedObjectChanged();
        return;
    }
    // With several hits the flags alone hold the group; a pointer left set would make
    // RotateSelection turn just that object.
    SelectedObject = nullptr;
    Draw();
}

void TLandscape::ClearSelectionRect() {
    SelectionCorner1[0] = SelectionCorner1[1] = SelectionCorner2[0] = SelectionCorner2[1] = 0;
    Draw();
}

void TLandscape::DeleteObjectsInRadius(int SX, int SY) {
    const double r = ObjectToolMetres(Tools.EraserRadius);
    const TPointD p = ScreenToWorld(SX, SY);
    Objects->DeleteIf([&](const TPlacedObject& o) {
        const double dx = o.Position.x - p.x, dy = o.Position.y - p.y;
        // Squared distances save the root, and an object exactly on the circle stays.
        return dx * dx + dy * dy < r * r;
    });
    Draw();
}

void TLandscape::MoveSelection(TPointI From, int SX, int SY) {
    const TPointD to = ScreenToWorld(SX, SY), from = ScreenToWorld(From.x, From.y);
    const double dx = to.x - from.x, dy = to.y - from.y;
    for (std::size_t i = 0; i < Objects->Count(); ++i) {
        TPlacedObject& o = (*Objects)[i];
        if (!o.Selected)
            continue;
        o.Position.x = float(o.Position.x + dx);
        o.Position.y = float(o.Position.y + dy);
    }
    Draw();
}

void TLandscape::DuplicateSelection() {
    // The count is taken before copies are added. They are selected too, so a live count would
    // have the loop copy its own copies without end.
    const std::size_t count = Objects->Count();
    for (std::size_t i = 0; i < count; ++i) {
        TPlacedObject& o = (*Objects)[i];
        if (!o.Selected)
            continue;
        o.Selected = false;
        Objects->AddCopy(o).Selected = true;
    }
    Draw();
}

void TLandscape::SetSelectedSize(float Value) {
    if (SelectedObject)
        SelectedObject->Scale = Value;
}

// A single object takes Position as its heading in degrees; a group turns by the difference, so 30
// after 20 turns it by 10 degrees.
void TLandscape::RotateSelection(int Position, int Previous) {
    if (SelectedObject) {
        SelectedObject->Heading = DegToRad(float(Position));
        Draw();
        return;
    }
    // The group turns about the mean of its objects' positions, found before any of them moves.
    double cx = 0, cy = 0;
    int count = 0;
    for (std::size_t i = 0; i < Objects->Count(); ++i) {
        const TPlacedObject& o = (*Objects)[i];
        if (o.Selected) {
            cx += o.Position.x;
            cy += o.Position.y;
            ++count;
        }
    }
    if (count > 0) {
        cx /= count;
        cy /= count;
        const float a = DegToRad(float(Position - Previous));
        for (std::size_t i = 0; i < Objects->Count(); ++i) {
            TPlacedObject& o = (*Objects)[i];
            if (!o.Selected)
                continue;
            const TVector3 v{float(o.Position.x - cx), float(o.Position.y - cy), 0};
            // The offset from the centre keeps its length and only its heading changes, so the
            // group keeps its shape.
            const TVector3 offset = VectorFromHeading(VectorLength(v), a + VectorHeading(v));
            o.Position.x = float(cx + offset.x);
            o.Position.y = float(cy + offset.y);
            o.Heading += a;
        }
    }
    Draw();
}

// Colours all objects of the type, selected or not; the name must match in case, unlike the name
// filter.
void TLandscape::SetObjectColor(const std::string& TypeName, std::uint32_t Color) {
    for (std::size_t i = 0; i < Objects->Count(); ++i)
        if ((*Objects)[i].Name == TypeName)
            (*Objects)[i].Color = Color;
    Draw();
}

void TLandscape::DeleteSelection() {
    Objects->DeleteIf([](const TPlacedObject& o) { return o.Selected; });
    Draw();
}

void TLandscape::ChangeSelectionType(const std::string& TypeName) {
    if (SelectedObject) {
        Objects->ChangeType(*SelectedObject, TypeName);
    } else {
        for (std::size_t i = 0; i < Objects->Count(); ++i)
            if ((*Objects)[i].Selected)
                Objects->ChangeType((*Objects)[i], TypeName);
    }
    LoadSelectedObjectMesh();
    Draw();
}

void TLandscape::AddCalibrationPoint(int SX, int SY, double Latitude, double Longitude) {
    const TPointD p = ScreenToWorld(SX, SY);
    CalibrationPoints.push_back({p.x, p.y, Latitude, Longitude});
}

// An index outside the list is ignored; after a removal the later points move down by one.
void TLandscape::DeleteCalibrationPoint(int Index) {
    if (Index >= 0 && std::size_t(Index) < CalibrationPoints.size())
        CalibrationPoints.erase(CalibrationPoints.begin() + Index);
}
