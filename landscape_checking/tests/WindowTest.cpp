#include "landscape_checking/app/window/Form1.h"

#include "Fixtures.h"
#include "platform/tests/OrdinaryUser.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>

using namespace checking;
using fixtures::Tree;

namespace {

struct HookedChecks : IChecks {
    std::function<void(TCheckRun&)> onBasic;
    std::vector<std::string> basicScenes; // the names the Basic check was given
    void basicCheck(TCheckRun& run, const std::string& scene) override {
        basicScenes.push_back(scene);
        if (onBasic)
            onBasic(run);
    }
};

// A window on a private install: bin/ holds the executable's settings, base/ the landscapes.
class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "landscape_checking_tests";
            static char* argv[] = {name, nullptr};
            // Destroyed when the tests end, before the exit handlers tear down what it uses.
            struct AppEnvironment : ::testing::Environment {
                std::unique_ptr<QApplication> app;
                void TearDown() override { app.reset(); }
            };
            auto* env = new AppEnvironment;
            env->app = std::make_unique<QApplication>(argc, argv);
            ::testing::AddGlobalTestEnvironment(env);
        }
    }

    void SetUp() override {
        exeDir = tree.folder("bin") + "/";
        tree.file("base/Landscapes/Sample/Sample.trn");
        tree.folder("base/Landscapes/Bare");
    }

    std::unique_ptr<TForm1> open(const std::string& settingsText = "") {
        if (!settingsText.empty())
            tree.file("bin/pellora.ini", settingsText);
        TForm1Services s;
        s.settingsPath = tree.path("bin/pellora.ini");
        s.executableDir = exeDir;
        s.clock = &clock;
        s.messages = &messages;
        s.files = &files;
        s.checks = &checks;
        return std::make_unique<TForm1>(s);
    }

    std::string settingsFile() const { return tree.read("bin/pellora.ini"); }

    Tree tree;
    fixtures::RegistryHome registry;
    std::string exeDir;
    fixtures::FakeClock clock;
    fixtures::RecordingMessages messages;
    fixtures::StubFileChoice files;
    HookedChecks checks;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(WindowTest, FirstRunStartsInEnglishOnBasic) {
    auto w = open();
    EXPECT_EQ(w->lang(), Lang::English);
    EXPECT_EQ(w->installFolder(), exeDir); // no registry key: the executable's folder
    EXPECT_EQ(w->baseDir(), exeDir);
    EXPECT_EQ(w->DirectoryEdit1->text().toStdString(), exeDir);
    EXPECT_TRUE(w->typeItems[0]->isChecked());
    EXPECT_EQ(w->typeItems[2]->text(), "Selection");
    EXPECT_FALSE(w->verifier->isEnabled());
    EXPECT_TRUE(w->LevelDetail->isEnabled());
    EXPECT_FALSE(w->CheckGroup1->isEnabled());
    EXPECT_FALSE(w->Options2->isEnabled());
    EXPECT_TRUE(w->scopeItems[0]->isChecked());
    for (int i = 1; i < scopeCount; ++i)
        EXPECT_FALSE(w->scopeItems[i]->isChecked());
    EXPECT_TRUE(w->optionItems[0]->isChecked());
    EXPECT_FALSE(w->optionItems[1]->isChecked());
    EXPECT_TRUE(w->detailItems[0]->isChecked());
    EXPECT_EQ(w->nivDetail(), DetailMinimum);
    EXPECT_EQ(w->geometry().topLeft(), QPoint(10, 10));
    EXPECT_EQ(w->geometry().height(), 908);
    EXPECT_EQ(w->TitleLabel->text(), "Pellora");
    EXPECT_EQ(w->versionsc->text(), "v3.2.10");
    EXPECT_EQ(w->statusPanels[0]->text().toStdString(), "Tarvik Install Directory: " + exeDir);
    EXPECT_EQ(w->statusPanels[2]->text(), "EN");
    EXPECT_EQ(w->statusPanels[4]->text(), "09:30");
    EXPECT_FALSE(w->ghostTabVisible());
    EXPECT_FALSE(w->FixGhosts->isVisibleTo(w.get()));
    EXPECT_EQ(w->PageRapport->currentWidget(), w->TabSheet1);

    const std::string ini = settingsFile();
    EXPECT_TRUE(contains(ini, "lang=EN")) << ini;
    EXPECT_TRUE(contains(ini, "[Repertoire]")) << ini;
    EXPECT_TRUE(contains(ini, "Courant=" + exeDir)) << ini;
}

