#pragma once

// The base folder of the golden tests: an install folder and five landscapes that together
// hold every case the checks tell apart.

#include <sys/stat.h>

#include "CheckFixture.h"

namespace checking::testing {

inline void buildFixtureBase(const fs::path& base, const fs::path& install) {
    const Bytes some{1, 2, 3};
    writeFile(install / "World/Textures/roof.dds", some);
    writeFile(install / "Textures/shared.dds", some);
    writeFile(install / "World/Textures/sky.dds", some);

    // Complete: everything in place, 32-bit map of 128 x 128 (2 x 2 tiles, two-digit names);
    // an airport model names its texture from the base folder.
    const fs::path c = base / "Landscapes/Complete";
    for (const char* ext : {".aha", ".air", ".cup", ".fha", ".tha", ".tm3", ".trn"})
        writeFile(c / (std::string("Complete") + ext), some);
    writeText(c / "Complete.ini", "[General]\nVersion=1.2\n");
    writeFile(c / "Complete.bmp", bmp(128, 128, 32));
    writeFile(c / "Complete.apt", airports({"Field"}));
    writeFile(c / "Complete.obj", placements({"House.c3d", "House.c3d", "barn.c3d"}));
    writeFile(c / "Airports/FieldG.c3d",
              c3d({{"pole", ""},
                   {"runway", "grass.bmp"},
                   {"apron", "Landscapes\\Complete\\Airports\\Textures\\hangar.dds"}}));
    writeFile(c / "Airports/FieldO.c3d", c3d({{"hangar", "Textures\\hangar.dds"}}));
    writeFile(c / "Airports/Field.grs", some);
    writeFile(c / "Airports/Textures/hangar.dds", some);
    writeFile(c / "World/Objects/house.c3d",
              c3d({{"wall", "Textures/wall.dds"}, {"roof", ""}, {"door", ""}}));
    writeFile(c / "World/Objects/barn.c3d",
              c3d({{"side", "Landscapes\\Complete\\World\\Textures\\barn.dds"}}));
    writeFile(c / "World/Objects/Textures/wall.dds", some);
    writeFile(c / "World/Textures/barn.dds", some);
    writeFile(c / "World/Textures/drevesa.dds", some);
    writeFile(c / "Autogen/Textures/empty.dds", some);
    writeFile(c / "Autogen/o0000.c3d", c3d({{"block", "Textures\\facade.dds"}}));
    writeFile(c / "Autogen/Textures/facade.dds", some);
    for (const char* t : {"0000", "0001", "0100", "0101"}) {
        writeFile(c / (std::string("Textures/t") + t + ".dds"), some);
        writeFile(c / (std::string("ForestMaps/") + t + ".for"), some);
        writeFile(c / (std::string("HeightMaps/h") + t + ".tr3"), some);
    }

    // Partial: base files missing or empty, 24-bit map of 192 x 64 (3 x 1 tiles, three-digit
    // names with a gap and an empty tile), no ForestMaps, incomplete airports, baked textures.
    const fs::path p = base / "Landscapes/Partial";
    writeFile(p / "Partial.trn", {});
    writeText(p / "Partial.ini", "[General]\n");
    writeFile(p / "Partial.old.obj", some);
    writeFile(p / "Partial.bmp", bmp(192, 64, 24));
    writeFile(p / "Other.bmp", bmp(100, 64, 32));
    writeFile(p / "Partial.apt", airports({"Field", "Airport Long Na X123"}));
    writeFile(p / "Airports/FieldG.c3d", c3d({{"tower", "Textures\\tower.dds"}}));
    writeFile(p / "Airports/Field.grs", some);
    writeFile(p / "Airports/Airport Long Na X123G.c3d", c3d({{"windsack1", "sock.bmp"}}));
    writeFile(p / "Airports/Airport Long Na X123O.c3d", c3d({{"Pad", ""}}));
    writeFile(p / "Textures/t000000.dds", some);
    writeFile(p / "Textures/t002000.dds", {});
    writeFile(p / "Textures/t0abc.dds", some);
    writeFile(p / "Autogen/o0101.c3d", c3d({{"roof", "Textures\\baked_k3f9ab_roof.dds"},
                                            {"wall", "Textures\\baked_q1w2e3_wall.dds"},
                                            {"yard", "Textures\\baked_abcdef_yard.dds"},
                                            {"sign", "Textures/shared.dds"},
                                            {"junk", "foo\\gone.dds"},
                                            {"lost", "World\\Textures\\gone.dds"},
                                            {"evil", "..\\..\\..\\secret.dds"}}));
    writeFile(p / "Autogen/Sub/O0102.C3D", c3d({{"roof", "Textures\\baked_m4n5b6_roof.dds"}}));
    writeFile(p / "Autogen/Textures/baked_bbbbbb_roof.dds", some);
    writeFile(p / "Autogen/Textures/baked_abcdef_yard.dds", some);
    writeFile(p / "Autogen/Sub/Textures/baked_cccccc_roof.dds", some);
    writeFile(p / "Autogen/Textures/t0102.dds", some);
    writeFile(p / "Autogen/Textures/unused.tga", some);
    writeFile(p / "World/Textures/drevesa.dds", some);
    writeFile(p / "World/Objects/broken.c3d", Bytes{'C', '3', 'D', 1, 0, 0, 0});
    writeFile(p / "World/Objects/model.x", some);
    writeFile(p / "Partial.obj",
              placements({"broken.c3d", "../../Complete/World/Objects/barn.c3d", "missing.c3d"}));
    writeFile(p / "Partial/keep.txt", some);

    // Bare: nothing but its folder and a map that is no BMP.
    const fs::path b = base / "Landscapes/Bare";
    writeFile(b / "Bare.bmp", Bytes{'X', 'Y'});

    // Unreadable list: an .apt that is a pipe, so it cannot be copied (even by root).
    const fs::path u = base / "Landscapes/Locked";
    fs::create_directories(u);
    mkfifo((u / "Locked.apt").c_str(), 0600);
    writeFile(u / "Locked.bmp", bmp(64, 64, 32));
    // Patchy: the base files (one in other letter case) but its turnpoints, which only an older
    // file beside them holds; a 32-bit map of 192 x 128 (3 x 2
    // tiles) and two further maps; two-digit texture tiles with a gap and an empty tile beside
    // an empty.dds, three-digit forest tiles with a gap and an empty tile, height tiles whose
    // form cannot be told; airports complete, without models, with a blank 16th character but
    // no models, and one whose name leads out of the landscape; placed names in any letter case
    // and separator; textures found in every place the scan looks; baked references whose
    // generic is not the first code, of another shape, in other case and too short; references
    // that climb with ".." or start with a separator.
    const fs::path q = base / "Landscapes/Patchy";
    for (const char* ext : {".aha", ".air", ".fha", ".tha", ".tm3", ".TRN"})
        writeFile(q / (std::string("Patchy") + ext), some);
    writeFile(q / "Patchy_2019.cup", some);
    writeText(q / "Patchy.ini", "[General]\nVersion=2.0 beta\n");
    writeFile(q / "Patchy.bmp", bmp(192, 128, 32));
    writeFile(q / "Patchy_thermal.bmp", bmp(192, 128, 24));
    writeFile(q / "patchy.bmp", bmp(64, 128, 32));
    writeFile(q / "Patchy.apt", airports({"Strip", "Empty Field", "Nowhere Airfiel X",
                                          "../../Complete/Airports/Field"}));
    writeFile(q / "Airports/StripG.c3d", c3d({{"apron", "Textures\\apron.dds"}}));
    writeFile(q / "Airports/StripO.c3d", c3d({{"crate", "Textures\\crate.dds"}}));
    writeFile(q / "Airports/Strip.grs", some);
    writeFile(q / "Airports/Textures/apron.dds", some);
    writeFile(q / "Airports/Textures/OLD.BMP", some);
    Bytes list = placements({"Shed.C3D", "shed.c3d", "sub\\Crate.c3d", "", "Shed.C3D", "tail.c3d"});
    list.resize(list.size() - 152 + 24); // the last record ends inside its name
    writeFile(q / "Patchy.obj", list);
    writeFile(q / "World/Objects/shed.c3d",
              c3d({{"sky", "World/Textures/sky.dds"},
                   {"apron", "Textures\\apron.dds"},
                   {"Flag", "npg.bmp"},
                   {"WindSack2", "Textures\\sock.dds"},
                   {"pane", "Landscapes/Patchy/World/Textures/pane.dds"},
                   {"vent", "Other\\\\/vent.dds"},
                   {"roof", ""},
                   {"step", "..\\Textures\\pane.dds"},
                   {"slab", "\\Textures\\crate.dds"},
                   {"", "Textures\\after.dds"},
                   {"hidden", "Textures\\nothere.dds"}}));
    writeFile(q / "World/Objects/Sub/crate.c3d", c3d({{"box", "crate.dds"}}, 2));
    writeFile(q / "World/Objects/Sub/crate.dds", some);
    writeFile(q / "World/Objects/Textures/crate.dds", some);
    writeFile(q / "World/Textures/pane.dds", some);
    writeFile(q / "Autogen/g1.c3d", c3d({{"door", "Textures\\baked_a1b2c3_door.dds"},
                                         {"gate", "Autogen\\Textures\\baked_g7h8i9_gate.dds"},
                                         {"Floor", "Textures\\Baked_q9w8e7_floor.dds"},
                                         {"step", "Textures\\baked_x.dds"}}));
    writeFile(q / "Autogen/Textures/baked_dddddd_door.dds", some);
    writeFile(q / "Autogen/Textures/baked_ffffff_door.dds", some);
    writeFile(q / "Autogen/Textures/baked_aaaaaa_gate.dds", some);
    writeFile(q / "Autogen/Textures/Grass.TGA", some);
    for (const char* t : {"0000", "0001", "0200", "0201"})
        writeFile(q / (std::string("Textures/t") + t + ".dds"), some);
    writeFile(q / "Textures/t0100.dds", {});
    writeFile(q / "Textures/empty.dds", some);
    writeFile(q / "Textures/Textures/stray.dds", some);
    for (const char* t : {"000000", "000001", "002000", "002001"})
        writeFile(q / (std::string("ForestMaps/") + t + ".for"), some);
    writeFile(q / "ForestMaps/001001.for", {});
    writeFile(q / "HeightMaps/h0101.tr3", some);
}

inline const std::vector<std::string>& fixtureScenes() {
    static const std::vector<std::string> scenes{"Bare", "Complete", "Locked", "Partial", "Patchy"};
    return scenes;
}

} // namespace checking::testing
