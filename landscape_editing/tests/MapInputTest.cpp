/*
 * Feeds TMapInput scripted mouse events, key presses and slider changes, and compares what it does
 * with expected results. Most tests go through InputFixture, which hands the input a
 * RecordingDocument and a clock that moves only when a script waits. Document calls and popup or
 * view requests are appended to one shared list of strings, so the expected lists check order
 * across both kinds. A test picks a tool, plays steps with run(), then compares the list, clearing
 * it whenever earlier entries should not count. The later tests check cursor, ring, status texts
 * and slider conversions directly from return values and public fields.
 */
#include "landscape_editing/core/MapInput.h"

#include "engine/KxMathUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Joins two ints as "x,y". It also formats pairs that are not points, such as pan offsets and the
// two headings of RotateSelection.
std::string Pt(int x, int y) {
    return std::to_string(x) + "," + std::to_string(y);
}

// Writes down every call the input makes, as "Name(args)"; zooms double and halve like the map.
struct RecordingDocument : IMapDocument {
    std::vector<std::string> calls;
    // Must really change on zoom calls, because FlattenEnabled() is expected to follow it.
    // Doubling and halving only shift the float's exponent, so repeated steps add no rounding
    // error.
    float zoom = 1.0f / 6;
    PointInfo info;

    // Ignores the coordinates: each point of the map reports the same info, which the test sets
    // beforehand.
    PointInfo InfoAt(int, int) const override { return info; }
    // Returns the radius unscaled, so the ring expected for the brush and the eraser equals the
    // radius in Tools, even at zoom 2.5.
    int ObjectToolRingRadius(int radius) const override { return radius; }
    float Zoom() const override { return zoom; }
    void ZoomIn(int x, int y) override {
        zoom *= 2;
        calls.push_back("ZoomIn(" + Pt(x, y) + ")");
    }
    void ZoomOut() override {
        zoom /= 2;
        calls.push_back("ZoomOut()");
    }
    // One method is logged under two names, so an expected list shows the direction without an
    // extra argument.
    void ZoomAbout(int x, int y, bool in) override {
        zoom = in ? zoom * 2 : zoom / 2;
        calls.push_back(std::string(in ? "ZoomIn" : "ZoomOut") + "About(" + Pt(x, y) + ")");
    }
    void Pan(int dx, int dy) override { calls.push_back("Pan(" + Pt(dx, dy) + ")"); }
    void SaveViewCrop(int x, int y) override { calls.push_back("SaveViewCrop(" + Pt(x, y) + ")"); }
    void SelectObjectAt(int x, int y) override {
        calls.push_back("SelectObjectAt(" + Pt(x, y) + ")");
    }
    void SelectObjectsInRect(TPointI a, TPointI b) override {
        calls.push_back("SelectObjectsInRect(" + Pt(a.x, a.y) + "," + Pt(b.x, b.y) + ")");
    }
    void ClearSelectionRect() override { calls.push_back("ClearSelectionRect()"); }
    void DuplicateSelection() override { calls.push_back("DuplicateSelection()"); }
    void MoveSelection(TPointI from, int x, int y) override {
        calls.push_back("MoveSelection(" + Pt(from.x, from.y) + "," + Pt(x, y) + ")");
    }
    void PlaceObjects(int x, int y, bool brush) override {
        calls.push_back("PlaceObjects(" + Pt(x, y) + "," + (brush ? "1" : "0") + ")");
    }
    void DeleteObjectsInRadius(int x, int y) override {
        calls.push_back("DeleteObjectsInRadius(" + Pt(x, y) + ")");
    }
    void PaintForest(int x, int y, bool erase) override {
        calls.push_back("PaintForest(" + Pt(x, y) + "," + (erase ? "1" : "0") + ")");
    }
    void FlattenTerrain(int x, int y) override {
        calls.push_back("FlattenTerrain(" + Pt(x, y) + ")");
    }
    void DeleteSelection() override { calls.push_back("DeleteSelection()"); }
    // std::to_string prints six decimals, so size 2 is logged as "SetSelectedSize(2.000000)".
    void SetSelectedSize(float size) override {
        calls.push_back("SetSelectedSize(" + std::to_string(size) + ")");
    }
    // The new slider position comes first and the one it replaces second; expected strings such as
    // "RotateSelection(280,270)" depend on that order.
    void RotateSelection(int position, int previous) override {
        calls.push_back("RotateSelection(" + Pt(position, previous) + ")");
    }
    void Draw() override { calls.push_back("Draw()"); }
};

