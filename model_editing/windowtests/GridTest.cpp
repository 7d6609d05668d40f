// The object grid and the texture-path tools, driven through the widgets.
#include "WindowFixture.h"

#include "model_editing/app/window/ObjectGridWidget.h"
#include "model_editing/app/window/ReplaceTexturesPathForm.h"
#include "model_editing/core/ObjectGrid.h"
#include "platform/Numbers.h"
#include "platform/qt/tests/QtApp.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

namespace {

QString cell(const TForm1& form, int row, int column) {
    return form.ObjectGrid()->item(row, column)->text();
}

// Opens a cell's editor as a user does and replaces its text; null when no editor opened.
QLineEdit* startTyping(TForm1& form, int row, int column, const QString& text) {
    TObjectGridWidget* grid = form.ObjectGrid();
    grid->setFocus();
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
    QCoreApplication::processEvents();
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    if (editor)
        editor->setText(text);
    return editor;
}

// Types text into a cell as a user does: open its editor, replace the text, press Enter.
void type(TForm1& form, int row, int column, const QString& text, Qt::KeyboardModifiers keys = {}) {
    QLineEdit* editor = startTyping(form, row, column, text);
    ASSERT_NE(editor, nullptr) << "no cell editor";
    QTest::keyClick(editor, Qt::Key_Return, keys);
    QCoreApplication::processEvents();
}

TEST_F(YstrenWindowTest, EditedCellsReachTheModelAndVisitedOnesDoNot) {
    TForm1& form = openModel("Kestrel");
    ASSERT_NE(form.Plane(), nullptr);
    TDX11File& m = *form.Plane()->Model;
    EXPECT_EQ(cell(form, 0, GridName), "Fuselage");
    m.Objects[0].Material.SpecularStrength = 0.125f; // shows 0.13
    form.FillObjectGrid(false);

    // Moving through the cells writes nothing back.
    TObjectGridWidget* grid = form.ObjectGrid();
    grid->setFocus();
    for (int column = 0; column < GridColumnCount; ++column)
        grid->setCurrentCell(0, column);
    grid->setCurrentCell(1, GridSpec);
    EXPECT_EQ(m.Objects[0].Material.SpecularStrength, 0.125f);

    type(form, 0, GridSpec, "0,5");
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"You entered an invalid value."});
    EXPECT_EQ(m.Objects[0].Material.SpecularStrength, 0.125f);
    EXPECT_EQ(cell(form, 0, GridSpec), "0.13") << "the grid shows the model again";

    type(form, 1, GridAlpha, "0.4");
    EXPECT_FLOAT_EQ(m.Objects[1].Material.Color.A, 0.4f);
    EXPECT_TRUE(m.Objects[1].Transparent);
    EXPECT_TRUE(m.HasTransparent);
    EXPECT_EQ(cell(form, 1, GridAlpha), "0.40");

    type(form, 3, GridName, "Mast");
    EXPECT_EQ(m.Objects[3].Name, "Mast");
}

TEST_F(YstrenWindowTest, ShiftEnterCopiesTheCellToEveryObjectOfTheRowsTexture) {
    TForm1& form = openModel("Kestrel");
    TDX11File& m = *form.Plane()->Model;
    // Fuselage, Wing and Tail share the livery; Stand has no texture.
    type(form, 1, GridRed, "0.25", Qt::ShiftModifier);
    for (int i : {0, 1, 2})
        EXPECT_EQ(m.Objects[i].Material.Color.R, 0.25f) << m.Objects[i].Name;
    EXPECT_EQ(m.Objects[3].Material.Color.R, 0.25f);
    for (int i : {0, 2})
        EXPECT_EQ(cell(form, i, GridRed), "0.25");
    EXPECT_NE(m.Objects[4].Material.Color.R, 0.25f) << "the ground has a texture of its own";
    type(form, 0, GridGreen, "0.5");
    EXPECT_EQ(m.Objects[0].Material.Color.G, 0.5f);
    EXPECT_EQ(m.Objects[1].Material.Color.G, 1.0f) << "Enter alone writes its own row";
}

// A value the model cannot hold is refused whichever way the edit ends: no object takes it,
// and none takes the old value of the cell either.
TEST_F(YstrenWindowTest, RefusedValueChangesNoObjectWhateverEndsTheEdit) {
    TForm1& form = openModel("Kestrel");
    TDX11File& m = *form.Plane()->Model;
    TObjectGridWidget* grid = form.ObjectGrid();
    // Fuselage (0.40), Wing (0.50) and Tail (0.40) share the livery.
    const auto specs = [&m] {
        std::vector<float> out;
        for (const TDX11Object& o : m.Objects)
            out.push_back(o.Material.SpecularStrength);
        return out;
    };
    const std::vector<float> before = specs();
    ASSERT_NE(before[0], before[1]);
    const struct {
        const char* name;
        std::function<void(QLineEdit*)> end;
    } endings[] = {
        {"Enter", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Return); }},
        {"Shift+Enter",
         [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Return, Qt::ShiftModifier); }},
        {"keypad Shift+Enter",
         [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Enter, Qt::ShiftModifier); }},
        {"Tab", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Tab); }},
        {"a click on another cell",
         [grid](QLineEdit*) {
             const QRect cell = grid->visualRect(grid->model()->index(2, GridRed));
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
         }},
        {"the focus going to another field",
         [&form](QLineEdit* editor) {
             QLineEdit other(&form);
             other.show();
             other.setFocus();
             // Without a window manager the window may not be active, and then no focus
             // event is sent: the editor is told as it would be.
             QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
             QCoreApplication::sendEvent(editor, &out);
             QCoreApplication::processEvents();
         }},
    };
    for (const auto& ending : endings) {
        messages.clear();
        for (std::size_t i = 0; i < before.size(); ++i)
            m.Objects[i].Material.SpecularStrength = before[i];
        form.FillObjectGrid(false);
        QLineEdit* editor = startTyping(form, 0, GridSpec, "1e39");
        ASSERT_NE(editor, nullptr) << ending.name;
        ending.end(editor);
        QCoreApplication::processEvents();
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"You entered an invalid value."})
            << ending.name;
        EXPECT_EQ(specs(), before) << ending.name;
        for (int row : {0, 1, 2})
            EXPECT_EQ(cell(form, row, GridSpec).toStdString(),
                      platform::numbers::formatFixed(before[std::size_t(row)], 2))
                << ending.name << ", row " << row;
    }
}

