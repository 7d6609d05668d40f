// The main window's menus and the commands they run on the open landscape.
#include "landscape_editing/app/window/AirportPropertiesForm.h"
#include "landscape_editing/app/window/EnterPositionForm.h"
#include "landscape_editing/app/window/Form1.h"
#include "landscape_editing/core/LandscapeFileChecks.h"
#include "landscape_editing/core/NewLandscape.h"
#include "platform/Codepage.h"
#include "platform/Paths.h"
#include "platform/qt/QtFileChoice.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>

#include <cmath>
#include <filesystem>

namespace {

// Asked before the forest map and DDS texture exports; a refusal ends the command before the
// landscape is touched.
constexpr const char* kLongProcess = "This process can take up to an hour. Continue?";

// Decides which commands RunCommand lets through while no landscape is open. A command left out of
// the list falls to the default and is then dropped silently, so a new command that can work
// without a landscape has to be named here.
bool NeedsNoLandscape(KorvelCommand command) {
    switch (command) {
    case KorvelCommand::NewLandscape:
    case KorvelCommand::Exit:
    case KorvelCommand::ToggleViewSwitch:
    case KorvelCommand::About:
        return true;
    default:
        return false;
    }
}

} // namespace

// Turns the menu tables into Qt menus. A table entry that carries a command of its own becomes a
// plain item in the bar, the others become drop-down menus. Three of these are remembered by
// comparing their captions, so renaming "File", "View" or "Tools" in the table leaves the matching
// pointer unset, and showViewSwitches relies on viewMenu_.
void TForm1::buildMenus() {
    const std::vector<TKorvelMenu>& menus = KorvelMainMenu();
    for (const TKorvelMenu& data : menus) {
        if (data.Command) {
            // Copied out of the table entry, because the lambda runs long after this loop has
            // ended.
            const KorvelCommand command = *data.Command;
            menuBar()->addAction(QString::fromStdString(data.Caption), this,
                                 [this, command] { RunCommand(command); });
            continue;
        }
        QMenu* menu = fillMenu(menuBar()->addMenu(QString::fromStdString(data.Caption)), data);
        if (data.Caption == "File")
            fileMenu_ = menu;
        else if (data.Caption == "View")
            viewMenu_ = menu;
        else if (data.Caption == "Tools")
            toolsMenu_ = menu;
    }
    // The two popups hang on no menu bar entry. The window owns them, and they stay hidden until
    // PopupCalibrationMenu or PopupPatchMenu opens them.
    calibrationMenu_ = fillMenu(new QMenu(this), KorvelCalibrationPopup());
    patchMenu_ = fillMenu(new QMenu(this), KorvelPatchPopup());
}

// Adds one action per table item, in table order, plus separators, and returns the same menu so
// that calls can be nested. PopupAirportMenu depends on this order when it matches actions to
// items.
QMenu* TForm1::fillMenu(QMenu* menu, const TKorvelMenu& data) {
    for (const TKorvelMenuItem& item : data.Items) {
        QAction* action = menu->addAction(QString::fromStdString(item.Caption));
        // PortableText reads the shortcut in its fixed English form, such as "Ctrl+S", whatever
        // the language of the system.
        if (!item.Shortcut.empty())
            action->setShortcut(QKeySequence::fromString(QString::fromStdString(item.Shortcut),
                                                         QKeySequence::PortableText));
        if (item.Switch) {
            const ViewSwitch which = *item.Switch;
            action->setCheckable(true);
            // The switch's number travels with the action, so showViewSwitches can find out later
            // which switch a menu item stands for.
            action->setData(int(which));
            // The triggered signal follows a user's choice but not setChecked, so showViewSwitches
            // can set the marks without running ViewSwitchClick again.
            connect(action, &QAction::triggered, this,
                    [this, which](bool checked) { ViewSwitchClick(which, checked); });
        } else {
            const KorvelCommand command = item.Command;
            connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
        }
        if (item.SeparatorAfter)
            menu->addSeparator();
    }
    return menu;
}

