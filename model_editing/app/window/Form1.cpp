/*
 * Drives a model editor window: menu commands and command-line files load a TPlane, a grid edits
 * its objects, and a GL view draws it. Loads go through loadPlane, which drops the old model
 * first, so a non-null plane_ means the last load succeeded. The timer only requests repaints;
 * drawing happens in the view's paint callback from the camera state in view_, which the mouse
 * handlers change. Commands that alter the model refill the grid afterwards, because grid rows
 * address model objects by position. The device starts once the view initialises and must outlive
 * the plane.
 */
#include "model_editing/app/window/Form1.h"

#include "engine/D3D11Device.h"
#include "engine/EffectDX11File.h"
#include "model_editing/app/window/ModelView.h"
#include "model_editing/app/window/ObjectGridWidget.h"
#include "model_editing/app/window/ReplaceTexturesPathForm.h"
#include "model_editing/core/BatchConvert.h"
#include "model_editing/core/CommandLine.h"
#include "model_editing/core/InstrumentFile.h"
#include "model_editing/core/KxDX11Windows.h"
#include "model_editing/core/ObjectGrid.h"
#include "model_editing/core/PlaneData.h"
#include "model_editing/core/TexturePaths.h"
#include "platform/Ini.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/gfx/GlDevice.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>

#include <algorithm>