// One step of a script: a mouse event on the map, or time passing on the fake clock.
struct Step {
    enum Kind { Press, Move, Release, Double, Wheel, Wait } kind;
    int x = 0, y = 0;
    TMouseButton button = TMouseButton::Left;
    bool shift = false, ctrl = false;
    int amount = 0; // wheel delta or milliseconds
};
constexpr auto L = TMouseButton::Left;
constexpr auto R = TMouseButton::Right;
Step press(int x, int y, TMouseButton b = L, bool shift = false, bool ctrl = false) {
    return {Step::Press, x, y, b, shift, ctrl};
}
Step move(int x, int y) {
    return {Step::Move, x, y};
}
Step release(int x, int y, TMouseButton b = L) {
    return {Step::Release, x, y, b};
}
// Covers the second press and the double click, but not the release that follows; a script that
// needs the release adds it as its own step.
Step dbl(int x, int y) {
    return {Step::Double, x, y};
}
Step wheel(int x, int y, int delta) {
    return {Step::Wheel, x, y, L, false, false, delta};
}
// Only advances the clock and sends nothing to the input. Elapsed time can therefore show up only
// at the next mouse event, when the input reads the clock.
Step wait(int ms) {
    return {Step::Wait, 0, 0, L, false, false, ms};
}

// The clock and the callbacks capture this, so a copied fixture would still refer to the original;
// build a fresh one instead. input is declared last and so is destroyed first, while the document
// and the clock value it refers to still exist.
struct InputFixture {
    std::int64_t now = 1000;
    RecordingDocument doc;
    TMapInput input{[this] { return now; }};

    InputFixture() {
        input.SetDocument(&doc);
        // Requests go into the document's own list, so a test can see whether a popup came before
        // or after a document call.
        input.PatchPopupRequested = [this](TPointI p) {
            doc.calls.push_back("PatchPopup(" + Pt(p.x, p.y) + ")");
        };
        input.CalibrationPopupRequested = [this](TPointI p) {
            doc.calls.push_back("CalibrationPopup(" + Pt(p.x, p.y) + ")");
        };
        input.ViewObjectRequested = [this] { doc.calls.push_back("ViewObject()"); };
    }

    // May be called several times on one fixture: held buttons, the clock, internal counts and
    // recorded calls all carry over from one script to the next.
    void run(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            switch (s.kind) {
            case Step::Press:
                input.Press(s.button, s.x, s.y, s.shift, s.ctrl);
                break;
            case Step::Move:
                input.Move(s.x, s.y);
                break;
            case Step::Release:
                input.Release(s.button, s.x, s.y);
                break;
            case Step::Double:
                // The double click is sent after a left press at the same point, without
                // modifiers, so the input sees a button already down when DoubleClick() arrives.
                input.Press(L, s.x, s.y, false, false);
                input.DoubleClick(s.x, s.y);
                break;
            case Step::Wheel:
                input.Wheel(s.x, s.y, s.amount);
                break;
            case Step::Wait:
                now += s.amount;
                break;
            }
        }
    }
};

using ToolSetup = std::function<void(TMapInput&)>;
// Returns a function instead of acting at once, because the case tables are built before the input
// they apply to exists. The tool is captured by value since the lambda outlives this call.
ToolSetup mainTool(TMainTool t) {
    return [t](TMapInput& in) { in.SetMainTool(t); };
}
// Shows the Objects panel as well as choosing the tool; with another panel showing, the tool is
// expected to ignore the mouse.
ToolSetup objectTool(TObjectTool t) {
    return [t](TMapInput& in) {
        in.SetLayer(TLayerPanel::Objects);
        in.SetObjectTool(t);
    };
}
ToolSetup layer(TLayerPanel l) {
    return [l](TMapInput& in) { in.SetLayer(l); };
}

