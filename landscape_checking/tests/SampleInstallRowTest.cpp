#include "landscape_checking/core/LandscapeList.h"
#include "tools/make-sample-install/SampleParts.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

using namespace checking;

TEST(SampleInstall, SampleLandscapeRowShowsItsVersionAndOrigin) {
    fixtures::Tree t;
    sample::writeBaseInstall(t.root());
    sample::writePelloraFiles(t.root());
    ASSERT_EQ(landscapeNames(t.root()), std::vector<std::string>{"Sample"});
    const TLandscapeRow row = describeLandscape(t.root(), "Sample", Lang::English);
    EXPECT_EQ(row.version, "1.0");
    EXPECT_EQ(row.origin, "V2+V3");
    EXPECT_NE(row.date, "-");
    // Without a terrain the maps take the default grid of 128 x 128 points.
    EXPECT_EQ(t.read("Landscapes/Sample/Sample.tm3").size(), 128u * 128u * 3u);
    EXPECT_EQ(t.read("Landscapes/Sample/Sample.tdm").size(), 8u + 128u * 128u);
}

TEST(SampleInstall, MapsFollowTheTerrainGrid) {
    fixtures::Tree t;
    // A .trn header of 64 x 32 points (the rest of the header is not read here).
    std::string header(36, '\0');
    header[0] = 64;
    header[4] = 32;
    t.file("Landscapes/Sample/Sample.trn", header);
    sample::writePelloraFiles(t.root());
    const std::string tdm = t.read("Landscapes/Sample/Sample.tdm");
    ASSERT_EQ(tdm.size(), 8u + 64u * 32u);
    EXPECT_EQ(tdm.substr(0, 8), std::string("\x40\0\0\0\x20\0\0\0", 8));
    EXPECT_EQ(t.read("Landscapes/Sample/Sample.tm3").size(), 64u * 32u * 3u);

    // Written again, the files keep their bytes.
    sample::writePelloraFiles(t.root());
    EXPECT_EQ(t.read("Landscapes/Sample/Sample.tdm"), tdm);
}
