/*
 * Declares a Qt main window whose user actions arrive at public handlers, so code can call them
 * directly as well as through the controls. The check and the report reach the widgets through two
 * interfaces, ICheckUi and IReportView; both are private bases, so only the class itself can pass
 * the window on under those types. Widget pointers are public, while the language, counters and
 * lines live in the report object that the window holds. Outside services come in as one struct at
 * construction.
 */
#pragma once

#include <QMainWindow>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "landscape_checking/core/Clock.h"
#include "landscape_checking/core/Report.h"
#include "landscape_checking/core/Settings.h"
#include "landscape_checking/core/Verification.h"

// Widget classes appear here only as pointers, so declarations are enough. A source file that
// calls their members has to include the Qt header itself, as Form1Texts.cpp does.
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class IMessages;
class IFileChoice;
} // namespace platform

namespace checking {

// What the window is given rather than finding itself, so tests can substitute each part.
struct TForm1Services {
    std::string settingsPath;  // the settings file
    // Because the separator is part of the value, a file name can be appended directly.
    std::string executableDir; // with a trailing separator
    // This and the three below are plain pointers: copying the struct copies addresses, not
    // objects. What they point to must stay alive for as long as the window uses it.
    const IClock* clock = nullptr;
    platform::IMessages* messages = nullptr;
    platform::IFileChoice* files = nullptr;
    IChecks* checks = nullptr;
};

// The checker's main window: options, landscape list, text report, tree, ghost list.
class TForm1 : public QMainWindow, private IReportView, private ICheckUi {
    Q_OBJECT
public:
    explicit TForm1(const TForm1Services& services, QWidget* parent = nullptr);
    ~TForm1() override;

    // Language routines and the flag buttons.
    void French();
    void English();
    // Read from the report rather than kept in a second field, so the window and the report cannot
    // disagree on the language.
    Lang lang() const { return report_.lang(); }

    // Handlers of the controls, run as a user's action runs them.
    void LoadClick();
    void VerifClick();
    void RadioGroup1Click(int item);
    void CheckGroup1Exit();
    void Options2ItemClick(int item);
    void Options2Click();
    void FixGhostsChange();
    void LevelDetailClick(int item);
    void DirectoryEdit1Change();
    void EffClick();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn6Click();
    void BitBtn5Click();
    void GhostCHGBTClick();
    void Timer1Timer();
    void Timer2Timer();

    // Read access for the window's own checks and tests of its rules.
    const TReport& report() const { return report_; }
    // Chosen on a non-const window. It gives the live report, not a copy, so changes made through
    // it act on what the window holds.
    TReport& report() { return report_; }
    const TCheckState& checkState() const { return state_; }
    // A reference into the window: copy it if the value is needed after the folder changes or the
    // window is gone.
    const std::string& installFolder() const { return installFolder_; }
    const std::string& baseDir() const { return baseDir_; }
    int typeVerif() const { return typeVerif_; }
    int nivDetail() const { return nivDetail_; }
    bool expertMode() const { return expertMode_; }
    bool running() const { return running_; }

