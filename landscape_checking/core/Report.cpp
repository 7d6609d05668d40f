/*
 * Keeps a report as text lines, a tree of captioned nodes and a set of counters, and tells view_
 * of changes when one is attached. Lines and captions are made valid UTF-8 on their way in, so
 * saving and showing need no further conversion. Counter values are stored apart from the labels,
 * which hold the number shown on each tab. The reset methods differ in which tab's values, labels
 * and contents they clear.
 */
#include "landscape_checking/core/Report.h"

#include "landscape_checking/core/ReadableText.h"

#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace checking {

// Starts with one empty line, whereas clearLines leaves none.
TReport::TReport() : lines_(1) {}

unsigned TReport::newGeneration() {
    // Shared by all reports, so two trees do not get the same number even when they belong to
    // different reports.
    static std::atomic<unsigned> made{0};
    return ++made;
}

// Empty text still appends one line, and a final "\n" appends an empty one after it. "\r" is
// dropped only in front of "\n".
void TReport::write(std::string_view line) {
    size_t start = 0;
    while (true) {
        const size_t lf = line.find('\n', start);
        std::string_view part =
            line.substr(start, lf == std::string_view::npos ? line.npos : lf - start);
        if (lf != std::string_view::npos && !part.empty() && part.back() == '\r')
            part.remove_suffix(1);
        if (isReadable(part))
            lines_.emplace_back(part);
        else
            lines_.push_back(readableText(part));
        if (view_)
            view_->lineAppended(lines_.back());
        if (lf == std::string_view::npos)
            break;
        start = lf + 1;
    }
}

void TReport::write(std::string&& line) {
    if (!isReadable(line))
        line = readableText(line);
    // The lines before the last break are copied; the last keeps the text's storage.
    if (line.find('\n') != std::string::npos) {
        // For "a\nb\nc", the other overload writes "a\nb" as two lines and "c" stays in line.
        // before points into line, so it must be written ahead of the erase.
        const size_t lf = line.rfind('\n');
        std::string_view before(line.data(), lf);
        if (!before.empty() && before.back() == '\r')
            before.remove_suffix(1);
        write(before);
        line.erase(0, lf + 1);
    }
    lines_.push_back(std::move(line));
    if (view_)
        view_->lineAppended(lines_.back());
}

void TReport::write(TextId id, std::initializer_list<std::string_view> args) {
    write(text(id, lang_, args));
}

void TReport::writeRule() {
    write(std::string(44, '_'));
}

void TReport::clearLines() {
    lines_.clear();
    if (view_)
        view_->linesCleared();
}

std::string TReport::savedBytes() const {
    std::string out;
    for (const auto& line : lines_) {
        out += line;
        out += "\r\n";
    }
    return out;
}

bool TReport::save(const std::string& path, std::string* error) const {
    QSaveFile file(QString::fromStdString(path));
    const std::string bytes = savedBytes();
    // QSaveFile replaces the target only on commit, so a failed open or write leaves an existing
    // file as it was.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        if (error)
            *error = file.errorString().toStdString();
        return false;
    }
    return true;
}

void TTreeNodes::addBlock() {
    // The nodes are not value-initialised, so plain fields hold no meaningful value until set.
    // Growth adds a block and leaves existing nodes where they are.
    blocks_.push_back(std::make_unique_for_overwrite<TreeNode[]>(blockNodes));
    capacity_ += blockNodes;
}

// Returns the kept copy, so the caller's text may be temporary. The copy lasts until clearTree
// empties captions_.
std::string_view TReport::keepCaption(std::string_view caption) {
    return isReadable(caption) ? captions_.add(caption) : captions_.add(readableText(caption));
}

NodeHandle TReport::addRoot(std::string_view caption) {
    return addNode(-1, keepCaption(caption));
}

NodeHandle TReport::addChild(NodeHandle parent, std::string_view caption) {
    if (!alive(parent))
        return {};
    return addNode(parent.index, keepCaption(caption));
}

