/*
 * Builds the column of tool buttons, sliders and lists beside the map, and turns mouse, wheel and
 * key events into calls on one input object, input_. Button handlers change input_ first, and
 * showToolState then copies its state back to the buttons, sub-panels and cursor. Map events come
 * in through eventFilter, which lets syncDocument attach the current landscape, runs the step with
 * its errors caught and leaves the outcome to showInputResults. The landscape belongs to the host
 * and is asked for anew at each use. DocumentListsRefill has to run whenever a landscape is opened
 * or closed.
 */
#include "landscape_editing/app/window/ToolPanels.h"

#include "engine/KxMathUtils.h"
#include "landscape_editing/app/window/Form1.h"
#include "landscape_editing/core/Landscape.h"
#include "landscape_editing/core/LandscapeMapRenderer.h"
#include "landscape_editing/core/ObjectCatalogue.h"
#include "landscape_editing/core/YstrenLaunch.h"
#include "platform/Codepage.h"
#include "platform/Ini.h"
#include "platform/Messages.h"
#include "platform/Process.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdio>

namespace {

constexpr int kColumnWidth = 185;

// The colour box's list: the sixteen standard colours as Windows RGB values (red lowest).
struct StandardColor {
    const char* name;
    std::uint32_t value;
};
constexpr StandardColor kStandardColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
};

// Takes the bytes from the lowest up: Olive, 0x008080, gives red 128, green 128 and blue 0. Bits
// above the third byte are ignored.
QColor ToQColor(std::uint32_t rgb) {
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

// The colour is stored as an unsigned int in the item's data. objectChooserChange searches for it
// with a value of the same type and colorBoxChange reads it back, so the type has to stay the same
// in all three places.
void AddColorItem(QComboBox* box, const QString& name, std::uint32_t value) {
    QPixmap swatch(14, 14);
    swatch.fill(ToQColor(value));
    box->addItem(QIcon(swatch), name, QVariant::fromValue(uint(value)));
}

QToolButton* ToggleButton(const QString& text, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// Hands the new layout back through the reference, so the caller can fill the page without asking
// for its layout again. The parent owns the page.
QWidget* Page(QWidget* parent, QVBoxLayout*& layout) {
    auto* page = new QWidget(parent);
    layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    return page;
}

// Like Page, with a little space above and below. Each call overwrites the caller's layout
// pointer, which then belongs to the newest panel.
QWidget* SubPanel(QWidget* parent, QVBoxLayout*& layout) {
    auto* panel = new QWidget(parent);
    layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(2);
    return panel;
}

Qt::CursorShape CursorShape(TMapCursor cursor) {
    switch (cursor) {
    case TMapCursor::Cross:
        return Qt::CrossCursor;
    case TMapCursor::Drag:
        return Qt::DragMoveCursor;
    case TMapCursor::Hand:
        return Qt::OpenHandCursor;
    case TMapCursor::Default:
    case TMapCursor::Arrow:
        break;
    }
    return Qt::ArrowCursor;
}

// Whatever is neither left nor right counts as the middle button, extra side buttons included.
TMouseButton ButtonOf(Qt::MouseButton button) {
    if (button == Qt::LeftButton)
        return TMouseButton::Left;
    if (button == Qt::RightButton)
        return TMouseButton::Right;
    return TMouseButton::Middle;
}

// The rectangle to repaint for a ring, two pixels wider than the larger circle on each side to
// leave room for the pen. Radius 10 without an outer circle gives r = 12 and a square of 25
// pixels. A hidden ring gives an empty rectangle, which adds nothing to a repaint region.
QRect RingBounds(const TCursorRing& ring) {
    if (!ring.Shown)
        return {};
    const int r = std::max(ring.Radius, ring.Outer) + 2;
    return QRect(ring.Centre.x - r, ring.Centre.y - r, 2 * r + 1, 2 * r + 1);
}

// Lets the key handling know that the user is typing in a field, where a key such as Delete may be
// meant for the text.
bool TextInputFocused() {
    QWidget* focus = QApplication::focusWidget();
    return focus && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) ||
                     qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus));
}
} // namespace