// Brings the check marks of the View menu in line with the given switches. It works on a copy, so
// the caller's switches stay as they are, and it skips separators and plain commands, which carry
// no switch number.
void TForm1::showViewSwitches(const TViewSwitches& switches) {
    TViewSwitches marks = switches;
    for (QAction* action : viewMenu_->actions())
        if (action->isCheckable())
            action->setChecked(SwitchField(marks, ViewSwitch(action->data().toInt())));
}

// Errors of the document's operations reach the user as an error box, as nothing else does.
void TForm1::runGuarded(const std::function<void()>& operation) {
    // The operation runs to its end within this call, so a lambda may hold a plain landscape
    // pointer. What is thrown without deriving from std::exception is not caught here.
    try {
        operation();
    } catch (const std::exception& error) {
        services_.messages->error(error.what());
    }
}

void TForm1::RunCommand(KorvelCommand command) {
    // With no landscape open the command is dropped without a message. Past this line the pointer
    // below can be null only for the commands NeedsNoLandscape lists, and their cases do not use
    // it.
    if (!landscape_ && !NeedsNoLandscape(command))
        return;
    platform::IMessages& messages = *services_.messages;
    TLandscape* land = landscape_.get();
    switch (command) {
    case KorvelCommand::NewLandscape:
        return Newlandscape1Click();
    case KorvelCommand::SaveLandscape:
        return Savelandscape1Click();
    case KorvelCommand::SaveLandscapeWithBackups:
        return SaveLandscape2Click();
    case KorvelCommand::ExportMap:
        return runGuarded([land] { land->ExportMap(); });
    case KorvelCommand::ExportForestMaps:
        if (messages.confirm(kLongProcess, "Confirm"))
            runGuarded([land] { land->ExportForestMaps(); });
        return;
    case KorvelCommand::ExportThermalMap:
        return runGuarded([land] { land->ExportThermalMap(); });
    case KorvelCommand::ExportClippedAirspace:
        return runGuarded([land] { land->ExportClippedAirspace(); });
    case KorvelCommand::ExportTHA:
        return runGuarded([land] { land->ExportTHA(); });
    case KorvelCommand::ExportFHA:
        return runGuarded([land] { land->ExportFHA(); });
    case KorvelCommand::ExportOHA:
        return runGuarded([land] { land->ExportOHA(); });
    case KorvelCommand::ExportAHA:
        return runGuarded([land] { land->ExportAHA(); });
    // The two questions differ in effect: a no to the first cancels the export, while a no to the
    // second still runs it, with onlyMissing false.
    case KorvelCommand::ExportDDSTextures: {
        if (!messages.confirm(kLongProcess, "Confirm"))
            return;
        const bool onlyMissing =
            messages.confirm("Export only non-existing DDS textures?", "Confirm");
        return runGuarded([land, onlyMissing] { land->ExportDDSTextures(onlyMissing); });
    }
    case KorvelCommand::ExportTRNFromTR3:
        return runGuarded([land] { land->ExportTRNFromTR3(); });
    case KorvelCommand::ExportAllPatchOBJ:
        return runGuarded([land] { land->ExportAllPatchOBJ(); });
    case KorvelCommand::ImportTR3FromOBJ:
        return runGuarded([land] { land->ImportTR3FromOBJ(); });
    case KorvelCommand::ExportC3DFromOBJ:
        return runGuarded([land] { land->ExportC3DFromOBJ(); });
    case KorvelCommand::Exit:
        close();
        return;
    case KorvelCommand::ToggleViewSwitch:
        return; // the item's own check mark says which way: ViewSwitchClick
    case KorvelCommand::CheckMissingFiles:
        return Checkformissingfiles1Click();
    case KorvelCommand::CheckMissingC3DFiles:
        return Checkformissingc3dfiles1Click();
    case KorvelCommand::CheckAutogen:
        return runGuarded([land] { land->CheckAutogen(); });
    case KorvelCommand::ImportTDM:
        return runGuarded([land] { land->ImportTDM(); });
    case KorvelCommand::ImportTileTextures:
        return runGuarded([land] { land->ImportTileTextures(); });
    case KorvelCommand::ImportTileForestMaps:
        return runGuarded([land] { land->ImportTileForestMaps(); });
    case KorvelCommand::ExportHeightmapTextures:
        return runGuarded([land] { land->ExportHeightmapTextures(); });
    case KorvelCommand::ExportTerragenTiles:
        return runGuarded([land] { land->ExportTerragenTiles(); });
    case KorvelCommand::ExportRaw:
        return runGuarded([land] { land->ExportRaw(); });
    case KorvelCommand::ExportFieldMapTiles:
        return runGuarded([land] { land->ExportFieldMapTiles(); });
    case KorvelCommand::About:
        return About1Click();
    // The popup commands carry no position or row of their own. They act on what the Popup methods
    // stored when the menu was opened, which is why those must store before they show the menu.
    case KorvelCommand::AddCalibrationPoint:
        return Add1Click(popupMapPos_);
    case KorvelCommand::ExportPatchOBJ:
        return MenuItem1Click(popupMapPos_);
    case KorvelCommand::ImportPatchTR3f:
        return Export225mOBJtoTR3f1Click(popupMapPos_);
    case KorvelCommand::AddAirport:
        return Add2Click();
    case KorvelCommand::DeleteAirport:
        return Delete1Click(popupAirportIndex_);
    case KorvelCommand::UseGenericAirportFiles:
        return Generategenericfiles1Click(popupAirportIndex_);
    case KorvelCommand::AirportProperties:
        return Properties1Click(popupAirportIndex_);
    }
}