// One row of the table test: setup prepares the input, steps are played, and calls is the complete
// expected log. name only labels a failure.
struct ScriptCase {
    const char* name;
    ToolSetup setup;
    std::vector<Step> steps;
    std::vector<std::string> calls;
};
} // namespace

TEST(MapInput, EachToolTurnsMouseInputIntoDocumentCalls) {
    // Needs both the panel and a layer button: with the panel alone, a drag is expected to paint
    // nothing.
    const ToolSetup forestS = [](TMapInput& in) {
        in.SetLayer(TLayerPanel::Forest);
        in.SetForestLayer(TForestLayer::S);
    };
    // Flatten is switched on at the starting zoom of 1/6, where FlattenEnabled() is false, and the
    // drag is still expected to flatten. SetFlatten() therefore does not depend on the zoom.
    const ToolSetup flatten = [](TMapInput& in) {
        in.SetLayer(TLayerPanel::Height);
        in.SetFlatten(true);
    };
    // A click without a move selects at the point, after an empty rectangle; any real drag selects
    // by rectangle. Pan offsets run from the last position: (5,6) to (7,9) gives 2,3, then (4,9)
    // gives -3,0, while a move to the press point itself gives nothing. Wheel deltas add up to
    // notches of 120: 120 zooms once, 60 does nothing yet, the next 60 completes a notch at its
    // own position (7,8), and -240 zooms out twice.
    const ScriptCase cases[] = {
        {"select click",
         mainTool(TMainTool::Select),
         {press(5, 6), release(5, 6)},
         {"SelectObjectsInRect(0,0,0,0)", "SelectObjectAt(5,6)", "Draw()"}},
        {"select drag",
         mainTool(TMainTool::Select),
         {press(5, 6), move(9, 9), move(12, 3), release(12, 3)},
         {"SelectObjectsInRect(5,6,9,9)", "SelectObjectsInRect(5,6,12,3)", "ClearSelectionRect()",
          "Draw()"}},
        {"select shift press saves the crop only",
         mainTool(TMainTool::Select),
         {press(5, 6, L, true)},
         {"SaveViewCrop(5,6)"}},
        {"select right press",
         mainTool(TMainTool::Select),
         {press(5, 6, R), release(5, 6, R)},
         {"PatchPopup(5,6)", "Draw()"}},
        {"move right press", mainTool(TMainTool::Move), {press(7, 8, R)}, {"PatchPopup(7,8)"}},
        {"move drag",
         mainTool(TMainTool::Move),
         {press(5, 6), move(8, 9), move(10, 10), release(10, 10)},
         {"MoveSelection(5,6,8,9)", "MoveSelection(8,9,10,10)", "Draw()"}},
        {"move ctrl drag duplicates first",
         mainTool(TMainTool::Move),
         {press(5, 6, L, false, true), move(8, 9)},
         {"DuplicateSelection()", "MoveSelection(5,6,8,9)"}},
        {"move without press", mainTool(TMainTool::Move), {move(8, 9), move(9, 9)}, {}},
        {"pan click zooms in there",
         mainTool(TMainTool::Pan),
         {press(5, 6), release(5, 6)},
         {"ZoomIn(5,6)"}},
        {"pan drag pans and does not zoom",
         mainTool(TMainTool::Pan),
         {press(5, 6), move(5, 6), move(7, 9), move(4, 9), release(4, 9)},
         {"Pan(2,3)", "Pan(-3,0)"}},
        {"pan right click zooms out at once, on the press",
         mainTool(TMainTool::Pan),
         {press(5, 6, R), release(5, 6, R)},
         {"ZoomOut()"}},
        {"middle button does nothing",
         mainTool(TMainTool::Pan),
         {press(5, 6, TMouseButton::Middle)},
         {}},
        {"single placement press",
         objectTool(TObjectTool::Single),
         {press(3, 4), release(3, 4)},
         {"PlaceObjects(3,4,0)", "Draw()"}},
        {"brush press",
         objectTool(TObjectTool::Brush),
         {press(3, 4), move(4, 4)},
         {"PlaceObjects(3,4,1)"}},
        {"eraser drag",
         objectTool(TObjectTool::Eraser),
         {move(1, 1), press(3, 4), move(4, 4), move(5, 4), release(5, 4), move(6, 4)},
         {"DeleteObjectsInRadius(4,4)", "DeleteObjectsInRadius(5,4)", "Draw()"}},
        {"no object tool", objectTool(TObjectTool::None), {press(3, 4), move(4, 4)}, {}},
        {"forest left paints, right erases, on moves only",
         forestS,
         {press(3, 4), move(4, 4), release(4, 4), press(5, 5, R), move(6, 6), release(6, 6, R),
          move(7, 7)},
         {"PaintForest(4,4,0)", "Draw()", "PaintForest(6,6,1)", "Draw()"}},
        {"forest panel without a layer button",
         layer(TLayerPanel::Forest),
         {press(3, 4), move(4, 4)},
         {}},
        {"flatten on left drags",
         flatten,
         {move(2, 2), press(3, 4), move(4, 4), release(4, 4)},
         {"FlattenTerrain(4,4)", "Draw()"}},
        {"object tool waits while another panel shows",
         [](TMapInput& in) {
             // The tool is chosen first and hidden second, so this row checks that the visible
             // panel decides, not the last button pressed.
             in.SetObjectTool(TObjectTool::Brush);
             in.SetLayer(TLayerPanel::Height);
         },
         {press(3, 4), move(4, 4)},
         {}},
        {"calibration layer right press",
         layer(TLayerPanel::Calibration),
         {press(3, 4, R), press(3, 4)},
         {"CalibrationPopup(3,4)"}},
        {"airports layer",
         layer(TLayerPanel::Airports),
         {press(3, 4), move(4, 4), release(4, 4)},
         {"Draw()"}},
        {"select double click views the object after selecting it",
         mainTool(TMainTool::Select),
         {press(5, 6), release(5, 6), dbl(5, 6), release(5, 6)},
         {"SelectObjectsInRect(0,0,0,0)", "SelectObjectAt(5,6)", "Draw()", "ViewObject()",
          "SelectObjectsInRect(0,0,0,0)", "SelectObjectAt(5,6)", "Draw()"}},
        {"double click of another tool", objectTool(TObjectTool::None), {dbl(5, 6)}, {}},
        {"wheel zooms at the mouse, a notch a step",
         objectTool(TObjectTool::Brush),
         {wheel(5, 6, 120), wheel(5, 6, 60), wheel(7, 8, 60), wheel(5, 6, -240)},
         {"ZoomInAbout(5,6)", "ZoomInAbout(7,8)", "ZoomOutAbout(5,6)", "ZoomOutAbout(5,6)"}},
    };
    for (const ScriptCase& c : cases) {
        // A new fixture per row keeps held buttons, the brush's move count and partial wheel
        // notches from leaking into the next row.
        InputFixture f;
        c.setup(f.input);
        f.doc.calls.clear(); // the tool buttons' own redraws
        f.run(c.steps);
        // Compares the whole list, so an extra, missing or reordered call fails the row.
        EXPECT_EQ(f.doc.calls, c.calls) << c.name;
    }
}