TToolPanels::TToolPanels(TToolPanelHost host, QObject* parent)
    : QObject(parent), host_(std::move(host)) {
    // A host that supplies no way to start programs gets the platform's detached start.
    if (!host_.startProgram)
        host_.startProgram = [](const std::string& program,
                                const std::vector<std::string>& arguments) {
            return platform::process::startDetached(program, arguments);
        };
    buildMainToolBar();
    QStackedWidget* stack = host_.optionPanels;
    // The pages are built before the connections below and before airportDisplayChange and
    // showToolState, which use the widgets made here.
    const std::array<QWidget*, 6> pages = {buildObjectsPanel(),     buildHeightPanel(),
                                           buildCalibrationPanel(), buildForestPanel(),
                                           buildAlbedoPanel(),      buildAirportsPanel()};
    // Taking a page out of the stack does not delete it, hence deleteLater. The index stays 0,
    // because the remaining pages move up after each removal.
    while (stack->count() > 0) {
        QWidget* old = stack->widget(0);
        stack->removeWidget(old);
        old->deleteLater();
    }
    for (QWidget* page : pages)
        stack->addWidget(page);
    stack->resize(kColumnWidth, 760);

    // The row number is used directly as the layer's number, so the list has to keep the order of
    // TLayerPanel. A row of -1, when nothing is current, leaves the layer unchanged.
    connect(host_.layerList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < 6)
            input_.SetLayer(TLayerPanel(row));
        host_.map->RepaintOverlay(QRegion(host_.map->rect()));
    });
    // Positions from input_ are relative to the map, while a popup menu is placed in screen
    // coordinates.
    input_.PatchPopupRequested = [this](TPointI p) {
        emit patchPopupRequested(host_.map->mapToGlobal(QPoint(p.x, p.y)));
    };
    input_.CalibrationPopupRequested = [this](TPointI p) {
        emit calibrationPopupRequested(host_.map->mapToGlobal(QPoint(p.x, p.y)));
    };
    // With no type chosen the name is just ".c3d", which ViewObject ignores.
    input_.ViewObjectRequested = [this] { ViewObject(chosenType().toStdString() + ".c3d"); };

    // Without tracking, Qt reports mouse moves only while a button is held, and the cursor ring
    // and the status texts would not follow the mouse.
    host_.map->setMouseTracking(true);
    // A click on the map takes the focus from the edit fields, so Delete reaches the map.
    host_.map->setFocusPolicy(Qt::ClickFocus);
    host_.map->installEventFilter(this);
    host_.map->onOverlay = [this](QPainter& painter) { PaintRing(painter); };
    // The top-level window is watched as well, for key presses; eventFilter tells the two sources
    // apart.
    if (QWidget* window = host_.client->window())
        window->installEventFilter(this);
    // Hands the initial check boxes to the renderer, then hides the sub-panels of tools that are
    // not in use.
    airportDisplayChange();
    showToolState();
}

// Both callbacks hold a pointer to this object, so they are taken back before it goes. The map and
// the host's landscape function must therefore still be usable at this point.
TToolPanels::~TToolPanels() {
    host_.map->onOverlay = nullptr;
    if (TLandscape* land = host_.landscape())
        land->SelectedObjectChanged = nullptr;
}

void TToolPanels::buildMainToolBar() {
    auto* bar = new QWidget(host_.client);
    bar->setObjectName("ToolBar2");
    bar->setGeometry(8, 56, kColumnWidth, 30);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    // The order has to follow the numbers of TMainTool, starting at 1: MainToolButton and
    // showToolState work out the button's index as the number minus one.
    const std::pair<TMainTool, const char*> tools[] = {
        {TMainTool::Select, "Select"}, {TMainTool::Move, "Move"}, {TMainTool::Pan, "Pan/Zoom"}};
    for (std::size_t i = 0; i < 3; ++i) {
        const TMainTool tool = tools[i].first;
        mainTools_[i] = ToggleButton(tools[i].second, bar);
        layout->addWidget(mainTools_[i]);
        // The clicked signal comes from the user and not from setChecked, so showToolState can set
        // the buttons without calling back into this handler.
        connect(mainTools_[i], &QToolButton::clicked, this,
                [this, tool](bool down) { mainToolClick(tool, down); });
    }
    layout->addStretch();
}

// Adds a label and a slider to the parent and files both under the slider's key, where sliderMoved
// and setSliderQuietly look them up. The parent must already have a layout, as a widget from
// SubPanel does.
QSlider* TToolPanels::addSlider(QWidget* parent, TSlider slider, int min, int max, int position) {
    auto* label = new QLabel(QString::fromStdString(SliderLabel(slider, position)), parent);
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setRange(min, max);
    bar->setValue(position);
    parent->layout()->addWidget(label);
    parent->layout()->addWidget(bar);
    sliders_[slider] = bar;
    labels_[slider] = label;
    // Connected after the first setValue, so building a panel sends nothing to input_. StartUp
    // passes on the starting positions of the tool sliders later.
    connect(bar, &QSlider::valueChanged, this,
            [this, slider](int value) { sliderMoved(slider, value); });
    return bar;
}

