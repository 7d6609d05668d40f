// The object grid and the texture-path tools, driven through the widgets.
#include "WindowFixture.h"

#include "model_editing/app/window/ObjectGridWidget.h"
#include "model_editing/app/window/ReplaceTexturesPathForm.h"
#include "model_editing/core/ObjectGrid.h"
#include "platform/qt/tests/QtApp.h"

#include <QLineEdit>
#include <QTest>

namespace {

QString cell(const TForm1& form, int row, int column) {
    return form.ObjectGrid()->item(row, column)->text();
}

// Types text into a cell as a user does: open its editor, replace the text, press Enter.
void type(TForm1& form, int row, int column, const QString& text, Qt::KeyboardModifiers keys = {}) {
    TObjectGridWidget* grid = form.ObjectGrid();
    grid->setFocus();
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
    QCoreApplication::processEvents();
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr) << "no cell editor";
    editor->setText(text);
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