// Creates a landscape from a terrain file: choose the file, derive the name, refuse a name already
// in use, make the folders and copy the terrain, and only then enter the name in the chooser and
// switch to it. An early return leaves the chooser unchanged.
void TForm1::Newlandscape1Click() {
    platform::qt::QtFileChoice dialogs(this);
    // A file chooser supplied by the services takes precedence; otherwise the Qt dialog is used.
    platform::IFileChoice& choice = services_.fileChoice ? *services_.fileChoice : dialogs;
    const std::optional<std::string> chosen =
        choice.openFile("", installFolder_, "Tarvik terrain files (*.trn)");
    if (!chosen)
        return;
    platform::IMessages& messages = *services_.messages;
    const std::string name = LandscapeNameFromTerrainFile(*chosen);
    // An empty name is the sign that no landscape name could be taken from the chosen file.
    if (name.empty()) {
        messages.error("\"" + platform::paths::extractFileName(*chosen) +
                           "\" is not a terrain file (*.trn) whose name can name a landscape.",
                       "Error");
        return;
    }
    // Found in any letter case: such a folder would be taken for this landscape's.
    const std::string folder =
        platform::paths::join(platform::paths::join(installFolder_, "Landscapes"), name);
    // This test also protects the clean-up below: once it has passed, a folder found under this
    // name was made by this call, so removing it does not take an older landscape with it.
    if (platform::paths::resolveExisting(folder)) {
        messages.error("Landscape with that name already exists.", "Error");
        return;
    }
    try {
        // Both steps share one catch block, so folders made by the first are also removed when the
        // second fails.
        CreateLandscapeFolders(name);
        CopyNewLandscapeTerrain(*chosen, installFolder_, name);
    } catch (const std::exception& error) {
        // The folders were made just now for this landscape: a landscape without its terrain
        // would block the name from the next try.
        std::error_code ignored;
        // The error code overload keeps a failed removal from throwing, so the user still sees the
        // error that stopped the creation.
        if (const auto made = platform::paths::resolveExisting(folder))
            std::filesystem::remove_all(*made, ignored);
        messages.error(error.what(), "Error");
        return;
    }
    // The chooser stays sorted as it was filled: letter case aside.
    const QString entry = QString::fromStdString(name);
    // Finds the first row that does not sort before the new name. With "Alps" and "Jura" listed,
    // "harz" passes "Alps", stops at "Jura" and goes in at row 1. In an empty chooser the loop
    // does not run and the row is 0.
    int row = 0;
    while (row < comboBox3_->count() &&
           QString::compare(comboBox3_->itemText(row), entry, Qt::CaseInsensitive) < 0)
        ++row;
    comboBox3_->insertItem(row, entry);
    // The change handler is called directly afterwards; a row set from code does not emit the
    // box's activated signal.
    comboBox3_->setCurrentIndex(row);
    ComboBox3Change(entry);
}

