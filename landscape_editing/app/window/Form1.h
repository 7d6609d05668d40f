#pragma once

#include "landscape_editing/app/window/ToolPanels.h"
#include "landscape_editing/core/KorvelMenus.h"
#include "landscape_editing/core/KorvelSettings.h"
#include "landscape_editing/core/LandscapeMapRenderer.h"
#include "landscape_editing/core/ObjectTypes.h"
#include "platform/FileChoice.h"
#include "platform/Messages.h"
#include "platform/qt/ProgressBarForm.h"

#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <QRegion>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class TAirportPropertiesForm;
class TEnterPositionForm;
class QListWidget;
class QLabel;
class QMenu;
class QStackedWidget;

// The map view: shows the off-screen map image the document draws and reports resizes. Each
// paint first asks onPaint to draw a fresh image, unless one was set since the last paint.
class TMapPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TMapPaintBox(QWidget* parent = nullptr);
    // Shows image; outside a paint it schedules one.
    void SetImage(const QImage& image);
    const QImage& Image() const { return image_; }

    std::function<void()> onPaint;
    // Drawn over the image on every paint (the cursor ring).
    std::function<void(QPainter&)> onOverlay;
    // Repaints region for the overlay alone: the map image is kept, not drawn anew.
    void RepaintOverlay(const QRegion& region);

signals:
    void resized(QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage image_;
    bool painting_ = false;
    bool fresh_ = false; // an image was set since the last paint
    QRegion overlayOnly_;
};

// What the window needs from outside: the messages of start-up and the arguments.
struct TForm1Services {
    QStringList arguments;     // the command line without the program name
    std::string settingsPath;  // Settings.ini
    std::string executableDir; // made the current folder after a landscape's folders exist
    platform::IMessages* messages = nullptr;     // boxes of the window
    platform::IMessages* hashMessages = nullptr; // where -hash reports: nobody is at the screen
    TProgramStarter startProgram;                // starts ystren; null: a detached process
    platform::IFileChoice* fileChoice = nullptr; // "New landscape"; null: the window's own dialog
};

// The main window of the landscape editor.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(TForm1Services services);
    ~TForm1() override;

    // The start-up sequence; runs once, when the window is first shown.
    void FormShow();
    void ComboBox3Change(const QString& name);
    // Creates the missing folders of landscape name, then makes the executable's folder the
    // current one (throws std::filesystem::filesystem_error when it cannot).
    void CreateLandscapeFolders(const std::string& name);
    void Timer1Timer();
    void About1Click();
    void FormPaint();
    // A View menu switch was toggled: written at once, read by the map from now on.
    void ViewSwitchClick(ViewSwitch which, bool checked);
    // The layer list's current item or a tick changed: the map shows the layers anew.
    void CheckListBox1Click();
    void CheckListBox1ClickCheck();
    void FormResize();

    int ExitCode() const { return exitCode_; }
    const std::string& InstallFolder() const { return installFolder_; }
    std::int32_t MaxTextureSize() const { return maxTextureSize_; }
    QComboBox* LandscapeChooser() const { return comboBox3_; }
    QListWidget* LayerList() const { return checkListBox1_; }
    QLabel* StatusPanel(int index) const { return panels_.at(index); }
    platform::qt::TProgressBarForm& ProgressBarForm() { return *progress_; }
    TEnterPositionForm& EnterPositionForm() { return *enterPosition_; }
    TAirportPropertiesForm& AirportPropertiesForm() { return *airportProperties_; }
    QMenu* ViewMenu() const { return viewMenu_; }
    bool LandscapeOpen() const { return landscape_ != nullptr; }
    TLandscape* Landscape() const { return landscape_.get(); }
    TMapPaintBox* MapView() const { return paintBox1_; }

    // The tool panels and map input.
    TToolPanels& ToolPanels() { return *toolPanels_; }
    QListWidget* AirportList() const { return toolPanels_->AirportList(); }
    // ---- Menu commands (Form1Commands.cpp) ----
    // Runs a command of the menus; those that need a landscape do nothing without one. The
    // pop-up commands take their place or airport from the Popup* calls below.
    void RunCommand(KorvelCommand command);
    void Newlandscape1Click();
    void Savelandscape1Click();
    void SaveLandscape2Click();
    void Checkformissingfiles1Click();
    void Checkformissingc3dfiles1Click();
    // mapPos: the last mouse position over the map when the pop-up opened.
    void PopupCalibrationMenu(QPoint global, QPoint mapPos);
    void PopupPatchMenu(QPoint global, QPoint mapPos);
    void Add1Click(QPoint mapPos);
    void MenuItem1Click(QPoint mapPos);
    void Export225mOBJtoTR3f1Click(QPoint mapPos);
    // Gives list the airport pop-up menu, opened by a right click or PopupAirportMenu; its
    // items take the list's selected row (-1: none) as index.
    QMenu* AttachAirportListMenu(QListWidget* list);
    void PopupAirportMenu(QListWidget* list, QPoint global);
    void Add2Click();
    void Delete1Click(int index);
    void Generategenericfiles1Click(int index);
    void Properties1Click(int index);
    QMenu* FileMenu() const { return fileMenu_; }
    QMenu* ToolsMenu() const { return toolsMenu_; }
    QMenu* CalibrationMenu() const { return calibrationMenu_; }
    QMenu* PatchMenu() const { return patchMenu_; }