NodeHandle TReport::addChild(NodeHandle parent, TextId id,
                             std::initializer_list<std::string_view> args) {
    if (!alive(parent))
        return {};
    // Filled straight into the caption blocks: no text is made only to be copied there.
    const TTextPattern& pattern = textPattern(id, lang_);
    const size_t size = filledSize(pattern, args);
    if (size == 0)
        return addNode(parent.index, {});
    // fillTo is given no limit, so the room must be exactly what filledSize returned for the same
    // pattern and args.
    char* const room = captions_.room(size);
    fillTo(room, pattern, args);
    if (!isReadable({room, size})) // left in the room, which the next caption takes over
        return addNode(parent.index, captions_.add(readableText({room, size})));
    return addNode(parent.index, captions_.take(size));
}

void TReport::hide(NodeHandle node) {
    if (!alive(node))
        return;
    // The node is only flagged, so the indexes held in other handles do not shift.
    nodes_[static_cast<size_t>(node.index)].hidden = true;
    if (view_)
        view_->nodeHidden(node.index);
}

void TReport::clearTree() {
    nodes_.clear();
    captions_.clear();
    generation_ = newGeneration();
    slots_ = {};
    if (view_)
        view_->treeCleared();
}

// A counter without a twin has a single value, which both tabs read.
int TReport::counter(Counter c, Tab tab) const {
    if (tab == Tab::Tree && twinned(c))
        return twins_[static_cast<int>(c)];
    return counters_[static_cast<int>(c)];
}

int TReport::label(Counter c, Tab tab) const {
    return labels_[tab == Tab::Tree][static_cast<int>(c)];
}

void TReport::show(Counter c, Tab tab, int value) {
    labels_[tab == Tab::Tree][static_cast<int>(c)] = value;
    if (view_)
        view_->labelChanged(c, tab, value);
}

void TReport::setLabel(Counter c, Tab tab, int value) {
    show(c, tab, value);
}

void TReport::setCounter(Counter c, int value) {
    counters_[static_cast<int>(c)] = value;
}

// Needs an attached view, as view_ is not tested here. It passes on labels already stored and
// changes none.
void TReport::showRaised(Counter c, bool treeOption) {
    view_->labelChanged(c, Tab::Text, label(c, Tab::Text));
    if (!twinned(c) || treeOption)
        view_->labelChanged(c, Tab::Tree, label(c, Tab::Tree));
}

void TReport::zeroTwins() {
    twins_.fill(0);
    for (int i = 0; i < twinnedCount; ++i)
        show(static_cast<Counter>(i), Tab::Tree, 0);
}

void TReport::resetAll() {
    resetTextCounters();
    zeroTwins();
}

// Leaves the twins alone. Used and Unused are zeroed on the tree tab too because both tabs share
// their value.
void TReport::resetTextCounters() {
    counters_.fill(0);
    for (int i = 0; i < counterCount; ++i)
        show(static_cast<Counter>(i), Tab::Text, 0);
    show(Counter::Used, Tab::Tree, 0);
    show(Counter::Unused, Tab::Tree, 0);
}

// The tree tab keeps its own counts: a twin of 7 is shown there as 7 again while the text label
// drops to 0.
void TReport::clean() {
    resetTextCounters();
    for (int i = 0; i < twinnedCount; ++i)
        show(static_cast<Counter>(i), Tab::Tree, twins_[i]);
    clearLines();
}

// The text tab keeps its values except Used and Unused, which are shared. The nodes go only when
// treeOption is set.
void TReport::resetTreeCounters(bool treeOption) {
    zeroTwins();
    counters_[static_cast<int>(Counter::Used)] = 0;
    counters_[static_cast<int>(Counter::Unused)] = 0;
    for (Counter c : {Counter::Used, Counter::Unused}) {
        show(c, Tab::Text, 0);
        show(c, Tab::Tree, 0);
    }
    if (treeOption)
        clearTree();
}

// Unlike resetTreeCounters, drops the nodes unconditionally and leaves Used and Unused as they
// are.
void TReport::startTree() {
    clearTree();
    zeroTwins();
}

} // namespace checking
