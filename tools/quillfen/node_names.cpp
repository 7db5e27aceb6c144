#include "node_names.h"

#include "near_names.h"
#include "show_source.h"

namespace qf::cli {

NodeNames::NodeNames(const StreamSource& source)
    : streamLabel_(source.label), fromSource_(source.sourceMap.has_value()) {
    if (!source.sourceMap) {
        byItem_ = authoring::decompiledNodeNames(source.bytes);
        return;
    }
    const std::vector<std::string>& names = source.sourceMap->names;
    // Starts at 1 because items are numbered from 1; unnamed items are left out of the map.
    for (size_t item = 1; item < names.size(); ++item)
        if (!names[item].empty()) byItem_[static_cast<int32_t>(item)] = names[item];
}

const std::string& NodeNames::of(int32_t item) const {
    // Static, so the reference returned for a nameless item stays valid after the call.
    static const std::string none;
    const auto at = byItem_.find(item);
    return at == byItem_.end() ? none : at->second;
}

int32_t NodeNames::item(const std::string& name) const {
    std::vector<std::string> names;
    // The map runs in item order, so a name borne twice yields the lowest item. The names gathered
    // on the way serve the hint if nothing matches.
    for (const auto& [item, known] : byItem_) {
        if (known == name) return item;
        names.push_back(known);
    }
    std::string hint = didYouMean(name, names);
    if (hint.empty())
        hint = fromSource_ ? "; `quillfen inspect --nodes` lists the nodes and their names"
                           : "; a stream's nodes go by the names `quillfen decompile` gives them, "
                             "which `quillfen inspect --nodes` lists";
    throw CommandError(streamLabel_ + ": no node is named '" + name + "'" + hint);
}

}  // namespace qf::cli