namespace {

constexpr const char* kPlaneCaption = "Sarnfeld 2: Ystren";
constexpr const char* kObjectCaption = "Sarnfeld 2: Dalvenn";
constexpr const char* kApplicationTitle = "Dalvenn";
constexpr const char* kMissingInstall = "Tarvik2 installation directory not found in the "
                                        "registry. Make sure Tarvik2 is properly installed.";
constexpr const char* kInvalidValue = "You entered an invalid value.";
constexpr const char* kNoOpenGL = "No OpenGL 3.3 context: the model cannot be drawn.";
constexpr int kGridWidth = 722;
constexpr int kDesignWidth = 916, kDesignHeight = 1054;
const char* const kC3DFilter = "C3D files (*.c3d)";
const char* const kObjFilter = "OBJ files (*.obj)";

// One line of the main menu. A null click means that buildMenus wires the item by hand, as for
// "Exit", or that its check mark is simply read when needed, as RenderScene does with "Wireframe".
struct MenuEntry {
    const char* menu;
    const char* caption; // null: a separator
    bool planeOnly;
    bool checkable;
    void (TForm1::*click)();
};

// The main menu in order; plane-only items are hidden in this program.
const MenuEntry kMenu[] = {
    {"File", "Open OBJ (Blender)", false, false, nullptr},
    {"File", "Open OBJ (Wings)", false, false, nullptr},
    {"File", "Open X or CX", false, false, &TForm1::OpenXClick},
    {"File", "Open C3D", false, false, &TForm1::OpenC3DClick},
    {"File", "Open GAU", true, false, &TForm1::OpenGAUClick},
    {"File", nullptr, false, false, nullptr},
    {"File", "Load C3D materials", true, false, &TForm1::OpenCMTClick},
    {"File", nullptr, false, false, nullptr},
    {"File", "Save to C3D", false, false, &TForm1::SavetoC3D1Click},
    {"File", "Save to C3Dx", true, false, &TForm1::SavetoC3Dx1Click},
    {"File", "Save to OBJ", false, false, &TForm1::SavetoOBJ1Click},
    {"File", "Save GAU", true, false, &TForm1::SaveGAU1Click},
    {"File", nullptr, false, false, nullptr},
    {"File", "Exit", false, false, nullptr},
    {"Tools", "Orbit light", false, true, nullptr},
    {"Tools", "Wireframe", false, true, nullptr},
    {"Tools", "Rear seat", false, true, &TForm1::Rearseat1Click},
    {"Tools", nullptr, false, false, nullptr},
    {"Tools", "Add/Replace texture paths", false, false, &TForm1::Replacetexturepaths1Click},
    {"Tools", "Auto add texture paths", false, false, &TForm1::Autoaddplanepaths1Click},
    {"Tools", "Sort objects by name", false, false, &TForm1::Sortobjects1Click},
    {"Tools", "Sort objects by render order", false, false,
     &TForm1::Sortobjectsbyrenderorder1Click},
    {"Tools", "Batch convert C3D to OBJ", false, false, &TForm1::BatchconvertC3DtoOBJ1Click},
    {"Tools", nullptr, false, false, nullptr},
    {"Tools", "Optimize cloud", true, false, &TForm1::Optimizecloud1Click},
};

std::vector<std::string> toStrings(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

} // namespace

TForm1::TForm1(TForm1Services services)
    : services_(std::move(services)),
      replaceForm_(std::make_unique<TReplaceTexturesPathForm>(this)),
      progress_(std::make_unique<platform::qt::TProgressBarForm>(this)) {
    // Set before buildMenus, which hides the plane-only items by this flag, and before the title
    // is chosen from it.
    planeMode_ = false;
    EditorMode = true;
    buildMenus();
    buildLayout();
    setWindowTitle(planeMode_ ? kPlaneCaption : kObjectCaption);

    std::string folder;
    if (auto key = platform::RegistryKey::open("\\Software\\Tarvik2", true)) {
        folder = platform::paths::includeTrailingPathDelimiter(
            key->readString("InstallDir").value_or(""));
        // A missing or empty InstallDir turns into "/" once the delimiter is added, so this
        // comparison is the test for "no folder given". The constructor still runs to its end; the
        // caller has to ask StartFailed.
        if (folder == "/") {
            services_.messages->show(kMissingInstall, "Error", platform::Buttons::Ok,
                                     platform::Severity::Error);
            startFailed_ = true;
        }
    }
    installFolder_ = folder;
    EffectsBaseFolder = folder;
    view_ = TViewState{};

    // A batch conversion reports its start and end through the progress form, and the window locks
    // its own controls for that time.
    progress_->onBusy = [this](bool busy) { setBusy(busy); };
    connect(&timer1_, &QTimer::timeout, this, &TForm1::Timer1Timer);
    // The one millisecond interval does not set the frame rate: each tick only calls update(), and
    // Qt merges repeated requests into one paint.
    timer1_.start(1);
}

TForm1::~TForm1() {
    // The order matters: no tick may ask for a frame during the teardown, and the instruments and
    // the model go before the device they were drawn with.
    timer1_.stop();
    instrumentPanel_.reset();
    plane_.reset(); // frees the texture cache and effect while the device still exists
    stopDevice();
}

void TForm1::buildMenus() {
    std::map<QString, QMenu*> menus;
    for (const MenuEntry& entry : kMenu) {
        // The reference points into the map, so a menu is created the first time its name turns up
        // and found again afterwards. The menu bar thus follows the order of kMenu, not the sorted
        // order of the map.
        QMenu*& menu = menus[entry.menu];
        if (!menu)
            menu = menuBar()->addMenu(entry.menu);
        if (!entry.caption) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.caption);
        action->setVisible(!entry.planeOnly || planeMode_);
        action->setCheckable(entry.checkable);
        // Every command runs inside guarded, because an exception must not travel through Qt's
        // signal delivery. The member pointer is copied into the lambda and does not depend on the
        // loop variable.
        if (entry.click)
            connect(action, &QAction::triggered, this,
                    [this, click = entry.click] { guarded([this, click] { (this->*click)(); }); });
        // The caption is the lookup key for MenuItem, so it has to stay unique in kMenu. Changing
        // a caption there means changing the MenuItem calls that use it too, as their result is
        // used without a null check.
        menuItems_[entry.caption] = action;
    }
    connect(MenuItem("Open OBJ (Blender)"), &QAction::triggered, this,
            [this] { guarded([this] { OpenObjClick(true); }); });
    connect(MenuItem("Open OBJ (Wings)"), &QAction::triggered, this,
            [this] { guarded([this] { OpenObjClick(false); }); });
    connect(MenuItem("Exit"), &QAction::triggered, this, &QWidget::close);
    // This uses toggled rather than triggered, so the flag also follows a check mark that code
    // changes.
    connect(MenuItem("Orbit light"), &QAction::toggled, this,
            [this](bool on) { view_.OrbitLight = on; });
}