// Checks that the delay is measured from the press and not from the last placement: once it has
// passed, each further move places again at once.
TEST(MapInput, SinglePlacementRepeatsOnlyAfterHoldingHalfASecond) {
    InputFixture f;
    objectTool(TObjectTool::Single)(f.input);
    // The moves come 300 ms and 500 ms after the press. Neither exceeds half a second, so only the
    // press itself places an object.
    f.run({press(1, 1), wait(300), move(2, 2), wait(200), move(3, 3)});
    EXPECT_EQ(f.doc.calls, std::vector<std::string>{"PlaceObjects(1,1,0)"}) << "500 ms is not more";
    // One more millisecond makes 501, so the move to (4,4) places, and (5,5) places too with no
    // further wait. The list is not cleared here, so the expectation below still starts with the
    // first press.
    f.run({wait(1), move(4, 4), move(5, 5), wait(5000), move(6, 6), release(6, 6)});
    EXPECT_EQ(f.doc.calls,
              (std::vector<std::string>{"PlaceObjects(1,1,0)", "PlaceObjects(4,4,0)",
                                        "PlaceObjects(5,5,0)", "PlaceObjects(6,6,0)", "Draw()"}));
    // A new press starts the half second again.
    f.doc.calls.clear();
    // These moves come 100 ms after the new press. They would place if the input still counted
    // from the first press.
    f.run({press(7, 7), wait(100), move(8, 8), move(9, 9)});
    EXPECT_EQ(f.doc.calls, std::vector<std::string>{"PlaceObjects(7,7,0)"});
    // Moves without a held button never place.
    f.doc.calls.clear();
    // The button is still held from the script above, so the release comes first and accounts for
    // the single Draw(). The later move then has plenty of elapsed time but no button.
    f.run({release(9, 9), wait(1000), move(1, 2)});
    EXPECT_EQ(f.doc.calls, std::vector<std::string>{"Draw()"});
}

