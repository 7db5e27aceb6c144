#pragma once

// Edits of a show source as its text: a set writes only the bytes of the values it changes, so
// comments, order, indentation and style stay as they were and the file diffs line by line.
// An edit is a command (a list of text splices) with an exact inverse, made against one text
// and checked before it is carried out.

#include <filesystem>
#include <string>
#include <vector>

#include "source_splice.h"

namespace qf::authoring {

struct EditCommand {
    std::string label;                // what it does, as an undo menu names it
    std::vector<TextSplice> splices;  // in order, each on the text the one before left

    // The text after the command. Throws std::logic_error when text is not one the command
    // was made for (what it removes is not where it removes it).
    std::string applyTo(std::string text) const;
    // Undoes it byte for byte.
    EditCommand inverse() const;
};

struct Assignment {
    std::string address;  // source_address.h
    std::string value;    // as a source writes it: 2, [1, 2, 3], "#ff8000ff", {link: name} ...
};

// The command that sets each address to its value, all or none. Each value must go where its
// address says and change nothing else (the text is parsed again after each splice and
// compared), the first key must be a field of the node's class (or a clip's key), the new text
// must compile, and a constant written into a field must lie within the field's limits.
// tree is the source's text parsed, which checkSourceShape accepted; file names it in messages
// and is where its PNGs are.
// Throws SourceError at file:line:column, AddressError for an address that does not parse.
EditCommand setCommand(const SourceTree& tree, const std::filesystem::path& file,
                       const std::vector<Assignment>& assignments);

}  // namespace qf::authoring
