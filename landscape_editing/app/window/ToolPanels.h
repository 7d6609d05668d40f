#pragma once

#include "landscape_editing/core/MapInput.h"
#include "landscape_editing/core/MapInputLandscape.h"

#include <QObject>
#include <QPoint>
#include <QRegion>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPainter;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QWidget;
class TLandscape;
class TLandscapeMapRenderer;
class TMapPaintBox;
class TObjectCatalogue;
namespace platform {
class IMessages;
class TIniFile;
} // namespace platform

// Starts program with arguments without waiting; false when it could not be started.
using TProgramStarter =
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;

// What the tool panels use of the main window.
struct TToolPanelHost {
    QWidget* client = nullptr;              // the left column's parent: ToolBar2 goes there
    QStackedWidget* optionPanels = nullptr; // one page per layer, filled by the panels
    QListWidget* layerList = nullptr;
    TMapPaintBox* map = nullptr;
    std::array<QLabel*, 9> status{};
    TObjectCatalogue* catalogue = nullptr;
    platform::TIniFile* settings = nullptr; // Settings.ini: [ObjectColors]
    TLandscapeMapRenderer* renderer = nullptr;
    platform::IMessages* messages = nullptr;
    std::function<TLandscape*()> landscape;
    std::function<std::string()> installFolder;
    std::function<QString()> chosenLandscape; // the landscape chooser's text
    std::string programFolder;                // where ystren lies
    TProgramStarter startProgram;
};

// The left column's tools: the main tool bar, the option panel of each layer with its buttons,
// sliders, lists and check boxes, and the map view's mouse and key input, which goes through
// a TMapInput to the open document.
class TToolPanels : public QObject {
    Q_OBJECT
public:
    explicit TToolPanels(TToolPanelHost host, QObject* parent = nullptr);
    ~TToolPanels() override;

    // Start-up: the sliders' fields and labels from their positions, the input state cleared.
    void StartUp();
    // After every landscape open, failed or not: the lists and the object chooser refill; with
    // no landscape they empty and every tool is released.
    void DocumentListsRefill(TLandscape* landscape);

    void RefreshSelectedObjectData();
    void ReleaseToolButtons();
    void RefreshCalibrationList();
    void RefreshAirportList();
    // Opens the model fileName ("<type>.c3d") of the chosen landscape in ystren.
    void ViewObject(const std::string& fileName);

    TMapInput& Input() { return input_; }
    QToolButton* MainToolButton(TMainTool tool) const;
    QToolButton* ObjectToolButton(TObjectTool tool) const;
    QToolButton* ForestButton(TForestLayer layer) const;
    QToolButton* FlattenButton() const { return flatten_; }
    QSlider* Slider(TSlider slider) const { return sliders_.at(slider); }
    QLabel* SliderCaption(TSlider slider) const { return labels_.at(slider); }
    QComboBox* ObjectChooser() const { return objectChooser_; }
    QComboBox* ColorBox() const { return colorBox_; }
    QListWidget* CalibrationList() const { return calibrationList_; }
    QListWidget* AirportList() const { return airportList_; }

    // The map view's ring, drawn over the map image.
    void PaintRing(QPainter& painter) const;

signals:
    void patchPopupRequested(QPoint global);
    void calibrationPopupRequested(QPoint global);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMainToolBar();
    QWidget* buildObjectsPanel();
    QWidget* buildHeightPanel();
    QWidget* buildCalibrationPanel();
    QWidget* buildForestPanel();
    QWidget* buildAlbedoPanel();
    QWidget* buildAirportsPanel();
    QSlider* addSlider(QWidget* parent, TSlider slider, int min, int max, int position);
    void sliderMoved(TSlider slider, int position);
    void setSliderQuietly(TSlider slider, int position);

    void mainToolClick(TMainTool tool, bool down);
    void objectToolClick(TObjectTool tool, bool down);
    void forestToolClick(TForestLayer layer, bool down);
    void flattenToolClick(bool down);
    void objectChooserChange(int index);
    void colorBoxChange(int index);
    void airportDisplayChange();
    // Brings the buttons, sub-panels, cursor and ring in line with the input's tool state.
    void showToolState();
    void showInputResults(const TCursorRing& ringBefore);
    // The document the input works on follows the window's open landscape; opened: one was
    // opened just now.
    void syncDocument(bool opened = false);
    void redraw();
    // Runs a document call; a failure is shown, as the window shows any.
    void guarded(const std::function<void()>& call);
    // The same for map input: the document's warnings wait until the call is done.
    void heldGuarded(const std::function<void()>& call);
    QString chosenType() const;

    TToolPanelHost host_;
    TMapInput input_;
    std::unique_ptr<TLandscapeMapDocument> document_;
    TLandscape* documentOf_ = nullptr;

    std::array<QToolButton*, 3> mainTools_{};   // select, move, pan
    std::array<QToolButton*, 3> objectTools_{}; // single, brush, eraser
    std::array<QWidget*, 3> objectSubPanels_{};
    QToolButton* forestS_ = nullptr;
    QToolButton* forestB_ = nullptr;
    QWidget* forestSubPanel_ = nullptr;
    QToolButton* flatten_ = nullptr;
    QWidget* flattenSubPanel_ = nullptr;
    std::map<TSlider, QSlider*> sliders_;
    std::map<TSlider, QLabel*> labels_;
    QCheckBox* randomDirection_ = nullptr;
    QSpinBox* altitude_ = nullptr;
    QComboBox* objectChooser_ = nullptr;
    QComboBox* colorBox_ = nullptr;
    QListWidget* calibrationList_ = nullptr;
    QListWidget* airportList_ = nullptr;
    QCheckBox* drawNames_ = nullptr;
    QCheckBox* drawSurfaces_ = nullptr;
    QCheckBox* drawObjects_ = nullptr;
};
