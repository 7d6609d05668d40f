#include "landscape_checking/core/Report.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

using namespace checking;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::array<int, counterCount> labels(const TReport& r, Tab tab) {
    std::array<int, counterCount> out{};
    for (int i = 0; i < counterCount; ++i)
        out[i] = r.label(static_cast<Counter>(i), tab);
    return out;
}

// Raises every counter once, the twins too.
void raiseAll(TReport& r) {
    for (int i = 0; i < counterCount; ++i)
        r.raise(static_cast<Counter>(i), true);
}

// What the window's labels show, as told through the view.
struct LabelView : IReportView {
    std::array<std::array<int, counterCount>, 2> shown{};
    void labelChanged(Counter c, Tab tab, int value) override {
        shown[tab == Tab::Tree][static_cast<int>(c)] = value;
    }
};

} // namespace

TEST(Report, LinesSplitOnLineBreaksAndSaveWithCrLf) {
    TReport r;
    EXPECT_EQ(r.lines(), std::vector<std::string>{""}); // the memo starts with one empty line
    r.write(TextId::FileLine, {"3", "/L/é.c3d"});
    r.write("a\nb");
    EXPECT_EQ(r.lines(), (std::vector<std::string>{"", "", "File #3 : /L/é.c3d", "a", "b"}));
    EXPECT_EQ(r.savedBytes(), "\r\n\r\nFile #3 : /L/\xC3\xA9.c3d\r\na\r\nb\r\n");

    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/report.txt";
    std::ofstream(path) << "an older, longer report that is replaced without asking";
    std::string error;
    ASSERT_TRUE(r.save(path, &error)) << error;
    EXPECT_EQ(readFile(path), r.savedBytes());
    EXPECT_FALSE(r.save(dir.path().toStdString() + "/no/such/folder.txt", &error));
    EXPECT_FALSE(error.empty());

    r.clearLines();
    EXPECT_EQ(r.savedBytes(), "");
}

// Names found on disk may be Windows-1252 bytes; lines and captions are shown and saved as UTF-8
// whatever their parts are: well-formed UTF-8 stays, every other byte is read as Windows-1252.
TEST(Report, LinesAndCaptionsAreUtf8WhateverTheNamesInThem) {
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"Caf\xE9", "Café"},
        {"Caf\xC3\xA9", "Café"},               // UTF-8 already
        {"\xC3\xA9t\xE9", "été"},              // both in one name
        {"\x80\x9D", "€\xC2\x9D"},             // the code page's own and its unused byte
        {"caf\xC3", "cafÃ"},                   // a sequence cut short
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0€"}, // a surrogate is no character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        TReport r;
        r.setLang(Lang::French);
        r.write(TextId::SelectedScenery, {c.name});
        r.write(std::string("/L/") + c.name);
        r.write(std::string_view(c.name));
        const NodeHandle root = r.addRoot(c.name);
        r.addChild(root, std::string(c.name) + ".apt");
        r.addChild(root, TextId::FileNode, {"1", c.name});
        const std::string shown = c.shown;
        EXPECT_EQ(r.lines(), (std::vector<std::string>{"", "Scène sélectionnée : " + shown,
                                                       "/L/" + shown, shown}));
        ASSERT_EQ(r.nodes().size(), 3u);
        EXPECT_EQ(r.nodes()[0].caption, shown);
        EXPECT_EQ(r.nodes()[1].caption, shown + ".apt");
        EXPECT_EQ(r.nodes()[2].caption, "Fichier n°1 : " + shown);
    }
}

// A text handed over keeps its storage for its last line; it must split as a viewed one does.
TEST(Report, HandedOverTextSplitsAsAViewedOne) {
    for (const char* text : {"plain", "\n", "\r\n", "a\r\n\r\nb\r", "x\r\r\ny\n", "\r\nFile #1"}) {
        TReport viewed, handed;
        viewed.write(std::string_view(text));
        handed.write(std::string(text));
        EXPECT_EQ(handed.lines(), viewed.lines()) << text;
    }
}

TEST(Report, LinesFollowTheLanguageWhenWritten) {
    TReport r;
    r.setLang(Lang::French);
    r.write(TextId::SelectedCount, {"2"});
    r.setLang(Lang::English);
    r.write(TextId::SelectedCount, {"2"});
    EXPECT_EQ(r.lines()[1], "Nombre de scènes sélectionnées: 2");
    EXPECT_EQ(r.lines()[2], "Number of selected sceneries: 2");
}

