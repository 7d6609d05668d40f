// The tool panels and the map view's mouse and key input on the sample landscape.
#include "WindowFixture.h"

#include "engine/KxMathUtils.h"
#include "landscape_editing/core/FileBytes.h"
#include "landscape_editing/core/Landscape.h"
#include "landscape_editing/core/LandscapeMapRenderer.h"
#include "platform/Ini.h"
#include "platform/image/Dds.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Tests call openSample first, since the accessors follow the window and its document without a
// check. They fetch both anew on each call, because a test may open the landscape again or replace
// the window; a TLandscape reference kept across an opening would dangle.
class MapInputWindow : public KorvelWindowTest {
protected:
    // The window over the sample install with the sample landscape chosen as a user does, in
    // the landscape chooser.
    // before: changes the written install before the window starts.
    TForm1& openSample(const std::function<void()>& before = {}) {
        writeSample();
        registerInstall(installDir());
        // Runs when the files are written but nothing has read them yet, which is the moment to
        // damage one.
        if (before)
            before();
        start();
        ::testing::internal::CaptureStderr();
        QComboBox* chooser = window->LandscapeChooser();
        // Selecting the entry in code does not raise textActivated, so the signal that opens the
        // landscape is emitted separately.
        chooser->setCurrentIndex(chooser->findText("Sample"));
        emit chooser->textActivated("Sample");
        const std::string errors = ::testing::internal::GetCapturedStderr();
        // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns
        // void.
        EXPECT_TRUE(window->LandscapeOpen()) << errors;
        return *window;
    }

    TToolPanels& panels() { return window->ToolPanels(); }
    QWidget* map() { return window->MapView(); }
    TLandscape& land() { return *window->Landscape(); }

    // A delta of 120 is one wheel notch, positive for zooming in. The event goes straight to the
    // map and has been handled when this returns.
    void wheel(QPoint at, int delta) {
        QWheelEvent event(at, map()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(map(), &event);
    }
    // Zooms in notches at the landscape point (x, y) and gives where it is on the map then.
    QPoint zoomTo(float x, float y, int notches) {
        for (int i = 0; i < notches; ++i) {
            // Worked out again before every notch: the position is rounded to whole pixels and the
            // view changes with each step, so a point computed once would slowly miss the target.
            const TPointI p = land().WorldToScreen(x, y);
            wheel(QPoint(p.x, p.y), 120);
        }
        const TPointI p = land().WorldToScreen(x, y);
        return {p.x, p.y};
    }
    void chooseType(const QString& name) {
        QComboBox* chooser = panels().ObjectChooser();
        const int index = chooser->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        chooser->setCurrentIndex(index);
        // setCurrentIndex alone does not raise activated, which the panels wait for.
        emit chooser->activated(index);
    }
    TPlacedObject& object(std::size_t i) { return (*land().Objects)[i]; }

    // The map the window shows is what a renderer that kept nothing draws of the same view.
    void expectFreshDraw(const std::string& after) {
        settle();
        // The document holds its renderer through a more general pointer; the settings to copy
        // exist only on this type.
        const auto* drawing = dynamic_cast<TLandscapeMapRenderer*>(land().Services.Renderer);
        ASSERT_NE(drawing, nullptr);
        TLandscapeMapRenderer fresh;
        // The switches, layers and airport display decide what is drawn. They are copied so that a
        // difference can only come from something the window's renderer kept between frames.
        fresh.Switches = drawing->Switches;
        fresh.Layers = drawing->Layers;
        fresh.AirportDisplay = drawing->AirportDisplay;
        QImage image(land().ViewBitmap.size(), land().ViewBitmap.format());
        // Draw paints into the document's ViewBitmap. Swapping a spare image in before and out
        // after leaves the window's own bitmap untouched and the fresh picture in image.
        std::swap(image, land().ViewBitmap);
        fresh.Draw(land());
        std::swap(image, land().ViewBitmap);
        // Both pictures are brought to one format, so that the comparison is about the pixels.
        const QImage shown = window->MapView()->Image().convertToFormat(image.format());
        EXPECT_TRUE(shown == image) << "after " << after << " at zoom " << land().Zoom;
    }
    // Moves in equal steps and releases on the last point: from (500, 500) with step (-16, -9) and
    // 12 steps it ends at (308, 392).
    void drag(QPoint from, QPoint step, int steps, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(map(), button, {}, from);
        for (int n = 1; n <= steps; ++n)
            QTest::mouseMove(map(), from + n * step);
        QTest::mouseRelease(map(), button, {}, from + steps * step);
    }
};
} // namespace