void TForm1::Savelandscape1Click() {
    if (landscape_)
        saveLandscape();
}

// Saves the open landscape, with or without backups, and returns whether Save finished without an
// exception. It uses landscape_ unchecked, so callers test it first, as both menu handlers do.
bool TForm1::saveLandscape(bool backup) {
    // The save with backups shows neither the hourglass nor a message when it is done.
    if (!backup)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // The error text is held back until the cursor has been restored, so that no box opens under
    // the hourglass.
    std::string failure;
    try {
        landscape_->Save(backup);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // Qt stacks override cursors, so this restore has to pair with the one set above, after a
    // caught failure too.
    if (!backup)
        QApplication::restoreOverrideCursor();
    // Only a save that wrote every file is reported as done.
    if (failure.empty() && !backup)
        services_.messages->show("Landscape saved.", "Info", platform::Buttons::Ok,
                                 platform::Severity::Information);
    else if (!failure.empty())
        services_.messages->error("The landscape was not saved completely.\r\n" + failure, "Error");
    return failure.empty();
}

void TForm1::SaveLandscape2Click() {
    if (landscape_)
        saveLandscape(true);
}

// Gathers the missing files into one box, a line for each; an empty list gives the all-present
// message instead.
void TForm1::Checkformissingfiles1Click() {
    if (!landscape_)
        return;
    const std::vector<std::string> missing =
        MissingLandscapeFiles(installFolder_, landscape_->Settings.ChosenLandscape);
    std::string text;
    for (const std::string& line : missing)
        text += line + "\r\n";
    services_.messages->show(missing.empty() ? "All required files present." : text, "Info",
                             platform::Buttons::Ok, platform::Severity::Information);
}

// Reports each missing model in a box of its own, so three missing types mean three boxes in turn.
// Type names are kept in code page 1252 and are converted to UTF-8 for display.
void TForm1::Checkformissingc3dfiles1Click() {
    if (!landscape_ || !landscape_->Objects)
        return;
    const std::vector<std::string> missing = MissingObjectModels(
        *landscape_->Objects, installFolder_, landscape_->Settings.ChosenLandscape);
    for (const std::string& type : missing)
        services_.messages->info("File " + platform::codepage::cp1252ToUtf8(type) +
                                     ".c3d doesn't exist.",
                                 "Information");
    if (missing.empty())
        services_.messages->info("All c3d files present.", "Information");
}

// Takes the same click twice: in global coordinates to place the menu, and in map coordinates for
// the command. The popup call returns at once, so the map position has to wait in a member until
// an item is chosen.
void TForm1::PopupCalibrationMenu(QPoint global, QPoint mapPos) {
    popupMapPos_ = mapPos;
    calibrationMenu_->popup(global);
}

void TForm1::PopupPatchMenu(QPoint global, QPoint mapPos) {
    popupMapPos_ = mapPos;
    patchMenu_->popup(global);
}

// The dialog runs its own event loop, during which the landscape may be closed. That is why
// landscape_ is tested again after the dialog is accepted.
void TForm1::Add1Click(QPoint mapPos) {
    if (!landscape_ || enterPosition_->exec() != QDialog::Accepted || !landscape_)
        return;
    landscape_->AddCalibrationPoint(mapPos.x(), mapPos.y(), enterPosition_->Latitude,
                                    enterPosition_->Longitude);
    toolPanels_->RefreshCalibrationList();
}

namespace {
// The patch under a map position, each coordinate truncated toward zero.
QPoint PatchAt(const TLandscape& land, QPoint mapPos) {
    const TPointD world = land.ScreenToWorld(mapPos.x(), mapPos.y());
    // The side of a patch in world units. With a side of 1000, the world position (2500, -300)
    // lies in patch (2, 0): values just below zero fall into patch 0 as well, because of the
    // truncation.
    const double patch = double(land.Resolution) * TLandscape::kPatchPoints;
    return {int(std::trunc(world.x / patch)), int(std::trunc(world.y / patch))};
}
} // namespace

// Works out the patch under the stored click and exports it; an error of the export ends in a
// message box.
void TForm1::MenuItem1Click(QPoint mapPos) {
    if (!landscape_)
        return;
    const QPoint p = PatchAt(*landscape_, mapPos);
    runGuarded([this, p] { landscape_->ExportPatchOBJ(p.x(), p.y()); });
}

// Finds the patch exactly as MenuItem1Click does, so for the same click both commands work on the
// same patch.
void TForm1::Export225mOBJtoTR3f1Click(QPoint mapPos) {
    if (!landscape_)
        return;
    const QPoint p = PatchAt(*landscape_, mapPos);
    runGuarded([this, p] { landscape_->ImportTR3fFromOBJ(p.x(), p.y()); });
}

// Gives an airport list its context menu. The list owns the menu, and the object name set here is
// how PopupAirportMenu finds it again, so the two strings must stay equal. The menu is also the
// context of the connection, which therefore ends with it.
QMenu* TForm1::AttachAirportListMenu(QListWidget* list) {
    auto* menu = fillMenu(new QMenu(list), KorvelAirportPopup());
    menu->setObjectName("AirportListMenu");
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, menu, [this, list](QPoint pos) {
        // For a list widget the signal gives the position relative to its viewport, so the
        // viewport has to do the mapping to the screen.
        PopupAirportMenu(list, list->viewport()->mapToGlobal(pos));
    });
    return menu;
}