void TForm1::buildLayout() {
    auto* client = new QWidget(this);
    setCentralWidget(client);
    auto* row = new QHBoxLayout(client);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The instrument tools; shown only while a cockpit's instruments are placed.
    panel2_ = new QWidget(client);
    panel2_->setFixedWidth(241);
    panel2_->hide();
    row->addWidget(panel2_);
    buildInstrumentTools();

    splitter_ = new QSplitter(Qt::Horizontal, client);
    splitter_->setHandleWidth(5);
    splitter_->setStyleSheet("QSplitter::handle { background: #87CEEB; }");
    splitter_->setChildrenCollapsible(false);
    row->addWidget(splitter_, 1);

    grid_ = new TObjectGridWidget(splitter_);
    grid_->setColumnCount(GridColumnCount);
    QStringList headers;
    for (const TGridColumnInfo& column : GridColumns)
        headers << column.Header;
    grid_->setHorizontalHeaderLabels(headers);
    grid_->verticalHeader()->hide();
    grid_->hide();
    // itemChanged fires for changes made by code as well as by the user. Without the fillingGrid_
    // test, each cell that FillObjectGrid writes would count as an edit, and each edit refills the
    // grid again.
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!fillingGrid_)
            StringGrid1CellEdited(item->row(), item->column());
    });
    connect(grid_, &TObjectGridWidget::enterPressed, this, &TForm1::StringGrid1KeyDown);

    // Without an OpenGL 3.3 context the view is never made (Qt cannot show a GL widget then);
    // a note stands in its place and every command but drawing works.
    if (gfx::WidgetGlAvailable())
        panel1_ = new TModelView(splitter_);
    QWidget* view = panel1_;
    if (!panel1_) {
        auto* note = new QLabel(kNoOpenGL, splitter_);
        note->setAlignment(Qt::AlignCenter);
        note->setWordWrap(true);
        // A plain label has no double-click callback like the view's, so the window listens for
        // its events in eventFilter.
        note->installEventFilter(this);
        view = noView_ = note;
    }
    view->setMinimumSize(32, 32);
    // Index 1 is the view or its note, after the grid at index 0, so extra width on a resize goes
    // to the picture.
    splitter_->setStretchFactor(1, 1);
    button9_ = new QPushButton("-", view);
    button9_->setGeometry(4, 4, 22, 22);
    button18_ = new QPushButton("+", view);
    button18_->setGeometry(28, 4, 22, 22);
    connect(button9_, &QPushButton::clicked, this, &TForm1::Button9Click);
    connect(button18_, &QPushButton::clicked, this, &TForm1::Button18Click);
    // What follows needs the GL view; with the note in its place the device is never started.
    if (!panel1_)
        return;

    // The device is made from the view's own initialise callback, since the GL context does not
    // exist while the layout is being built.
    panel1_->onInitialize = [this] { startDevice(); };
    panel1_->onResize = [] { ResizeDX11(true); };
    panel1_->onPaint = [this] { DrawFrame(); };
    panel1_->onMouseDown = [this](Qt::MouseButton b, QPoint at) { Panel1MouseDown(b, at); };
    panel1_->onMouseMove = [this](QPoint at) { Panel1MouseMove(at); };
    panel1_->onMouseUp = [this] { Panel1MouseUp(); };
    panel1_->onHover = [this](bool over) { Panel1Hover(over); };
    panel1_->onDoubleClick = [this] { Panel1DblClick(); };
    panel1_->onWheel = [this](int delta) { FormMouseWheel(delta); };

    move(0, 0);
    resize(kDesignWidth, kDesignHeight);
}

void TForm1::buildInstrumentTools() {
    // The tools' small design font, so every caption fits its button.
    QFont font = panel2_->font();
    font.setPointSize(8);
    panel2_->setFont(font);
    auto* label = new QLabel("Select instrument:", panel2_);
    label->setGeometry(6, 6, 138, 16);
    comboBox1_ = new QComboBox(panel2_);
    comboBox1_->setObjectName("ComboBox1");
    comboBox1_->setGeometry(6, 24, 138, 24);
    // Filling or clearing the list changes the current index too; LoadGAU sets fillingList_ to
    // keep those changes from selecting gauges halfway through.
    connect(comboBox1_, &QComboBox::currentIndexChanged, this, [this] {
        if (!fillingList_)
            ComboBox1Change();
    });
    for (std::size_t i = 0; i < PlacementButtons.size(); ++i) {
        const TPlacementButton& b = PlacementButtons[i];
        const bool cross = std::string_view(b.Caption) == "-";
        auto* button = new QPushButton(b.Caption, panel2_);
        button->setObjectName(b.Name);
        button->setGeometry(b.X, b.Y, cross ? 28 : 88, 24);
        // The index is captured by value and later picks the same row of PlacementButtons, so the
        // table alone decides what a button does.
        connect(button, &QPushButton::clicked, this, [this, i] { PlacementButtonClick(int(i)); });
    }
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        edits_[i] = new QLineEdit(panel2_);
        edits_[i]->setObjectName(QString("Edit%1").arg(i + 1));
        // The fields only display the gauge's values; changes come from the placement buttons.
        edits_[i]->setReadOnly(true);
        // The rows are 28 pixels apart: Edit1 sits at y 228, Edit2 at 256, and so on.
        edits_[i]->setGeometry(6, 228 + 28 * int(i), 229, 24);
    }
}

void TForm1::startDevice() {
    DX11Factory = gfx::CreateWidgetGlFactory(panel1_);
    output_ = gfx::WidgetOutputWindow(panel1_);
    // Neither result is looked at: without a context no frame is ever drawn.
    InitDX11Windows(output_.get());
    InitDX11Device();
}

