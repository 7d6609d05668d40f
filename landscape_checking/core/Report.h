#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "landscape_checking/core/TextBlocks.h"
#include "landscape_checking/core/Texts.h"

namespace checking {

// The eight counters, in the order of their labels. The first six have a twin on the tree tab
// that counts only while the Tree option is checked; Used and Unused are shared by both tabs.
enum class Counter { Processed, Present, NoTexture, Missing, Extraneous, Errors, Used, Unused };
constexpr int counterCount = 8;
constexpr int twinnedCount = 6;
enum class Tab { Text, Tree };

// Images of tree nodes that more than one check uses.
namespace NodeImage {
constexpr int Unused = 15;
constexpr int Used = 16;
} // namespace NodeImage

// A node of the report tree. Handles of a cleared tree are stale: nothing can be added to them.
struct NodeHandle {
    int index = -1;
    unsigned generation = 0;
    bool operator==(const NodeHandle&) const = default;
};

struct TreeNode {
    int parent = -1;          // -1: a root node
    std::string_view caption; // held by the report until its tree is cleared
    int image = 0;
    bool hidden = false;
};

// The tree's nodes in fixed blocks: a large check adds hundreds of thousands, and none is copied
// as more come.
class TTreeNodes {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const TreeNode& operator[](std::size_t i) const {
        return blocks_[i / blockNodes][i % blockNodes];
    }
    TreeNode& operator[](std::size_t i) { return blocks_[i / blockNodes][i % blockNodes]; }
    // A new last node for the caller to fill in place: a node built elsewhere and copied in
    // costs a stalled load on every add.
    TreeNode& add() {
        if (size_ == capacity_)
            addBlock();
        return (*this)[size_++];
    }
    void clear() {
        blocks_.clear();
        size_ = capacity_ = 0;
    }

private:
    void addBlock();

    static constexpr std::size_t blockNodes = 2048;
    std::vector<std::unique_ptr<TreeNode[]>> blocks_;
    std::size_t size_ = 0, capacity_ = 0;
};

// What the window shows of the report; each call mirrors one change of the model.
class IReportView {
public:
    virtual ~IReportView() = default;
    virtual void lineAppended(const std::string& /*line*/) {}
    virtual void linesCleared() {}
    virtual void nodeAdded(int /*index*/, int /*parent*/, std::string_view /*caption*/) {}
    virtual void nodeImageChanged(int /*index*/, int /*image*/) {}
    virtual void nodeHidden(int /*index*/) {}
    virtual void treeCleared() {}
    virtual void labelChanged(Counter, Tab, int /*value*/) {}
};

// The text report, the tree with the nodes the checks add to, and the counters with their
// labels. Every check writes through here; the window only mirrors it.
class TReport {
public:
    TReport();

    void setView(IReportView* view) { view_ = view; }

    // The language of the lines written from now on.
    Lang lang() const { return lang_; }
    void setLang(Lang lang) { lang_ = lang; }
    bool french() const { return lang_ == Lang::French; }
    std::string tr(TextId id, std::initializer_list<std::string_view> args = {}) const {
        return text(id, lang_, args);
    }

    // Appends one line; a "\r\n" inside it starts a further line, as in the memo. Lines and
    // captions are kept readable (ReadableText.h), whatever bytes the names in them hold.
    void write(std::string_view line);
    // The same, taking over the text when it is one line.
    void write(std::string&& line);
    void write(const char* line) { write(std::string_view(line)); }
    void write(TextId id, std::initializer_list<std::string_view> args = {});
    void writeRule();
    const std::vector<std::string>& lines() const { return lines_; }
    void clearLines();
    // The saved form: every line as UTF-8 followed by CR LF.
    std::string savedBytes() const;
    // Writes the saved form to path through a temporary file beside it; false with a reason.
    bool save(const std::string& path, std::string* error) const;