QWidget* TToolPanels::buildObjectsPanel() {
    QVBoxLayout* layout = nullptr;
    QWidget* page = Page(host_.optionPanels, layout);

    auto* chooserRow = new QHBoxLayout;
    objectChooser_ = new QComboBox(page);
    objectChooser_->setObjectName("ComboBox2");
    objectChooser_->setMinimumWidth(120);
    auto* view = new QPushButton("View", page);
    chooserRow->addWidget(objectChooser_, 1);
    chooserRow->addWidget(view);
    layout->addLayout(chooserRow);
    // The activated signal reports only the user's choices, so refilling the chooser or showing a
    // selected object's type does not change any type.
    connect(objectChooser_, qOverload<int>(&QComboBox::activated), this,
            &TToolPanels::objectChooserChange);
    connect(view, &QPushButton::clicked, this,
            [this] { ViewObject(chosenType().toStdString() + ".c3d"); });

    colorBox_ = new QComboBox(page);
    colorBox_->setObjectName("ColorBox1");
    for (const StandardColor& c : kStandardColors)
        AddColorItem(colorBox_, c.name, c.value);
    layout->addWidget(colorBox_);
    connect(colorBox_, qOverload<int>(&QComboBox::activated), this, &TToolPanels::colorBoxChange);

    auto* filterRow = new QHBoxLayout;
    auto* filter = new QPushButton("Filter", page);
    auto* unfilter = new QPushButton("Unfilter", page);
    filterRow->addWidget(filter);
    filterRow->addWidget(unfilter);
    layout->addLayout(filterRow);
    // Shared by both buttons. An empty filter is the unfiltered state, so Filter with no type
    // chosen has the same effect as Unfilter. The name is converted to code page 1252, the form in
    // which the catalogue keeps it.
    const auto setFilter = [this](bool on) {
        TLandscape* land = host_.landscape();
        if (!land)
            return;
        land->NameFilter =
            on ? platform::codepage::utf8ToCp1252(chosenType().toStdString()) : std::string();
        redraw();
    };
    connect(filter, &QPushButton::clicked, this, [setFilter] { setFilter(true); });
    connect(unfilter, &QPushButton::clicked, this, [setFilter] { setFilter(false); });

    auto* toolRow = new QHBoxLayout;
    // Same rule as for the main tools: the order follows the numbers of TObjectTool from 1, and
    // each tool's sub-panel below has the same index as its button.
    const std::pair<TObjectTool, const char*> tools[] = {{TObjectTool::Single, "Single"},
                                                         {TObjectTool::Brush, "Brush"},
                                                         {TObjectTool::Eraser, "Eraser"}};
    for (std::size_t i = 0; i < 3; ++i) {
        const TObjectTool tool = tools[i].first;
        objectTools_[i] = ToggleButton(tools[i].second, page);
        toolRow->addWidget(objectTools_[i]);
        connect(objectTools_[i], &QToolButton::clicked, this,
                [this, tool](bool down) { objectToolClick(tool, down); });
    }
    toolRow->addStretch();
    layout->addLayout(toolRow);

    QVBoxLayout* sub = nullptr;
    objectSubPanels_[0] = SubPanel(page, sub);
    addSlider(objectSubPanels_[0], TSlider::NewSize, 1, 100, 50);
    addSlider(objectSubPanels_[0], TSlider::NewHeading, 0, 360, 0)->setPageStep(15);
    objectSubPanels_[1] = SubPanel(page, sub);
    addSlider(objectSubPanels_[1], TSlider::BrushRadius, 1, 100, 50);
    addSlider(objectSubPanels_[1], TSlider::BrushCount, 1, 50, 2);
    randomDirection_ = new QCheckBox("Rand dir", objectSubPanels_[1]);
    randomDirection_->setChecked(true);
    // At this point sub is the layout of the brush panel, the last one made, so the check box
    // lands between the brush sliders.
    sub->addWidget(randomDirection_);
    connect(randomDirection_, &QCheckBox::toggled, this,
            [this](bool on) { input_.Tools.RandomDirection = on; });
    addSlider(objectSubPanels_[1], TSlider::MinSize, 1, 100, 50);
    addSlider(objectSubPanels_[1], TSlider::MaxSize, 1, 100, 50);
    objectSubPanels_[2] = SubPanel(page, sub);
    addSlider(objectSubPanels_[2], TSlider::EraserRadius, 1, 100, 50);
    // All three panels go into the layout, but showToolState leaves at most one of them visible.
    for (QWidget* panel : objectSubPanels_)
        layout->addWidget(panel);

    // The selected object's own sliders, apart from the tools'.
    auto* rule = new QFrame(page);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);
    QWidget* selected = SubPanel(page, sub);
    addSlider(selected, TSlider::SelectedSize, 1, 100, 50);
    addSlider(selected, TSlider::SelectedHeading, 0, 360, 0);
    layout->addWidget(selected);
    layout->addStretch();
    return page;
}