signals:
    // A right press with the select or move tool: the patch export pop-up at global.
    void patchPopupRequested(QPoint global);
    // A right press while "Calibration points" is the current layer: its pop-up at global.
    void calibrationPopupRequested(QPoint global);
    // Choosing a landscape ends here, after an open and after a failed one: the calibration
    // point and airport lists of the tool panels refill from landscape, or empty when it is null.
    void documentListsRefill(TLandscape* landscape);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildLayout();
    void setBusy(bool busy);
    void closeAfterStartUp(int exitCode);
    // Before the open landscape is closed: with unsaved edits, asks whether to save them first.
    // False when the landscape is to stay open (Cancel, or a save that failed).
    bool mayCloseLandscape();
    // Saves as Ctrl+S does; false when a file could not be written.
    bool saveLandscape(bool backup = false);
    // Opens landscape name; the catalogue's model files that could not be read are added to
    // unreadableModels.
    void openLandscape(const std::string& name, std::vector<std::string>& unreadableModels);
    // After an opening failed: the map, the status bar and the object types of the freed
    // landscape go; the tool panels follow with the refill.
    void showNoLandscape();
    void updateLayers();
    void buildToolPanels(QWidget* client);
    // Menu commands (Form1Commands.cpp).
    QMenu* fillMenu(QMenu* menu, const TKorvelMenu& data);
    void showViewSwitches(const TViewSwitches& switches);
    void runGuarded(const std::function<void()>& operation);
    QMenu* calibrationMenu_ = nullptr;
    QMenu* patchMenu_ = nullptr;
    QPoint popupMapPos_;
    int popupAirportIndex_ = -1;

    TForm1Services services_;
    TKorvelSettings settings_;
    std::string installFolder_;
    std::int32_t maxTextureSize_ = 128;
    int exitCode_ = 0;
    bool shown_ = false;

    QComboBox* comboBox3_ = nullptr;
    QListWidget* checkListBox1_ = nullptr;
    QStackedWidget* optionPanels_ = nullptr;
    TMapPaintBox* paintBox1_ = nullptr;
    std::array<QLabel*, 9> panels_{};
    QMenu* fileMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* toolsMenu_ = nullptr;
    QTimer timer1_;
    std::unique_ptr<TEnterPositionForm> enterPosition_;
    std::unique_ptr<TAirportPropertiesForm> airportProperties_;
    std::unique_ptr<platform::qt::TProgressBarForm> progress_;
    TLandscapeMapRenderer renderer_;
    TObjectCatalogue catalogue_;
    std::unique_ptr<TLandscape> landscape_;   // after the dialogs and renderer it refers to
    std::unique_ptr<TToolPanels> toolPanels_; // drops its view of landscape_ first
};