void TForm1::PopupAirportMenu(QListWidget* list, QPoint global) {
    auto* menu = list->findChild<QMenu*>("AirportListMenu", Qt::FindDirectChildrenOnly);
    if (!menu)
        return;
    // A list can have a current row that is not selected. Such a row does not count, and -1 is
    // stored for the commands instead.
    const int row = list->currentRow();
    const bool selected = row >= 0 && list->item(row)->isSelected();
    popupAirportIndex_ = selected ? row : -1;
    const std::vector<TKorvelMenuItem>& items = KorvelAirportPopup().Items;
    // Counts table items and skips separators. In a menu of item, separator, item, the last action
    // is the third in the menu but belongs to Items[1].
    int index = 0;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            action->setEnabled(!items[std::size_t(index++)].NeedsSelection || selected);
    menu->popup(global);
}

// Passes -1 where Properties1Click passes the row of an existing airport. The list is refilled
// however the editing ended.
void TForm1::Add2Click() {
    if (!landscape_)
        return;
    landscape_->EditAirport(-1);
    toolPanels_->RefreshAirportList();
}

// The list is refilled before drawing, because RefreshAirportList also resets the renderer's
// selected airport to -1; the map is then not drawn with the row of the deleted one.
void TForm1::Delete1Click(int index) {
    if (!landscape_)
        return;
    landscape_->DeleteAirport(index);
    toolPanels_->RefreshAirportList();
    landscape_->Draw();
}

// Needs no list refresh or redraw call of its own; an error from the landscape is shown by
// runGuarded.
void TForm1::Generategenericfiles1Click(int index) {
    if (landscape_)
        runGuarded([this, index] { landscape_->UseGenericAirportFiles(index); });
}

// Refills the list and then draws, in the same order as Delete1Click and for the same reason. The
// airport is no longer selected afterwards.
void TForm1::Properties1Click(int index) {
    if (!landscape_)
        return;
    landscape_->EditAirport(index);
    toolPanels_->RefreshAirportList();
    landscape_->Draw();
}