QWidget* TToolPanels::buildHeightPanel() {
    QVBoxLayout* layout = nullptr;
    QWidget* page = Page(host_.optionPanels, layout);
    flatten_ = ToggleButton("Flatten", page);
    // Disabled until showToolState or showInputResults learns from input_ that flattening is
    // possible.
    flatten_->setEnabled(false);
    layout->addWidget(flatten_);
    connect(flatten_, &QToolButton::clicked, this, &TToolPanels::flattenToolClick);
    QVBoxLayout* sub = nullptr;
    flattenSubPanel_ = SubPanel(page, sub);
    addSlider(flattenSubPanel_, TSlider::FlattenRadius, 1, 100, 50);
    sub->addWidget(new QLabel("Altitude:", flattenSubPanel_));
    altitude_ = new QSpinBox(flattenSubPanel_);
    altitude_->setObjectName("SpinEdit1");
    altitude_->setRange(-1000000, 1000000); // unbounded; the heights clamp what they store
    sub->addWidget(altitude_);
    connect(altitude_, &QSpinBox::valueChanged, this,
            [this](int value) { input_.Tools.FlattenAltitude = value; });
    addSlider(flattenSubPanel_, TSlider::EdgeSlope, 0, 5, 0);
    layout->addWidget(flattenSubPanel_);
    layout->addStretch();
    return page;
}

QWidget* TToolPanels::buildCalibrationPanel() {
    QVBoxLayout* layout = nullptr;
    QWidget* page = Page(host_.optionPanels, layout);
    calibrationList_ = new QListWidget(page);
    calibrationList_->setObjectName("ListBox1");
    layout->addWidget(calibrationList_);
    auto* remove = new QPushButton("Delete", page);
    auto* calibrate = new QPushButton("Calibrate", page);
    QFont bold = calibrate->font();
    bold.setBold(true);
    calibrate->setFont(bold);
    calibrate->setStyleSheet("color: red");
    layout->addWidget(remove);
    layout->addWidget(calibrate);
    connect(remove, &QPushButton::clicked, this, [this] {
        TLandscape* land = host_.landscape();
        // The row serves as the index of the point, because RefreshCalibrationList adds one row
        // per point in the same order. Refilling the list afterwards also renumbers the remaining
        // rows.
        const int index = calibrationList_->currentRow();
        if (!land || index < 0)
            return;
        land->DeleteCalibrationPoint(index);
        RefreshCalibrationList();
        redraw();
    });
    connect(calibrate, &QPushButton::clicked, this, [this] {
        TLandscape* land = host_.landscape();
        if (!land)
            return;
        // Only OK starts the calibration; Cancel leaves the landscape unchanged. An error while
        // calibrating is shown in a box.
        if (host_.messages->show("Really recalibrate landscape?", "Warning",
                                 platform::Buttons::OkCancel,
                                 platform::Severity::Warning) == platform::Answer::Ok)
            guarded([land] { land->Calibrate(); });
    });
    return page;
}

QWidget* TToolPanels::buildForestPanel() {
    QVBoxLayout* layout = nullptr;
    QWidget* page = Page(host_.optionPanels, layout);
    forestS_ = ToggleButton("Forest S", page);
    forestB_ = ToggleButton("Forest B", page);
    layout->addWidget(forestS_);
    layout->addWidget(forestB_);
    // The buttons do not exclude each other by themselves. That happens when forestToolClick lets
    // showToolState check only the button of the layer input_ holds.
    connect(forestS_, &QToolButton::clicked, this,
            [this](bool down) { forestToolClick(TForestLayer::S, down); });
    connect(forestB_, &QToolButton::clicked, this,
            [this](bool down) { forestToolClick(TForestLayer::B, down); });
    QVBoxLayout* sub = nullptr;
    forestSubPanel_ = SubPanel(page, sub);
    addSlider(forestSubPanel_, TSlider::ForestRadius, 1, 100, 50);
    layout->addWidget(forestSubPanel_);
    layout->addStretch();
    return page;
}

QWidget* TToolPanels::buildAlbedoPanel() {
    // The albedo layer has no working tool: its controls are shown, and nothing reads them.
    QVBoxLayout* layout = nullptr;
    QWidget* page = Page(host_.optionPanels, layout);
    auto* tool = ToggleButton("Albedo", page);
    tool->setEnabled(false);
    layout->addWidget(tool);
    layout->addWidget(new QLabel("Radius: ", page));
    auto* radius = new QSlider(Qt::Horizontal, page);
    radius->setRange(1, 100);
    radius->setValue(50);
    layout->addWidget(radius);
    layout->addWidget(new QLabel("%:", page));
    auto* percent = new QSpinBox(page);
    percent->setRange(0, 100);
    percent->setValue(50);
    layout->addWidget(percent);
    layout->addStretch();
    return page;
}