// The framework is released before output_, because startDevice gave it a raw pointer to that
// window.
void TForm1::stopDevice() {
    ReleaseDX11Framework();
    output_.reset();
}

void TForm1::ShowAsCommandLineSays() {
    if (ParseCommandLine(toStrings(services_.arguments)).Maximized) {
        // Also sized to the screen, for displays without a window manager to maximise it.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            setGeometry(screen->availableGeometry());
        showMaximized();
    } else
        show();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A show event also arrives when a hidden window is shown again. The command line's files must
    // be loaded only the first time, or they would replace the model being edited.
    if (shown_)
        return;
    shown_ = true;
    // After the show has finished, so the view's device exists.
    QTimer::singleShot(0, this, [this] { guarded([this] { FormShow(); }); });
}

void TForm1::FormShow() {
    // Each kind except None takes the first file, so ParseCommandLine must supply at least one
    // file with it. An exception from a loader ends in the guarded call made by showEvent.
    TCommandLine line = ParseCommandLine(toStrings(services_.arguments));
    switch (line.Kind) {
    case TOpenKind::Obj: {
        // The OBJ flavour is judged from the first file as given on the command line, before
        // LoadObjList sorts the list, and is then applied to all of them.
        const bool blender = ObjFileIsFromBlender(line.Files.front());
        LoadObjList(line.Files, blender);
        break;
    }
    case TOpenKind::X:
        LoadX(line.Files.front());
        break;
    case TOpenKind::C3D:
        LoadC3D(line.Files.front());
        break;
    case TOpenKind::Gau:
        LoadGAU(line.Files.front());
        break;
    case TOpenKind::None:
        break;
    }
}

// Replaces the current model with whatever load puts into a fresh TPlane. A load can fail by
// returning false, shown as "Load failed." under "Error", or by throwing, shown with the
// exception's own text under the application title. Either way the old model is already gone,
// plane_ ends up null and the result is false, so callers need not report anything.
bool TForm1::loadPlane(const std::function<bool(TPlane&)>& load) {
    // The selected gauge is a pointer obtained from the instrument panel, so it is cleared before
    // the panel is destroyed.
    selectedGauge_ = nullptr;
    instrumentPanel_.reset();
    plane_.reset();
    std::string failure = "Load failed.";
    std::string failureCaption = "Error";
    bool loaded = false;
    try {
        plane_ = std::make_unique<TPlane>(installFolder_);
        loaded = load(*plane_);
    } catch (const std::exception& error) {
        failure = error.what();
        failureCaption = kApplicationTitle;
    }
    if (!loaded) {
        // No half-loaded model stays behind, and the grid shows none.
        plane_.reset();
        modelFileName_.clear();
        FillObjectGrid(false);
        services_.messages->show(failure, failureCaption, platform::Buttons::Ok,
                                 platform::Severity::Error);
        return false;
    }
    return true;
}

// The common path of the OBJ, X and C3D loaders. When load fails, loadPlane has already told the
// user, and the title and camera are left alone. A load that returns true must have set
// plane_->Model, which is used here without a check.
bool TForm1::openModel(const std::function<bool(TPlane&)>& load, const QString& caption,
                       const std::string& modelFile) {
    if (!loadPlane(load))
        return false;
    setWindowTitle(caption);
    modelFileName_ = modelFile;
    captionFile_ = modelFile;
    // Mode 0 is for models and LoadGAU sets 1 for cockpits; Panel1MouseMove reverses the vertical
    // drag between them.
    view_.ViewMode = 0;
    // The starting distance scales with the model: a MaxVertexDistance of 5 puts the camera at 10,
    // so small and large models both start at a comparable size.
    view_.Distance = 2 * plane_->Model->MaxVertexDistance;
    FillObjectGrid(true);
    // showGrid also resets the splitter, so it is called only for a hidden grid; a visible one
    // keeps the widths the user has dragged.
    if (!GridShown())
        showGrid(true);
    panel2_->hide();
    // A material warning does not fail the load: the model is already in place when the message
    // appears.
    if (!plane_->MaterialWarning.empty())
        services_.messages->show(plane_->MaterialWarning, "Warning", platform::Buttons::Ok,
                                 platform::Severity::Warning);
    return true;
}

