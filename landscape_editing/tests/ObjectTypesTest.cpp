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
    WriteFile(objects + "Broken.c3d", broken); // ends early: the read error
    Bytes refused = fixture::BoxModel(0, 0, 0, 1, 1, 1);
    refused[2] = 'X';
    WriteFile(objects + "Refused.c3d", refused); // not a model file: no read error
    WriteText(objects + "notes.txt", "not a model");
    WriteText(install + "Settings.ini",
              "[ObjectColors]\r\nhouse=255\r\nbarn=$FF00\r\nbroken=7\r\n");
    const platform::TIniFile settings(install + "Settings.ini");

    std::vector<std::string> unreadable;
    const TObjectCatalogue catalogue = LoadObjectTypes(install, "Land", settings, &unreadable);
    ASSERT_EQ(catalogue.Entries().size(), 4u);
    EXPECT_EQ(catalogue.Entries()[0].Name, "barn");
    EXPECT_EQ(catalogue.Entries()[0].Object.Color, 0xFF00u);
    EXPECT_EQ(catalogue.Entries()[0].Object.BoundsMin, (TVector3{-1, -2, 0}));
    EXPECT_EQ(catalogue.Entries()[2].Name, "House");
    EXPECT_EQ(catalogue.Entries()[2].Object.Color, 255u); // red
    EXPECT_EQ(catalogue.Entries()[2].Object.BoundsMax, (TVector3{3, 4, 24}));
    // A model that cannot be read keeps its entry and colour, with the empty box of the failed
    // load, and is named to the caller.
    for (const std::size_t at : {std::size_t(1), std::size_t(3)}) {
        const TObjectCatalogue::Entry& entry = catalogue.Entries()[at];
        EXPECT_EQ(entry.Object.BoundsMin, (TVector3{0, 0, 0})) << entry.Name;
        EXPECT_EQ(entry.Object.BoundsMax, (TVector3{0, 0, 0})) << entry.Name;
    }
    EXPECT_EQ(catalogue.Entries()[1].Name, "Broken");
    EXPECT_EQ(catalogue.Entries()[1].Object.Color, 7u);
    EXPECT_EQ(catalogue.Entries()[3].Name, "Refused");
    ASSERT_EQ(unreadable.size(), 2u);
    EXPECT_NE(unreadable[0].find("Broken.c3d"), std::string::npos);
    EXPECT_NE(unreadable[1].find("Refused.c3d"), std::string::npos);

    EXPECT_TRUE(LoadObjectTypes(install, "", settings).Entries().empty());
    EXPECT_TRUE(LoadObjectTypes(install, "Other", settings).Entries().empty());
}

// The models are read several at a time; the catalogue still lists them in name order, each with
// its own box. Colours match their keys as the settings file matches any key: letters in either
// case, blanks around the name left out, the first of two keys of the same name.
TEST(ObjectTypes, ManyModelsInNameOrderWithTheirColours) {
    QTemporaryDir temp;
    const std::string install = temp.path().toStdString() + "/";
    const std::string objects = install + "Landscapes/Land/World/Objects/";
    constexpr int kModels = 40;
    for (int n = 0; n < kModels; ++n)
        WriteFile(objects + "Model" + std::to_string(100 + n) + ".c3d",
                  fixture::BoxModel(-float(n), 0, 0, 1, float(n), 2));
    WriteText(install + "Settings.ini", "[ObjectColors]\r\n"
                                        "MODEL100=1\r\n"
                                        "  model101\t=2\r\n"
                                        "Model102=3\r\n"
                                        "model102=4\r\n"
                                        "Model103=$10\r\n"
                                        "Model104=x\r\n"
                                        "[Other]\r\n"
                                        "Model105=6\r\n");
    const platform::TIniFile settings(install + "Settings.ini");
    const TObjectCatalogue catalogue = LoadObjectTypes(install, "Land", settings);
    ASSERT_EQ(catalogue.Entries().size(), std::size_t(kModels));
    const std::uint32_t colours[] = {1, 2, 3, 16, 0, 0, 0};
    for (int n = 0; n < kModels; ++n) {
        const TObjectCatalogue::Entry& entry = catalogue.Entries()[std::size_t(n)];
        EXPECT_EQ(entry.Name, "Model" + std::to_string(100 + n));
        EXPECT_EQ(entry.Object.BoundsMin, (TVector3{-float(n), 0, 0})) << n;
        EXPECT_EQ(entry.Object.BoundsMax, (TVector3{1, float(n), 2})) << n;
        EXPECT_EQ(entry.Object.Color, n < 7 ? colours[n] : 0u) << n;
    }
}

} // namespace