// Other modellers' .mtl files are UTF-8: their texture names show as they are, and keep their
// bytes through edits of the rows that use them.
TEST_F(YstrenWindowTest, TextureNamesFromAUtf8MtlShowAsUtf8) {
    const std::string texture = "Stoffbez\xC3\xBCge.dds";
    scratch.write("Seat.mtl", "newmtl Cloth\nKd 1 1 1\nd 1\nmap_Kd " + texture + "\n");
    scratch.write("Seat.obj", "mtllib Seat.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n"
                              "o Seat\nusemtl Cloth\nf 1/1/1 2/1/1 3/1/1\n"
                              "o Back\nusemtl Cloth\nf 1/1/1 3/1/1 2/1/1\n");
    TForm1& form = start();
    std::vector<std::string> files{work("Seat.obj")};
    ASSERT_TRUE(form.LoadObjList(files, true));
    TDX11File& m = *form.Plane()->Model;
    for (int row : {0, 1})
        EXPECT_EQ(cell(form, row, GridTexture).toStdString(), texture);
    type(form, 0, GridRed, "0.25", Qt::ShiftModifier);
    for (int row : {0, 1}) {
        EXPECT_EQ(m.Objects[std::size_t(row)].Material.Color.R, 0.25f) << row;
        EXPECT_EQ(m.Objects[std::size_t(row)].Material.TextureName, texture) << row;
    }
    type(form, 1, GridTexture, "Sitzbez\xC3\xBCge.dds");
    EXPECT_EQ(m.Objects[1].Material.TextureName, "Sitzbez\xC3\xBCge.dds");
}

TEST_F(YstrenWindowTest, TexturePathToolsRewriteTheNames) {
    TForm1& form = openModel("Kestrel");
    TDX11File& m = *form.Plane()->Model;
    platform::testing::whenModalShown([](QWidget* dialog) {
        auto* d = qobject_cast<TReplaceTexturesPathForm*>(dialog);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Replace textures path");
        d->ReplaceEdit()->setText("MODELS\\kestrel");
        d->WithEdit()->setText("Planes\\Kestrel");
        QTest::keyClick(d->WithEdit(), Qt::Key_Return);
    });
    form.Replacetexturepaths1Click();
    EXPECT_EQ(m.Objects[0].Material.TextureName, "Planes\\Kestrel\\Kestrel.dds");
    EXPECT_EQ(m.Objects[3].Material.TextureName, "") << "no texture, none added";
    EXPECT_EQ(cell(form, 0, GridTexture), "Planes\\Kestrel\\Kestrel.dds");

    // A cancelled dialog changes nothing; the texts stay for the next time.
    platform::testing::whenModalShown([](QWidget* dialog) {
        auto* d = qobject_cast<TReplaceTexturesPathForm*>(dialog);
        EXPECT_EQ(d->WithEdit()->text(), "Planes\\Kestrel");
        d->reject();
    });
    form.Replacetexturepaths1Click();
    EXPECT_EQ(m.Objects[0].Material.TextureName, "Planes\\Kestrel\\Kestrel.dds");

    // Auto add takes the folder of the model's file, whatever the caption says.
    type(form, 1, GridTexture, "p_wing.dds");
    type(form, 2, GridTexture, "T_tail.dds");
    form.setWindowTitle("Some other caption\\Elsewhere");
    form.Autoaddplanepaths1Click();
    EXPECT_EQ(m.Objects[1].Material.TextureName, "planes\\Kestrel\\wing.dds");
    EXPECT_EQ(m.Objects[2].Material.TextureName, "planes\\textures\\tail.dds");
    EXPECT_EQ(cell(form, 1, GridTexture), "planes\\Kestrel\\wing.dds");
}

TEST_F(YstrenWindowTest, SortCommandsReorderTheGrid) {
    TForm1& form = openModel("Kestrel");
    form.Sortobjects1Click();
    QStringList names;
    for (int r = 0; r < form.ObjectGrid()->rowCount(); ++r)
        names << cell(form, r, GridName);
    EXPECT_EQ(names, (QStringList{"CanopyE", "Fuselage", "Ground", "Stand", "Tail", "Wing"}));
    EXPECT_EQ(form.Plane()->CanopyE, 0);
    form.Sortobjectsbyrenderorder1Click();
    EXPECT_EQ(cell(form, 5, GridName), "CanopyE");
    EXPECT_EQ(form.Plane()->CanopyE, 5);
}

} // namespace