QWidget* TToolPanels::buildAirportsPanel() {
    QVBoxLayout* layout = nullptr;
    QWidget* page = Page(host_.optionPanels, layout);
    airportList_ = new QListWidget(page);
    airportList_->setObjectName("ListBox2");
    layout->addWidget(airportList_);
    drawNames_ = new QCheckBox("Draw names", page);
    drawNames_->setChecked(true);
    drawSurfaces_ = new QCheckBox("Draw surfaces", page);
    drawSurfaces_->setChecked(true);
    drawObjects_ = new QCheckBox("Draw objects", page);
    // Connected only after all three boxes exist and have their first state, since
    // airportDisplayChange reads all of them whichever one was toggled.
    for (QCheckBox* box : {drawNames_, drawSurfaces_, drawObjects_}) {
        layout->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &TToolPanels::airportDisplayChange);
    }
    connect(airportList_, &QListWidget::currentRowChanged, this,
            &TToolPanels::airportDisplayChange);
    return page;
}

// Null for None. The other tools are numbered from 1, one above their place in the array, and at()
// throws for a number that has no button.
QToolButton* TToolPanels::MainToolButton(TMainTool tool) const {
    return tool == TMainTool::None ? nullptr : mainTools_.at(std::size_t(tool) - 1);
}

QToolButton* TToolPanels::ObjectToolButton(TObjectTool tool) const {
    return tool == TObjectTool::None ? nullptr : objectTools_.at(std::size_t(tool) - 1);
}

// Null when no forest layer is chosen.
QToolButton* TToolPanels::ForestButton(TForestLayer layer) const {
    return layer == TForestLayer::S ? forestS_ : layer == TForestLayer::B ? forestB_ : nullptr;
}

// Copies the three boxes and the current row to the renderer together, whichever of them changed,
// and redraws. Without a current row, Selected becomes -1.
void TToolPanels::airportDisplayChange() {
    TAirportDisplay& display = host_.renderer->AirportDisplay;
    display.DrawNames = drawNames_->isChecked();
    display.DrawSurfaces = drawSurfaces_->isChecked();
    display.DrawObjects = drawObjects_->isChecked();
    display.Selected = airportList_->currentRow();
    redraw();
}

// Sends the starting positions of these tool sliders through sliderMoved, as if the user had moved
// them, because addSlider connected them too late for that. The new object's size is set directly
// instead. It needs the finished panels, since at() throws for a slider that was not registered.
void TToolPanels::StartUp() {
    for (TSlider slider :
         {TSlider::BrushRadius, TSlider::BrushCount, TSlider::EraserRadius, TSlider::MinSize,
          TSlider::MaxSize, TSlider::ForestRadius, TSlider::FlattenRadius})
        sliderMoved(slider, sliders_.at(slider)->value());
    input_.Tools.NewObjectSize = 1.0f;
    input_.ClearInputState();
    showToolState();
}

// Passes a user's move on to input_, with the current landscape attached first. SliderChange may
// return a label of its own; if it returns none, or throws, the standard label for the position is
// shown.
void TToolPanels::sliderMoved(TSlider slider, int position) {
    syncDocument();
    std::string label;
    guarded([&] { label = input_.SliderChange(slider, position); });
    if (label.empty())
        label = SliderLabel(slider, position);
    labels_.at(slider)->setText(QString::fromStdString(label));
}

// Moves a slider for display only. With its signals blocked sliderMoved does not run, so the
// edited object is not changed, but the label has to be set by hand. The text uses the slider's
// own value, which Qt keeps within range: 130 on a slider from 1 to 100 is shown as 100.
void TToolPanels::setSliderQuietly(TSlider slider, int position) {
    QSlider* bar = sliders_.at(slider);
    const QSignalBlocker blocker(bar);
    bar->setValue(position);
    labels_.at(slider)->setText(QString::fromStdString(SliderLabel(slider, bar->value())));
}

// Adapts the panels to a landscape just opened, or to none when the argument is null. The host
// must already return the same landscape, because syncDocument and the two refresh methods ask the
// host and not this argument.
void TToolPanels::DocumentListsRefill(TLandscape* landscape) {
    // A new document may take the freed one's address: follow it whatever its address.
    syncDocument(true);
    objectChooser_->clear();
    for (const TObjectCatalogue::Entry& entry : host_.catalogue->Entries())
        objectChooser_->addItem(
            QString::fromStdString(platform::codepage::cp1252ToUtf8(entry.Name)));
    // The first added item becomes current by itself; this undoes it, so no object type counts as
    // chosen after a refill.
    objectChooser_->setCurrentIndex(-1);
    if (!landscape) {
        // Nothing to list and nothing to act on: the panels are as at start.
        calibrationList_->clear();
        {
            // Without the blocker, clearing a list with a current row would run
            // airportDisplayChange and a redraw. The renderer's selection is therefore reset by
            // hand below.
            const QSignalBlocker blocker(airportList_);
            airportList_->clear();
        }
        host_.renderer->AirportDisplay.Selected = -1;
        input_.ReleaseTools();
        input_.ClearInputState();
        input_.Status = {}; // the freed landscape's last position
        setSliderQuietly(TSlider::SelectedSize, 50);
        setSliderQuietly(TSlider::SelectedHeading, 0);
        showToolState();
        return;
    }
    // From here on the landscape calls back when its selected object changes; the destructor takes
    // this callback away again.
    landscape->SelectedObjectChanged = [this] { RefreshSelectedObjectData(); };
    // Tool settings made before the landscape was opened are carried over to it.
    landscape->Tools = input_.Tools;
    RefreshCalibrationList();
    RefreshAirportList();
}