// Strokes are thinned by counting moves, and neither a release nor a new press resets the count. A
// press strokes by itself without adding to it.
TEST(MapInput, BrushStrokesOnEverySixthMoveAndTheCountCarriesOver) {
    InputFixture f;
    objectTool(TObjectTool::Brush)(f.input);
    std::vector<int> strokes; // move numbers of the strokes of the first drag
    // The press places objects too, but the clear at the start of the loop drops that call, so
    // strokes holds move numbers only.
    f.run({press(0, 0)});
    // Twenty is deliberately no multiple of six: the remainder of 2 is what lets the next drag
    // show that the count carries over.
    for (int i = 1; i <= 20; ++i) {
        f.doc.calls.clear();
        f.run({move(i, 0)});
        if (!f.doc.calls.empty()) {
            EXPECT_EQ(f.doc.calls, std::vector<std::string>{"PlaceObjects(" + Pt(i, 0) + ",1)"});
            strokes.push_back(i);
        }
    }
    EXPECT_EQ(strokes, (std::vector<int>{6, 12, 18}));
    // 20 moves leave the count at 2: the next drag strokes at its press and its 4th move.
    f.run({release(20, 0)});
    f.doc.calls.clear();
    // The count stands at 2, so the first three moves bring it to 5 and the fourth to 6, which
    // strokes at (4,5). The fifth starts the next round.
    f.run({press(0, 5), move(1, 5), move(2, 5), move(3, 5), move(4, 5), move(5, 5)});
    EXPECT_EQ(f.doc.calls,
              (std::vector<std::string>{"PlaceObjects(0,5,1)", "PlaceObjects(4,5,1)"}));
}

// The button is expected off at 1/6 and 2/3 and on at 4/3, whichever way the zoom was reached: a
// pan click, a right press or the wheel.
TEST(MapInput, FlattenButtonFollowsTheZoomOfThePanTool) {
    InputFixture f;
    f.input.SetMainTool(TMainTool::Pan);
    EXPECT_FALSE(f.input.FlattenEnabled());
    // 1/6 -> 1/3 -> 2/3 -> 4/3.
    f.run({press(1, 1), release(1, 1), press(1, 1), release(1, 1)});
    EXPECT_FALSE(f.input.FlattenEnabled());
    f.run({press(1, 1), release(1, 1)});
    EXPECT_TRUE(f.input.FlattenEnabled());
    f.run({press(1, 1, R)});
    EXPECT_FALSE(f.input.FlattenEnabled()) << "zoom 2/3 after the right press";
    // One full notch doubles 2/3 back to 4/3, this time through ZoomAbout() instead of ZoomIn().
    f.run({wheel(1, 1, 120)});
    EXPECT_TRUE(f.input.FlattenEnabled());
}