    // Tree. A root when parent is not given; a stale or unknown parent adds nothing and gives
    // an empty handle.
    NodeHandle addRoot(std::string_view caption);
    NodeHandle addChild(NodeHandle parent, std::string_view caption);
    // A child whose caption is the text id in the report's language, filled with args.
    NodeHandle addChild(NodeHandle parent, TextId id,
                        std::initializer_list<std::string_view> args = {});
    // A child showing the caption of node like, which must be alive (else an empty handle):
    // the caption is shared, not copied, as it is held as long as like is. A model shown again
    // shows its objects' captions of the first time.
    NodeHandle addChildLike(NodeHandle parent, NodeHandle like) {
        if (!alive(parent) || !alive(like))
            return {};
        return addNode(parent.index, nodes_[static_cast<std::size_t>(like.index)].caption);
    }
    // Inline: asked before every change to a node, tens of thousands of times a check.
    bool alive(NodeHandle node) const {
        return node.generation == generation_ && node.index >= 0 &&
               static_cast<std::size_t>(node.index) < nodes_.size();
    }
    // Inline: every mesh row of every model sets one.
    void setImage(NodeHandle node, int image) {
        if (!alive(node))
            return;
        nodes_[static_cast<std::size_t>(node.index)].image = image;
        if (view_)
            view_->nodeImageChanged(node.index, image);
    }
    void hide(NodeHandle node);
    void clearTree();
    const TTreeNodes& nodes() const { return nodes_; }

    // The nodes the checks add to; all empty again whenever the tree is cleared.
    struct Slots {
        NodeHandle scene, scope, file, mesh;
    };
    Slots& current() { return slots_; }
    const Slots& current() const { return slots_; }

    // Counters.
    int counter(Counter c, Tab tab = Tab::Text) const;
    int label(Counter c, Tab tab) const;
    // Adds one; with the Tree option the twin as well. Used and Unused show on both tabs.
    // Inline: raised several times for every mesh row of every model.
    void raise(Counter c, bool treeOption) { raise(c, treeOption, 1); }
    // The same n times over; a view sees only the last values.
    void raise(Counter c, bool treeOption, int n) {
        if (n <= 0)
            return;
        const int i = static_cast<int>(c);
        labels_[0][i] = counters_[i] += n;
        if (!twinned(c))
            labels_[1][i] = counters_[i];
        else if (treeOption)
            labels_[1][i] = twins_[i] += n;
        if (view_)
            showRaised(c, treeOption);
    }
    // Shows a value in a label without touching the counter.
    void setLabel(Counter c, Tab tab, int value);
    void setCounter(Counter c, int value);
    // Every counter and label to 0.
    void resetAll();
    // The "Clean" button: text-tab counters and the shared ones to 0, the tree-tab labels show
    // their twins, the report is emptied.
    void clean();
    // The text tab's reset button.
    void resetTextCounters();
    // The tree tab's reset button; with the Tree option it also empties the tree.
    void resetTreeCounters(bool treeOption);
    // Start of a run with the Tree option: empty tree, twins at 0.
    void startTree();

private:
    // The caption kept in the caption blocks, as UTF-8.
    std::string_view keepCaption(std::string_view caption);
    NodeHandle addNode(int parent, std::string_view caption) {
        TreeNode& node = nodes_.add();
        node.parent = parent;
        node.caption = caption;
        node.image = 0;
        node.hidden = false;
        const int index = static_cast<int>(nodes_.size()) - 1;
        if (view_)
            view_->nodeAdded(index, parent, caption);
        return {index, generation_};
    }
    static unsigned newGeneration();
    void zeroTwins();
    void showRaised(Counter c, bool treeOption);
    void show(Counter c, Tab tab, int value);
    static bool twinned(Counter c) { return static_cast<int>(c) < twinnedCount; }

    Lang lang_ = Lang::English;
    std::vector<std::string> lines_;
    TTreeNodes nodes_;
    TTextBlocks captions_;
    // Unique among all reports, so a handle of one is never alive in another.
    unsigned generation_ = newGeneration();
    Slots slots_;
    std::array<int, counterCount> counters_{};
    std::array<int, twinnedCount> twins_{};
    std::array<std::array<int, counterCount>, 2> labels_{};
    IReportView* view_ = nullptr;
};

} // namespace checking
