#pragma once

// The model an editor of show sources works on, apart from any window: the text, what its
// nodes and values are, and the commands that change it (set fields, move clips, move keys),
// each checked before it is carried out, on an undo stack. The editor writes text() after
// each command; quillfen set is one command on it.

#include <yaml-cpp/yaml.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "source_edit.h"

namespace qf::authoring {

struct SourceNodeEntry {
    bool loading = false;  // a node of the loading-screen graph
    int32_t item = 0;      // pre-order, from 1, within its graph
    std::string name;      // empty when it has none
    std::string className;
    SourcePosition at;    // where its entry in the list begins
    bool shared = false;  // an alias's copy, or inside one: its text is another's
};

struct SourceValue {
    std::string text;        // as the source writes it, or the default when left out
    bool byDefault = false;  // the source leaves it out
    SourcePosition at;       // the value's, or its node's when left out
    YAML::Node value;        // text parsed (aliases followed)
};

class SourceEditor {
public:
    // file names the source in messages and is where its PNGs are found. Throws SourceError
    // when the text is not YAML or breaks the limits of source_shape.h.
    SourceEditor(std::string text, std::filesystem::path file);

    const std::string& text() const { return text_; }
    const std::filesystem::path& file() const { return file_; }

    // Every node of both graphs, in item order, main graph first.
    std::vector<SourceNodeEntry> nodes() const;
    // Throws AddressError, or SourceError for what the source does not hold.
    SourceValue value(std::string_view address) const;

    // Commands for the current text, checked as setCommand checks them (throws the same).
    EditCommand set(const std::vector<Assignment>& assignments) const;
    // A clip (timeline.NAME[i]) to a new start, keeping its length.
    EditCommand moveClip(std::string_view clip, double start) const;
    // A curve's key (an address of a curve, as value or eye[1]) to a new time and value.
    EditCommand moveKey(std::string_view curve, int key, double time, double value) const;
    // What the text would be after a command, without carrying it out.
    std::string textAfter(const EditCommand& command) const { return command.applyTo(text_); }

    // Carries out a command made for the current text and puts it on the undo stack; the redo
    // stack is cleared.
    void apply(EditCommand command);
    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }
    // The command undo or redo would act on.
    const EditCommand& nextUndo() const { return done_.back(); }
    const EditCommand& nextRedo() const { return undone_.back(); }
    void undo();
    void redo();

private:
    void setText(std::string text);
    double number(const std::string& address) const;

    std::string text_;
    std::filesystem::path file_;
    std::unique_ptr<SourceTree> tree_;            // of text_
    mutable std::optional<YAML::Node> document_;  // of text_, parsed when first asked for
    std::vector<EditCommand> done_, undone_;
};

// A number as edits write it: at most four decimals (finer than the stream's 1/1024), no
// trailing zeros.
std::string editNumber(double value);

}  // namespace qf::authoring