// Sorts the caller's list in place, ignoring case, and loads all files as one model. Given
// wing.obj and Body.obj, the title reads "Body.obj, wing.obj" and Body.obj becomes the model file
// name, which later supplies the preset for saving. Names that differ only in case keep their
// given order.
bool TForm1::LoadObjList(std::vector<std::string>& Files, bool Blender) {
    std::stable_sort(Files.begin(), Files.end(), [](const std::string& a, const std::string& b) {
        return QString::compare(QString::fromStdString(a), QString::fromStdString(b),
                                Qt::CaseInsensitive) < 0;
    });
    QStringList names;
    for (const std::string& file : Files)
        names << QString::fromStdString(file);
    const std::vector<std::string> sorted = Files;
    return openModel([&sorted, Blender](TPlane& p) { return p.LoadOBJ(sorted, Blender); },
                     names.join(", "), sorted.empty() ? std::string() : sorted.front());
}

bool TForm1::LoadX(const std::string& FileName) {
    return openModel([&FileName](TPlane& p) { return p.Load(FileName, false); },
                     QString::fromStdString(FileName), FileName);
}

bool TForm1::LoadC3D(const std::string& FileName) {
    return openModel([&FileName, this](TPlane& p) { return p.Load(FileName, planeMode_); },
                     QString::fromStdString(FileName), FileName);
}

// Opens an instrument file together with its cockpit model, whose name is the file's with the
// extension replaced by "IE.C3D": ace.gau leads to aceIE.C3D. The cockpit comes first, and if it
// fails nothing else is touched. Then follow the seat, the instruments, the list and the tools
// panel.
void TForm1::LoadGAU(const std::string& FileName) {
    const std::string cockpit = platform::paths::changeFileExt(FileName, "IE.C3D");
    if (!loadPlane([&cockpit, this](TPlane& p) { return p.Load(cockpit, planeMode_); }))
        return;
    setWindowTitle(QString::fromStdString(FileName));
    captionFile_ = FileName;
    view_.ViewMode = 1;
    // Both ReadSeatPosition and the instrument panel below look up their data by this name, so it
    // has to be set before them.
    planeName_ = platform::paths::changeFileExt(platform::paths::extractFileName(FileName), "");
    // The grid stays hidden, but should it be shown it lists the cockpit's own objects, so an
    // edit never lands on an object of the model shown before.
    FillObjectGrid(false);
    ReadSeatPosition();
    // A gauge that cannot be read raises here: the cockpit stays, without instruments.
    instrumentPanel_ = std::make_unique<TEditorPanel>(installFolder_, planeName_);

    // The list is rebuilt with its change handler muted, and the first gauge is then selected
    // once, explicitly, when all entries are in.
    fillingList_ = true;
    comboBox1_->clear();
    for (const std::string& entry : InstrumentList(platform::TIniFile(FileName)))
        comboBox1_->addItem(QString::fromStdString(entry));
    if (comboBox1_->count() > 0)
        comboBox1_->setCurrentIndex(0);
    fillingList_ = false;
    SelectGauge(comboBox1_->currentText().toStdString());
    ShowGaugeValues();

    panel2_->show();
    showGrid(false);
}

bool TForm1::rearSeat() const {
    return MenuItem("Rear seat")->isChecked();
}

// Puts the camera at the front or rear seat, as the menu item is checked, and looks straight ahead
// again by zeroing the yaw. The data is read into a local first, so a failed read leaves view_
// unchanged.
void TForm1::ReadSeatPosition() {
    TPlaneData data;
    try {
        LoadPlaneDataFromFile(planeName_, installFolder_, data);
    } catch (const std::exception&) {
        return; // no seat to take: the camera stays where it is
    }
    view_.EyePosition = data.Eye(rearSeat());
    view_.Pitch = data.Pitch(rearSeat());
    view_.Yaw = 0;
}

void TForm1::SelectGauge(const std::string& Section) {
    // A section without a gauge slot leaves the previous selection standing. One that has a slot
    // replaces it, with null if there is no instrument panel.
    if (GaugeSlot(Section) >= 0)
        selectedGauge_ = instrumentPanel_ ? instrumentPanel_->Find(Section) : nullptr;
}

void TForm1::ShowGaugeValues() {
    if (!selectedGauge_)
        return;
    // GaugeValueTexts must not return more texts than there are edit fields, since the loop runs
    // over the texts. With no gauge selected the fields keep what they showed.
    const auto texts = GaugeValueTexts(*selectedGauge_, rearSeat());
    for (std::size_t i = 0; i < texts.size(); ++i)
        edits_[i]->setText(QString::fromStdString(texts[i]));
}

void TForm1::ComboBox1Change() {
    SelectGauge(comboBox1_->currentText().toStdString());
    ShowGaugeValues();
}