TEST_F(WindowTest, InstallFolderFromTheRegistryAndExpertTitle) {
    const std::string install = tree.folder("Tarvik") + "/";
    registry.write("[Software\\Tarvik3]\nInstallDir=" + install + "\n");
    auto w = open("[settings]\nExpert=1\nlang=FR\n");
    EXPECT_EQ(w->installFolder(), install);
    EXPECT_EQ(QDir::currentPath().toStdString() + "/", install);
    EXPECT_EQ(w->TitleLabel->text(), "Pellora*");
    EXPECT_EQ(w->statusPanels[0]->text().toStdString(),
              "Répertoire installation Tarvik: " + install);
}

TEST_F(WindowTest, DeveloperTypeWaitsForAListing) {
    auto w = open("[settings]\nType=2\n[Repertoire]\nCourant=" + tree.path("base") + "\n");
    EXPECT_TRUE(w->typeItems[1]->isChecked());
    EXPECT_TRUE(w->CheckGroup1->isEnabled());
    EXPECT_FALSE(w->verifier->isEnabled()); // setting the base folder cleared the list
    w->LoadClick();
    ASSERT_EQ(w->ListScenes->topLevelItemCount(), 2);
    EXPECT_EQ(w->ListScenes->topLevelItem(1)->text(1), "Sample");
    EXPECT_EQ(w->ListScenes->topLevelItem(1)->text(4), "OK");
    EXPECT_TRUE(w->verifier->isEnabled());

    // A new base folder empties the list and disables the check until the next listing.
    w->DirectoryEdit1->setText(QString::fromStdString(tree.path("elsewhere")));
    EXPECT_EQ(w->ListScenes->topLevelItemCount(), 0);
    EXPECT_FALSE(w->verifier->isEnabled());
    EXPECT_TRUE(contains(settingsFile(), "Courant=" + tree.path("elsewhere")));
    w->LoadClick(); // nothing found: the button stays as it was
    EXPECT_FALSE(w->verifier->isEnabled());
}

// The rows go into the list in one insertion: a list that takes its rows one by one lays itself
// out again after each, which grows with the square of the number of landscapes.
TEST_F(WindowTest, LoadFillsTheListInOnePass) {
    tree.file("base/Landscapes/Third/Third.ini", "[General]\nVersion=3\n");
    auto w = open("[Repertoire]\nCourant=" + tree.path("base") + "\n");
    w->show();
    std::vector<int> inserted;
    QObject::connect(
        w->ListScenes->model(), &QAbstractItemModel::rowsInserted,
        [&](const QModelIndex&, int first, int last) { inserted.push_back(last - first + 1); });
    for (int load = 0; load < 2; ++load) {
        inserted.clear();
        if (load == 1) // a tick of the earlier listing
            w->ListScenes->topLevelItem(0)->setCheckState(0, Qt::Checked);
        w->Load->click();
        EXPECT_EQ(inserted, std::vector<int>{3}) << "load " << load;
        ASSERT_EQ(w->ListScenes->topLevelItemCount(), 3);
        const char* names[] = {"Bare", "Sample", "Third"};
        for (int i = 0; i < 3; ++i) {
            const QTreeWidgetItem* item = w->ListScenes->topLevelItem(i);
            EXPECT_EQ(item->text(1), names[i]);
            EXPECT_EQ(item->checkState(0), Qt::Unchecked); // a new listing starts unticked
        }
        EXPECT_EQ(w->ListScenes->topLevelItem(2)->text(2), "3");
        EXPECT_EQ(w->ProgressBar1->value(), 3);
        EXPECT_EQ(w->ProgressBar1->maximum(), 3);
    }
}