// Uses an input without a document, as tool buttons and cursor need none. A main tool releases the
// object tool and flatten but leaves the forest layer chosen.
TEST(MapInput, ToolButtonsReleaseEachOtherAndSetTheCursor) {
    TMapInput input;
    input.SetObjectTool(TObjectTool::Brush);
    input.SetForestLayer(TForestLayer::B);
    input.SetFlatten(true);
    EXPECT_EQ(input.Cursor(), TMapCursor::Cross);
    input.SetMainTool(TMainTool::Move);
    EXPECT_EQ(input.ObjectTool(), TObjectTool::None);
    EXPECT_FALSE(input.FlattenDown());
    EXPECT_EQ(input.ForestLayer(), TForestLayer::B) << "the forest buttons stay down";
    EXPECT_EQ(input.Cursor(), TMapCursor::Drag);
    // Even choosing no forest layer counts as using a forest button, so it releases the main tool
    // and the cursor falls back to the default.
    input.SetForestLayer(TForestLayer::None);
    EXPECT_EQ(input.MainTool(), TMainTool::None);
    EXPECT_EQ(input.Cursor(), TMapCursor::Default);
    const std::pair<TMainTool, TMapCursor> cursors[] = {{TMainTool::Select, TMapCursor::Arrow},
                                                        {TMainTool::Move, TMapCursor::Drag},
                                                        {TMainTool::Pan, TMapCursor::Hand}};
    for (const auto& [tool, cursor] : cursors) {
        input.SetMainTool(tool);
        EXPECT_EQ(input.Cursor(), cursor);
    }
}

// The ring is recomputed on a move, so each case moves the mouse after its setup. {} stands for a
// default TCursorRing, expected where the tool has no ring.
TEST(MapInput, CursorRingFollowsTheToolUnderTheMouse) {
    InputFixture f;
    // Makes the forest radius an exact tie: 5 * 2.5 = 12.5, which rounds to the even 12. The
    // flatten radius stays 20 at this zoom, so it is not multiplied.
    f.doc.zoom = 2.5f;
    f.input.Tools.ObjectBrushRadius = 30;
    f.input.Tools.EraserRadius = 40;
    f.input.Tools.ForestBrushRadius = 5;
    f.input.Tools.FlattenRadius = 20;
    struct Case {
        const char* name;
        ToolSetup setup;
        TCursorRing ring;
    } cases[] = {
        {"brush", objectTool(TObjectTool::Brush), {true, {10, 11}, 30, 0}},
        {"eraser", objectTool(TObjectTool::Eraser), {true, {10, 11}, 40, 0}},
        {"single placement has none", objectTool(TObjectTool::Single), {}},
        {"forest: radius times zoom, halves to even",
         [](TMapInput& in) {
             in.SetLayer(TLayerPanel::Forest);
             in.SetForestLayer(TForestLayer::S);
         },
         {true, {10, 11}, 12, 0}},
        {"flatten",
         [](TMapInput& in) {
             in.SetLayer(TLayerPanel::Height);
             in.SetFlatten(true);
         },
         {true, {10, 11}, 20, 0}},
        {"flatten with an edge slope of 1:2",
         [](TMapInput& in) {
             in.SetLayer(TLayerPanel::Height);
             in.SetFlatten(true);
             in.Tools.EdgeSlope = 2;
         },
         {true, {10, 11}, 20, 60}},
        {"main tool", mainTool(TMainTool::Select), {}},
    };
    for (const Case& c : cases) {
        // All cases share one fixture, so the slope of 2 set by one case would otherwise give
        // later flatten rings a second radius. It must be reset before setup, which may set it
        // again.
        f.input.Tools.EdgeSlope = 0;
        c.setup(f.input);
        f.input.Move(10, 11);
        EXPECT_EQ(f.input.Ring, c.ring) << c.name;
    }
    // The last case left a main tool active, which has no ring. Choosing the brush and moving
    // brings one up, so that Leave() has something to hide.
    objectTool(TObjectTool::Brush)(f.input);
    f.input.Move(3, 4);
    f.input.Leave();
    EXPECT_FALSE(f.input.Ring.Shown);
}

TEST(MapInput, DeleteKeyDeletesTheSelectionOnlyOutsideTextInput) {
    constexpr int kDelete = 0x01000007, kLeft = 0x01000012;
    InputFixture f;
    // The second argument says that a text field has the input. The return value tells whether the
    // key was used: a false result goes with no document call, so the key stays available for
    // editing text.
    EXPECT_FALSE(f.input.KeyDown(kDelete, true));
    EXPECT_FALSE(f.input.KeyDown(kLeft, false));
    EXPECT_TRUE(f.doc.calls.empty());
    EXPECT_TRUE(f.input.KeyDown(kDelete, false));
    EXPECT_EQ(f.doc.calls, std::vector<std::string>{"DeleteSelection()"});
}

