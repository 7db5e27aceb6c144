/*
 * Keeps three things in step: a show's text, the stream compiled from it and the file on disk. An
 * edit, undo or redo changes the text in memory, then written() replaces the file, stamps it and
 * compiles; a failed write takes the step back. pollDisk() runs the other way, from the file into
 * the text. Both sides share the stamps, which tell an outside save from the editor's own, and the
 * disk fault, which blocks edits while it is set.
 */
#include "editor_document.h"

#include <sys/stat.h>
#include <yaml-cpp/yaml.h>

#include <stdexcept>

#include "atomic_file.h"

namespace qf::editor {

namespace fs = std::filesystem;
using namespace qf::authoring;

namespace {

std::string readSource(const fs::path& file) {
    const std::vector<uint8_t> bytes = files::readFile(file, files::kMaxSourceBytes, "show source");
    return std::string(bytes.begin(), bytes.end());
}

// Names an address can spell: not the words that start other addresses, no step characters.
bool spellable(const std::string& name) {
    // The empty test must come first, since name[0] is read later. A name like a.b or one with a
    // space fails, and addressOf() falls back to the item number.
    return !name.empty() && name != "loading" && name != "timeline" && name[0] != '#' &&
           name.find_first_of(".[] ") == std::string::npos;
}

}  // namespace

std::string quotedText(const std::string& text) {
    YAML::Emitter out;
    out << YAML::DoubleQuoted << text;
    return out.c_str();
}

EditorDocument::EditorDocument(fs::path file)
    : file_(std::move(file)),
      target_(fs::weakly_canonical(fs::absolute(file_))),
      source_(readSource(file_), file_) {
    // The stamps come after compiling, because compile() fills the list of PNGs they cover.
    compile();
    stamps_ = stamps();
}

// Item 0 means no node. It, negative numbers and numbers past the end give the static empty
// string, so the returned reference is valid in each case.
const std::string& EditorDocument::nameOf(int32_t item) const {
    static const std::string none;
    const auto i = static_cast<size_t>(item);
    return item > 0 && i < map_.names.size() ? map_.names[i] : none;
}

int32_t EditorDocument::itemNamed(const std::string& name) const {
    if (name.empty()) return 0;
    // Starts at 1 to skip the slot for no node; the first match wins.
    for (size_t i = 1; i < map_.names.size(); ++i)
        if (map_.names[i] == name) return static_cast<int32_t>(i);
    return 0;
}

std::string EditorDocument::addressOf(int32_t item) const {
    const std::string& name = nameOf(item);
    // An unnamed item 7, or one called loading, gives #7.
    return spellable(name) ? name : "#" + std::to_string(item);
}

LivePlan EditorDocument::compile() {
    SourceMap map;
    std::vector<fs::path> pngs;
    std::vector<uint8_t> stream = compileShow(source_.text(), file_, &pngs, &map);
    StreamModel model = readStreamModel(stream);
    LivePlan plan;
    // Must run before stream_ is replaced, since the old model still points into its bytes. The
    // first compile has nothing to compare with and returns a default plan.
    if (!stream_.empty()) plan = planLiveEdit(model_, model, &map.names);
    // The model points into the stream's bytes, which move with the vector.
    stream_ = std::move(stream);
    model_ = std::move(model);
    map_ = std::move(map);
    pngs_ = std::move(pngs);
    nodes_ = source_.nodes();
    return plan;
}

SourceChange EditorDocument::written() {
    SourceChange change;
    try {
        const std::string& text = source_.text();
        // Writes to the resolved target, so a source opened through a link keeps its link.
        files::writeFileAtomically(target_,
                                   {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    } catch (const std::exception& e) {
        change.error = e.what();
        return change;
    }
    stamps_ = stamps();
    change.changed = true;
    change.plan = compile();
    return change;
}

SourceChange EditorDocument::apply(EditCommand command) {
    if (!diskFault_.empty()) return {false, {}, diskFault_};
    source_.apply(std::move(command));
    SourceChange change = written();
    // The text in memory must not run ahead of the file, so a failed write is undone.
    if (!change.error.empty()) source_.undo();
    return change;
}

SourceChange EditorDocument::undo() {
    if (!diskFault_.empty()) return {false, {}, diskFault_};
    if (!source_.canUndo()) return {};
    source_.undo();
    SourceChange change = written();
    if (!change.error.empty()) source_.redo();
    return change;
}

SourceChange EditorDocument::redo() {
    if (!diskFault_.empty()) return {false, {}, diskFault_};
    if (!source_.canRedo()) return {};
    source_.redo();
    SourceChange change = written();
    if (!change.error.empty()) source_.undo();
    return change;
}

SourceChange EditorDocument::pollDisk() {
    // Stamped before reading: a save that lands while the source is read is seen next time.
    const std::vector<Stamp> now = stamps();
    // Equal stamps end the poll without reading the source.
    if (now == stamps_) return {};
    // Entry 0 is the source, so comparing from entry 1 on shows whether a PNG changed.
    const bool pngsChanged =
        !std::equal(now.begin() + 1, now.end(), stamps_.begin() + 1, stamps_.end());
    // Kept even if the reading below fails, so a faulty save is reported once and not at each
    // poll.
    stamps_ = now;
    SourceChange change;
    try {
        std::string text = readSource(file_);
        // The same text still goes on when a fault is set, so that putting the old text back
        // clears it.
        if (text == source_.text() && !pngsChanged && diskFault_.empty()) return {};
        // Checked whole before anything is replaced: a faulty save leaves the document.
        compileShow(text, file_);
        source_ = SourceEditor(std::move(text), file_);
        diskFault_.clear();
        change.changed = true;
        change.plan = compile();
        stamps_ = stamps();  // the PNGs the new text reads
    } catch (const std::exception& e) {
        diskFault_ = e.what();
        change.error = diskFault_;
    }
    return change;
}

EditorDocument::Stamp EditorDocument::stampOf(const fs::path& path) {
    Stamp stamp;
    stamp.path = path;
    struct stat st {};
    // A missing file keeps exists false, so its removal or return counts as a change.
    if (::stat(path.c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.inode = st.st_ino;
    stamp.seconds = st.st_mtim.tv_sec;
    stamp.nanoseconds = st.st_mtim.tv_nsec;
    stamp.size = st.st_size;
    return stamp;
}

std::vector<EditorDocument::Stamp> EditorDocument::stamps() const {
    // The source must stay first: pollDisk() relies on that order.
    std::vector<Stamp> all{stampOf(file_)};
    for (const fs::path& png : pngs_) all.push_back(stampOf(png));
    return all;
}

}  // namespace qf::editor