// The listing hands the window its events; a second click on Load meanwhile is not taken, so
// the rows are not listed twice.
TEST_F(WindowTest, LoadTakesNoSecondClickWhileListing) {
    auto w = open("[Repertoire]\nCourant=" + tree.path("base") + "\n");
    w->show();
    bool tried = false;
    QTimer::singleShot(0, w.get(), [&] {
        tried = true;
        EXPECT_FALSE(w->Load->isEnabled());
        EXPECT_FALSE(w->DirectoryEdit1->isEnabled());
        EXPECT_FALSE(w->browse->isEnabled());
        w->Load->click();
    });
    w->Load->click();
    EXPECT_TRUE(tried);
    EXPECT_EQ(w->ListScenes->topLevelItemCount(), 2);
    for (QWidget* c : {static_cast<QWidget*>(w->Load), static_cast<QWidget*>(w->DirectoryEdit1),
                       static_cast<QWidget*>(w->browse)})
        EXPECT_TRUE(c->isEnabled());
}

// Space ticks and unticks the current row, whichever of its cells is current: a click on a
// row's name makes that cell current.
TEST_F(WindowTest, SpaceTicksTheCurrentRow) {
    auto w = open("[Repertoire]\nCourant=" + tree.path("base") + "\n");
    w->show();
    w->LoadClick();
    ASSERT_EQ(w->ListScenes->topLevelItemCount(), 2);
    w->ListScenes->setFocus();
    for (int column : {1, 0, 10}) {
        QTreeWidgetItem* item = w->ListScenes->topLevelItem(1);
        w->ListScenes->setCurrentItem(item, column);
        QTest::keyClick(w->ListScenes, Qt::Key_Space);
        EXPECT_EQ(item->checkState(0), Qt::Checked) << "column " << column;
        EXPECT_EQ(w->ListScenes->topLevelItem(0)->checkState(0), Qt::Unchecked);
        QTest::keyClick(w->ListScenes, Qt::Key_Space);
        EXPECT_EQ(item->checkState(0), Qt::Unchecked) << "column " << column;
    }
    // A ticked row is what the check runs on.
    w->ListScenes->setCurrentItem(w->ListScenes->topLevelItem(1), 1);
    QTest::keyClick(w->ListScenes, Qt::Key_Space);
    w->verifier->click();
    EXPECT_TRUE(w->Memo1->toPlainText().contains("Selected Scenery : Sample"));
    EXPECT_FALSE(w->Memo1->toPlainText().contains("Selected Scenery : Bare"));
}

// A landscape folder named in Windows-1252 is shown in UTF-8 and checked by the name it has on
// disk, not by the text of its row.
TEST_F(WindowTest, Cp1252LandscapeIsShownReadablyAndCheckedByItsStoredName) {
    tree.file("base/Landscapes/Caf\xE9/Caf\xE9.trn");
    auto w = open("[Repertoire]\nCourant=" + tree.path("base") + "\n");
    w->LoadClick();
    ASSERT_EQ(w->ListScenes->topLevelItemCount(), 3);
    QTreeWidgetItem* row = w->ListScenes->topLevelItem(1);
    EXPECT_EQ(row->text(1), "Café");
    EXPECT_EQ(row->text(4), "OK");
    row->setCheckState(0, Qt::Checked);
    w->verifier->click();
    EXPECT_EQ(checks.basicScenes, std::vector<std::string>{"Caf\xE9"});
    EXPECT_TRUE(w->Memo1->toPlainText().contains("Selected Scenery : Café"));
}