// Runs mouse, wheel and key paths that would otherwise call the document, to show that they get by
// without one. The mouse position is still tracked and the status texts stay empty.
TEST(MapInput, WithoutADocumentInputOnlyTracksTheMouse) {
    TMapInput input;
    input.SetMainTool(TMainTool::Pan);
    input.Press(L, 1, 2, false, false);
    input.Move(3, 4);
    input.Release(L, 3, 4);
    input.Wheel(3, 4, 120);
    EXPECT_FALSE(input.KeyDown(0x01000012, false));
    input.KeyDown(0x01000007, false);
    EXPECT_EQ(input.LastMousePos, (TPointI{3, 4}));
    EXPECT_EQ(input.Status[0], "");
    // The label is still returned for a slider that acts on the selection, although there is no
    // document to pass the size to.
    EXPECT_EQ(input.SliderChange(TSlider::SelectedSize, 60), "Size: 2.00");
}

TEST(MapInput, StatusBarTexts) {
    IMapDocument::PointInfo info;
    info.X = 300;
    info.Y = 3000;
    info.Height = 412;
    info.Latitude = 46.123456;
    info.Longitude = -7.5;
    info.Resolution = 30;
    EXPECT_EQ(StatusTexts(info), (std::array<std::string, 8>{
                                     "Lat: 46.1235", "Lon: -7.5000", "PosX: 300.0", "PosY: 3000.0",
                                     "PosZ: 412", "PatchX: 0", "PatchY: 1", "Terragen: 0000"}));
    // The expected numbers fit patches of 64 resolution units and Terragen tiles of 256, that is
    // 1920 and 7680 at resolution 30. So x = 9000 is patch 4 (4.69) and tile 01 (1.17), and y =
    // 7800 is tile 01. Truncation makes -8000 patch -4, not -5. Terragen joins the x and y tiles
    // as two digits each, with a minus sign in front: -1 and 0 give "-0100".
    struct Case {
        double x, y, resolution;
        const char* patchX;
        const char* terragen;
    } cases[] = {
        {9000, 7800, 30, "PatchX: 4", "Terragen: 0101"},
        {7679.9, 76800, 30, "PatchX: 3", "Terragen: 0010"},
        {-100, 5, 30, "PatchX: 0", "Terragen: 0000"}, // truncated toward zero
        {-8000, 5, 30, "PatchX: -4", "Terragen: -0100"},
        {2560, 2560, 10, "PatchX: 4", "Terragen: 0101"},
    };
    for (const Case& c : cases) {
        info.X = c.x;
        info.Y = c.y;
        info.Resolution = c.resolution;
        const auto texts = StatusTexts(info);
        EXPECT_EQ(texts[5], c.patchX) << c.x;
        EXPECT_EQ(texts[7], c.terragen) << c.x << "," << c.y;
    }
    // Moves show the texts of the document's point.
    InputFixture f;
    // info still holds the values of the last case, so the texts compared here are not those of an
    // empty point.
    f.doc.info = info;
    f.input.Move(1, 1);
    EXPECT_EQ(f.input.Status, StatusTexts(info));
}

// Up to position 50 the size is p / 50; above it the values follow 1 + (p - 50)² / 100, so 60
// gives 2 and 100 gives 26. The reverse rounds and clamps to 1..100: 1.5 gives 50 + √50 = 57.07,
// hence 57, while 100 is beyond the end and gives 100.
TEST(MapInput, SizeMappingBothWays) {
    const std::pair<int, float> forward[] = {{1, 0.02f},  {25, 0.5f}, {50, 1.0f},
                                             {51, 1.01f}, {60, 2.0f}, {100, 26.0f}};
    for (const auto& [p, size] : forward)
        EXPECT_FLOAT_EQ(SliderToSize(p), size) << p;
    const std::pair<float, int> reverse[] = {
        {1.5f, 57}, {1.0f, 50},  {2.0f, 60}, {26.0f, 100}, {0.02f, 1},  {0.5f, 25},
        {100, 100}, {0.001f, 1}, {0, 1},     {0.25f, 12},  {0.75f, 38}, // halves to even
    };
    for (const auto& [size, p] : reverse)
        EXPECT_EQ(SizeToSlider(size), p) << size;
    // Each position must survive the trip to a size and back. The opposite does not hold: size 1.5
    // maps to 57, which maps back to 1.49.
    for (int p = 1; p <= 100; ++p)
        EXPECT_EQ(SizeToSlider(SliderToSize(p)), p);
}