// Shows the type, size and heading of the selected object. With nothing selected it returns early,
// and the chooser and sliders keep what they last showed.
void TToolPanels::RefreshSelectedObjectData() {
    TLandscape* land = host_.landscape();
    if (!land || !land->SelectedObject)
        return;
    const TPlacedObject& object = *land->SelectedObject;
    {
        const QSignalBlocker blocker(objectChooser_);
        // A type the catalogue does not know leaves the chooser without a current row.
        const TObjectCatalogue::Entry* entry = host_.catalogue->Find(object.Name);
        objectChooser_->setCurrentIndex(entry ? objectChooser_->findText(QString::fromStdString(
                                                    platform::codepage::cp1252ToUtf8(entry->Name)))
                                              : -1);
    }
    // Shown only: the object keeps its exact size and heading until the user moves a slider.
    const TSelectionSliders shown = input_.ShowSelection(object.Scale, object.Heading);
    setSliderQuietly(TSlider::SelectedSize, shown.Size);
    setSliderQuietly(TSlider::SelectedHeading, shown.Heading);
}

// Releases the buttons only. Setting them from code emits no clicked signal, so the main tool held
// by input_ stays as it is.
void TToolPanels::ReleaseToolButtons() {
    for (QToolButton* button : mainTools_)
        button->setChecked(false);
}

// Rebuilds the list from the landscape. The shown numbers start at 1 while rows start at 0: a
// first point at 47.5 and 8.25 reads "1: 47.5000, 8.2500" in row 0.
void TToolPanels::RefreshCalibrationList() {
    TLandscape* land = host_.landscape();
    if (!land)
        return;
    calibrationList_->clear();
    int i = 1;
    for (const TCalibrationPoint& point : land->CalibrationPoints) {
        char text[96];
        std::snprintf(text, sizeof text, "%d: %0.4f, %0.4f", i++, point.Latitude, point.Longitude);
        calibrationList_->addItem(text);
    }
}

// Refills the list with signals blocked, so no selection change and no redraw comes from here. An
// emptied list has lost its current row, which is why the renderer's selection is set to none;
// drawing the map is left to the caller.
void TToolPanels::RefreshAirportList() {
    TLandscape* land = host_.landscape();
    if (!land)
        return;
    const QSignalBlocker blocker(airportList_);
    airportList_->clear();
    for (const TAirport& airport : land->Airports)
        airportList_->addItem(
            QString::fromStdString(platform::codepage::cp1252ToUtf8(airport.NameText)));
    host_.renderer->AirportDisplay.Selected = -1;
}

// Opens a model file in the external viewer. A missing name or model ends the call silently, while
// a viewer that cannot be found or started is reported.
void TToolPanels::ViewObject(const std::string& fileName) {
    if (fileName.empty() || fileName == ".c3d")
        return;
    const std::optional<std::string> model =
        ObjectModelPath(host_.installFolder(), host_.chosenLandscape().toStdString(), fileName);
    if (!model)
        return;
    const std::optional<std::string> ystren = FindYstren(host_.programFolder);
    if (!ystren) {
        host_.messages->error("The model viewer ystren was not found beside korvel in " +
                                  host_.programFolder + ".",
                              "View object");
        return;
    }
    if (!host_.startProgram(*ystren, YstrenArguments(*model)))
        host_.messages->error("The model viewer " + *ystren + " could not be started.",
                              "View object");
}

// The type shown in the chooser as Qt text, empty when no row is current. Callers that pass it to
// the catalogue or the landscape convert it to code page 1252 first.
QString TToolPanels::chosenType() const {
    return objectChooser_->currentIndex() >= 0 ? objectChooser_->currentText() : QString();
}

void TToolPanels::objectChooserChange(int index) {
    if (index < 0)
        return;
    const std::string name =
        platform::codepage::utf8ToCp1252(objectChooser_->itemText(index).toStdString());
    if (const TObjectCatalogue::Entry* entry = host_.catalogue->Find(name)) {
        const std::uint32_t color = entry->Object.Color;
        // A colour outside the standard ones gets its own "Custom" item, which stays in the box,
        // so choosing a type of the same colour later finds it again. Setting the row from code
        // does not run colorBoxChange, so nothing is written to the settings.
        int at = colorBox_->findData(QVariant::fromValue(uint(color)));
        if (at < 0) {
            AddColorItem(colorBox_, "Custom", color);
            at = colorBox_->count() - 1;
        }
        colorBox_->setCurrentIndex(at);
    }
    TLandscape* land = host_.landscape();
    if (!land)
        return;
    land->SetObjectType(name);
    guarded([land, &name] { land->ChangeSelectionType(name); });
}