TEST_F(WindowTest, OutOfRangeDetailShowsAndUsesStandard) {
    auto w = open("[Settings]\nnivdetailobj=5\n[settings]\nType=7\n");
    EXPECT_TRUE(w->detailItems[1]->isChecked());
    EXPECT_EQ(w->nivDetail(), DetailStandard);
    EXPECT_TRUE(w->typeItems[0]->isChecked());
    EXPECT_EQ(w->typeVerif(), TypeBasic);
}

TEST_F(WindowTest, GhostSwitchAndTabRules) {
    auto w = open("[settings]\nType=2\n");
    auto& hexa = *w->optionItems[1];
    auto& errors = *w->optionItems[2];
    auto& autogen = *w->scopeItems[ScopeAutogen];
    auto visible = [&] {
        return std::make_pair(w->FixGhosts->isVisibleTo(w.get()), w->ghostTabVisible());
    };
    using P = std::pair<bool, bool>;

    hexa.setChecked(true);
    errors.setChecked(true);
    w->Options2ItemClick(2); // rule A: no Autogen scope and no Selection run yet
    EXPECT_EQ(visible(), P(false, false));
    autogen.setChecked(true);
    w->Options2ItemClick(2);
    EXPECT_EQ(visible(), P(true, true));

    errors.setChecked(false);
    w->Options2ItemClick(2);
    EXPECT_EQ(visible(), P(false, false));
    w->CheckGroup1Exit(); // rule B looks at Autogen and Hexa only
    EXPECT_EQ(visible(), P(true, true));
    w->Options2Click(); // rule C: the tab goes, the switch stays
    EXPECT_EQ(visible(), P(true, false));

    w->FixGhosts->setChecked(true);
    EXPECT_TRUE(w->ghostTabVisible());
    w->FixGhosts->setChecked(false);
    EXPECT_FALSE(w->ghostTabVisible());

    w->CheckGroup1Exit();
    w->RadioGroup1Click(0); // Basic hides both
    EXPECT_EQ(visible(), P(false, false));
    EXPECT_FALSE(w->Options2->isEnabled());
    EXPECT_TRUE(contains(settingsFile(), "Type=1"));
    EXPECT_TRUE(contains(settingsFile(), "Autogen=1"));
}

TEST_F(WindowTest, LanguageSwitchKeepsStates) {
    auto w = open("[Repertoire]\nCourant=" + tree.path("base") + "\n");
    w->LoadClick();
    ASSERT_EQ(w->ListScenes->topLevelItemCount(), 2);
    EXPECT_EQ(w->ListScenes->topLevelItem(0)->text(4), "Missing");

    // Basic: options disabled, yet their checks and the scope checks survive the switch.
    w->optionItems[1]->setChecked(true);
    w->scopeItems[3]->setChecked(true);
    w->French();
    EXPECT_EQ(w->lang(), Lang::French);
    EXPECT_FALSE(w->Options2->isEnabled());
    EXPECT_TRUE(w->optionItems[0]->isChecked());
    EXPECT_TRUE(w->optionItems[1]->isChecked());
    EXPECT_FALSE(w->optionItems[2]->isChecked());
    EXPECT_TRUE(w->scopeItems[0]->isChecked());
    EXPECT_TRUE(w->scopeItems[3]->isChecked());
    EXPECT_EQ(w->scopeItems[3]->text(), "Tous les objets");
    EXPECT_EQ(w->statusPanels[2]->text(), "FR");
    EXPECT_TRUE(w->ledFR->isVisibleTo(w.get()));
    EXPECT_FALSE(w->ledEN->isVisibleTo(w.get()));
    EXPECT_EQ(w->ListScenes->headerItem()->text(1), "Nom de la scène");
    EXPECT_EQ(w->ListScenes->topLevelItem(0)->text(4), "Missing"); // rows are not rewritten
    EXPECT_TRUE(contains(settingsFile(), "lang=FR"));

    w->RadioGroup1Click(2);
    w->English();
    EXPECT_TRUE(w->typeItems[2]->isChecked());
    EXPECT_EQ(w->typeItems[2]->text(), "Selection");
    EXPECT_TRUE(w->Options2->isEnabled());
    EXPECT_FALSE(w->CheckGroup1->isEnabled());
    EXPECT_TRUE(contains(settingsFile(), "lang=EN"));
}