TEST(Report, ClearedTreeLeavesNoHandleToAddTo) {
    TReport r;
    r.current().scene = r.addRoot("Sample");
    r.current().scope = r.addChild(r.current().scene, "Sample.apt");
    const NodeHandle oldScope = r.current().scope;
    ASSERT_EQ(r.nodes().size(), 2u);
    EXPECT_EQ(r.nodes()[1].parent, 0);

    r.clearTree();
    EXPECT_EQ(r.current().scene, NodeHandle{});
    EXPECT_EQ(r.current().scope, NodeHandle{});
    EXPECT_FALSE(r.alive(oldScope));
    EXPECT_EQ(r.addChild(oldScope, "lost"), NodeHandle{});
    r.setImage(oldScope, 5);
    r.hide(oldScope);
    EXPECT_TRUE(r.nodes().empty());

    // A new node reusing the old index is not reachable through the old handle.
    const NodeHandle a = r.addRoot("A");
    const NodeHandle b = r.addChild(a, "B");
    EXPECT_EQ(b.index, oldScope.index);
    EXPECT_FALSE(r.alive(oldScope));
    r.setImage(b, NodeImage::Used);
    r.hide(b);
    EXPECT_EQ(r.nodes()[1].image, NodeImage::Used);
    EXPECT_TRUE(r.nodes()[1].hidden);
}

