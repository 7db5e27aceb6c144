#pragma once

// The show source an editor works on, apart from any window: its text with the undo stack of
// the source-edit model, the stream it compiles to with where each part came from, and the
// file on disk. Every edit is written at once (whole, through a temporary file renamed over
// the source), so the file always holds the last edit and another program (play --watch, git)
// sees it; a save by another program is taken in. Each change says what it does to a show
// loaded from the text before it (live_edit.h).

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "live_edit.h"
#include "show_source.h"
#include "source_editor.h"
#include "stream_model.h"

namespace qf::editor {

// What a change of the source did.
struct SourceChange {
    bool changed = false;      // the text or a PNG it reads changed
    authoring::LivePlan plan;  // from the stream before the change to the one after
    // Why nothing changed: a save from outside that does not compile (file:line:column:
    // message), or a write that failed.
    std::string error;
};

class EditorDocument {
public:
    // Reads and compiles the source. Throws authoring::SourceError at its place, or
    // std::runtime_error naming the file.
    explicit EditorDocument(std::filesystem::path file);

    const std::filesystem::path& file() const { return file_; }
    const authoring::SourceEditor& source() const { return source_; }
    const std::string& text() const { return source_.text(); }
    // The text compiled, where its parts came from, and what it holds.
    const std::vector<uint8_t>& stream() const { return stream_; }
    const authoring::SourceMap& map() const { return map_; }
    const authoring::StreamModel& model() const { return model_; }
    // The source's nodes, main graph first, in item order.
    const std::vector<authoring::SourceNodeEntry>& nodes() const { return nodes_; }

    // A main-graph node's name, or empty.
    const std::string& nameOf(int32_t item) const;
    // The item named `name` in the main graph, or 0.
    int32_t itemNamed(const std::string& name) const;
    // How an address starts for a main-graph node: its name, or #ITEM when it has none (or one
    // that an address cannot spell).
    std::string addressOf(int32_t item) const;

    // Carries out a command made for the current text: it goes on the undo stack, is written
    // and compiled. A write that fails takes the command back and says why.
    SourceChange apply(authoring::EditCommand command);
    SourceChange undo();
    SourceChange redo();
    bool canUndo() const { return source_.canUndo(); }
    bool canRedo() const { return source_.canRedo(); }

    // Looks at the files on disk (the source and the PNGs it reads). A save from another
    // program that compiles is taken, and the undo stack starts again from it; one that does
    // not is reported (error) and the text stays, but edits are refused until the file
    // compiles again, so that the editor never writes over someone's work in progress.
    SourceChange pollDisk();
    // Why edits are refused now, or empty.
    const std::string& diskFault() const { return diskFault_; }

private:
    // What tells a file's versions apart: its inode too, since a save renamed over the file
    // may land within the clock tick of the last one, at the same size.
    struct Stamp {
        std::filesystem::path path;
        bool exists = false;
        uint64_t inode = 0;
        int64_t seconds = 0, nanoseconds = 0;  // of the last change
        int64_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const std::filesystem::path& path);
    std::vector<Stamp> stamps() const;

    // Compiles the current text and makes it the document's stream; returns the plan from the
    // stream before.
    authoring::LivePlan compile();
    SourceChange written();

    std::filesystem::path file_;
    std::filesystem::path target_;  // the file a link names: what writes replace
    authoring::SourceEditor source_;
    std::vector<uint8_t> stream_;
    authoring::SourceMap map_;
    authoring::StreamModel model_;
    std::vector<std::filesystem::path> pngs_;
    std::vector<authoring::SourceNodeEntry> nodes_;
    std::vector<Stamp> stamps_;
    std::string diskFault_;
};

// A text as a YAML double-quoted scalar, for fields that hold texts.
std::string quotedText(const std::string& text);

}  // namespace qf::editor
