#pragma once

#include "model_editing/core/EditorPanel.h"
#include "model_editing/core/Plane.h"
#include "platform/FileChoice.h"
#include "platform/Messages.h"
#include "platform/qt/ProgressBarForm.h"

#include <QMainWindow>
#include <QPoint>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class TModelView;
class TObjectGridWidget;
class TReplaceTexturesPathForm;

namespace gfx {
class OutputWindow;
}

// What the window needs from outside: the arguments, the message boxes and the file dialogs.
struct TForm1Services {
    QStringList arguments; // the command line without the program name
    platform::IMessages* messages = nullptr;
    platform::IFileChoice* files = nullptr;
};

// The main window of the model editor: the object grid, the 3-D view with its mouse camera,
// the menus, and the model it shows.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Reads the install folder from the registry; when it is missing says so and the window
    // must not be shown (StartFailed).
    explicit TForm1(TForm1Services services);
    ~TForm1() override;

    bool StartFailed() const { return startFailed_; }
    // Maximised, or at the design size when the second argument is exactly "/fullscreen".
    void ShowAsCommandLineSays();
    // Opens the file the command line names; runs once, when the window is first shown.
    void FormShow();

    // Each frees the shown model, loads another and shows its grid; "Load failed." (or the
    // reason a load raised) when it does not load, after which no model is shown.
    bool LoadObjList(std::vector<std::string>& Files, bool Blender);
    bool LoadX(const std::string& FileName);
    bool LoadC3D(const std::string& FileName);
    // The cockpit model <file>IE.c3d beside the instrument file, seen from the seat of the
    // plane's data file, with the instruments of the plane's installed instrument file; the
    // list names the sections of FileName itself.
    void LoadGAU(const std::string& FileName);

    // One frame: asks the view to draw (DrawFrame runs in its paint).
    void Timer1Timer();
    void DrawFrame();
    void RenderScene();
    // Draws a frame now and gives what the view shows.
    QImage GrabFrame();

    void FillObjectGrid(bool SetWidths);
    void StringGrid1CellEdited(int Row, int Column);
    // Enter in the grid: Typed is the text of the cell's open editor, null when none was open
    // (the cell's own text is taken).
    void StringGrid1KeyDown(bool Shift, const QString* Typed = nullptr);

    // Menu commands.
    void OpenObjClick(bool Blender);
    void OpenXClick();
    void OpenC3DClick();
    void OpenGAUClick();
    void OpenCMTClick();
    void SavetoC3D1Click();
    void SavetoC3Dx1Click();
    void SavetoOBJ1Click();
    void Replacetexturepaths1Click();
    void Autoaddplanepaths1Click();
    void Sortobjects1Click();
    void Sortobjectsbyrenderorder1Click();
    void BatchconvertC3DtoOBJ1Click();
    void Optimizecloud1Click();
    void Rearseat1Click();
    void SaveGAU1Click();

    // The instrument tools: the list, the placement buttons and the shown values.
    void SelectGauge(const std::string& Section);
    void ShowGaugeValues();
    void ReadSeatPosition();
    void ComboBox1Change();
    void PlacementButtonClick(int Index);

    // The 3-D view's mouse and buttons.
    void Panel1MouseDown(Qt::MouseButton Button, QPoint At);
    void Panel1MouseMove(QPoint At);
    void Panel1MouseUp();
    void Panel1Hover(bool Over);
    void Panel1DblClick();
    void FormMouseWheel(int Delta);
    void Button9Click();
    void Button18Click();

    const std::string& InstallFolder() const { return installFolder_; }
    TPlane* Plane() const { return plane_.get(); }
    const std::string& ModelFileName() const { return modelFileName_; }
    TViewState& ViewState() { return view_; }
    TObjectGridWidget* ObjectGrid() const { return grid_; }
    bool GridShown() const;
    // The 3-D view; null when the platform gives no OpenGL 3.3 context, and NoView() holds
    // the note in its place.
    TModelView* View() const { return panel1_; }
    QLabel* NoView() const { return noView_; }
    QWidget* Panel2() const { return panel2_; }
    TEditorPanel* InstrumentPanel() const { return instrumentPanel_.get(); }
    TGauge* SelectedGauge() const { return selectedGauge_; }
    const std::string& PlaneName() const { return planeName_; }
    QComboBox* ComboBox1() const { return comboBox1_; }
    // Edit1 to Edit5.
    QLineEdit* Edit(int Number) const { return edits_.at(std::size_t(Number - 1)); }
    // The menu item of this caption, or null.
    QAction* MenuItem(const QString& Caption) const;
    QTimer& Timer1() { return timer1_; }
    TReplaceTexturesPathForm& ReplaceTexturesPathForm() { return *replaceForm_; }
    platform::qt::TProgressBarForm& ProgressBarForm() { return *progress_; }
    bool PlaneMode() const { return planeMode_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildLayout();
    void buildInstrumentTools();
    void startDevice();
    void stopDevice();
    bool modelReady() const;
    // "Save to C3D" and "Save to C3Dx": the save dialog preset with the model's name.
    void saveC3D(bool scramble);
    // The save dialogs' name: the model file's with this extension, or the shown model's when
    // there is no model file name; empty when neither is known.
    std::string savePreset(const char* extension) const;
    void showGrid(bool shown);
    bool rearSeat() const;
    // Frees the model and its instruments and loads another model with load; on failure no
    // model stays and the reason is shown.
    bool loadPlane(const std::function<bool(TPlane&)>& load);
    // loadPlane, then the steps after a load in the object view.
    bool openModel(const std::function<bool(TPlane&)>& load, const QString& caption,
                   const std::string& modelFile);
    // Runs a command; what it raises is shown in a message box instead of leaving the event.
    void guarded(const std::function<void()>& command);
    void setBusy(bool busy);

    TForm1Services services_;
    std::string installFolder_;
    bool planeMode_ = false;
    bool startFailed_ = false;
    bool shown_ = false;
    std::unique_ptr<TPlane> plane_;
    std::unique_ptr<TEditorPanel> instrumentPanel_;
    TGauge* selectedGauge_ = nullptr; // a gauge of instrumentPanel_
    std::string planeName_;
    std::string modelFileName_;
    std::string captionFile_; // the file the caption shows (the first of an OBJ list)
    TViewState view_;
    bool rotateDrag_ = false, zoomDrag_ = false, mouseOverView_ = false;
    QPoint lastMousePos_{-1, -1};
    bool fillingGrid_ = false;

    QWidget* panel2_ = nullptr;
    QComboBox* comboBox1_ = nullptr;
    std::array<QLineEdit*, 5> edits_{};
    bool fillingList_ = false;
    TObjectGridWidget* grid_ = nullptr;
    QSplitter* splitter_ = nullptr;
    TModelView* panel1_ = nullptr;
    QLabel* noView_ = nullptr;
    QPushButton* button9_ = nullptr;
    QPushButton* button18_ = nullptr;
    std::map<QString, QAction*> menuItems_;
    QTimer timer1_;
    std::unique_ptr<gfx::OutputWindow> output_;
    std::unique_ptr<TReplaceTexturesPathForm> replaceForm_;
    std::unique_ptr<platform::qt::TProgressBarForm> progress_;
};
