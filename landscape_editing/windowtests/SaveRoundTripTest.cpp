// Objects added to the open landscape survive Ctrl+S and a new opening.
#include "WindowFixture.h"

#include "landscape_editing/core/Landscape.h"

#include <QApplication>
#include <QTest>

#include <cmath>

namespace {

// Three objects go straight into the open landscape's collection, the save comes from the
// keyboard, and the same landscape is then opened again by name. Each object is looked up in the
// new collection with exact float comparison, so a value that changes on its way through the file
// fails the test.
TEST_F(KorvelWindowTest, ObjectsAddedAndSavedWithCtrlSAreThereAfterReopening) {
    TForm1& form = openSample();
    ASSERT_TRUE(form.LandscapeOpen());
    messages.clear();

    struct Added {
        TVector3 position;
        const char* type;
        float scale, heading;
    };
    const Added added[] = {{{1234.5f, 2345.25f, 310}, "Barn", 1.5f, 0.75f},
                           {{5000, 300, 120}, "House", 0.8f, 2.0f},
                           {{7000.125f, 7100, 450}, "Mast", 2.25f, 5.5f}};
    TGroundObjs& objects = *form.Landscape()->Objects;
    // The sample may hold objects of its own, so the final count is checked against this number
    // plus three. That also catches an object saved twice.
    const std::size_t before = objects.Count();
    for (const Added& a : added)
        objects.AddObject(a.position, a.type, a.scale, a.heading);

    // The shortcut reaches the window that is active.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    settle();
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(messages.texts(), std::vector<std::string>{"Landscape saved."});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    form.ComboBox3Change("Sample");
    ASSERT_TRUE(form.LandscapeOpen());
    // Fetched from the form again, because the reopening may replace what the earlier reference
    // points to.
    const TGroundObjs& reopened = *form.Landscape()->Objects;
    ASSERT_EQ(reopened.Count(), before + 3);
    for (const Added& a : added) {
        SCOPED_TRACE(a.type);
        bool found = false;
        // The search goes by value and not by index, so the order of the objects after loading
        // does not matter.
        for (std::size_t i = 0; i < reopened.Count() && !found; ++i) {
            const TPlacedObject& o = reopened[i];
            found = o.Name == a.type && o.Position.x == a.position.x &&
                    o.Position.y == a.position.y && o.Position.z == a.position.z &&
                    o.Scale == a.scale && o.Heading == a.heading;
            // The catalogue gave the reopened object its model's size.
            if (found) {
                EXPECT_GT(o.Radius, 0);
            }
        }
        EXPECT_TRUE(found);
    }
}

} // namespace