// Captions are kept side by side in blocks: many of them, one longer than a block and ones
// filled from a text keep their own text, across a clearing of the tree too.
TEST(Report, CaptionsKeepTheirTextAsTheTreeGrows) {
    TReport r;
    for (int round = 0; round < 2; ++round) {
        std::vector<std::string> expected{"root"};
        const NodeHandle root = r.addRoot(expected[0]);
        for (int i = 0; i < 3000; ++i) {
            if (i == 1000) {
                expected.push_back(std::string(100'000, 'x') + std::to_string(round));
                r.addChild(root, expected.back());
            } else if (i % 3 == 0) {
                expected.push_back("File #" + std::to_string(i) + " : /L/m.c3d");
                r.addChild(root, TextId::FileNode, {std::to_string(i), "/L/m.c3d"});
            } else {
                expected.push_back(std::string(static_cast<size_t>(i % 50), 'a' + i % 26));
                r.addChild(root, expected.back());
            }
        }
        ASSERT_EQ(r.nodes().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(r.nodes()[i].caption, expected[i]) << "node " << i;
        r.clearTree();
    }
}

// A child made like another shares that node's caption; a stale handle, or one of another
// report, gives no node, as the caption it would share may be gone.
TEST(Report, ChildLikeAnotherSharesOnlyALiveCaption) {
    TReport r, other;
    const NodeHandle root = r.addRoot("root");
    const NodeHandle mesh = r.addChild(root, TextId::MeshNodeCaption, {"m0", "Textures\\t.dds"});
    const NodeHandle again = r.addChildLike(root, mesh);
    ASSERT_NE(again, NodeHandle{});
    EXPECT_EQ(r.nodes()[static_cast<size_t>(again.index)].caption, "m0 == Textures\\t.dds");
    EXPECT_EQ(r.nodes()[static_cast<size_t>(again.index)].parent, root.index);

    // The other report has a node at every index of this one's.
    const NodeHandle otherRoot = other.addRoot("other");
    other.addChild(otherRoot, "x");
    other.addChild(otherRoot, "y");
    EXPECT_FALSE(other.alive(mesh));
    EXPECT_EQ(other.addChildLike(otherRoot, mesh), NodeHandle{});

    r.clearTree();
    const NodeHandle newRoot = r.addRoot("root");
    r.addChild(newRoot, "z");
    EXPECT_EQ(r.addChildLike(newRoot, mesh), NodeHandle{});
    EXPECT_EQ(r.addChildLike(root, mesh), NodeHandle{});
    EXPECT_EQ(r.nodes().size(), 2u);
}

TEST(Report, CountersAndTheirTwins) {
    TReport r;
    r.raise(Counter::Present, false);
    r.raise(Counter::Present, true);
    r.raise(Counter::Used, false);
    EXPECT_EQ(r.counter(Counter::Present), 2);
    EXPECT_EQ(r.counter(Counter::Present, Tab::Tree), 1);
    EXPECT_EQ(r.label(Counter::Present, Tab::Text), 2);
    EXPECT_EQ(r.label(Counter::Present, Tab::Tree), 1);
    EXPECT_EQ(r.label(Counter::Used, Tab::Text), 1);
    EXPECT_EQ(r.label(Counter::Used, Tab::Tree), 1);

    r.resetAll();
    EXPECT_EQ(labels(r, Tab::Text), (std::array<int, counterCount>{}));
    EXPECT_EQ(labels(r, Tab::Tree), (std::array<int, counterCount>{}));
    EXPECT_EQ(r.counter(Counter::Present, Tab::Tree), 0);
}

TEST(Report, ResetButtonsClearTheirLabelSets) {
    const std::array<int, counterCount> zero{};
    const std::array<int, counterCount> treeAfterTextReset{1, 1, 1, 1, 1, 1, 0, 0};
    const std::array<int, counterCount> textAfterTreeReset{1, 1, 1, 1, 1, 1, 0, 0};

    {
        TReport r; // "Clean": text counters and shared ones, twins shown, lines gone, tree kept
        raiseAll(r);
        r.addRoot("kept");
        r.clean();
        EXPECT_EQ(labels(r, Tab::Text), zero);
        EXPECT_EQ(labels(r, Tab::Tree), treeAfterTextReset);
        EXPECT_TRUE(r.lines().empty());
        EXPECT_EQ(r.nodes().size(), 1u);
    }
    {
        TReport r; // text-tab reset
        raiseAll(r);
        r.resetTextCounters();
        EXPECT_EQ(labels(r, Tab::Text), zero);
        EXPECT_EQ(labels(r, Tab::Tree), treeAfterTextReset);
        EXPECT_EQ(r.counter(Counter::Missing, Tab::Tree), 1);
        EXPECT_EQ(r.lines().size(), 1u);
    }
    for (bool treeOption : {false, true}) {
        TReport r; // tree-tab reset; the tree goes only with the Tree option
        raiseAll(r);
        r.addRoot("scene");
        r.resetTreeCounters(treeOption);
        EXPECT_EQ(labels(r, Tab::Tree), zero);
        EXPECT_EQ(labels(r, Tab::Text), textAfterTreeReset);
        EXPECT_EQ(r.counter(Counter::Used), 0);
        EXPECT_EQ(r.nodes().empty(), treeOption);
    }
}

// Raised one at a time or n at once, with a view or none: the counters and labels end the same,
// and a view shows what label() gives.
TEST(Report, RaisingManyAtOnceMatchesOneByOne) {
    struct Case {
        Counter counter;
        bool treeOption;
        int times;
    } cases[] = {{Counter::Present, true, 3},
                 {Counter::Missing, false, 2},
                 {Counter::Used, false, 4},
                 {Counter::Unused, true, 1},
                 {Counter::Errors, true, 0}};
    TReport single, many, unseen;
    LabelView singleView, manyView;
    single.setView(&singleView);
    many.setView(&manyView);
    for (const auto& c : cases) {
        for (int k = 0; k < c.times; ++k) {
            single.raise(c.counter, c.treeOption);
            unseen.raise(c.counter, c.treeOption);
        }
        many.raise(c.counter, c.treeOption, c.times);
    }
    for (const Tab tab : {Tab::Text, Tab::Tree}) {
        EXPECT_EQ(labels(many, tab), labels(single, tab));
        EXPECT_EQ(labels(unseen, tab), labels(single, tab));
        EXPECT_EQ(manyView.shown[tab == Tab::Tree], labels(single, tab));
        EXPECT_EQ(singleView.shown[tab == Tab::Tree], labels(single, tab));
        for (int i = 0; i < counterCount; ++i)
            EXPECT_EQ(many.counter(static_cast<Counter>(i), tab),
                      single.counter(static_cast<Counter>(i), tab));
    }
    EXPECT_EQ(labels(single, Tab::Tree), (std::array<int, counterCount>{0, 3, 0, 0, 0, 0, 4, 1}));
}