// Applies the table's member function to the selected gauge with that button's step, for the seat
// now in use, then shows the new values. The change lives in the instrument panel until
// SaveGAU1Click writes it out.
void TForm1::PlacementButtonClick(int Index) {
    if (!selectedGauge_)
        return;
    const TPlacementButton& button = PlacementButtons.at(std::size_t(Index));
    (selectedGauge_->*button.Action)(button.Delta, rearSeat());
    ShowGaugeValues();
}

void TForm1::Rearseat1Click() {
    // Qt flips the check mark before it emits triggered, so the seat read here is already the new
    // one.
    ReadSeatPosition();
}

void TForm1::SaveGAU1Click() {
    if (!instrumentPanel_)
        return;
    const auto file = services_.files->saveFile("", "", "GAU files (*.gau)");
    if (!file)
        return;
    std::vector<std::string> list;
    // The sections are passed in the order of the list box, which LoadGAU filled from the
    // instrument file.
    for (int i = 0; i < comboBox1_->count(); ++i)
        list.push_back(comboBox1_->itemText(i).toStdString());
    if (const platform::WriteResult saved = SaveGAU(*file, list, *instrumentPanel_); !saved)
        services_.messages->error("Unable to write to " + *file + ". " + saved.reason());
}

bool TForm1::modelReady() const {
    return plane_ && plane_->Loaded && plane_->Model;
}

void TForm1::Timer1Timer() {
    if (panel1_ && D3D11Context && modelReady())
        panel1_->update();
}

void TForm1::DrawFrame() {
    // Checked again although the timer has done so, because Qt also paints on its own, for
    // instance when the window is uncovered or resized.
    if (!D3D11Context || !DX11Windows || !modelReady())
        return;
    DX11Windows->SetCurrent(0);
    DX11Windows->BeginFrame();
    D3D11Context->ClearRenderTargetView(CurrentRenderTargetView, {0.5f, 0.6f, 0.9f, 1.0f});
    // Depth is cleared to 0, so a plain less-than test would reject everything; this value and the
    // depth comparison have to change together.
    D3D11Context->ClearDepthStencilView(CurrentDepthStencilView, gfx::ClearDepth, 0.0f, 0);
    RenderScene();
    DX11Windows->Present(0);
}

void TForm1::RenderScene() {
    // Qt sizes are in logical pixels but the view needs real ones: 400 wide at a ratio of 1.5
    // gives 600.
    const qreal ratio = panel1_->devicePixelRatioF();
    view_.ViewWidth = int(panel1_->width() * ratio);
    view_.ViewHeight = int(panel1_->height() * ratio);
    // The instruments first: they use the camera and light the model's last frame left in the
    // shared effect.
    if (instrumentPanel_)
        instrumentPanel_->Render(rearSeat());
    plane_->Render(view_, MenuItem("Wireframe")->isChecked());
}

QImage TForm1::GrabFrame() {
    // Without a GL view the result is a null image, which callers can test with isNull.
    return panel1_ ? panel1_->grabFramebuffer() : QImage();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // The note in the view's place still shows and hides the grid on a double click.
    if (watched == noView_ && event->type() == QEvent::MouseButtonDblClick)
        Panel1DblClick();
    return QMainWindow::eventFilter(watched, event);
}

bool TForm1::GridShown() const {
    // isVisibleTo ignores whether the window itself is on screen, so the answer is right even
    // before the first show, when isVisible would be false. Qt wants a non-const ancestor, hence
    // the cast.
    return grid_->isVisibleTo(const_cast<TForm1*>(this));
}

void TForm1::showGrid(bool shown) {
    grid_->setVisible(shown);
    // The view gets what the grid and the 5 pixel handle leave over: a splitter 1000 wide gives
    // 722 and 273. On a narrow one the view's share is held at 1 or more, so it never goes
    // negative.
    if (shown)
        splitter_->setSizes({kGridWidth, std::max(1, splitter_->width() - kGridWidth - 5)});
}

// Writes the model's objects into the grid, or empties it when there is no model. SetWidths is for
// newly opened models; refills after an edit pass false and so keep the columns as the user left
// them.
void TForm1::FillObjectGrid(bool SetWidths) {
    fillingGrid_ = true;
    const TDX11File* model = plane_ ? plane_->Model.get() : nullptr;
    // decltype does not evaluate its operand, so the null model is never dereferenced; it only
    // names the type of the empty list.
    const auto rows = model ? GridRows(*model) : decltype(GridRows(*model)){};
    grid_->setRowCount(int(rows.size()));
    if (SetWidths)
        for (int c = 0; c < GridColumnCount; ++c)
            grid_->setColumnWidth(c, GridColumns[c].Width);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < GridColumnCount; ++c) {
            const QString text = QString::fromStdString(rows[r][c]);
            // Existing items are reused, and new ones belong to the table, which deletes them when
            // rows are removed.
            if (QTableWidgetItem* item = grid_->item(r, c))
                item->setText(text);
            else
                grid_->setItem(r, c, new QTableWidgetItem(text));
        }
    fillingGrid_ = false;
}