// Gives the chosen object type a new colour. It does nothing without a landscape, a colour row or
// a chosen type.
void TToolPanels::colorBoxChange(int index) {
    TLandscape* land = host_.landscape();
    if (!land || index < 0 || objectChooser_->currentIndex() < 0)
        return;
    const std::string name = platform::codepage::utf8ToCp1252(chosenType().toStdString());
    const std::uint32_t color = colorBox_->itemData(index).toUInt();
    // The catalogue comes first: if it does not accept the colour, neither the settings nor the
    // landscape are changed.
    if (!host_.catalogue->SetColor(name, color))
        return;
    // The setting is a signed number; a colour of three bytes, at most 0xFFFFFF, fits without
    // changing its value.
    host_.settings->WriteInteger("ObjectColors", name, std::int32_t(color));
    land->SetObjectColor(name, color);
}

// Pressing a button chooses its tool and releases the others; releasing the pressed one leaves no
// main tool.
void TToolPanels::mainToolClick(TMainTool tool, bool down) {
    for (std::size_t i = 0; i < mainTools_.size(); ++i)
        if (TMainTool(i + 1) != tool)
            mainTools_[i]->setChecked(false);
    input_.SetMainTool(down ? tool : TMainTool::None);
    showToolState();
}

// A second click on the pressed button releases it and so gives None. The buttons and sub-panels
// then show what input_ holds, not what was clicked.
void TToolPanels::objectToolClick(TObjectTool tool, bool down) {
    input_.SetObjectTool(down ? tool : TObjectTool::None);
    showToolState();
}

// Attaches the current landscape first and catches errors of the layer change. showToolState runs
// after a failure too, which puts the clicked button back in line with the layer really set.
void TToolPanels::forestToolClick(TForestLayer layer, bool down) {
    syncDocument();
    guarded([&] { input_.SetForestLayer(down ? layer : TForestLayer::None); });
    showToolState();
}

void TToolPanels::flattenToolClick(bool down) {
    input_.SetFlatten(down);
    showToolState();
}

// Makes the buttons, sub-panels and map cursor match input_, so it belongs after each change of
// tool. The array index plus one is the tool's number. Setting a checked state from code emits no
// clicked signal, so the click handlers do not run from here.
void TToolPanels::showToolState() {
    for (std::size_t i = 0; i < mainTools_.size(); ++i)
        mainTools_[i]->setChecked(input_.MainTool() == TMainTool(i + 1));
    for (std::size_t i = 0; i < objectTools_.size(); ++i) {
        const bool down = input_.ObjectTool() == TObjectTool(i + 1);
        objectTools_[i]->setChecked(down);
        objectSubPanels_[i]->setVisible(down);
    }
    forestS_->setChecked(input_.ForestLayer() == TForestLayer::S);
    forestB_->setChecked(input_.ForestLayer() == TForestLayer::B);
    forestSubPanel_->setVisible(input_.ForestLayer() != TForestLayer::None);
    flatten_->setChecked(input_.FlattenDown());
    flatten_->setEnabled(input_.FlattenEnabled());
    flattenSubPanel_->setVisible(input_.FlattenDown());
    host_.map->setCursor(CursorShape(input_.Cursor()));
    // The whole overlay is repainted, since a change of tool can show, hide or resize the ring
    // anywhere on the map.
    host_.map->RepaintOverlay(QRegion(host_.map->rect()));
}

// Shows what one input step changed: status texts, the flatten button and the cursor ring. The
// caller passes the ring as it was before the step, because input_ holds only the new one.
void TToolPanels::showInputResults(const TCursorRing& ringBefore) {
    // An empty text means there is nothing new for that field, so its label keeps the previous
    // one.
    for (std::size_t i = 0; i < input_.Status.size(); ++i)
        if (!input_.Status[i].empty())
            host_.status[i]->setText(QString::fromStdString(input_.Status[i]));
    flatten_->setEnabled(input_.FlattenEnabled());
    // A zoom step out of the flatten range released its button.
    if (flatten_->isChecked() != input_.FlattenDown()) {
        // showToolState already repaints the whole overlay, so the ring needs no separate repaint.
        showToolState();
        return;
    }
    // Both places are repainted: the old one to erase the ring, the new one to draw it. An
    // unchanged ring costs no repaint.
    if (!(input_.Ring == ringBefore))
        host_.map->RepaintOverlay(QRegion(RingBounds(ringBefore)) + RingBounds(input_.Ring));
}

