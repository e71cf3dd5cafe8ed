#pragma once
// Text held by several owners without copies. A part of a long command line goes to the
// replay journal, which keeps it, and to the page, which is given it once or, after a
// crash, again: one buffer serves all three. A copy of 76 MB costs more than its bytes
// (every page of the copy is faulted in fresh), and the journal's own copy doubled the
// host's memory for the line.
//
// Copies share the text; `append` changes it in place while nothing else holds it and
// otherwise appends to a copy of its own, so no holder ever sees another's change.

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace lumora {

class SharedText {
public:
    SharedText() = default;
    SharedText(std::string text) : text_(std::make_shared<std::string>(std::move(text))) {}
    SharedText(const char* text) : SharedText(std::string(text)) {}

    const std::string& str() const { return text_ ? *text_ : none(); }
    std::string_view view() const { return str(); }
    std::size_t size() const { return str().size(); }
    bool empty() const { return str().empty(); }

    void append(std::string_view more) {
        if (!text_) {
            text_ = std::make_shared<std::string>(more);
            return;
        }
        if (text_.use_count() > 1) text_ = std::make_shared<std::string>(*text_);
        text_->append(more);
    }

    bool operator==(const SharedText& other) const { return str() == other.str(); }

private:
    static const std::string& none() {
        static const std::string none;
        return none;
    }

    std::shared_ptr<std::string> text_;
};

}  // namespace lumora