TEST_F(WindowTest, ResetButtonsClearTheirLabels) {
    auto w = open();
    auto raiseAll = [&] {
        for (int i = 0; i < counterCount; ++i)
            w->report().raise(static_cast<Counter>(i), true);
    };
    auto texts = [&](int tab) {
        QStringList out;
        for (auto* l : w->counterLabels[tab])
            out << l->text();
        return out.join(",");
    };
    raiseAll();
    EXPECT_EQ(texts(0), "1,1,1,1,1,1,1,1");
    EXPECT_EQ(texts(1), "1,1,1,1,1,1,1,1");
    w->BitBtn6->click();
    EXPECT_EQ(texts(0), "0,0,0,0,0,0,0,0");
    EXPECT_EQ(texts(1), "1,1,1,1,1,1,0,0");

    w->report().addRoot("kept");
    w->optionItems[0]->setChecked(false);
    w->BitBtn5->click();
    EXPECT_EQ(texts(1), "0,0,0,0,0,0,0,0");
    EXPECT_EQ(w->TreeView1->topLevelItemCount(), 1); // no Tree option: the tree stays
    w->optionItems[0]->setChecked(true);
    w->BitBtn5->click();
    EXPECT_EQ(w->TreeView1->topLevelItemCount(), 0);

    raiseAll();
    w->report().write("line");
    w->SaveText1->click();
    EXPECT_EQ(texts(0), "0,0,0,0,0,0,0,0");
    EXPECT_EQ(texts(1), "1,1,1,1,1,1,0,0");
    EXPECT_TRUE(w->Memo1->toPlainText().isEmpty());
}

TEST_F(WindowTest, RunDisablesItsInputsAndDrivesTheTimers) {
    auto w = open("[Repertoire]\nCourant=" + tree.path("base") + "\n");
    w->LoadClick();
    w->ListScenes->topLevelItem(1)->setCheckState(0, Qt::Checked);
    bool called = false;
    checks.onBasic = [&](TCheckRun& run) {
        called = true;
        EXPECT_TRUE(w->running());
        for (QWidget* c :
             {static_cast<QWidget*>(w->Load), static_cast<QWidget*>(w->verifier),
              static_cast<QWidget*>(w->DirectoryEdit1), static_cast<QWidget*>(w->ListScenes)})
            EXPECT_FALSE(c->isEnabled());
        EXPECT_TRUE(w->Timer1->isActive());
        clock.time = clock.time.addSecs(3725);
        w->Timer1Timer();
        EXPECT_EQ(w->statusPanels[3]->text(), "01:02:05");
        // The run keeps the options it started with.
        w->detailItems[2]->click();
        EXPECT_EQ(run.options.detail, DetailMinimum);
    };
    w->verifier->click();
    EXPECT_TRUE(called);
    EXPECT_FALSE(w->running());
    EXPECT_TRUE(w->Load->isEnabled());
    EXPECT_TRUE(w->verifier->isEnabled());
    EXPECT_TRUE(w->ListScenes->isEnabled());
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_EQ(w->statusPanels[3]->text(), "01:02:05"); // the last elapsed time stays
    EXPECT_TRUE(w->Timer2->isActive());
    w->Timer2Timer();
    EXPECT_EQ(w->statusPanels[4]->text(), "10:32:05");
    EXPECT_TRUE(w->Memo1->toPlainText().contains("Selected Scenery : Sample"));
    EXPECT_EQ(w->PageRapport->currentWidget(), w->TabSheet2);
}