void TForm1::StringGrid1CellEdited(int Row, int Column) {
    if (!modelReady())
        return;
    const QTableWidgetItem* item = grid_->item(Row, Column);
    const std::string text = item ? item->text().toStdString() : std::string();
    if (ApplyGridCell(*plane_->Model, Row, Column, text) == TGridWrite::Invalid)
        services_.messages->error(kInvalidValue);
    // The refill runs after a rejected value as well, which puts the model's own value back in
    // place of the text the user typed.
    FillObjectGrid(false);
}

// Applies a value through ApplyGridCellByTexture instead of to a single cell. Typed wins over the
// cell's stored text; when it is null the stored text is used, and a cell without an item counts
// as empty. Row and column are -1 when no cell is current.
void TForm1::StringGrid1KeyDown(bool Shift, const QString* Typed) {
    const int row = grid_->currentRow(), column = grid_->currentColumn();
    if (!modelReady() || row < 0 || column < 0)
        return;
    const QTableWidgetItem* item = grid_->item(row, column);
    const QString text = Typed ? *Typed : item ? item->text() : QString();
    if (ApplyGridCellByTexture(*plane_->Model, row, column, text.toStdString(), Shift) ==
        TGridWrite::Invalid)
        services_.messages->error(kInvalidValue);
    FillObjectGrid(false);
}

void TForm1::OpenObjClick(bool Blender) {
    std::vector<std::string> files = services_.files->openFiles("Open OBJ vile", "", kObjFilter);
    if (!files.empty())
        LoadObjList(files, Blender);
}

void TForm1::OpenXClick() {
    if (auto file = services_.files->openFile("Open OBJ vile", "", "X files, CX files (*.x *.cx)"))
        LoadX(*file);
}

void TForm1::OpenC3DClick() {
    if (auto file = services_.files->openFile("", "", kC3DFilter))
        LoadC3D(*file);
}

void TForm1::OpenGAUClick() {
    if (auto file = services_.files->openFile("", "", "GAU files (*.gau)"))
        LoadGAU(*file);
}

void TForm1::OpenCMTClick() {
    // Testing plane_ is enough here, because loadPlane resets it after every failed load.
    if (!plane_) {
        services_.messages->show("Please load the model first", "Info", platform::Buttons::Ok,
                                 platform::Severity::Information);
        return;
    }
    if (auto file = services_.files->openFile("", "", kC3DFilter)) {
        plane_->LoadMaterials(*file);
        FillObjectGrid(false);
    }
}

void TForm1::SavetoC3D1Click() {
    saveC3D(false);
}

void TForm1::SavetoC3Dx1Click() {
    saveC3D(true);
}

// Both C3D commands end here and differ only in the scramble flag. The modelReady test has to come
// before savePreset, which may read the model's name.
void TForm1::saveC3D(bool scramble) {
    if (!modelReady())
        return;
    if (auto file = services_.files->saveFile("", savePreset(".c3d"), kC3DFilter))
        if (!plane_->SaveC3D(*file, scramble))
            services_.messages->error("The model could not be saved: it breaks the limits of "
                                      "the file (names over 128 characters or ranges outside "
                                      "its arrays).");
}

std::string TForm1::savePreset(const char* extension) const {
    // Started on an instrument file there is no model file name: the cockpit model shown.
    const std::string base =
        !modelFileName_.empty() ? ModelBaseName(modelFileName_) : plane_->Model->ModelName;
    // With no base name the dialog starts empty, rather than offering a bare ".c3d" or ".obj".
    return base.empty() ? std::string() : base + extension;
}

void TForm1::SavetoOBJ1Click() {
    if (!modelReady())
        return;
    if (auto file = services_.files->saveFile("", savePreset(".obj"), kObjFilter))
        plane_->SaveOBJ(*file);
}

void TForm1::Replacetexturepaths1Click() {
    if (!plane_)
        return;
    // A cancelled dialog changes no path. The model is tested after the dialog has closed, right
    // before it is used.
    if (replaceForm_->exec() == QDialog::Accepted && modelReady())
        ReplaceTexturePaths(*plane_->Model, replaceForm_->ReplaceEdit()->text().toStdString(),
                            replaceForm_->WithEdit()->text().toStdString());
    FillObjectGrid(false);
}