TEST_F(MapInputWindow, StartUpSetsTheSliderLabelsAndTheListsFillAfterOpening) {
    TForm1& form = openSample();
    TToolPanels& p = panels();
    const std::pair<TSlider, const char*> labels[] = {
        {TSlider::BrushRadius, "Radius: 50pt"},   {TSlider::BrushCount, "Number: 2"},
        {TSlider::EraserRadius, "Radius: 50pt"},  {TSlider::MinSize, "MinSize: 1.00"},
        {TSlider::MaxSize, "MaxSize: 1.00"},      {TSlider::ForestRadius, "Radius: 50pt"},
        {TSlider::FlattenRadius, "Radius: 50pt"}, {TSlider::NewSize, "Size: 1.00"},
        {TSlider::NewHeading, "Dir: 0"},          {TSlider::EdgeSlope, "Edge slope: 1: 0"},
    };
    // No slider has been touched, so these captions must have been written at start-up and not by
    // a change event.
    for (const auto& [slider, text] : labels)
        EXPECT_EQ(p.SliderCaption(slider)->text().toStdString(), text);
    // The flatten tool needs a zoom above 1, and an opened landscape starts further out than that.
    EXPECT_FALSE(p.FlattenButton()->isEnabled());
    EXPECT_EQ(form.LayerList()->currentRow(), 0);

    QStringList types;
    for (int i = 0; i < p.ObjectChooser()->count(); ++i)
        types << p.ObjectChooser()->itemText(i);
    // Tree is not in the list: its model belongs to the installation and not to this landscape, as
    // the double-click test shows.
    EXPECT_EQ(types, (QStringList{"Barn", "House", "Mast"}));
    EXPECT_EQ(p.ObjectChooser()->currentIndex(), -1);
    ASSERT_EQ(p.AirportList(), form.AirportList());
    ASSERT_EQ(p.AirportList()->count(), 2);
    EXPECT_EQ(p.AirportList()->item(0)->text(), "Alpha");
    EXPECT_EQ(p.AirportList()->item(1)->text(), "Beta");
    ASSERT_EQ(p.CalibrationList()->count(), int(land().CalibrationPoints.size()));
    ASSERT_GT(p.CalibrationList()->count(), 0);
    const TCalibrationPoint& first = land().CalibrationPoints[0];
    // Points are numbered from 1 in the list but stored from 0.
    EXPECT_EQ(p.CalibrationList()->item(0)->text(),
              QString::asprintf("1: %0.4f, %0.4f", first.Latitude, first.Longitude));
}