    // Widgets start out null, and applyLanguage dereferences them without a test, so they must be
    // created before the first call of French or English.
    QLabel* TitleLabel = nullptr;
    QLabel* versionsc = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* DirectoryEdit1 = nullptr;
    QToolButton* browse = nullptr;
    QProgressBar* BarCount = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    // Position carries the meaning, as applyLanguage labels them: 0 basic, 1 developer, 2
    // selection.
    std::array<QRadioButton*, 3> typeItems{};
    QGroupBox* CheckGroup1 = nullptr;
    // In label order: airports, scenery objects, autogen objects, all objects, usage.
    std::array<QCheckBox*, scopeCount> scopeItems{};
    QGroupBox* Options2 = nullptr;
    // 0 tree, 1 hexa, 2 errors.
    std::array<QCheckBox*, 3> optionItems{};
    QGroupBox* LevelDetail = nullptr;
    std::array<QRadioButton*, 3> detailItems{};
    QToolButton* FR = nullptr;
    QToolButton* EN = nullptr;
    QLabel* ledFR = nullptr;
    QLabel* ledEN = nullptr;
    // Tabs are addressed by position when texts are set: 0 landscape list, 1 text report, 2 tree,
    // 3 ghosts. Moving a page means changing those numbers too.
    QTabWidget* PageRapport = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabArbre = nullptr;
    QWidget* TabSheet3 = nullptr;
    QPushButton* Load = nullptr;
    QPushButton* verifier = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTreeWidget* ListScenes = nullptr;
    QCheckBox* FixGhosts = nullptr;
    QCheckBox* CheckArbre = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QTreeWidget* ListGhosts = nullptr;
    QPushButton* GhostCHGBT = nullptr;
    QLabel* LabelGhosts = nullptr;
    QPushButton* SaveText1 = nullptr;
    QPushButton* SaveText = nullptr;
    QPushButton* PP = nullptr;
    QPushButton* BitBtn6 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    // Counter values and titles, text tab [0] and tree tab [1].
    std::array<std::array<QLabel*, counterCount>, 2> counterLabels{};
    std::array<std::array<QLabel*, counterCount>, 2> counterTitles{};
    // applyLanguage writes [0] with the installation folder, [1] with a fixed text and [2] with
    // the language code.
    std::array<QLabel*, 5> statusPanels{};
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

    bool ghostTabVisible() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    QWidget* buildOptions();
    QWidget* buildListTab();
    QWidget* buildReportTab();
    QWidget* buildTreeTab();
    QWidget* buildGhostTab();
    QWidget* buildCounters(Tab tab);
    void FormCreate();
    // Common body of French and English. It also passes the language to the settings, so it needs
    // settings_ as well as the widgets.
    void applyLanguage(Lang lang);
    void setGhostVisibility(bool switchVisible, bool tabVisible);
    void applyType(int type);
    std::array<bool, scopeCount> scopes() const;
    TRunOptions runOptions() const;
    void setRunning(bool running);
    void trackFocus(QWidget* old, QWidget* now);

    // IReportView
    void lineAppended(const std::string& line) override;
    void linesCleared() override;
    // The caption is a view that owns no text, so anything kept beyond the call has to be copied.
    void nodeAdded(int index, int parent, std::string_view caption) override;
    void nodeImageChanged(int index, int image) override;
    void nodeHidden(int index) override;
    void treeCleared() override;
    // The tab is given apart from the counter because the two tabs can show different values: a
    // missing airport model counts on the tree tab only.
    void labelChanged(Counter c, Tab tab, int value) override;
    // ICheckUi
    void processEvents() override;
    void setBusy(bool busy) override;
    void showPage(Page page) override;
    void showBar(bool visible) override;
    void setBar(int percent) override;
    void startElapsed(const QDateTime& start) override;
    void stopElapsed() override;
    void ghostListChanged() override;
    void enableGhostRepair(bool enabled) override;
    void setGhostLabel(const std::string& text) override;

    // Members are built in declaration order, whatever an initialiser list says, so being first
    // lets the later ones be made from the services.
    TForm1Services services_;
    std::unique_ptr<TPelloraSettings> settings_;
    TReport report_;
    TCheckState state_;
    // Plain pointers: clearing the vector deletes no tree item.
    std::vector<QTreeWidgetItem*> treeItems_;
    int memoLines_ = 1;
    QButtonGroup* typeGroup_ = nullptr;
    QButtonGroup* detailGroup_ = nullptr;
    // Shown in status panel 0 as text made by applyLanguage, so a later change is not visible
    // until that panel is set again.
    std::string installFolder_;
    std::string baseDir_;
    bool expertMode_ = false;
    bool debugGhosts_ = false;
    int typeVerif_ = TypeBasic;
    int nivDetail_ = DetailMinimum;
    QDateTime startTime_;
    bool running_ = false;
    bool busy_ = false;
    bool ghostRepairEnabled_ = false;
};

} // namespace checking