// A long check hands the window its events every few milliseconds of its clock: the memo
// repaints, a timer fires and a close request is seen (and refused while the run holds the
// report), all before the check ends.
TEST_F(WindowTest, LongCheckStillHandsTheWindowItsEvents) {
    auto w = open("[Repertoire]\nCourant=" + tree.path("base") + "\n");
    w->show();
    w->LoadClick();
    w->ListScenes->topLevelItem(1)->setCheckState(0, Qt::Checked);
    QCoreApplication::processEvents();

    struct Seen : QObject {
        int paints = 0, closes = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            paints += e->type() == QEvent::Paint;
            closes += e->type() == QEvent::Close;
            return false;
        }
    } seen;
    w->installEventFilter(&seen);
    w->Memo1->viewport()->installEventFilter(&seen);

    int records = 0;
    checks.onBasic = [&](TCheckRun& run) {
        bool fired = false;
        QTimer::singleShot(0, w.get(), [&] { fired = true; });
        QCoreApplication::postEvent(w.get(), new QCloseEvent);
        w->Memo1->viewport()->update();
        for (; records < 10000 && !(fired && seen.paints > 0 && seen.closes > 0); ++records) {
            clock.time = clock.time.addMSecs(1);
            run.ui.processEvents();
        }
        EXPECT_TRUE(fired);
        EXPECT_GT(seen.paints, 0);
        EXPECT_EQ(seen.closes, 1);
        EXPECT_TRUE(w->isVisible());
    };
    w->verifier->click();
    EXPECT_LE(records, 2 * eventIntervalMs); // within a couple of intervals, not at the end
    EXPECT_TRUE(w->close());                 // the run over, closing works again
}

TEST_F(WindowTest, SaveAndClipboard) {
    auto w = open();
    w->report().write("Périmètre : x");
    w->report().write("\r\nFile #3 : y");
    EXPECT_EQ(w->Memo1->toPlainText(), "\nPérimètre : x\n\nFile #3 : y");

    files.savePath = tree.path("out/report.txt");
    w->SaveText->click(); // the folder does not exist: an error, no file
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(contains(messages.shown[0].text, "report.txt"));

    tree.folder("out");
    w->SaveText->click();
    EXPECT_EQ(tree.read("out/report.txt"),
              "\r\nP\xC3\xA9rim\xC3\xA8tre : x\r\n\r\nFile #3 : y\r\n");
    files.savePath.reset();
    w->SaveText->click(); // cancelled: nothing happens
    EXPECT_EQ(messages.shown.size(), 1u);

    w->PP->click();
    EXPECT_EQ(QApplication::clipboard()->text(), w->Memo1->toPlainText());
}

TEST_F(WindowTest, GhostListingEnablesTheRepairEvenWhenEmpty) {
    auto w = open("[settings]\nType=2\n[scope]\naeroport=0\nAutogen=1\n[Repertoire]\nCourant=" +
                  tree.path("base") + "\n");
    w->LoadClick();
    w->ListScenes->topLevelItem(1)->setCheckState(0, Qt::Checked);
    w->FixGhosts->setChecked(true);
    EXPECT_FALSE(w->GhostCHGBT->isEnabled());
    w->verifier->click();
    EXPECT_TRUE(w->GhostCHGBT->isEnabled());
    EXPECT_EQ(w->LabelGhosts->text(), "0 ghosts files found");
    EXPECT_EQ(w->PageRapport->currentWidget(), w->TabSheet3);
}

// A settings file that cannot be written (a folder the user may not write) loses every choice:
// the user is told once, with the reason, and not at each change.
TEST_F(WindowTest, SettingsThatCannotBeSavedAreToldOnce) {
    std::filesystem::permissions(tree.path("bin"), std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_exec |
                                                       std::filesystem::perms::others_read |
                                                       std::filesystem::perms::others_exec);
    const platform::testing::AsOrdinaryUser asUser;
    auto w = open(); // the start writes the language and the base folder
    w->RadioGroup1Click(1);
    w->LevelDetailClick(2);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "The settings cannot be saved.\nCannot write \"" +
                                          tree.path("bin/pellora.ini") + "\". Permission denied");
}
