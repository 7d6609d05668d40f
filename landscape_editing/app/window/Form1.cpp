/*
 * Builds the main window and controls the life of the one open landscape. The first show schedules
 * FormShow, which finds the installation, fills the chooser and applies the saved settings.
 * Choosing a name closes the old document, after asking about unsaved edits, and opens the new one
 * with pointers to the window's catalogue, renderer and dialogs. Drawing runs in a circle: a paint
 * of the map view calls FormPaint, the document draws, and the renderer hands the image back
 * through SetImage. Changes of layers, switches or size act on the renderer or the document, which
 * then draws again.
 */
#include "landscape_editing/app/window/Form1.h"

#include "landscape_editing/app/window/AirportPropertiesForm.h"
#include "landscape_editing/app/window/EnterPositionForm.h"
#include "landscape_editing/core/HashMode.h"
#include "landscape_editing/core/KorvelInstall.h"
#include "landscape_editing/core/LandscapeFolders.h"
#include "platform/Paths.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>

#include <clocale>
#include <filesystem>
#include <iostream>
#include <utility>

namespace {
// The order is a contract: the row number selects the option panel in buildLayout and the layer
// flag in updateLayers.
const char* const kLayers[] = {"Ground objects", "Height map", "Calibration points",
                               "Forest maps",    "Albedo map", "Airports"};
// One width for each status panel, in the order of panels_. The last is a minimum, as that panel
// stretches.
constexpr int kPanelWidths[] = {100, 100, 120, 120, 80, 80, 80, 120, 50};

// The window's client area; places the anchored map view when its size changes.
class TClient : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void(QSize)> onResize;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The callback is set after construction, so a resize may come before there is one.
        if (onResize)
            onResize(size());
    }
};
} // namespace

TMapPaintBox::TMapPaintBox(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::CrossCursor);
    // Qt no longer clears the background before a paint, so paintEvent has to cover every pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TMapPaintBox::SetImage(const QImage& image) {
    image_ = image;
    // During a paint the new image is picked up by the paintEvent already running. Calling update
    // here would schedule another paint, which would draw again, without end.
    if (painting_)
        return;
    // Drawn just now: the paint this schedules need not draw it again.
    fresh_ = true;
    update();
}

// Regions add up until the next paint, because Qt may merge several update calls into one event.
void TMapPaintBox::RepaintOverlay(const QRegion& region) {
    overlayOnly_ += region;
    update(region);
}

void TMapPaintBox::paintEvent(QPaintEvent* event) {
    // The map may be kept only if the whole event lies inside the requested overlay regions. If
    // another update was merged in and reaches beyond them, the difference is not empty and the
    // map is drawn anew.
    const bool overlayOnly = !overlayOnly_.isEmpty() && (event->region() - overlayOnly_).isEmpty();
    overlayOnly_ = QRegion();
    if (onPaint && !overlayOnly && !fresh_) {
        painting_ = true;
        onPaint();
        painting_ = false;
    }
    fresh_ = false;
    // Opened after onPaint, so that image_ is already the new one. The overlay comes last, on top
    // of the image.
    QPainter painter(this);
    // Only what the image leaves bare takes the window's colour.
    for (const QRect& bare : QRegion(rect()) - QRect(QPoint(0, 0), image_.size()))
        painter.fillRect(bare, palette().window());
    if (!image_.isNull())
        painter.drawImage(0, 0, image_);
    if (onOverlay)
        onOverlay(painter);
}

void TMapPaintBox::resizeEvent(QResizeEvent* event) {
    fresh_ = false; // the image has the old size
    QWidget::resizeEvent(event);
    emit resized(size());
}

