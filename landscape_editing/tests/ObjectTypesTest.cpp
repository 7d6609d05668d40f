#include "landscape_editing/core/ObjectTypes.h"
#include "LandscapeFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ObjectTypes, CatalogueFromTheLandscapesModels) {
    QTemporaryDir temp;
    const std::string install = temp.path().toStdString() + "/";
    const std::string objects = install + "Landscapes/Land/World/Objects/";
    WriteFile(objects + "House.c3d", fixture::BoxModel(-3, -4, 0, 3, 4, 24));
    WriteFile(objects + "barn.C3D", fixture::BoxModel(-1, -2, 0, 1, 2, 3));
    Bytes broken = fixture::BoxModel(0, 0, 0, 1, 1, 1);
    broken.resize(broken.size() / 2);
    WriteFile(objects + "Broken.c3d", broken);
    WriteText(objects + "notes.txt", "not a model");
    WriteText(install + "Settings.ini", "[ObjectColors]\r\nhouse=255\r\nbarn=$FF00\r\n");
    const platform::TIniFile settings(install + "Settings.ini");

    std::vector<std::string> skipped;
    const TObjectCatalogue catalogue = LoadObjectTypes(install, "Land", settings, &skipped);
    ASSERT_EQ(catalogue.Entries().size(), 2u);
    EXPECT_EQ(catalogue.Entries()[0].Name, "barn");
    EXPECT_EQ(catalogue.Entries()[0].Object.Color, 0xFF00u);
    EXPECT_EQ(catalogue.Entries()[0].Object.BoundsMin, (TVector3{-1, -2, 0}));
    EXPECT_EQ(catalogue.Entries()[1].Name, "House");
    EXPECT_EQ(catalogue.Entries()[1].Object.Color, 255u); // red
    EXPECT_EQ(catalogue.Entries()[1].Object.BoundsMax, (TVector3{3, 4, 24}));
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_NE(skipped[0].find("Broken.c3d"), std::string::npos);

    EXPECT_TRUE(LoadObjectTypes(install, "", settings).Entries().empty());
    EXPECT_TRUE(LoadObjectTypes(install, "Other", settings).Entries().empty());
}

} // namespace