void TForm1::Autoaddplanepaths1Click() {
    if (!modelReady())
        return;
    // The folder of the file the caption shows: the model, the first of an OBJ list, or the
    // instrument file of a cockpit (whose model file name stays the one opened before).
    AutoAddTexturePaths(*plane_->Model, captionFile_);
    FillObjectGrid(false);
}

void TForm1::Sortobjects1Click() {
    if (!modelReady())
        return;
    plane_->SortByName();
    // Sorting moves objects to other rows. Without the refill an edit would be applied by row
    // number to a different object than the one displayed.
    FillObjectGrid(false);
}

void TForm1::Sortobjectsbyrenderorder1Click() {
    if (!modelReady())
        return;
    plane_->SortByRenderOrder();
    FillObjectGrid(false);
}

void TForm1::BatchconvertC3DtoOBJ1Click() {
    const std::vector<std::string> files = services_.files->openFiles("", "", kC3DFilter);
    // Each file is opened through LoadC3D, just as from the menu, so it replaces the current model
    // and appears in the window. The returned pointer still belongs to the window and lasts only
    // until the next load; it is null when the load failed.
    BatchConvertC3DToOBJ(
        files, *progress_,
        [this](const std::string& file) {
            LoadC3D(file);
            return plane_.get();
        },
        [this](const std::string& reason) { services_.messages->error(reason); });
}

void TForm1::Optimizecloud1Click() {
    if (modelReady())
        plane_->Model->OptimizeCloud();
}

void TForm1::Panel1MouseDown(Qt::MouseButton Button, QPoint) {
    if (Button == Qt::LeftButton)
        rotateDrag_ = true;
    else if (Button == Qt::RightButton)
        zoomDrag_ = true;
    // Marks the position as unknown, so the first move of a drag only records where it starts and
    // the view does not jump.
    lastMousePos_ = {-1, -1};
}

// Turns mouse movement into camera changes at 0.01 per pixel. Moving from (100, 100) to (110, 95)
// with the left button lowers the yaw by 0.1 and changes the pitch by -0.05 in mode 0, or +0.05 in
// mode 1. With both buttons down rotation wins. Zooming also needs a model, whose size
// DistanceAfterDrag takes into account.
void TForm1::Panel1MouseMove(QPoint At) {
    if (lastMousePos_.x() != -1 && lastMousePos_.y() != -1) {
        const int dx = At.x() - lastMousePos_.x(), dy = At.y() - lastMousePos_.y();
        if (rotateDrag_) {
            view_.Yaw -= float(dx) * 0.01f;
            view_.Pitch += (view_.ViewMode == 0 ? 1.0f : -1.0f) * float(dy) * 0.01f;
        } else if (zoomDrag_ && plane_ && plane_->Model) {
            view_.Distance =
                DistanceAfterDrag(view_.Distance, dy, plane_->Model->MaxVertexDistance);
        }
    }
    lastMousePos_ = At;
}

// The callback does not say which button was released, so letting go of either one ends both kinds
// of drag.
void TForm1::Panel1MouseUp() {
    rotateDrag_ = false;
    zoomDrag_ = false;
}

void TForm1::Panel1Hover(bool Over) {
    mouseOverView_ = Over;
}

void TForm1::Panel1DblClick() {
    showGrid(!GridShown());
}

void TForm1::FormMouseWheel(int Delta) {
    // The wheel changes Zoom, while a right-button drag changes Distance. Hovering is checked
    // because the wheel should act on the picture only.
    if (mouseOverView_)
        view_.Zoom = ZoomAfterWheel(view_.Zoom, Delta);
}

void TForm1::Button9Click() {
    // The two buttons shift the model along x in steps of 0.1. Opening another model through
    // openModel does not reset the offset.
    view_.ModelOffset.x -= 0.1f;
}

void TForm1::Button18Click() {
    view_.ModelOffset.x += 0.1f;
}

QAction* TForm1::MenuItem(const QString& Caption) const {
    const auto found = menuItems_.find(Caption);
    // An unknown caption gives null instead of adding an entry, as operator[] would.
    return found == menuItems_.end() ? nullptr : found->second;
}

// Runs a command and turns a std::exception into an error box, so that a failed load or save
// leaves the window running. Exceptions of other types pass through.
void TForm1::guarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        services_.messages->show(error.what(), kApplicationTitle, platform::Buttons::Ok,
                                 platform::Severity::Error);
    }
}

// Locks the menu, the grid and the view during a batch conversion, so the user cannot open another
// model and thereby destroy the one being converted. The view is missing when there is no OpenGL
// context.
void TForm1::setBusy(bool busy) {
    menuBar()->setEnabled(!busy);
    grid_->setEnabled(!busy);
    if (panel1_)
        panel1_->setEnabled(!busy);
}