// services is moved into services_ first, so the initialisers after it must read services_, not
// the emptied parameter. The messages pointer is dereferenced here and must not be null.
TForm1::TForm1(TForm1Services services)
    : services_(std::move(services)), settings_(services_.settingsPath),
      enterPosition_(std::make_unique<TEnterPositionForm>(*services_.messages, this)),
      airportProperties_(std::make_unique<TAirportPropertiesForm>(*services_.messages, this)),
      progress_(std::make_unique<platform::qt::TProgressBarForm>(this)) {
    progress_->window()->setWindowTitle("ProgressBarForm");
    setWindowTitle("Korvel");
    // Settings that cannot be saved are told once a run: every later change is lost alike.
    settings_.Ini().OnWriteFailure([this, told = false](const std::string& why) mutable {
        // exchange returns the old flag: false at the first failure, so the box opens, and true
        // from then on.
        if (!std::exchange(told, true))
            services_.messages->show("The settings cannot be saved.\r\n" + why, "Warning",
                                     platform::Buttons::Ok, platform::Severity::Warning);
    });
    buildMenus();
    // The airport dialog's "<-----" works in the open landscape's coordinates.
    airportProperties_->header = [this]() -> const TTRNHeader* {
        return landscape_ ? &landscape_->Header : nullptr;
    };
    buildLayout();
    progress_->onBusy = [this](bool busy) { setBusy(busy); };
    connect(&timer1_, &QTimer::timeout, this, &TForm1::Timer1Timer);
    timer1_.start(1000);
}

// Defined here because the header only forward-declares the two dialogs, and their unique_ptr
// members need the complete types to delete them.
TForm1::~TForm1() = default;