TEST_F(MapInputWindow, WheelZoomsMousePansAndTheBrushPlacesObjects) {
    TForm1& form = openSample();
    const float zoom = land().Zoom;
    QTest::mouseMove(map(), QPoint(300, 300));
    EXPECT_TRUE(form.StatusPanel(0)->text().startsWith("Lat: "));
    EXPECT_TRUE(form.StatusPanel(7)->text().startsWith("Terragen: "));

    wheel(QPoint(300, 300), 120);
    // One notch doubles the zoom and a notch back halves it; other tests rely on this when they
    // count notches.
    EXPECT_FLOAT_EQ(land().Zoom, zoom * 2);
    wheel(QPoint(300, 300), -120);
    EXPECT_FLOAT_EQ(land().Zoom, zoom);

    // Pan: a drag moves the view and keeps the zoom; a click zooms in.
    QTest::mouseClick(panels().MainToolButton(TMainTool::Pan), Qt::LeftButton);
    ASSERT_EQ(panels().Input().MainTool(), TMainTool::Pan);
    // The landscape point under the press must lie under the release point after the drag, here 60
    // pixels right and 30 down.
    const TPointD before = land().ScreenToWorld(300, 300);
    QTest::mousePress(map(), Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseMove(map(), QPoint(360, 330));
    QTest::mouseRelease(map(), Qt::LeftButton, {}, QPoint(360, 330));
    EXPECT_FLOAT_EQ(land().Zoom, zoom);
    const TPointD after = land().ScreenToWorld(360, 330);
    // The tolerance follows the view: with a height of 960 and a zoom of 0.5 it is 1920 / 480 = 4
    // m, and it shrinks as the zoom grows.
    EXPECT_NEAR(after.x, before.x, 1e-6 + 1920 / (land().ViewBitmap.height() * zoom));
    EXPECT_NEAR(after.y, before.y, 1e-6 + 1920 / (land().ViewBitmap.height() * zoom));
    QTest::mouseClick(map(), Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_FLOAT_EQ(land().Zoom, zoom * 2);

    // The brush: one object a stroke, a stroke at the press and on every sixth move.
    QTest::mouseClick(panels().ObjectToolButton(TObjectTool::Brush), Qt::LeftButton);
    // Taking an object tool releases the main tool; the two groups are not active together.
    EXPECT_EQ(panels().Input().MainTool(), TMainTool::None);
    EXPECT_FALSE(panels().MainToolButton(TMainTool::Pan)->isChecked());
    panels().Slider(TSlider::BrushCount)->setValue(1);
    chooseType("Mast");
    const std::size_t count = land().Objects->Count();
    QTest::mousePress(map(), Qt::LeftButton, {}, QPoint(250, 250));
    for (int i = 1; i <= 12; ++i)
        QTest::mouseMove(map(), QPoint(250 + 3 * i, 250));
    QTest::mouseRelease(map(), Qt::LeftButton, {}, QPoint(286, 250));
    // The press makes one stroke, and of the 12 moves the 6th and the 12th make one each: 3
    // strokes of one object.
    ASSERT_EQ(land().Objects->Count(), count + 3);
    std::vector<TVector3> placed;
    for (std::size_t i = count; i < count + 3; ++i) {
        EXPECT_EQ(object(i).Name, "Mast");
        // Positions are copied out, since the objects themselves go when the landscape is opened
        // again.
        placed.push_back(object(i).Position);
    }

    // Saved with the shortcut, they are there after a new opening.
    messages.clear();
    form.activateWindow();
    // Qt matches a shortcut only in the active window, so Ctrl+S would be lost without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    settle();
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(messages.texts(), std::vector<std::string>{"Landscape saved."});
    form.ComboBox3Change("Sample");
    ASSERT_TRUE(form.LandscapeOpen());
    ASSERT_EQ(land().Objects->Count(), count + 3);
    for (const TVector3& at : placed) {
        bool found = false;
        // Searches the whole list, as the order after loading is not relied on, but compares the
        // coordinates exactly: saving and loading must not round them.
        for (std::size_t i = 0; i < land().Objects->Count() && !found; ++i)
            found = object(i).Name == "Mast" && object(i).Position.x == at.x &&
                    object(i).Position.y == at.y && object(i).Position.z == at.z;
        EXPECT_TRUE(found) << at.x << ", " << at.y;
    }
}

// The wheel zooms about the point under the mouse, which stays under it: zooming in and out
// there comes back to the same view instead of drifting off the landscape.
TEST_F(MapInputWindow, WheelZoomKeepsThePointUnderTheMouse) {
    openSample();
    // Well away from the middle of the view, where zooming about the centre would visibly move the
    // point.
    const QPoint at(150, 620);
    const TPointD under = land().ScreenToWorld(at.x(), at.y());
    const double centre[2] = {land().ViewCentre[0], land().ViewCentre[1]};
    const float zoom = land().Zoom;
    // Three notches in, four out and one in add up to zero. The path goes one notch below the
    // starting zoom, so both directions are tested on both sides of it.
    for (const int delta : {120, 120, 120, -120, -120, -120, -120, 120}) {
        wheel(at, delta);
        const TPointD now = land().ScreenToWorld(at.x(), at.y());
        EXPECT_NEAR(now.x, under.x, 1e-6) << "zoom " << land().Zoom;
        EXPECT_NEAR(now.y, under.y, 1e-6) << "zoom " << land().Zoom;
    }
    EXPECT_FLOAT_EQ(land().Zoom, zoom);
    EXPECT_NEAR(land().ViewCentre[0], centre[0], 1e-9);
    EXPECT_NEAR(land().ViewCentre[1], centre[1], 1e-9);
}

// An unreadable texture is reported once per opening: in the opening's warning when it is read
// there, else when its patch first comes into view at full size. Panning and zooming over it
// then raise nothing, and the patch shows without texture.
TEST_F(MapInputWindow, UnreadableTextureIsReportedOncePerOpening) {
    // Each case damages the same texture differently. listedAtOpening says whether the opening
    // itself reads the damaged data, and so which of the two moments has to produce the report.
    const struct {
        const char* what;
        std::function<void(const std::string& file)> spoil;
        bool listedAtOpening;
    } cases[] = {
        {"random bytes",
         [](const std::string& file) {
             // The bytes come from a fixed formula, so every run meets the same content, and
             // nothing in it is a texture header.
             TBytes bytes(5000);
             for (std::size_t i = 0; i < bytes.size(); ++i)
                 bytes[i] = std::uint8_t(i * 2654435761u >> 13);
             WriteFileBytes(file, bytes);
         },
         true},
        {"cut short",
         [](const std::string& file) {
             TBytes bytes = ReadFileBytes(file);
             // Keeps the 128-byte DDS header and only the start of the pixels, so the file looks
             // right until its data runs out.
             bytes.resize(300);
             WriteFileBytes(file, bytes);
         },
         true},
        // Wider than the reduced size, so the opening reads the reduced copy made before.
        {"cut short behind a good reduced copy",
         [this](const std::string& file) {
             // Three steps: write a good 256 x 256 texture, open the landscape once so that the
             // reduced copy is made, then cut the full file in half. The next opening is content
             // with the copy, and the damage shows only at full size.
             platform::image::DdsImage dds;
             dds.format = platform::image::DdsFormat::Bc1;
             platform::image::RgbaImage image(256, 256);
             for (std::size_t i = 0; i < image.rgba.size(); ++i)
                 image.rgba[i] = std::uint8_t(i % 4 == 3 ? 255 : i * 7 % 256);
             dds.faces = {{image}};
             const auto bytes = platform::image::writeDds(dds);
             ASSERT_TRUE(bytes);
             WriteFileBytes(file, TBytes(bytes.value->begin(), bytes.value->end()));
             {
                 TForm1& form = start();
                 form.ComboBox3Change("Sample");
                 ASSERT_TRUE(form.LandscapeOpen());
             }
             // The first window has to be gone before the file is cut, so that the opening under
             // test starts anew and keeps nothing in memory.
             window.reset();
             TBytes cut = ReadFileBytes(file);
             cut.resize(cut.size() / 2);
             WriteFileBytes(file, cut);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        const std::string file = landscapeDir("Sample") + "Textures/t001001.dds";
        openSample([&] { c.spoil(file); });
        // Counts only the messages about this texture; the total is checked separately after the
        // panning.
        const auto reports = [&] {
            int n = 0;
            for (const std::string& text : messages.texts())
                n += text.find("t001001.dds\" is not a readable texture") != std::string::npos;
            return n;
        };
        EXPECT_EQ(reports(), c.listedAtOpening ? 1 : 0);
        messages.clear();

        // Zoomed in on the patch, then panned and zoomed about over it.
        const auto centre = [&] {
            const TPatchRect r = land().PatchRect(1, 1);
            return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        };
        for (int n = 0; n < 3; ++n)
            wheel(centre(), 120);
        // Three notches multiply the zoom by 8. The check makes sure that this is close enough for
        // the full-size texture to be wanted, without which the third case would have nothing to
        // report.
        ASSERT_GE(land().Zoom, 0.5f);
        // The first two cases must not report again what the opening already said; the third
        // reports now for the first time.
        EXPECT_EQ(reports(), c.listedAtOpening ? 0 : 1);
        QTest::mouseClick(panels().MainToolButton(TMainTool::Pan), Qt::LeftButton);
        QTest::mousePress(map(), Qt::LeftButton, {}, QPoint(300, 300));
        for (int n = 1; n <= 10; ++n)
            QTest::mouseMove(map(), QPoint(300 + 9 * n, 300 + 4 * n));
        QTest::mouseRelease(map(), Qt::LeftButton, {}, QPoint(390, 340));
        wheel(centre(), -120);
        wheel(centre(), 120);
        QTest::mouseClick(map(), Qt::LeftButton, {}, centre());
        QTest::mouseClick(map(), Qt::RightButton, {}, centre());
        settle();
        // Counts every message since the opening, so the panning and zooming may not raise a
        // different one either.
        EXPECT_EQ(messages.shown().size(), c.listedAtOpening ? 0u : 1u)
            << testing::PrintToString(messages.texts());

        // Drawn as a patch without texture: the grey of an empty patch.
        EXPECT_TRUE(land().PatchTextures[land().PatchIndex(1, 1)].Empty());
        const QPoint at = centre();
        EXPECT_EQ(window->MapView()->Image().pixelColor(at), QColor(160, 160, 160));
        // Closes this case's window, since the next one writes the sample again and starts its
        // own.
        window.reset();
    }
}

// Panning and zooming keep what the map draws from frame to frame; after every kind of step the
// map shows what a full draw of the same view shows, never a picture left from before.
TEST_F(MapInputWindow, MapAfterPansZoomsAndEditsIsAFreshDrawOfTheView) {
    openSample();
    expectFreshDraw("opening");
    for (const int delta : {120, 120, 120})
        wheel(QPoint(420, 380), delta);
    expectFreshDraw("wheel steps in");
    QTest::mouseClick(panels().MainToolButton(TMainTool::Pan), Qt::LeftButton);
    // Moves the view by 192 and 108 pixels, so part of the last picture can be kept and strips
    // along two edges are new.
    drag(QPoint(500, 500), QPoint(-16, -9), 12);
    expectFreshDraw("a pan drag");
    QTest::mouseClick(map(), Qt::LeftButton, {}, QPoint(300, 260));
    expectFreshDraw("a zoom click in");
    QTest::mouseClick(map(), Qt::RightButton, {}, QPoint(300, 260));
    QTest::mouseClick(map(), Qt::RightButton, {}, QPoint(300, 260));
    expectFreshDraw("zoom clicks out");
    for (const int delta : {-120, -120, 120, 120, 120})
        wheel(QPoint(250, 700), delta);
    expectFreshDraw("wheel steps out and in");

    // What the worker threads did between steps (full-size textures read ahead, reduced copies
    // of textures that left the view packed) shows with the next step as a fresh draw shows it,
    // whether the step comes after a pause or before they are done.
    for (const bool pause : {true, false}) {
        const std::string when = pause ? " after a pause" : " without a pause";
        // Stops at the first zoom of 0.3 or less. The single notch that follows doubles it and so
        // crosses back over 0.3, into the range of the full-size textures.
        while (land().Zoom > 0.3f)
            wheel(QPoint(400, 400), -120);
        // In the first round the worker threads finish before the next step; in the second they
        // may still be busy, and the picture must be the same.
        if (pause)
            land().WaitForTextureWork();
        wheel(QPoint(400, 400), 120);
        expectFreshDraw("zooming in to full-size textures" + when);
        drag(QPoint(200, 200), QPoint(40, 30), 8);
        if (pause)
            land().WaitForTextureWork();
        wheel(QPoint(400, 400), -120);
        expectFreshDraw("zooming out from full-size textures" + when);
        // Travels 600 by 500 pixels to (700, 600); the second drag starts there and returns by the
        // same steps, so the view ends where it began.
        drag(QPoint(100, 100), QPoint(60, 50), 10); // the reduced copies leave the view
        if (pause)
            land().WaitForTextureWork();
        drag(QPoint(700, 600), QPoint(-60, -50), 10); // and come back
        expectFreshDraw("panning to and fro" + when);
        for (int n = 0; n < 4; ++n)
            wheel(QPoint(300, 300), -120);
        expectFreshDraw("zooming out to the whole landscape" + when);
        // Undoes the four notches out, a factor of 16 each way, so that the second round starts
        // from the same zoom.
        for (int n = 0; n < 4; ++n)
            wheel(QPoint(300, 300), 120);
    }

    // A forest stroke, then the forest layer shown and hidden.
    window->LayerList()->setCurrentRow(3);
    QTest::mouseClick(panels().ForestButton(TForestLayer::S), Qt::LeftButton);
    drag(QPoint(400, 400), QPoint(6, 3), 8);
    expectFreshDraw("a forest stroke");
    // From here the view stays put while what belongs on it changes. A renderer that watched only
    // the view's position and zoom would go on showing the old picture.
    window->LayerList()->item(3)->setCheckState(Qt::Checked);
    window->LayerList()->setCurrentRow(1);
    expectFreshDraw("a layer switch");
    window->LayerList()->item(3)->setCheckState(Qt::Unchecked);
    expectFreshDraw("a layer unticked");

    // Objects moved with the move tool after a band selection, then the view panned again.
    window->LayerList()->setCurrentRow(0);
    QTest::mouseClick(panels().MainToolButton(TMainTool::Select), Qt::LeftButton);
    // The band runs from (100, 100) to (500, 500), and what it selects is moved by the next drag.
    drag(QPoint(100, 100), QPoint(40, 40), 10);
    QTest::mouseClick(panels().MainToolButton(TMainTool::Move), Qt::LeftButton);
    drag(QPoint(300, 300), QPoint(5, 2), 6);
    expectFreshDraw("moving objects");
    QTest::mouseClick(panels().MainToolButton(TMainTool::Pan), Qt::LeftButton);
    drag(QPoint(300, 300), QPoint(11, 13), 6);
    expectFreshDraw("a second pan");
    // "Draw textures" comes twice, off and on again, so the return to the first setting is
    // compared too before the grid changes.
    for (const char* caption : {"Draw textures", "Draw textures", "Draw tile grid"}) {
        MenuItemCalled(window->ViewMenu(), caption)->trigger();
        expectFreshDraw(caption);
    }
}

TEST_F(MapInputWindow, SelectingAnObjectShowsItWithoutChangingIt) {
    openSample();
    // House 7 stands at (2060, 2370).
    object(7).Scale = 1.5f;
    // 0.3 radians are about 17.19 degrees, which lies between two steps of the slider.
    object(7).Heading = 0.3f;
    const QPoint at = zoomTo(2060, 2370, 4);
    QTest::mouseClick(panels().MainToolButton(TMainTool::Select), Qt::LeftButton);
    QTest::mouseClick(map(), Qt::LeftButton, {}, at);
    ASSERT_EQ(land().SelectedObject, &object(7));
    // The slider has no step for a scale of 1.5; the nearest it shows is 57, captioned 1.49. If
    // filling the sliders were taken for a change by the user, the object would be rewritten with
    // 1.49 and 17 degrees, and the exact comparisons below would fail.
    EXPECT_EQ(panels().Slider(TSlider::SelectedSize)->value(), 57);
    EXPECT_EQ(panels().SliderCaption(TSlider::SelectedSize)->text(), "Size: 1.49");
    EXPECT_EQ(panels().Slider(TSlider::SelectedHeading)->value(), 17);
    EXPECT_EQ(panels().ObjectChooser()->currentText(), "House");
    EXPECT_EQ(object(7).Scale, 1.5f);
    EXPECT_EQ(object(7).Heading, 0.3f);
    // The user's own moves do change it.
    panels().Slider(TSlider::SelectedSize)->setValue(60);
    EXPECT_EQ(object(7).Scale, 2.0f);
    panels().Slider(TSlider::SelectedHeading)->setValue(45);
    EXPECT_FLOAT_EQ(object(7).Heading, DegToRad(45));
}

TEST_F(MapInputWindow, GroupTurnStartsFromTheSelectionSliderNotTheNewObjectDirection) {
    openSample();
    // Houses 0 and 1 at (2000, 2300) and (2060, 2300); a band round both selects the two.
    const QPoint a = zoomTo(2030, 2300, 3);
    // In landscape coordinates the band covers x from 1960 to 2100 and y from 2280 to 2320. Both
    // houses at y 2300 are inside; house 7 at y 2370 is not.
    const TPointI c1 = land().WorldToScreen(2100, 2280), c2 = land().WorldToScreen(1960, 2320);
    QTest::mouseClick(panels().MainToolButton(TMainTool::Select), Qt::LeftButton);
    QTest::mousePress(map(), Qt::LeftButton, {}, QPoint(c1.x, c1.y));
    QTest::mouseMove(map(), QPoint(c2.x, c2.y));
    QTest::mouseRelease(map(), Qt::LeftButton, {}, QPoint(c2.x, c2.y));
    ASSERT_EQ(land().SelectionCount, 2) << a.x();
    // A group has a count but no single selected object, which is why the slider has to work with
    // differences here.
    ASSERT_EQ(land().SelectedObject, nullptr);
    const float h0 = object(0).Heading, h1 = object(1).Heading;

    // The slider for new objects is set far off on purpose: if the turn started from it, the
    // houses would move by something other than 10 degrees.
    panels().Slider(TSlider::NewHeading)->setValue(200);
    QSlider* turn = panels().Slider(TSlider::SelectedHeading);
    // Turning is relative: the slider goes up by 10 from wherever it stands, and each house gets
    // 10 degrees added to its own heading.
    turn->setValue(turn->value() + 10);
    EXPECT_NEAR(object(0).Heading, h0 + DegToRad(10), 1e-5);
    EXPECT_NEAR(object(1).Heading, h1 + DegToRad(10), 1e-5);
}

TEST_F(MapInputWindow, DeleteKeyGoesToTheFocusedEditFieldFirst) {
    openSample();
    const QPoint at = zoomTo(2060, 2370, 4);
    QTest::mouseClick(panels().MainToolButton(TMainTool::Select), Qt::LeftButton);
    QTest::mouseClick(map(), Qt::LeftButton, {}, at);
    ASSERT_NE(land().SelectedObject, nullptr);
    const std::size_t count = land().Objects->Count();

    // The height panel's flatten tool, usable at this zoom, shows the altitude edit.
    window->LayerList()->setCurrentRow(1);
    // The four notches above brought the zoom over 1, without which the button would be off.
    ASSERT_TRUE(panels().FlattenButton()->isEnabled());
    QTest::mouseClick(panels().FlattenButton(), Qt::LeftButton);
    auto* altitude = window->centralWidget()->findChild<QSpinBox*>("SpinEdit1");
    ASSERT_NE(altitude, nullptr);
    altitude->setValue(123);
    altitude->setFocus();
    // focusWidget reports only a widget of the active window, so the window has to be active
    // before the focus can be checked.
    QApplication::setActiveWindow(window.get());
    settle();
    ASSERT_EQ(QApplication::focusWidget(), altitude);
    QTest::keyClick(altitude, Qt::Key_Home);
    // Home puts the cursor before the 1, so Delete takes that digit and 123 becomes 23. The object
    // count then shows that the key did not reach the map's selection as well.
    QTest::keyClick(altitude, Qt::Key_Delete);
    EXPECT_EQ(altitude->text(), "23");
    EXPECT_EQ(land().Objects->Count(), count);

    // A click on the map takes the focus; Delete then deletes the selection.
    QTest::mouseClick(map(), Qt::LeftButton, {}, at);
    // The key is sent to whichever widget has the focus after the click, as the window system
    // would do.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(land().Objects->Count(), count - 1);
}

TEST_F(MapInputWindow, DoubleClickOpensTheObjectInYstren) {
    openSample();
    // An empty file is enough: the program only has to exist, since the test records the start in
    // started instead of running anything.
    bin.write("ystren", "");
    const QPoint at = zoomTo(2060, 2370, 4);
    QTest::mouseClick(panels().MainToolButton(TMainTool::Select), Qt::LeftButton);
    // A double click as the window system gives it: press, release, double click, release.
    QTest::mouseClick(map(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(map(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(map(), Qt::LeftButton, {}, at);
    // One double click starts the program once, although it consists of several mouse events on
    // the same object.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, bin.str() + "/ystren");
    EXPECT_EQ(started[0].arguments,
              (std::vector<std::string>{landscapeDir("Sample") + "World/Objects/House.c3d",
                                        "/fullscreen"}));
    // A type only the installation holds is found there.
    panels().ViewObject("Tree.c3d");
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].arguments.at(0), installDir() + "World/Objects/Tree.c3d");
    // No model: nothing; a name that leaves the folder: nothing.
    panels().ViewObject("Missing.c3d");
    panels().ViewObject("../Sample/Sample.trn");
    EXPECT_EQ(started.size(), 2u);
    EXPECT_TRUE(messages.shown().empty());

    // Without the program the request ends in one message that names it, and nothing more is
    // started; a missing model above stayed silent.
    std::filesystem::remove(bin.path() / "ystren");
    panels().ViewObject("House.c3d");
    EXPECT_EQ(started.size(), 2u);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("ystren"), std::string::npos);
}

TEST_F(MapInputWindow, ColourOfATypeIsWrittenAndRecolours) {
    openSample();
    chooseType("Barn");
    QComboBox* colors = panels().ColorBox();
    const int red = colors->findText("Red");
    ASSERT_GE(red, 0);
    colors->setCurrentIndex(red);
    emit colors->activated(red);
    platform::TIniFile ini(settingsPath());
    // The default of -1 tells a missing entry from a colour. Red is in the lowest byte, so it is
    // written as 255.
    EXPECT_EQ(ini.ReadInteger("ObjectColors", "Barn", -1), 0x0000FF);
    int barns = 0;
    for (std::size_t i = 0; i < land().Objects->Count(); ++i)
        if (object(i).Name == "Barn") {
            ++barns;
            EXPECT_EQ(object(i).Color, 0x0000FFu);
        } else {
            // The colour goes by type name, so the objects of other types must not have turned
            // red.
            EXPECT_NE(object(i).Color, 0x0000FFu);
        }
    EXPECT_GT(barns, 0);
}

TEST_F(MapInputWindow, RightPressesAskForThePopUps) {
    TForm1& form = openSample();
    QSignalSpy patch(&form, &TForm1::patchPopupRequested);
    QSignalSpy calibration(&form, &TForm1::calibrationPopupRequested);
    // The calibration menu belongs to layer 2 with the select tool or with no tool. The move tool
    // gets the patch menu even there, as layer 0 does.
    const struct {
        TMainTool tool;
        int layer;
        bool calibrationMenu; // else the patch menu
    } cases[] = {
        {TMainTool::Move, 0, false},  {TMainTool::Select, 0, false}, {TMainTool::None, 2, true},
        {TMainTool::Select, 2, true}, {TMainTool::Move, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.tool)) + " on layer " + std::to_string(c.layer));
        form.LayerList()->setCurrentRow(c.layer);
        for (TMainTool tool : {TMainTool::Select, TMainTool::Move, TMainTool::Pan}) {
            QToolButton* button = panels().MainToolButton(tool);
            // Clicks only the buttons whose state is wrong. Going from Select to Move, the first
            // click lets Select up and the second presses Move; for None, the button that is down
            // is clicked up.
            if (button->isChecked() != (tool == c.tool))
                QTest::mouseClick(button, Qt::LeftButton);
        }
        ASSERT_EQ(panels().Input().MainTool(), c.tool);
        // The spies keep counting through all the cases, so each case compares with the counts it
        // started from.
        const int patches = int(patch.count()), calibrations = int(calibration.count());
        QTest::mousePress(map(), Qt::RightButton, {}, QPoint(60, 70));
        QTest::mouseRelease(map(), Qt::RightButton, {}, QPoint(60, 70));
        QSignalSpy& asked = c.calibrationMenu ? calibration : patch;
        ASSERT_EQ(patch.count(), patches + (c.calibrationMenu ? 0 : 1));
        ASSERT_EQ(calibration.count(), calibrations + (c.calibrationMenu ? 1 : 0));
        // The request carries screen coordinates, as a pop-up menu needs, and not those of the map
        // view.
        EXPECT_EQ(asked.last().at(0).toPoint(), map()->mapToGlobal(QPoint(60, 70)));
        QMenu* menu = c.calibrationMenu ? form.CalibrationMenu() : form.PatchMenu();
        EXPECT_TRUE(menu->isVisible());
        // Closed so that the visibility check of the next case cannot be met by a menu left over
        // from this one.
        menu->hide();
    }
}

// The flatten tool acts only while the zoom is above 1: a wheel step below releases it.
TEST_F(MapInputWindow, ZoomingOutOfTheFlattenRangeReleasesTheFlattenTool) {
    openSample();
    const QPoint at = zoomTo(2.5f * 1920, 2.5f * 1920, 4);
    ASSERT_GT(land().Zoom, 1.0f);
    window->LayerList()->setCurrentRow(1);
    QToolButton* flatten = panels().FlattenButton();
    ASSERT_TRUE(flatten->isEnabled());
    QTest::mouseClick(flatten, Qt::LeftButton);
    ASSERT_TRUE(flatten->isChecked());

    // Two notches out divide the zoom by 4, which takes it below 1, as the next check confirms.
    wheel(at, -120);
    wheel(at, -120);
    ASSERT_LT(land().Zoom, 1.0f);
    EXPECT_FALSE(flatten->isEnabled());
    EXPECT_FALSE(flatten->isChecked());
    EXPECT_FALSE(panels().Input().FlattenDown());
    EXPECT_NE(map()->cursor().shape(), Qt::CrossCursor);

    // A drag with the left button is how the tool would be used. With the tool released it must
    // leave every height tile unmarked.
    QTest::mousePress(map(), Qt::LeftButton, {}, at);
    for (int i = 1; i <= 5; ++i)
        QTest::mouseMove(map(), at + QPoint(4 * i, 0));
    QTest::mouseRelease(map(), Qt::LeftButton, {}, at + QPoint(20, 0));
    for (const THeightTile& tile : land().Tiles)
        EXPECT_FALSE(tile.Changed);

    // A landscape opened anew starts zoomed out: the tool goes with the old view.
    zoomTo(2.5f * 1920, 2.5f * 1920, 2);
    QTest::mouseClick(flatten, Qt::LeftButton);
    ASSERT_TRUE(flatten->isChecked());
    // The window and its button stay the same across this call; the document and its view are new.
    window->ComboBox3Change("Sample");
    ASSERT_LT(land().Zoom, 1.0f);
    EXPECT_FALSE(flatten->isEnabled());
    EXPECT_FALSE(flatten->isChecked());
}

// The ring of the object brush and the eraser shows where they act, on a view wider than high.
TEST_F(MapInputWindow, ObjectToolRingsShowTheRadiusTheToolsActOn) {
    openSample();
    window->resize(1300, 800);
    settle();
    const int w = land().ViewBitmap.width(), h = land().ViewBitmap.height();
    // On a nearly square view the correction by height over width would vanish in the rounding.
    // This keeps the ring below 40 pixels for a radius of 50.
    ASSERT_GT(w, h * 5 / 4);
    const QPoint at = zoomTo(2.5f * 1920, 2.5f * 1920, 2);
    chooseType("Mast");
    panels().Slider(TSlider::BrushCount)->setValue(20);
    for (TObjectTool tool : {TObjectTool::Brush, TObjectTool::Eraser}) {
        QTest::mouseClick(panels().ObjectToolButton(tool), Qt::LeftButton);
        // One pixel aside and back, so that the newly chosen tool gets a real mouse move that ends
        // on the point.
        QTest::mouseMove(map(), at + QPoint(1, 0));
        QTest::mouseMove(map(), at);
        const TCursorRing& ring = panels().Input().Ring;
        ASSERT_TRUE(ring.Shown);
        // The radius is scaled by height over width: a view of 1000 by 700 gives a ring of 35
        // pixels for the slider's 50.
        EXPECT_EQ(ring.Radius, int(std::lround(50.0 * h / w)));
    }
    const int ring = panels().Input().Ring.Radius;
    // Metres per view pixel, from the tools' own radius.
    const double pixel = land().ObjectToolMetres(50) / ring;

    // Brush strokes land inside the ring.
    QTest::mouseClick(panels().ObjectToolButton(TObjectTool::Brush), Qt::LeftButton);
    const std::size_t before = land().Objects->Count();
    QTest::mousePress(map(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(map(), Qt::LeftButton, {}, at);
    ASSERT_EQ(land().Objects->Count(), before + 20);
    const TPointD centre = land().ScreenToWorld(at.x(), at.y());
    // Checks the new objects only; they are added at the end of the list. One pixel more than the
    // ring is allowed because its radius is rounded.
    for (std::size_t i = before; i < before + 20; ++i)
        EXPECT_LE(std::hypot(object(i).Position.x - centre.x, object(i).Position.y - centre.y),
                  (ring + 1) * pixel);
    // Empties the list so that the count after erasing speaks only of the two objects placed next.
    land().Objects->DeleteIf([&](const TPlacedObject&) { return true; });

    // The eraser takes an object just inside its ring and leaves one just outside.
    const TPointD inside = land().ScreenToWorld(at.x() + ring - 2, at.y());
    const TPointD outside = land().ScreenToWorld(at.x() + ring + 2, at.y());
    land().Objects->AddObject({float(inside.x), float(inside.y), 0}, "Mast", 1, 0);
    land().Objects->AddObject({float(outside.x), float(outside.y), 0}, "Mast", 1, 0);
    QTest::mouseClick(panels().ObjectToolButton(TObjectTool::Eraser), Qt::LeftButton);
    QTest::mousePress(map(), Qt::LeftButton, {}, at);
    // The mouse moves by one pixel only, which brings the outer object no closer, so it must
    // survive the moves as well as the press.
    QTest::mouseMove(map(), at + QPoint(0, 1));
    QTest::mouseMove(map(), at);
    QTest::mouseRelease(map(), Qt::LeftButton, {}, at);
    ASSERT_EQ(land().Objects->Count(), 1u);
    EXPECT_FLOAT_EQ(object(0).Position.x, float(outside.x));
}

TEST_F(MapInputWindow, PatchPopUpExportsThePatchUnderTheRightPress) {
    TForm1& form = openSample();
    messages.clear();
    QTest::mouseClick(panels().MainToolButton(TMainTool::Select), Qt::LeftButton);
    // 2.5 and 1.25 patch widths are 4800 and 2400 m; the whole parts give the patch numbers 2 and
    // 1.
    const TPointI p = land().WorldToScreen(2.5f * 1920, 1.25f * 1920); // in patch (2, 1)
    QTest::mouseMove(map(), QPoint(p.x, p.y));
    QTest::mousePress(map(), Qt::RightButton, {}, QPoint(p.x, p.y));
    QTest::mouseRelease(map(), Qt::RightButton, {}, QPoint(p.x, p.y));
    ASSERT_TRUE(form.PatchMenu()->isVisible());
    MenuItemCalled(form.PatchMenu(), "Export TR3 to 22.5m OBJ")->trigger();
    ASSERT_EQ(messages.texts().size(), 1u);
    // The file name holds both patch numbers with three digits each, so "h002001" proves that the
    // export took the patch under the mouse.
    EXPECT_NE(messages.texts()[0].find("h002001"), std::string::npos) << messages.texts()[0];
    form.PatchMenu()->hide();

    // The airport list has its pop-up, with "Delete" only for a selected airport.
    QListWidget* list = form.AirportList();
    // Row -1 clears the selection, so the menu has no airport to act on.
    list->setCurrentRow(-1);
    emit list->customContextMenuRequested(QPoint(5, 5));
    QMenu* menu = list->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(MenuItemCalled(menu, "Delete")->isEnabled());
    menu->hide();
}