// Covers the sliders that write into Tools; the two selection sliders are only checked for their
// label here because they act on the document. Headings are degrees on the slider and radians in
// the field, so 90 is compared with π/2 within a tolerance.
TEST(MapInput, SlidersSetTheirFieldsAndLabels) {
    InputFixture f;
    struct Case {
        TSlider slider;
        int position;
        const char* label;
        std::function<bool(const TToolSettings&)> field;
    } cases[] = {
        {TSlider::BrushRadius, 7, "Radius: 7pt", [](auto& t) { return t.ObjectBrushRadius == 7; }},
        {TSlider::BrushCount, 12, "Number: 12", [](auto& t) { return t.ObjectBrushCount == 12; }},
        {TSlider::EraserRadius, 99, "Radius: 99pt", [](auto& t) { return t.EraserRadius == 99; }},
        {TSlider::MinSize, 1, "MinSize: 0.02",
         [](auto& t) { return t.ObjectMinSize == SliderToSize(1); }},
        {TSlider::MaxSize, 100, "MaxSize: 26.00", [](auto& t) { return t.ObjectMaxSize == 26; }},
        {TSlider::NewHeading, 90, "Dir: 90",
         [](auto& t) { return std::abs(t.NewObjectHeading - 1.5707964f) < 1e-6f; }},
        {TSlider::NewSize, 57, "Size: 1.49",
         [](auto& t) { return t.NewObjectSize == SliderToSize(57); }},
        {TSlider::ForestRadius, 3, "Radius: 3pt", [](auto& t) { return t.ForestBrushRadius == 3; }},
        {TSlider::FlattenRadius, 80, "Radius: 80pt", [](auto& t) { return t.FlattenRadius == 80; }},
        {TSlider::EdgeSlope, 5, "Edge slope: 1: 5", [](auto& t) { return t.EdgeSlope == 5; }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.input.SliderChange(c.slider, c.position), c.label);
        EXPECT_TRUE(c.field(f.input.Tools)) << c.label;
    }
    // A full turn keeps its label of 360 and is not wrapped to 0.
    EXPECT_EQ(SliderLabel(TSlider::SelectedHeading, 360), "Dir: 360");
    EXPECT_EQ(SliderLabel(TSlider::SelectedSize, 50), "Size: 1.00");
}

// Displaying a selection must not write back to it: size 1.5 shows as position 57, which stands
// for 1.49, so an echoed change would alter the object.
TEST(MapInput, SelectionSlidersShowTheObjectWithoutChangingIt) {
    InputFixture f;
    // Gives the new-object direction a value other than the selection's, so that mixing up the two
    // sliders would show in the first RotateSelection call.
    f.input.SliderChange(TSlider::NewHeading, 30);
    // The heading goes in as radians and comes out as whole degrees in one turn, so -90 becomes
    // 270. That value is also kept as the starting point of the next turn.
    const TSelectionSliders shown = f.input.ShowSelection(1.5f, DegToRad(-90));
    EXPECT_EQ(shown.Size, 57);
    EXPECT_EQ(shown.Heading, 270);
    EXPECT_TRUE(f.doc.calls.empty());
    // A group turn starts from the selection's own slider, not from the new-object direction.
    f.input.SliderChange(TSlider::SelectedHeading, 280);
    f.input.SliderChange(TSlider::NewHeading, 200);
    f.input.SliderChange(TSlider::SelectedHeading, 290);
    f.input.SliderChange(TSlider::SelectedSize, 60);
    EXPECT_EQ(f.doc.calls,
              (std::vector<std::string>{"RotateSelection(280,270)", "RotateSelection(290,280)",
                                        "SetSelectedSize(2.000000)", "Draw()"}));
    // Two full turns are removed and the remaining 0.4 degrees rounds to 0.
    EXPECT_EQ(f.input.ShowSelection(1, DegToRad(720.4f)).Heading, 0);
}