void TForm1::buildLayout() {
    auto* client = new TClient(this);
    setCentralWidget(client);
    resize(1020, 1161);

    auto* label = new QLabel("Landscape", client);
    label->setGeometry(8, 8, 185, 16);
    comboBox3_ = new QComboBox(client);
    comboBox3_->setGeometry(8, 26, 185, 24);
    connect(comboBox3_, &QComboBox::textActivated, this, &TForm1::ComboBox3Change);

    auto* layersLabel = new QLabel("View/Modify", client);
    layersLabel->setGeometry(8, 100, 185, 16);
    checkListBox1_ = new QListWidget(client);
    checkListBox1_->setGeometry(8, 120, 185, 106);
    // The items are made and unticked before itemChanged is connected below, so updateLayers never
    // runs on a half-filled list, where item(row) would be null.
    for (const char* layer : kLayers) {
        auto* item = new QListWidgetItem(layer, checkListBox1_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // One option panel at a time, all at the same place; the tool panels plug in here.
    optionPanels_ = new QStackedWidget(client);
    optionPanels_->setGeometry(8, 232, 185, 400);
    for (int i = 0; i < 6; ++i)
        optionPanels_->addWidget(new QWidget(optionPanels_));
    connect(checkListBox1_, &QListWidget::currentRowChanged, this, [this](int row) {
        optionPanels_->setCurrentIndex(row);
        CheckListBox1Click();
    });
    connect(checkListBox1_, &QListWidget::itemChanged, this, &TForm1::CheckListBox1ClickCheck);

    paintBox1_ = new TMapPaintBox(client);
    paintBox1_->setGeometry(200, 24, 820, 1093);
    // Anchored to all four edges: the view grows with the window.
    client->onResize = [this](QSize size) {
        // With a client width of 1020 the map gets 1020 - 200 = 820 pixels. The lower bound of 1
        // keeps a very small window from giving a negative size.
        paintBox1_->setGeometry(200, 24, std::max(1, size.width() - 200),
                                std::max(1, size.height() - 24));
    };
    renderer_.Show = [this](const QImage& image) { paintBox1_->SetImage(image); };
    paintBox1_->onPaint = [this] { FormPaint(); };
    connect(paintBox1_, &TMapPaintBox::resized, this, &TForm1::FormResize);
    // The last panel reaches to the right edge, so the object count is never cut.
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        panels_[i] = new QLabel(this);
        const bool last = i + 1 == panels_.size();
        if (last)
            panels_[i]->setMinimumWidth(kPanelWidths[i]);
        else
            panels_[i]->setFixedWidth(kPanelWidths[i]);
        statusBar()->addWidget(panels_[i], last ? 1 : 0);
    }
    buildToolPanels(client);
}

// Must run after the option panels, the layer list, the map and the status panels exist, since the
// host takes their pointers.
void TForm1::buildToolPanels(QWidget* client) {
    TToolPanelHost host;
    host.client = client;
    host.optionPanels = optionPanels_;
    host.layerList = checkListBox1_;
    host.map = paintBox1_;
    host.status = panels_;
    host.catalogue = &catalogue_;
    host.settings = &settings_.Ini();
    host.renderer = &renderer_;
    host.messages = services_.messages;
    // Given as a function rather than a pointer, because landscape_ is replaced with each opening
    // and would otherwise go stale in the panels.
    host.landscape = [this] { return landscape_.get(); };
    host.installFolder = [this] { return installFolder_; };
    host.chosenLandscape = [this] { return comboBox3_->currentText(); };
    host.programFolder = services_.executableDir;
    host.startProgram = services_.startProgram;
    toolPanels_ = std::make_unique<TToolPanels>(std::move(host));
    connect(this, &TForm1::documentListsRefill, toolPanels_.get(),
            &TToolPanels::DocumentListsRefill);
    connect(toolPanels_.get(), &TToolPanels::patchPopupRequested, this,
            &TForm1::patchPopupRequested);
    connect(toolPanels_.get(), &TToolPanels::calibrationPopupRequested, this,
            &TForm1::calibrationPopupRequested);
    // The pop-up commands act at the last mouse position over the map.
    const auto lastMousePos = [this] {
        const TPointI p = toolPanels_->Input().LastMousePos;
        return QPoint(p.x, p.y);
    };
    // The tool panels' signal is passed on as the window's own signal, and the window itself
    // answers it here. The mouse position is read when the signal arrives.
    connect(this, &TForm1::patchPopupRequested, this,
            [this, lastMousePos](QPoint global) { PopupPatchMenu(global, lastMousePos()); });
    connect(this, &TForm1::calibrationPopupRequested, this,
            [this, lastMousePos](QPoint global) { PopupCalibrationMenu(global, lastMousePos()); });
    AttachAirportListMenu(toolPanels_->AirportList());
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Show events come again later, for example after the window was hidden; start-up must not run
    // twice.
    if (shown_)
        return;
    shown_ = true;
    // Start-up may close the window; let the show finish first.
    QTimer::singleShot(0, this, &TForm1::FormShow);
}

// Stores the exit code and closes from the event loop, so the rest of FormShow still runs to its
// end first.
void TForm1::closeAfterStartUp(int exitCode) {
    exitCode_ = exitCode;
    QTimer::singleShot(0, this, &QWidget::close);
}

void TForm1::FormShow() {
    // Fixes the decimal point for the C number functions. Qt may have taken over the user's
    // locale, where 122.80 could be expected as 122,80.
    std::setlocale(LC_NUMERIC, "C");
    const std::string caption = KorvelCaption();
    setWindowTitle(QString::fromStdString(caption));

    const bool hashMode = !services_.arguments.isEmpty() && services_.arguments[0] == "-hash";
    const TKorvelInstall install = FindKorvelInstall();
    installFolder_ = install.InstallFolder;
    if (hashMode) {
        // Nobody is there to press OK: the job reports where hashMessages says.
        const std::string name =
            services_.arguments.size() > 1 ? services_.arguments[1].toStdString() : "";
        closeAfterStartUp(RunHashMode(install, name, caption, *services_.hashMessages));
    } else if (install.KeyOpened && !install.Valid) {
        // Reached when the registry key opened but its installation is not valid. Without a key
        // the program carries on.
        services_.messages->show(kMissingInstallMessage, caption, platform::Buttons::Ok,
                                 platform::Severity::Error);
        closeAfterStartUp(1);
    }

    comboBox3_->clear();
    for (const std::string& name : ListLandscapeNames(installFolder_))
        comboBox3_->addItem(QString::fromStdString(name));
    // Adding the first item to an empty combo box makes it current, so the selection is cleared to
    // show that nothing is open. None of this opens a landscape, as textActivated fires on user
    // choice alone.
    comboBox3_->setCurrentIndex(-1);

    TViewSwitches switches = settings_.ReadSwitches();
    renderer_.Switches = switches;
    showViewSwitches(switches);
    maxTextureSize_ = settings_.ReadMaxTextureSize();
    toolPanels_->StartUp();
    // When this changes the current row, it shows the first option panel and sets the layer flags
    // through CheckListBox1Click.
    checkListBox1_->setCurrentRow(0);
}

void TForm1::ComboBox3Change(const QString& name) {
    if (progress_->Running())
        return; // the chooser is off while an operation runs; never free its document
    if (!mayCloseLandscape()) {
        // The open landscape stays, and so does its name in the list.
        comboBox3_->setCurrentIndex(
            comboBox3_->findText(QString::fromStdString(landscape_->Settings.ChosenLandscape)));
        return;
    }
    // The old document goes before openLandscape refills catalogue_, because it holds a pointer to
    // that catalogue.
    landscape_.reset();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<std::string> unreadableModels;
    // Any failure leaves no document; its reason goes to stderr and, once the hourglass is
    // gone, to a warning box.
    std::string failure;
    try {
        openLandscape(name.toStdString(), unreadableModels);
    } catch (const std::exception& error) {
        failure = "Landscape " + name.toStdString() + " could not be opened: " + error.what();
    } catch (...) {
        failure = "Landscape " + name.toStdString() + " could not be opened.";
    }
    QApplication::restoreOverrideCursor();
    if (!failure.empty()) {
        landscape_.reset();
        comboBox3_->setCurrentIndex(-1); // no landscape is open
        showNoLandscape();
    }
    // Sent before any box opens: a box runs its own event loop, and by then the lists must no
    // longer show the freed landscape.
    emit documentListsRefill(landscape_.get());
    if (!failure.empty()) {
        std::cerr << failure << '\n';
        services_.messages->show(failure, "Warning", platform::Buttons::Ok,
                                 platform::Severity::Warning);
    }
    // Independent of failure: if the catalogue loads with unreadable models and the document then
    // fails to open, both boxes appear, one after the other.
    if (!unreadableModels.empty()) {
        std::string text = "These object models could not be read; objects of their types have "
                           "no size on the map:";
        for (const std::string& file : unreadableModels)
            text += "\r\n" + file;
        services_.messages->show(text, "Warning", platform::Buttons::Ok,
                                 platform::Severity::Warning);
    }
}

void TForm1::showNoLandscape() {
    // As before any landscape was chosen: no map, no position or object count, no object types.
    paintBox1_->SetImage(QImage());
    for (QLabel* panel : panels_)
        panel->clear();
    // Assigned in place, so the pointers to catalogue_ that the tool panels hold stay valid.
    catalogue_ = TObjectCatalogue();
}

void TForm1::openLandscape(const std::string& name, std::vector<std::string>& unreadableModels) {
    CreateLandscapeFolders(name);
    // Ends in a delimiter; empty (no registry key) reads Landscapes/ under the current folder.
    const std::string& installFolder = installFolder_;
    // The placed objects take their bounds and colours from the catalogue: load it first.
    catalogue_ = LoadObjectTypes(installFolder, name, settings_.Ini(), &unreadableModels);
    const TViewSwitches& switches = renderer_.Switches; // the View menu's marks
    TLandscapeSettings settings;
    settings.MaxTextureSize = maxTextureSize_;
    settings.DrawTextures = switches.DrawTextures;
    settings.DrawLowResForestMap = switches.DrawLowResForestMap;
    settings.InstallFolder = installFolder;
    settings.ChosenLandscape = name;
    settings.ProgramFolder = services_.executableDir;
    // At least 1 in each direction, so the view never starts with an empty size.
    settings.ViewWidth = std::max(1, paintBox1_->width());
    settings.ViewHeight = std::max(1, paintBox1_->height());
    TLandscapeServices services;
    services.Messages = services_.messages;
    services.Progress = progress_.get();
    services.Catalogue = &catalogue_;
    services.AirportDialog = airportProperties_.get();
    services.Renderer = &renderer_;
    landscape_ = std::make_unique<TLandscape>(LandscapeDocumentPath(installFolder, name), settings,
                                              services); // draws the view
}

void TForm1::CreateLandscapeFolders(const std::string& name) {
    ::CreateLandscapeFolders(installFolder_, name);
    // Relative paths of the landscape commands (the converter, generic files) start here.
    std::error_code error;
    // The current folder belongs to the whole process, so relative paths everywhere follow it. The
    // error_code form is used so that the exception below can carry its own text.
    std::filesystem::current_path(services_.executableDir, error);
    if (error)
        throw std::filesystem::filesystem_error("cannot make the program's folder current",
                                                services_.executableDir, error);
}

// The count is polled once a second instead of being reported on each edit. Panel 8 is the last
// one, and without a landscape it is left alone.
void TForm1::Timer1Timer() {
    if (landscape_ && landscape_->Objects)
        panels_[8]->setText(QString("ObjCount: %1").arg(landscape_->Objects->Count()));
}

// The setting and the renderer's mark change even with no landscape open, so the next one opens
// with them. Two switches are also copied into the document's own settings, whose textures or
// forest maps are then loaded again.
void TForm1::ViewSwitchClick(ViewSwitch which, bool checked) {
    settings_.WriteSwitch(which, checked);
    SwitchField(renderer_.Switches, which) = checked;
    if (!landscape_)
        return;
    try {
        if (which == ViewSwitch::DrawTextures) {
            landscape_->Settings.DrawTextures = checked;
            landscape_->LoadTextures(false);
        } else if (which == ViewSwitch::DrawLowResForestMap) {
            landscape_->Settings.DrawLowResForestMap = checked;
            landscape_->LoadForestMaps(false);
        }
    } catch (const std::exception& error) {
        // A failed load is told but not undone: the switch keeps its new state, and the map is
        // still drawn below.
        services_.messages->error(error.what());
    }
    landscape_->Draw();
}

void TForm1::CheckListBox1Click() {
    updateLayers();
}

void TForm1::CheckListBox1ClickCheck() {
    updateLayers();
}

void TForm1::updateLayers() {
    // A layer shows when it is ticked or when its panel is the one showing.
    const auto shows = [this](int row) {
        const QListWidgetItem* item = checkListBox1_->item(row);
        return item->checkState() == Qt::Checked || checkListBox1_->currentRow() == row;
    };
    // With row 1 current and row 5 ticked, the height map and the airports show and the other four
    // are off.
    TMapLayers& layers = renderer_.Layers;
    layers.GroundObjects = shows(0);
    layers.HeightMap = shows(1);
    layers.CalibrationPoints = shows(2);
    layers.ForestMaps = shows(3);
    layers.AlbedoMap = shows(4);
    layers.Airports = shows(5);
    if (landscape_)
        landscape_->Draw();
}

void TForm1::FormPaint() {
    if (!landscape_)
        return;
    // No box opens inside a paint: what the drawing warns about shows after it.
    landscape_->HoldWarnings();
    landscape_->Draw();
    std::vector<std::string> warnings = landscape_->ReleaseWarnings();
    if (!warnings.empty())
        QTimer::singleShot(0, this, [this, landscape = landscape_.get(), warnings] {
            // The timer fires after the paint, when the landscape may have been closed or
            // replaced. The captured pointer is compared and never followed, so warnings of a
            // landscape that is gone are dropped.
            if (landscape_.get() == landscape)
                landscape_->ShowWarnings(warnings);
        });
}

// The new bitmap has undefined pixels until it is drawn. TMapPaintBox::resizeEvent clears fresh_
// beforehand, so the next paint asks for a drawing at the new size unless another image is set
// first.
void TForm1::FormResize() {
    if (landscape_)
        landscape_->ViewBitmap =
            QImage(paintBox1_->size().expandedTo(QSize(1, 1)), TLandscape::kViewFormat);
}

void TForm1::About1Click() {
    services_.messages->show(windowTitle().toStdString() + "\n\rTarvik developers, 2026", "About",
                             platform::Buttons::Ok, platform::Severity::Information);
}

// Operations run while events are still handled, so the controls that could change or free the
// document are switched off. ComboBox3Change and closeEvent also test Running themselves.
void TForm1::setBusy(bool busy) {
    comboBox3_->setEnabled(!busy);
    menuBar()->setEnabled(!busy);
    paintBox1_->setEnabled(!busy);
    checkListBox1_->setEnabled(!busy);
}

bool TForm1::mayCloseLandscape() {
    if (!landscape_ || !landscape_->HasUnsavedChanges())
        return true;
    const std::string text = "Save changes to " + landscape_->Settings.ChosenLandscape + "?";
    switch (services_.messages->show(text, "Confirm", platform::Buttons::YesNoCancel,
                                     platform::Severity::Confirmation)) {
    case platform::Answer::Yes:
        return saveLandscape();
    case platform::Answer::No:
        return true;
    // Every answer other than Yes or No counts as Cancel and keeps the landscape open.
    default:
        return false;
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    // An operation in progress works on the document; the program ends only without one.
    if (progress_->Running() || !mayCloseLandscape()) {
        event->ignore();
        return;
    }
    // Written once the close is certain; a refused close has already returned above.
    settings_.WriteMaxTextureSizeAtClose(maxTextureSize_);
    QMainWindow::closeEvent(event);
}
