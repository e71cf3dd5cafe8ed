#pragma once
// Text held by several owners without copies. A part of a long command line goes to the
// replay journal, which keeps it, and to the page, which is given it once or, after a
// crash, again: one buffer serves all three. A copy of a long line costs more than its
// bytes (every page of the copy is faulted in fresh), and with a copy of its own for the
// journal the host held each part twice while it was on its way to the page.
//
// The text is a string of its own, or bytes in a buffer that the text shares (a part is
// the line reader's buffer itself). Either way a NUL follows it. Copies share the text;
// `append` changes it in place while nothing else holds it and otherwise appends to a
// copy of its own, so no holder ever sees another's change.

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
    // `size` bytes at the start of `bytes`, which holds a NUL after them.
    SharedText(std::shared_ptr<const char> bytes, std::size_t size) : bytes_(std::move(bytes)), size_(size) {}

    std::string_view view() const { return bytes_ ? std::string_view(bytes_.get(), size_) : std::string_view(str()); }
    // The text followed by a NUL.
    const char* c_str() const { return bytes_ ? bytes_.get() : str().c_str(); }
    std::size_t size() const { return view().size(); }
    bool empty() const { return view().empty(); }

    void append(std::string_view more) {
        if (!text_ || text_.use_count() > 1) {
            text_ = std::make_shared<std::string>(view());
            bytes_.reset();
        }
        text_->append(more);
    }

    bool operator==(const SharedText& other) const { return view() == other.view(); }

private:
    const std::string& str() const {
        static const std::string none;
        return text_ ? *text_ : none;
    }

    std::shared_ptr<std::string> text_;
    std::shared_ptr<const char> bytes_;  // in place of text_
    std::size_t size_ = 0;
};

}  // namespace lumora
