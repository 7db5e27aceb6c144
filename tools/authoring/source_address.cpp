/*
 * Parses the text form of an address into a SourceAddress in one pass from left to right.
 * parseAddress picks the target from the prefix, reads the node's name or number and hands the
 * rest to AddressReader::steps. They share one cursor, so the order of the calls is the grammar.
 * Text that does not fit ends in an AddressError; whether the node exists is not checked here.
 */
#include "source_address.h"

#include <charconv>

namespace qf::authoring {

namespace {

class AddressReader {
public:
    explicit AddressReader(std::string_view text) : text_(text) {}

    [[noreturn]] void fail(const std::string& why) const {
        throw AddressError("the address '" + std::string(text_) + "' " + why);
    }
    bool atEnd() const { return at_ >= text_.size(); }
    // Moves the cursor only on a match, so a caller may try one prefix after another.
    bool take(std::string_view prefix) {
        if (text_.substr(at_, prefix.size()) != prefix) return false;
        at_ += prefix.size();
        return true;
    }
    // A name or key: everything up to the next '.', '[' or ']'.
    std::string word(const char* what) {
        // With no delimiter left, find_first_of gives npos, which min turns into the end of the
        // text. An empty word, as in 'a..b', is refused.
        const size_t end = std::min(text_.find_first_of(".[]", at_), text_.size());
        if (end == at_)
            fail(std::string("needs ") + what + " at character " + std::to_string(at_ + 1));
        std::string w(text_.substr(at_, end - at_));
        at_ = end;
        return w;
    }
    int number(const char* what, int least) {
        int value = 0;
        // from_chars takes no leading space or plus sign and reports overflow. A minus sign does
        // parse, so the test against least is what refuses '[-1]'.
        const auto [end, ec] =
            std::from_chars(text_.data() + at_, text_.data() + text_.size(), value);
        if (ec != std::errc() || value < least)
            fail(std::string("needs ") + what + " at character " + std::to_string(at_ + 1));
        at_ = static_cast<size_t>(end - text_.data());
        return value;
    }
    int bracketed() {
        const int index = number("a list index (0 or more)", 0);
        if (!take("]")) fail("needs ']' at character " + std::to_string(at_ + 1));
        return index;
    }
    void steps(SourceAddress& address) {
        // The first step must be a key: 'cam.eye[2]' arrives here as '.eye[2]' and becomes the
        // steps {eye} and {"", 2}.
        if (!take(".")) fail("needs '.FIELD' after the node");
        address.steps.push_back({word("a field name")});
        while (!atEnd()) {
            if (take("."))
                address.steps.push_back({word("a key")});
            else if (take("["))
                address.steps.push_back({"", bracketed()});
            else
                fail("has '" + std::string(1, text_[at_]) + "' where '.' or '[' belongs");
        }
    }

private:
    std::string_view text_;
    size_t at_ = 0;
};

}  // namespace

SourceAddress parseAddress(std::string_view text) {
    SourceAddress address;
    address.text = text;
    AddressReader in(text);
    if (in.take("timeline.")) {
        address.target = SourceAddress::Target::Clip;
        address.name = in.word("a node name");
        if (in.take("[")) address.clip = in.bracketed();
    } else {
        address.loading = in.take("loading.");
        if (in.take("#"))
            address.item = in.number("an item number (1 or more)", 1);
        else
            address.name = in.word("a node name or #ITEM");
    }
    in.steps(address);
    return address;
}

}  // namespace qf::authoring