// Draws the ring over the map whenever the map paints its overlay. What is drawn here must stay
// within RingBounds, or traces remain when the ring moves. The painter belongs to the map, hence
// save and restore.
void TToolPanels::PaintRing(QPainter& painter) const {
    const TCursorRing& ring = input_.Ring;
    if (!ring.Shown)
        return;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 255, 0), 1));
    const QPoint centre(ring.Centre.x, ring.Centre.y);
    painter.drawEllipse(centre, ring.Radius, ring.Radius);
    if (ring.Outer > 0)
        painter.drawEllipse(centre, ring.Outer, ring.Outer);
    painter.restore();
}

// Keeps input_ attached to the landscape the host currently has. It is called before input steps
// and returns early while nothing has changed; opened forces a fresh attachment even when the
// address is the same.
void TToolPanels::syncDocument(bool opened) {
    TLandscape* land = host_.landscape ? host_.landscape() : nullptr;
    // The second comparison catches a landscape recorded below whose document could not be
    // created: the addresses match, but document_ is still null, so the next call tries again.
    if (!opened && land == documentOf_ && (document_ != nullptr) == (land != nullptr))
        return;
    // input_ has to let go of the old document before it is destroyed, or it would hold a dangling
    // pointer.
    input_.SetDocument(nullptr);
    document_.reset();
    documentOf_ = land;
    if (land)
        document_ = std::make_unique<TLandscapeMapDocument>(*land, input_.Tools);
    input_.SetDocument(document_.get());
    showToolState(); // the flatten button follows the new document's zoom
}

// Draws the open landscape, if there is one, and shows an error from drawing in a box.
void TToolPanels::redraw() {
    if (TLandscape* land = host_.landscape())
        guarded([land] { land->Draw(); });
}

// Runs a call and turns its exception into an error box. Handlers run from Qt's event loop, and Qt
// does not support exceptions passing through it.
void TToolPanels::guarded(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& error) {
        host_.messages->error(error.what());
    }
}

void TToolPanels::heldGuarded(const std::function<void()>& call) {
    // What the loaders of a pan or zoom warn about shows once the step is done, in one box.
    TLandscape* land = host_.landscape();
    if (land)
        land->HoldWarnings();
    // Catches the error itself, so the held warnings are released even after a failed step.
    guarded(call);
    // The step may have led to another landscape, or to none. The warnings are asked for only if
    // the host still has the one that was told to hold them.
    if (land && land == host_.landscape())
        land->ShowWarnings(land->ReleaseWarnings());
}

// Receives the events of the map and of its top-level window; returning true keeps an event from
// going further. Of the window only key presses matter, and one that input_ does not take goes on
// to the window.
bool TToolPanels::eventFilter(QObject* watched, QEvent* event) {
    if (watched != host_.map) {
        if (event->type() == QEvent::KeyPress) {
            syncDocument();
            // Stays false if KeyDown throws, so the key is then passed on after the error box.
            bool taken = false;
            guarded([&] {
                taken = input_.KeyDown(static_cast<QKeyEvent*>(event)->key(), TextInputFocused());
            });
            return taken;
        }
        return false;
    }
    // A copy, because the step below may overwrite the ring and the old place is needed for
    // erasing it.
    const TCursorRing ringBefore = input_.Ring;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        syncDocument();
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint p = mouse->position().toPoint();
        const bool shift = mouse->modifiers() & Qt::ShiftModifier;
        const bool ctrl = mouse->modifiers() & Qt::ControlModifier;
        heldGuarded([&] {
            if (event->type() == QEvent::MouseMove) {
                input_.Move(p.x(), p.y());
            } else if (event->type() == QEvent::MouseButtonRelease) {
                input_.Release(ButtonOf(mouse->button()), p.x(), p.y());
            } else {
                // Qt sends a double click in place of the second press. It is therefore handled as
                // a press first, so that the release that follows has its partner, and only then
                // as a double click.
                input_.Press(ButtonOf(mouse->button()), p.x(), p.y(), shift, ctrl);
                if (event->type() == QEvent::MouseButtonDblClick)
                    input_.DoubleClick(p.x(), p.y());
            }
        });
        // Runs after the guarded step, so a ring or status changed before an error is still shown.
        showInputResults(ringBefore);
        return true;
    }
    case QEvent::Wheel: {
        syncDocument();
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint p = wheel->position().toPoint();
        // Qt gives the turn in eighths of a degree; one notch of a common mouse wheel is 120,
        // negative when turned toward the user.
        heldGuarded([&] { input_.Wheel(p.x(), p.y(), wheel->angleDelta().y()); });
        showInputResults(ringBefore);
        return true;
    }
    // Lets input_ react to the mouse leaving, repaints what that changed, and returns false so
    // that the map gets the event as well.
    case QEvent::Leave:
        input_.Leave();
        showInputResults(ringBefore);
        return false;
    default:
        return false;
    }
}
